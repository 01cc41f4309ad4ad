// The text primitives: tables, and their searches against a reference search.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/platform.h"
#include "common/text.h"

using namespace std::string_literals;

namespace {

struct FindRow {
    int start;
    Text text;
    Text pattern;
    int expected;
};
const FindRow kFindRows[] = {
    {1, "abcabc", "bc", 2},     // forward from 1
    {3, "abcabc", "bc", 5},     // forward from inside the first hit
    {5, "abcabc", "bc", 5},     // a hit that begins at the start
    {6, "abcabc", "bc", 0},     // no hit begins at or after 6
    {7, "abcabc", "bc", 0},     // start beyond the text
    {-1, "abcabc", "bc", 5},    // backward: last hit ending at or before the end
    {-2, "abcabc", "bc", 2},    // the last hit must end at or before 5
    {-5, "abcabc", "bc", 0},    // must end at or before 2: no room for "bc"
    {-4, "abcabc", "bc", 2},    // ends exactly at 3
    {-9, "abc", "a", 0},        // backward start before the text
    {0, "abc", "a", 0},         // start 0
    {1, "", "a", 0},            // empty text
    {1, "", "", 0},             // empty text wins over the empty pattern
    {2, "abc", "", 2},          // empty pattern gives the start
    {-3, "abc", "", -3},        // also a negative one
    {1, "aaa", "aa", 1},        // overlapping text
    {-1, "aaa", "aa", 2},       // last occurrence of overlapping text
    {1, "a\0b\0c"s, "\0"s, 2},  // zero bytes are ordinary bytes
    {-1, "a\0b\0c"s, "\0"s, 4},
};

TEST(Find, Rows) {
    for (const FindRow& row : kFindRows) {
        SCOPED_TRACE(testing::Message() << row.start << " '" << row.text << "' '" << row.pattern);
        EXPECT_EQ(Find(row.start, row.text, row.pattern), row.expected);
    }
    EXPECT_EQ(FindLast("x\r\ny\r\n", "\r\n"), 5);
    EXPECT_EQ(FindLast("xyz", "\r\n"), 0);
}

struct ReplaceRow {
    Text text;
    Text pattern;
    Text replacement;
    Text expected;
};
const ReplaceRow kReplaceRows[] = {
    {"a PAGEID b PAGEID", " PAGEID", "x", "ax bx"},
    {"aaaa", "aa", "b", "bb"},  // left to right without overlap
    {"aaa", "aa", "b", "ba"},
    {"abc", "b", "bb", "abbc"},  // the inserted text is not searched again
    {"abc", "", "x", "abc"},     // empty pattern
    {"", "a", "x", ""},
    {"PAGENAME</title>", "PAGENAME</tit", "T</tit", "T</title>"},
};

TEST(ReplaceAll, Rows) {
    for (const ReplaceRow& row : kReplaceRows) {
        SCOPED_TRACE(row.text + " / " + row.pattern);
        EXPECT_EQ(ReplaceAll(row.text, row.pattern, row.replacement), row.expected);
    }
}

struct RemoveRow {
    Text text;
    Text pattern;
    Text expected;
};
const RemoveRow kRemoveRows[] = {
    {"GHOST:a GHOST:b", "GHOST:", "a b"},  // wherever it stands
    {"aabb", "ab", "ab"},                  // what a removal brings together stays
    {"abc", "", "abc"},
    {"ab", "abc", "ab"},  // text shorter than the pattern
    {"PAGENAME:PAGENAME:x", "PAGENAME:", "x"},
};

TEST(RemoveAll, Rows) {
    for (const RemoveRow& row : kRemoveRows) {
        SCOPED_TRACE(row.text + " / " + row.pattern);
        EXPECT_EQ(RemoveAll(row.text, row.pattern), row.expected);
        Text into = "what was there before";
        RemoveAllInto(row.text, row.pattern, into);
        EXPECT_EQ(into, row.expected);
    }
}

struct MidRow {
    Text text;
    int start;
    int count;
    Text expected;
};
const MidRow kMidRows[] = {
    {"abcdef", 2, 3, "bcd"},     {"abcdef", 5, 10, "ef"},  // at most count bytes
    {"abcdef", -1, 1, "f"},                                // -1 is the last byte
    {"abcdef", -3, 2, "de"},     {"abcdef", 0, 2, ""},     // start 0
    {"abcdef", 7, 2, ""},                                  // beyond the end
    {"abcdef", 1, -4, "ab"},                               // all but the last four
    {"abcdef", 2, -10, "bcdef"},                           // still negative: up to the end
    {"abcdef", 2, 0, ""},        {"abcdef", 1, -6, ""},    // increased to 0
};

TEST(Mid, Rows) {
    for (const MidRow& row : kMidRows) {
        SCOPED_TRACE(testing::Message() << row.text << " " << row.start << " " << row.count);
        EXPECT_EQ(Mid(row.text, row.start, row.count), row.expected);
    }
    EXPECT_EQ(Left("abcdef", 3), "abc");
    EXPECT_EQ(Left("abcdef", -1), "abcde");
    EXPECT_EQ(Left("abcdef", 0), "");
}

TEST(Right, Rows) {
    const MidRow rows[] = {
        {"abcdef", 0, 2, "ef"}, {"abcdef", 0, 6, "abcdef"}, {"abcdef", 0, 9, "abcdef"},
        {"abcdef", 0, 0, ""},   {"abcdef", 0, -2, "cdef"},  {"abcdef", 0, -9, "abcdef"},
    };
    for (const MidRow& row : rows) {
        SCOPED_TRACE(row.count);
        EXPECT_EQ(Right(row.text, row.count), row.expected);
    }
}

TEST(ParseField, Rows) {
    const struct {
        Text text;
        Text delimiter;
        int n;
        Text expected;
    } rows[] = {
        {"a/b/c", "/", 1, "a"}, {"a/b/c", "/", 2, "b"}, {"a/b/c", "/", 3, "c"},
        {"a/b/c", "/", 4, ""},  {"a/b/c", "/", 0, ""},  {"abc", "/", 1, "abc"},
        {"a::b", "::", 2, "b"}, {"/x", "/", 1, ""},     {"my.site.build.txt", ".", 1, "my"},
        {"", ".", 1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text + " " + std::to_string(row.n));
        EXPECT_EQ(ParseField(row.text, row.delimiter, row.n), row.expected);
    }
}

TEST(Trim, OnlySpaces) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\t a \t"), "\t a \t");  // tabs stay
    EXPECT_EQ(Trim("    "), "");
    EXPECT_EQ(Trim(""), "");
}

TEST(CountOccurrences, Rows) {
    EXPECT_EQ(CountOccurrences("PAGENAME:a PAGENAME:b", "PAGENAME:"), 2);
    EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2);  // without overlap
    EXPECT_EQ(CountOccurrences("aaa", "aa"), 1);
    EXPECT_EQ(CountOccurrences("abc", ""), 0);
    EXPECT_EQ(CountOccurrences("", "a"), 0);
}

TEST(NumberLetterRepeat, Rows) {
    EXPECT_EQ(NumberText(1), "1");
    EXPECT_EQ(NumberText(12), "12");
    EXPECT_EQ(NumberText(0), "0");
    EXPECT_EQ(NumberText(-3), "-3");
    EXPECT_EQ(Letter(0), "a");
    EXPECT_EQ(Letter(1), "b");
    EXPECT_EQ(Letter(26), "{");
    EXPECT_EQ(Letter(159), "\0"s);  // 97 + 159 = 256
    EXPECT_EQ(Letter(256), "a");
    EXPECT_EQ(Letter(-1), "`");
    EXPECT_EQ(Repeat(3, '\t'), "\t\t\t");
    EXPECT_EQ(Repeat(0, '\t'), "");
    EXPECT_EQ(DecimalValue("0012"), 12);
    EXPECT_EQ(DecimalValue(""), 0);
    EXPECT_EQ(DecimalValue("999999999999999"), 999999999999999);
    EXPECT_EQ(DecimalValue("1000000000000000"), -1);  // 16 digits
    EXPECT_EQ(DecimalValue("12a"), -1);
    EXPECT_EQ(DecimalValue("-1"), -1);
}

// Whether a script is read as UTF-8: well-formed sequences only, and at
// least one byte above 127.
TEST(IsUtf8WithHighBytes, Rows) {
    const struct {
        Text text;
        bool expected;
    } rows[] = {
        {"", false},
        {"PAGENAME:Cafe\0SCREENSHOT"s, false},  // ASCII reads the same either way
        {"PAGENAME:Caf\xc3\xa9", true},
        {"PAGENAME:Caf\xe9", false},                     // code page 1252
        {"\xef\xbb\xbf", true},                          // byte-order mark
        {"\xe2\x82\xac \xf0\x9f\x98\x80", true},         // 3 and 4 bytes
        {"\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf", true},  // the largest of each length
        {"a\0\xc3\xa9\0"s, true},                        // zero bytes are line ends
        {"1234567\xc3\xa9", true},                       // across the eight-byte step
        {Text(64, 'a') + "\xc3", false},                 // cut short after a run of ASCII
        {"\xc3(", false},                                // lead byte without continuation
        {"\x80", false},                                 // lone continuation byte
        {"\xc0\xaf", false},                             // overlong "/"
        {"\xc1\xbf", false},
        {"\xe0\x9f\xbf", false},      // overlong, 3 bytes
        {"\xf0\x8f\xbf\xbf", false},  // overlong, 4 bytes
        {"\xed\xa0\x80", false},      // surrogate
        {"\xed\x9f\xbf", true},       // just below the surrogates
        {"\xf4\x90\x80\x80", false},  // above U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"\xe2\x82", false},               // cut short at the end
        {"\xe2\x28\xac", false},           // third byte not a continuation
        {"ok \xc3\xa9 then \xff", false},  // one bad byte spoils it
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(IsUtf8WithHighBytes(row.text), row.expected);
    }
}

TEST(UpperCase, WindowsCodePage1252) {
    EXPECT_EQ(UpperCase("no Yes"), "NO YES");
    EXPECT_EQ(UpperCase("\xe0\xe9\xfe\xf7\xff\x9a\x9c\x9e\xdf"),
              "\xc0\xc9\xde\xf7\x9f\x8a\x8c\x8e\xdf");
    EXPECT_EQ(UpperCase("a\0b"s), "A\0B"s);
}

// The primitives' searches agree with a plain reference search on random
// texts over two-byte alphabets, for short and long patterns (long ones
// are searched differently, short ones from their first byte that is not a
// space or TAB).
std::vector<size_t> ReferenceHits(const std::string& text, const std::string& pattern) {
    std::vector<size_t> hits;
    size_t at = 0;
    while (at + pattern.size() <= text.size()) {
        if (text.compare(at, pattern.size(), pattern) == 0) {
            hits.push_back(at);
            at += pattern.size();
        } else {
            ++at;
        }
    }
    return hits;
}

TEST(TextSearch, LongPatternsAgreeWithAReferenceSearch) {
    std::mt19937 random(7);
    for (int round = 0; round < 1000; ++round) {
        const size_t patternLength = 1 + random() % 80;
        const size_t textLength = random() % 600;
        std::string pattern;
        std::string text;
        // Two bytes, one of them rare; spaces and TABs too, which short
        // patterns skip when they lead them.
        const char* alphabets[] = {"ab", " a", "a ", "\t ", " \t"};
        const char* letters = alphabets[round % 5];
        for (size_t i = 0; i < patternLength; ++i)
            pattern += letters[random() % 5 == 0 ? 1 : 0];
        for (size_t i = 0; i < textLength; ++i)
            text += letters[random() % 5 == 0 ? 1 : 0];
        if (round % 3 == 0 && textLength > patternLength) {
            text.replace(random() % (textLength - patternLength), patternLength, pattern);
        }
        SCOPED_TRACE(testing::Message() << "round " << round << " pattern " << pattern);
        const std::vector<size_t> hits = ReferenceHits(text, pattern);
        EXPECT_EQ(CountOccurrences(text, pattern), static_cast<int>(hits.size()));
        std::string replaced;
        size_t from = 0;
        for (size_t hit : hits) {
            replaced += text.substr(from, hit - from) + "<>";
            from = hit + pattern.size();
        }
        replaced += text.substr(from);
        EXPECT_EQ(ReplaceAll(text, pattern, "<>"), replaced);
        EXPECT_EQ(Find(1, text, pattern), hits.empty() ? 0 : static_cast<int>(hits[0] + 1));
        const size_t last = text.rfind(pattern);
        EXPECT_EQ(FindLast(text, pattern), last == std::string::npos ? 0 : int(last + 1));
        if (!text.empty()) {
            const int start = -1 - static_cast<int>(random() % text.size());
            const long long lastBegin = static_cast<long long>(text.size()) + start + 1 -
                                        static_cast<long long>(pattern.size());
            const size_t back = lastBegin < 0 ? std::string::npos
                                              : text.rfind(pattern, static_cast<size_t>(lastBegin));
            EXPECT_EQ(Find(start, text, pattern), back == std::string::npos ? 0 : int(back + 1));
        }
        EXPECT_EQ(ParseField(text, pattern, 2),
                  hits.empty() ? std::string()
                               : text.substr(hits[0] + pattern.size(),
                                             hits.size() > 1 ? hits[1] - hits[0] - pattern.size()
                                                             : std::string::npos));
    }
}

}  // namespace
