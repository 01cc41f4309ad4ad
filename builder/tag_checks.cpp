// builder/tag_checks.cpp -- the warning of a line that begins with a word
// most likely meant as a tag: a word in capitals one edit from a tag (two
// for the longer tags), or a tag in another letter case. The tags are
// those of kScriptTags.
#include <algorithm>
#include <array>
#include <vector>

#include "builder/build_state.h"

namespace {

bool InCapitals(TextView word) {
    bool letter = false;
    for (char c : word) {
        if (c >= 'a' && c <= 'z') return false;
        if (c >= 'A' && c <= 'Z') letter = true;
    }
    return letter;
}

// The number of single-byte insertions, deletions and substitutions that
// turn a into b, or limit + 1 when it is more than the limit.
size_t EditDistance(TextView a, TextView b, size_t limit) {
    const size_t longer = std::max(a.size(), b.size());
    const size_t shorter = std::min(a.size(), b.size());
    if (longer - shorter > limit) return limit + 1;
    std::vector<size_t> previous(b.size() + 1);
    std::vector<size_t> current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        size_t best = current[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({substitute, previous[j] + 1, current[j - 1] + 1});
            best = std::min(best, current[j]);
        }
        if (best > limit) return limit + 1;
        previous.swap(current);
    }
    return std::min(previous[b.size()], limit + 1);
}

// The tags as the script's author names them, without their colons; none
// for "#", which is no word to misspell.
constexpr auto kTagWords = [] {
    std::array<TextView, std::size(kScriptTags)> words{};
    for (size_t row = 0; row < words.size(); ++row) {
        const ScriptTag& tag = kScriptTags[row];
        if (tag.Kind != LineKind::Comment) words[row] = TagWord(tag.Tag);
    }
    return words;
}();

// The tag the word was most likely meant to be, or empty text: a word in
// capitals one edit from a tag (two for tags of eight letters or more), or
// a tag written in another letter case.
TextView MeantTag(TextView word) {
    if (word.empty()) return TextView();
    TextView best;
    size_t bestDistance = 0;
    for (const TextView tag : kTagWords) {
        if (tag.empty()) continue;
        if (word == tag) return TextView();
        if (EqualIgnoringAsciiCase(word, tag)) return tag;
        if (!InCapitals(word)) continue;
        const size_t limit = tag.size() >= 8 ? 2 : 1;
        const size_t distance = EditDistance(word, tag, limit);
        if (distance <= limit && (best.empty() || distance < bestDistance)) {
            best = tag;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

void NoteTextLine(BuildState& state, size_t lineIndex, TextView line) {
    const TextView word = line.substr(0, line.find_first_of(": "));
    const TextView tag = MeantTag(word);
    if (tag.empty()) return;
    AddWarningLine(state, LineLabel(lineIndex) + ReadableText(word) +
                              " is not a tag (did you mean " + Text(tag) + "?)");
}
