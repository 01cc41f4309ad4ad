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

// A build's page templates are planned once and filled page by page; the
// pages must get the same bytes. Each case is planned afresh: for every case
// one page is written through a plan and, when the values would meet a later
// keyword, through the fill above.
struct PlannedPages {
    TempFolder Folder;
    BuildState State;
    int Pages = 0;
    int Runs = 0;  // the pages written from the plan's runs
    // Writes the case as the build's next page and gives the page's bytes.
    std::string Write(const Fill& fill) {
        const std::string path = Folder.Text() + "t.html";
        WriteBytesTo(Folder.Path / "t.html", fill.Template);
        State.Cache = FileCache();  // the template as written now, planned afresh
        State.HeaderPlan = TemplatePlan();
        Text bytes;
        EXPECT_TRUE(CachedReadFile(State.Cache, path, bytes));
        std::vector<TextView> keywords(kHeaderKeywords.begin(), kHeaderKeywords.end());
        std::vector<TemplateKeyword> values;
        for (size_t j = 0; j < kHeaderKeywords.size(); ++j)
            values.push_back({kHeaderKeywords[j], fill.Values[j]});
        const bool planned = PreparePageTemplate(State, State.HeaderPlan, path, keywords);
        EXPECT_TRUE(planned);
        State.CurrentPage = Pages++;
        EXPECT_TRUE(OpenOutputFile(Folder.Text() + PageName(), State.PageFile));
        State.PageFile.HeldUntilClose = true;
        WritePageTemplate(State, State.HeaderPlan, planned, values);
        const std::string written(GatheredBytes(State.PageFile));
        if (State.PageParts.Page == State.CurrentPage && !State.PageParts.Parts.empty()) ++Runs;
        NoteAddressesOfPage(State, PageName(), GatheredBytes(State.PageFile), true);
        EXPECT_TRUE(CloseOutputFile(State.PageFile));
        return written;
    }
    std::string PageName() const { return "page" + std::to_string(Pages) + ".html"; }
};

std::vector<std::string> PlannedFills(const std::vector<Fill>& fills) {
    PlannedPages pages;
    std::vector<std::string> written;
    for (const Fill& fill : fills)
        written.push_back(pages.Write(fill));
    return written;
}

std::vector<std::string> ExpectedFills(const std::vector<Fill>& fills) {
    std::vector<std::string> expected;
    for (const Fill& fill : fills)
        expected.push_back(ReplacedInTurn(fill) + "\r\n");
    return expected;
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
    EXPECT_EQ(PlannedFills(fills), ExpectedFills(fills));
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
    EXPECT_EQ(PlannedFills(fills), ExpectedFills(fills));
}

// What the scan of a page's links notes, in order: each file with its first
// page and how many more pages link it.
std::vector<std::string> NotedLinks(const BuildState& state) {
    std::vector<std::string> noted;
    for (const WarningEntry& entry : state.Checks.Entries) {
        if (entry.Reference < 0) continue;
        const FileReference& reference = state.Checks.References[size_t(entry.Reference)];
        noted.push_back(reference.Target + " " + reference.FirstPage + " +" +
                        std::to_string(reference.MorePages));
    }
    return noted;
}

// The links of planned pages, taken from the plan where its runs decide them
// and read from the page where a value or the bytes around it may, are the
// links a scan of the whole pages finds.
TEST(TemplateFilling, PlannedPagesLinkWhatTheirBytesLink) {
    const std::vector<std::string> fragments = {
        "src=", "href=",   " SRC = ", "=",     "\"",       "'",       "img/a.png", "b.html", " ",
        ">",    "s",       "rc",      "f",     "PAGEICON", " PAGEID", "PAGENAME",  "x?y",    "#t",
        "/",    "%41.png", "<img ",   "c.css", "href",     "\r\n",    "</tit",     "PAGE",   "ID"};
    const std::vector<std::string> values = {"\"i.png\"", "=", "s",      "rc=", "'",  "c.html",
                                             "",          " ", "src=\"", ">",   "ID", "x.js\""};
    std::mt19937 random(20270101);
    auto pick = [&](const std::vector<std::string>& from, int most) {
        std::string text;
        const int count = static_cast<int>(random() % static_cast<unsigned>(most + 1));
        for (int k = 0; k < count; ++k)
            text += from[random() % from.size()];
        return text;
    };
    int planned = 0;
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        const std::string header = pick(fragments, 16);
        PlannedPages pages;
        BuildState whole;
        for (int page = 0; page < 3; ++page) {
            Fill fill{header, {}};
            for (size_t j = 0; j < kHeaderKeywords.size(); ++j)
                fill.Values.push_back(pick(values, 2));
            const std::string bytes = pages.Write(fill);
            ASSERT_EQ(bytes, ReplacedInTurn(fill) + "\r\n");
            NoteAddressesOfPage(whole, "page" + std::to_string(page + 1) + ".html", bytes, false);
        }
        ASSERT_EQ(NotedLinks(pages.State), NotedLinks(whole)) << header;
        planned += pages.Runs;
    }
    EXPECT_GT(planned, 500);  // most pages are written from their plans
}

// A long page whose settled links are noted, and its bytes handed over, as
// it is written (the index does so every 64 KB) notes the links that a scan
// of the whole page notes, and the file gets every byte.
TEST(LinkScan, SettledBytesHandedOverAsWritten) {
    const std::vector<std::string> fragments = {
        "<a href=\"", "b.html", "\">",  "<img src=", "c.png", " alt=\"\" />", "\r\n", ">", "'",
        "\"",         "=",      "href", "src",       " ",     "x.js",         "/>"};
    std::mt19937 random(20270102);
    int handedOver = 0;  // the pages of which bytes went before their close
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::string> chunks;
        for (int k = static_cast<int>(random() % 40); k >= 0; --k) {
            std::string chunk;
            for (int n = static_cast<int>(random() % 6); n >= 0; --n)
                chunk += fragments[random() % fragments.size()];
            chunks.push_back(chunk);
        }
        TempFolder folder;
        BuildState streamed;
        OutputFile out;
        ASSERT_TRUE(OpenOutputFile(folder.Text() + "index.html", out));
        out.HeldUntilClose = true;
        std::string whole;
        for (const std::string& chunk : chunks) {
            WriteBytes(out, chunk);
            whole += chunk;
            if (random() % 3 == 0) NoteSettledAddresses(streamed, "index.html", out);
        }
        if (out.Written > 0) ++handedOver;
        NoteAddressesOfPage(streamed, "index.html", GatheredBytes(out), false);
        ASSERT_TRUE(CloseOutputFile(out));
        EXPECT_EQ(ReadBytes(folder.Path / "index.html"), whole);
        BuildState scanned;
        NoteAddressesOfPage(scanned, "index.html", whole, false);
        ASSERT_EQ(NotedLinks(streamed), NotedLinks(scanned)) << whole;
    }
    EXPECT_GT(handedOver, 50);
}

}  // namespace
