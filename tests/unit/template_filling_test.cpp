// A template filled from its cut pieces gives exactly the bytes of replacing
// its keywords one after another with ReplaceAll, also when values hold
// keywords, end or begin with parts of them, are empty, or when the
// template changes between fills.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "builder/build_state.h"
#include "common/output_file.h"
#include "support/temp_project.h"

namespace {

struct Fill {
    std::string Template;
    std::vector<std::string> Values;
};

const std::vector<std::string> kHeaderKeywords = {"PAGENAME</tit", "PAGENAME", " PAGEID",
                                                  "PAGEICON"};

std::string ReplacedInTurn(const Fill& fill, const std::vector<std::string>& keywords) {
    std::string text = fill.Template;
    for (size_t j = 0; j < keywords.size(); ++j)
        text = ReplaceAll(text, keywords[j], fill.Values[j]);
    return text;
}

// Fills every case in turn with one plan, into one file, and compares each
// fill with replacing in turn.
void ExpectFillsAsReplacedInTurn(const std::vector<Fill>& fills,
                                 const std::vector<std::string>& keywords) {
    TempFolder folder;
    const std::string path = folder.Text() + "filled.html";
    BuildState state;
    TemplatePlan plan;
    OutputFile out;
    ASSERT_TRUE(OpenOutputFile(path, out));
    std::string expected;
    for (const Fill& fill : fills) {
        std::vector<TemplateKeyword> pairs;
        for (size_t j = 0; j < keywords.size(); ++j)
            pairs.push_back({keywords[j], fill.Values[j]});
        std::string text = fill.Template;
        WriteFilledTemplate(state, plan, text, 0, pairs, out);
        expected += ReplacedInTurn(fill, keywords) + "\r\n";
    }
    ASSERT_TRUE(CloseOutputFile(out));
    const std::string written = ReadBytes(folder.Path / "filled.html");
    if (written == expected) return;
    // Find the first fill that differs, to show it.
    size_t at = 0;
    for (const Fill& fill : fills) {
        const std::string wanted = ReplacedInTurn(fill, keywords) + "\r\n";
        if (written.compare(at, wanted.size(), wanted) != 0) {
            ADD_FAILURE() << "template \"" << fill.Template << "\"\n"
                          << DescribeDifference("fill", wanted, written.substr(at, wanted.size()));
            return;
        }
        at += wanted.size();
    }
    ADD_FAILURE() << "the fills differ in length";
}

TEST(TemplateFilling, ValuesThatMeetLaterKeywords) {
    const std::string header = "<title>PAGENAME</title><h1 PAGEID>PAGENAME</h1><img src=PAGEICON>";
    const std::vector<Fill> fills = {
        {header, {"App - Site</tit", "App", "b", "\"img/App_logo.png\""}},
        {header, {"App - Site</tit", "App", "b", "\"img/App_logo.png\""}},  // the plan again
        {header, {"PAGEICON - S</tit", "my PAGEICON", "c", "\"img/x\""}},   // holds a later one
        {header, {"x</tit", "ends with PAGE", "d", "\"i\""}},      // " PAGE" + "ID"? no: after </h1
        {"A PAGEPAGENAMEID", {"t</tit", " PAGE", "e", "i"}},       // joins into " PAGEID"
        {"<h1 PAGENAMEID>", {"t</tit", "", "f", "i"}},             // empty value joins " PAGEID"
        {"<p PAGEID>PAGEICON", {"t</tit", "n", "PAGEICON", "i"}},  // the letter is a keyword
        {"<p PAGEID>EICON", {"t</tit", "n", "PAG", "i"}},          // "PAG" + "EICON"
        {"<p PAGEIDICON>", {"t</tit", "n", "I", "i"}},             // inside a keyword
        {"PAGENAME</tit PAGEID", {"PAGENAME", "x", "y", "z"}},     // value holds the next keyword
        {"<p PAGEIPAGENAME>", {"t</tit", "Dx", "g", "i"}},         // the keyword's last byte only
        {"<p PAGENAMEPAGEID>", {"t</tit", "x ", "h", "i"}},        // the value's last byte only
        {"", {"a", "b", "c", "d"}},
        {"no keywords at all", {"a", "b", "c", "d"}},
        {header, {"App - Site</tit", "App", "b", "\"img/App_logo.png\""}},  // back to the first
    };
    ExpectFillsAsReplacedInTurn(fills, kHeaderKeywords);
}

// Templates and values put together from keyword fragments, so that
// keywords form across every kind of boundary.
TEST(TemplateFilling, RandomTemplatesAndValues) {
    const std::vector<std::string> fragments = {
        "PAGE",    "NAME",     "ID", " ", "ICON", "</tit", "x",   "P",  "PAGENAME",
        " PAGEID", "PAGEICON", "E",  "A", "G",    "</",    "tit", "N",  "<",
        ">",       "\r\n",     "I",  "D", "C",    "O",     "M",   " P", "GE"};
    std::mt19937 random(20261222);
    auto pieces = [&](int most) {
        std::string text;
        const int count = static_cast<int>(random() % static_cast<unsigned>(most + 1));
        for (int k = 0; k < count; ++k)
            text += fragments[random() % fragments.size()];
        return text;
    };
    std::vector<Fill> fills;
    std::string current = pieces(14);
    for (int i = 0; i < 4000; ++i) {
        if (random() % 8 == 0) current = pieces(14);  // most fills reuse the plan
        Fill fill{current, {}};
        for (size_t j = 0; j < kHeaderKeywords.size(); ++j)
            fill.Values.push_back(pieces(3));
        fills.push_back(fill);
    }
    ExpectFillsAsReplacedInTurn(fills, kHeaderKeywords);
}

}  // namespace
