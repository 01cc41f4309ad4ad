// common/text.cpp -- the text primitives. Each one works in a single pass
// over its input, so that long scripts and templates cost linear time.
#include "common/text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Patterns up to this length are searched with the library's find (at most
// this many byte comparisons per text byte). Longer ones, which come from
// the script (page names, titles, bubble texts), are searched with
// Knuth-Morris-Pratt: the library's search compares the whole pattern at
// every candidate position, which makes a long name in a long repetitive
// paragraph cost length times length.
constexpr size_t kShortPattern = 32;

// The first occurrence of a short pattern beginning at or after from, or
// npos. The library's search stops at every byte equal to the pattern's
// first; a keyword that begins with a space (" PAGEID") would stop at every
// space of a template. This one stops at the pattern's first byte that is
// neither a space nor a TAB, and compares the whole pattern around it.
size_t FindShort(TextView text, TextView pattern, size_t from) {
    size_t anchor = 0;
    while (anchor + 1 < pattern.size() && (pattern[anchor] == ' ' || pattern[anchor] == '\t'))
        ++anchor;
    if (anchor == 0) return text.find(pattern, from);
    if (from > text.size() || text.size() - from < pattern.size()) return TextView::npos;
    const size_t last = text.size() - pattern.size() + anchor;  // the anchor's last place
    for (size_t at = from + anchor; at <= last; ++at) {
        at = text.find(pattern[anchor], at);
        if (at == TextView::npos || at > last) return TextView::npos;
        if (text.compare(at - anchor, pattern.size(), pattern) == 0) return at - anchor;
    }
    return TextView::npos;
}

struct TextSearcher {
    TextView Pattern;
    std::vector<size_t> Border;  // longest proper border of each prefix; long patterns only
};

TextSearcher MakeSearcher(TextView pattern) {
    TextSearcher searcher{pattern, {}};
    if (pattern.size() <= kShortPattern) return searcher;
    searcher.Border.assign(pattern.size(), 0);
    size_t k = 0;
    for (size_t i = 1; i < pattern.size(); ++i) {
        while (k > 0 && pattern[i] != pattern[k])
            k = searcher.Border[k - 1];
        if (pattern[i] == pattern[k]) ++k;
        searcher.Border[i] = k;
    }
    return searcher;
}

// The first occurrence beginning at or after from, or npos.
size_t SearchFrom(const TextSearcher& searcher, TextView text, size_t from) {
    const TextView pattern = searcher.Pattern;
    if (pattern.size() <= kShortPattern) return FindShort(text, pattern, from);
    size_t k = 0;
    for (size_t i = from; i < text.size(); ++i) {
        while (k > 0 && text[i] != pattern[k])
            k = searcher.Border[k - 1];
        if (text[i] == pattern[k]) ++k;
        if (k == pattern.size()) return i + 1 - pattern.size();
    }
    return TextView::npos;
}

size_t SearchFrom(TextView text, TextView pattern, size_t from) {
    return SearchFrom(MakeSearcher(pattern), text, from);
}

// The last occurrence beginning at or before lastBegin, or npos.
size_t SearchBackFrom(TextView text, TextView pattern, size_t lastBegin) {
    if (pattern.size() <= kShortPattern) return text.rfind(pattern, lastBegin);
    const size_t end = std::min(text.size(), lastBegin + pattern.size());
    const Text reversedText(text.rend() - static_cast<std::ptrdiff_t>(end), text.rend());
    const Text reversedPattern(pattern.rbegin(), pattern.rend());
    const size_t hit = SearchFrom(reversedText, reversedPattern, 0);
    return hit == TextView::npos ? hit : end - hit - pattern.size();
}

}  // namespace

// Position of the pattern in the text, or 0. A positive start looks forward
// for the first occurrence beginning at or after it (0 beyond the text); a
// negative start looks backward for the last occurrence ending at or before
// position length + start + 1. A start of 0 and an empty text give 0; an
// empty pattern gives the start itself.
int Find(int start, TextView text, TextView pattern) {
    if (start == 0 || text.empty()) return 0;
    if (pattern.empty()) return start;
    const long long length = static_cast<long long>(text.size());
    if (start > 0) {
        if (start > length) return 0;
        const size_t hit = SearchFrom(text, pattern, static_cast<size_t>(start - 1));
        return hit == TextView::npos ? 0 : static_cast<int>(hit + 1);
    }
    const long long lastEnd = length + start + 1;  // 1-based position of the last byte allowed
    const long long lastBegin = lastEnd - static_cast<long long>(pattern.size()) + 1;
    if (lastBegin < 1) return 0;
    const size_t hit = SearchBackFrom(text, pattern, static_cast<size_t>(lastBegin - 1));
    return hit == TextView::npos ? 0 : static_cast<int>(hit + 1);
}

int FindLast(TextView text, TextView pattern) {
    return Find(-1, text, pattern);
}

// A plain loop: find_last_of looks each byte up in its set, several times
// the cost, and the build splits a path for every file it opens.
TextView FolderOfPath(TextView path) {
    size_t cut = path.size();
    while (cut > 0 && path[cut - 1] != '\\' && path[cut - 1] != '/')
        --cut;
    return path.substr(0, cut);
}

TextView NameOfPath(TextView path) {
    return path.substr(FolderOfPath(path).size());
}

// Removes every occurrence, left to right without overlap; text that a
// removal brings together is not searched again.
Text RemoveAll(TextView text, TextView pattern) {
    if (pattern.empty() || text.size() < pattern.size()) return Text(text);
    return ReplaceAll(text, pattern, "");
}

namespace {

// Appends the text to out with every occurrence of the pattern, the first of
// which is at hit, replaced.
void AppendReplaced(TextView text, const TextSearcher& searcher, size_t hit, TextView replacement,
                    Text& out) {
    const size_t length = searcher.Pattern.size();
    size_t from = 0;
    while (hit != TextView::npos) {
        out.append(text.substr(from, hit - from));
        out.append(replacement);
        from = hit + length;
        hit = SearchFrom(searcher, text, from);
    }
    out.append(text.substr(from));
}

}  // namespace

void RemoveAllInto(TextView text, TextView pattern, Text& out) {
    out.clear();
    if (pattern.empty() || text.size() < pattern.size()) {
        out.assign(text);
        return;
    }
    const TextSearcher searcher = MakeSearcher(pattern);
    const size_t hit = SearchFrom(searcher, text, 0);
    if (hit == TextView::npos) {
        out.assign(text);
        return;
    }
    AppendReplaced(text, searcher, hit, "", out);
}

// Replaces every occurrence, left to right without overlap; the inserted
// text is not searched again.
Text ReplaceAll(TextView text, TextView pattern, TextView replacement) {
    if (pattern.empty()) return Text(text);
    const TextSearcher searcher = MakeSearcher(pattern);
    const size_t hit = SearchFrom(searcher, text, 0);
    if (hit == TextView::npos) return Text(text);
    Text result;
    result.reserve(text.size());
    AppendReplaced(text, searcher, hit, replacement, result);
    return result;
}

// ReplaceAll of the text into itself. The spare text is used to build the
// result and ends up holding the old text: a caller that fills a template
// for every page keeps two texts and allocates nothing once they have grown.
void ReplaceAllInPlace(Text& text, TextView pattern, TextView replacement, Text& spare) {
    if (pattern.empty()) return;
    const TextSearcher searcher = MakeSearcher(pattern);
    const size_t hit = SearchFrom(searcher, text, 0);
    if (hit == TextView::npos) return;
    spare.clear();
    AppendReplaced(text, searcher, hit, replacement, spare);
    text.swap(spare);
}

// The part that begins at start and is at most count bytes long. A negative
// start counts from the end; a negative count is first increased by the
// length, and one still negative takes everything up to the end.
Text Mid(TextView text, int start, int count) {
    const long long length = static_cast<long long>(text.size());
    long long first = start;
    if (first < 0) first = length + first + 1;
    if (first < 1 || first > length) return Text();
    long long take = count;
    if (take < 0) take += length;
    if (take < 0) take = length;
    if (take == 0) return Text();
    return Text(text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(take)));
}

Text Left(TextView text, int count) {
    return Mid(text, 1, count);
}

// The last count bytes. A negative count is first increased by the length; a
// count of at least the length, or one still negative, gives the whole text.
Text Right(TextView text, int count) {
    const long long length = static_cast<long long>(text.size());
    long long take = count;
    if (take < 0) take += length;
    if (take < 0 || take >= length) return Text(text);
    if (take == 0) return Text();
    return Text(text.substr(static_cast<size_t>(length - take)));
}

// The n-th field (from 1) of the text split at every occurrence of the
// whole delimiter; the last field runs to the end; field 0 and fields beyond
// the last are empty. An empty delimiter leaves the whole text as field 1.
Text ParseField(TextView text, TextView delimiter, int n) {
    if (n < 1) return Text();
    if (delimiter.empty()) return n == 1 ? Text(text) : Text();
    const TextSearcher searcher = MakeSearcher(delimiter);
    size_t from = 0;
    for (int field = 1; field < n; ++field) {
        const size_t hit = SearchFrom(searcher, text, from);
        if (hit == TextView::npos) return Text();
        from = hit + delimiter.size();
    }
    const size_t end = SearchFrom(searcher, text, from);
    return Text(text.substr(from, end == TextView::npos ? TextView::npos : end - from));
}

TextView TrimView(TextView text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && text[first] == ' ')
        ++first;
    while (last > first && text[last - 1] == ' ')
        --last;
    return text.substr(first, last - first);
}

// Removes the spaces (code 32 only) at both ends; tabs and other bytes stay.
Text Trim(TextView text) {
    return Text(TrimView(text));
}

int CountOccurrences(TextView text, TextView pattern) {
    if (pattern.empty() || text.empty()) return 0;
    int count = 0;
    const TextSearcher searcher = MakeSearcher(pattern);
    for (size_t hit = SearchFrom(searcher, text, 0); hit != TextView::npos;
         hit = SearchFrom(searcher, text, hit + pattern.size())) {
        ++count;
    }
    return count;
}

Text NumberText(long long n) {
    return std::to_string(n);
}

void AppendNumber(Text& text, long long n) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, n);
    text.append(digits, static_cast<size_t>(written.ptr - digits));
}

// The one-byte text whose code is 97 + n, taken modulo 256.
bool HasControlByte(TextView text) {
    for (char c : text) {
        if (IsControlByte(c)) return true;
    }
    return false;
}

bool EqualIgnoringAsciiCase(TextView a, TextView b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

long long DecimalValue(TextView digits) {
    if (digits.size() > 15) return -1;
    long long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The civil date from a day count from 1970-01-01 (proleptic Gregorian),
// by eras of 400 years.
Text UtcTimeText(long long seconds) {
    const long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const long long second = seconds - days * 86400;
    // The civil date of a day count from 1970-01-01 (proleptic Gregorian).
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shifted = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const long long month = shifted < 10 ? shifted + 3 : shifted - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    Text text = "0000-00-00T00:00:00Z";
    const auto put = [&text](size_t end, long long value, size_t digits) {
        for (size_t k = 0; k < digits; ++k, value /= 10)
            text[end - k] = static_cast<char>('0' + value % 10);
    };
    put(3, year < 0 ? 0 : year, 4);
    put(6, month, 2);
    put(9, day, 2);
    put(12, second / 3600, 2);
    put(15, second / 60 % 60, 2);
    put(18, second % 60, 2);
    return text;
}

bool IsDecimalDigits(TextView text) {
    return !text.empty() && text.find_first_not_of("0123456789") == TextView::npos;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Text Letter(int n) {
    const int code = ((97 + n) % 256 + 256) % 256;
    return Text(1, static_cast<char>(static_cast<unsigned char>(code)));
}

Text Repeat(int n, char character) {
    return n > 0 ? Text(static_cast<size_t>(n), character) : Text();
}

Text WithLineFeeds(TextView text) {
    Text lines(text);
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    return lines;
}

// Find from 1 gives 1 exactly when a non-empty text starts with the
// pattern: only the start is compared, the rest of the text is not searched.
bool BeginsWith(TextView text, TextView pattern) {
    return !text.empty() && text.substr(0, pattern.size()) == pattern;
}

bool Contains(TextView text, TextView pattern) {
    return Find(1, text, pattern) != 0;
}

// One pass: runs of ASCII are passed over eight bytes at a time; a lead
// byte fixes the length of its sequence and the range of its second byte,
// which is where overlong forms, surrogates and code points above U+10FFFF
// are told apart.
size_t FirstNonUtf8Byte(TextView text, bool* highBytes) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    bool high = false;
    size_t at = 0;
    while (at < size) {
        if (size - at >= 8) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + at, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                at += 8;
                continue;
            }
        }
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        high = true;
        size_t length = 0;
        unsigned char secondLow = 0x80;
        unsigned char secondHigh = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) secondLow = 0xA0;   // below: overlong
            if (lead == 0xED) secondHigh = 0x9F;  // above: surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) secondLow = 0x90;   // below: overlong
            if (lead == 0xF4) secondHigh = 0x8F;  // above: past U+10FFFF
        } else {
            return at;  // a continuation byte, C0, C1 or F5 to FF
        }
        if (size - at < length) return at;
        if (bytes[at + 1] < secondLow || bytes[at + 1] > secondHigh) return at;
        for (size_t k = 2; k < length; ++k) {
            if ((bytes[at + k] & 0xC0) != 0x80) return at;
        }
        at += length;
    }
    if (highBytes != nullptr) *highBytes = high;
    return TextView::npos;
}

bool IsUtf8WithHighBytes(TextView text) {
    bool high = false;
    return FirstNonUtf8Byte(text, &high) == TextView::npos && high;
}
