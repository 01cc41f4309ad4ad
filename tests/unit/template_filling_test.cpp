// A template is filled by replacing its keywords one after another, each
// everywhere: a value put in may hold a later keyword, or form one with the
// bytes around it, and is then replaced too; an earlier keyword in a value
// stays. The page gets the filled template and CR LF.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "builder/build_state.h"
#include "common/output_file.h"
#include "support/temp_project.h"

namespace {

const std::vector<std::string> kHeaderKeywords = {"PAGENAME</tit", "PAGENAME", " PAGEID",
                                                  "PAGEICON"};

struct Fill {
    std::string Template;
    std::vector<std::string> Values;  // one per header keyword
};

// Replacing in turn, spelt out with the library's search: left to right,
// without overlap, the inserted value not searched again for its keyword.
std::string ReplacedInTurn(const Fill& fill) {
    std::string text = fill.Template;
    for (size_t j = 0; j < kHeaderKeywords.size(); ++j) {
        const std::string& keyword = kHeaderKeywords[j];
        std::string replaced;
        size_t from = 0;
        for (size_t hit = text.find(keyword); hit != std::string::npos;
             hit = text.find(keyword, from)) {
            replaced.append(text, from, hit - from).append(fill.Values[j]);
            from = hit + keyword.size();
        }
        text = replaced.append(text, from);
    }
    return text;
}

// Fills every case in turn into one file and gives what the file holds.
std::string WrittenFills(const std::vector<Fill>& fills) {
    TempFolder folder;
    const std::string path = folder.Text() + "filled.html";
    OutputFile out;
    std::string spare;
    EXPECT_TRUE(OpenOutputFile(path, out));
    for (const Fill& fill : fills) {
        std::vector<TemplateKeyword> keywords;
        for (size_t j = 0; j < kHeaderKeywords.size(); ++j)
            keywords.push_back({kHeaderKeywords[j], fill.Values[j]});
        std::string text = fill.Template;
        WriteFilledTemplate(text, keywords, out, spare);
    }
    EXPECT_TRUE(CloseOutputFile(out));
    return ReadBytes(folder.Path / "filled.html");
}

TEST(TemplateFilling, ValuesThatMeetLaterKeywords) {
    const std::string header = "<title>PAGENAME</title><h1 PAGEID>PAGENAME</h1><img src=PAGEICON>";
    struct Row {
        Fill Case;
        std::string Filled;
    };
    const Row rows[] = {
        {{header, {"App - Site</tit", "App", "b", "\"i.png\""}},
         "<title>App - Site</title><h1b>App</h1><img src=\"i.png\">"},
        // a title holding a later keyword
        {{header, {"PAGEICON - S</tit", "my PAGEICON", "c", "\"x\""}},
         "<title>\"x\" - S</title><h1c>my \"x\"</h1><img src=\"x\">"},
        // a value that ends in " PAGE" before "ID"
        {{"A PAGEPAGENAMEID", {"t</tit", " PAGE", "e", "i"}}, "A PAGEe"},
        // an empty value that brings " PAGE" and "ID" together
        {{"<h1 PAGEPAGENAMEID>", {"t</tit", "", "f", "i"}}, "<h1f>"},
        // the letter is itself a later keyword, or begins one
        {{"<p PAGEID>PAGEICON", {"t</tit", "n", "PAGEICON", "i"}}, "<pi>i"},
        {{"<p PAGEIDEICON>", {"t</tit", "n", "PAG", "i"}}, "<pi>"},
        // a value holding the next keyword, and one holding an earlier one
        {{"PAGENAME</tit PAGEID", {"PAGENAME", "x", "y", "z"}}, "xy"},
        {{"PAGEICON", {"a", "b", "c", "PAGENAME"}}, "PAGENAME"},
        {{"", {"a", "b", "c", "d"}}, ""},
        {{"no keywords at all", {"a", "b", "c", "d"}}, "no keywords at all"},
    };
    std::vector<Fill> fills;
    std::string expected;
    for (const Row& row : rows) {
        fills.push_back(row.Case);
        expected += row.Filled + "\r\n";
    }
    const std::string written = WrittenFills(fills);
    EXPECT_EQ(written, expected) << DescribeDifference("fills", expected, written);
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
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        Fill fill{pieces(14), {}};
        for (size_t j = 0; j < kHeaderKeywords.size(); ++j)
            fill.Values.push_back(pieces(3));
        expected += ReplacedInTurn(fill) + "\r\n";
        fills.push_back(fill);
    }
    const std::string written = WrittenFills(fills);
    EXPECT_EQ(written, expected) << DescribeDifference("fills", expected, written);
}

}  // namespace
