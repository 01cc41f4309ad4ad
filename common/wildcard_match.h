// common/wildcard_match.h -- the one wildcard matcher of both platforms.
// Each platform's MatchesPattern hands it the name and the pattern in the
// characters its file system compares (bytes on POSIX, UTF-16 on Windows)
// and says how a character is folded for letter case.
#pragma once

#include <string_view>

// "*" any run, "?" one character, every other character equal after
// folding. One backtracking point per "*": linear in the name for each star,
// never exponential.
template <typename Char, typename Fold>
bool WildcardMatch(std::basic_string_view<Char> name, std::basic_string_view<Char> pattern,
                   Fold fold) {
    constexpr size_t kNone = std::basic_string_view<Char>::npos;
    size_t n = 0;
    size_t p = 0;
    size_t starP = kNone;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == Char('?') || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (starP != kNone) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == Char('*'))
        ++p;
    return p == pattern.size();
}

// As a file name pattern: a final ".*" also matches a name that the pattern
// without it matches (a name without extension).
template <typename Char, typename Fold>
bool MatchesFileNamePattern(std::basic_string_view<Char> name, std::basic_string_view<Char> pattern,
                            Fold fold) {
    if (WildcardMatch(name, pattern, fold)) return true;
    const size_t size = pattern.size();
    if (size >= 2 && pattern[size - 2] == Char('.') && pattern[size - 1] == Char('*')) {
        return WildcardMatch(name, pattern.substr(0, size - 2), fold);
    }
    return false;
}
