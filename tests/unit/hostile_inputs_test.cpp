// Hostile and large inputs that are fast enough for every test run: any
// bytes in scripts, templates and picture names; every kind of line end;
// thousands of pages and redirect lines; a paragraph of 200,000 lines; long
// names searched in long repetitive texts. The slow ones (a million lines,
// 100 MB scripts, 50 MB templates) are bench cases: bench/hostile.sh.
#include <gtest/gtest.h>

#include <random>

#include "builder/build_state.h"
#include "support/temp_project.h"

using namespace std::string_literals;

namespace {

void WriteTemplates(const TempFolder& folder, const std::string& header,
                    const std::string& footer) {
    WriteBytesTo(folder.Path / "templates" / "site.header.html", header);
    WriteBytesTo(folder.Path / "templates" / "site.footer.html", footer);
    WriteBytesTo(folder.Path / "templates" / "site.donate+download.html", "D PAGEID");
}

struct Built {
    bool Complete = false;
    Text Message;
    BuildState State;
};

Built Build(const TempFolder& folder, const std::string& script) {
    WriteBytesTo(folder.Path / "site.build.txt", script);
    SiteName.clear();
    Built built;
    built.Complete = BuildScript(folder.Text() + "site.build.txt", built.Message, built.State);
    return built;
}

std::string Completion(const TempFolder& folder, int pages) {
    return folder.Text() + "site.build.txt\r\rGenerated " + std::to_string(pages) +
           " webpages + index";
}

size_t CountOf(const std::string& text, const std::string& pattern) {
    size_t count = 0;
    for (size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + pattern.size()))
        ++count;
    return count;
}

// Zero bytes and bytes that are no UTF-8 reach the pages unchanged, in the
// script's names and text, in the templates and in picture and redirect
// file names. A zero byte in the script ends a line.
TEST(HostileInputs, ZeroBytesAndInvalidUtf8Everywhere) {
    TempFolder folder;
    WriteTemplates(folder, "\0<h\xff PAGEID PAGENAME\0"s, "\xfe PAGEID\0 PAGEPREV"s);
    WriteBytesTo(folder.Path / "img" / "\xe2\x82_img1.png", "");
    WriteBytesTo(folder.Path / "img" / "\xe2\x82_img\xc0.png", "");
    const std::string script =
        "WEBSITE:\xc3\x28\r\n"
        "PAGENAME:\xe2\x82\r\n"
        "para\xff\0- it\xc0\xaf\r\n"
        "INLINEIMAGE\r\n"
        "GHOST:\xff\xfe.html\r\n"
        "#\r\n"s;
    const Built built = Build(folder, script);
    EXPECT_TRUE(built.Complete) << built.Message;
    EXPECT_EQ(built.Message, Completion(folder, 1));
    EXPECT_EQ(ReadBytes(folder.Path / "page1.html"),
              "\0<h\xff"
              "a \xe2\x82\0\r\n"
              "<p>para\xff<br><ul><li>it\xc0\xaf</li></ul></p>\r\n"
              "<img src=\"img/\xe2\x82_img1.png\" alt=\"\">\r\n"
              "<img src=\"img/\xe2\x82_img\xc0.png\" alt=\"\">\r\n"
              "\xfe"
              "a\0 \"page1.html\"\r\n"s);
    EXPECT_EQ(ReadBytes(folder.Path / "\xff\xfe.html"),
              "<meta HTTP-EQUIV=\"REFRESH\" content=\"0; url=page1.html\">\r\n");
}

// The same script with CR LF, LF alone, CR alone and all three mixed builds
// the same pages.
TEST(HostileInputs, EveryKindOfLineEndBuildsTheSamePages) {
    const std::vector<std::string> lines = {"WEBSITE:Ends",
                                            "PAGENAME:one (new)",
                                            "Intro",
                                            "- item",
                                            "-item2",
                                            "",
                                            "End",
                                            "#",
                                            "PAGENAME:two",
                                            "SCREENSHOT",
                                            "text",
                                            "#",
                                            "",
                                            "# closing comment"};
    const struct {
        const char* name;
        std::vector<std::string> breaks;  // used in turn
    } rows[] = {
        {"CR LF", {"\r\n"}},
        {"LF", {"\n"}},
        {"CR", {"\r"}},
        {"mixed", {"\r\n", "\n", "\r"}},
    };
    std::map<std::string, std::string> reference;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string script;
        for (size_t i = 0; i < lines.size(); ++i)
            script += lines[i] + row.breaks[i % row.breaks.size()];
        TempFolder folder;
        WriteTemplates(folder, "<b id=x PAGEID>PAGENAME\r\nlast", "PAGEPREV PAGENEXT");
        const Built built = Build(folder, script);
        EXPECT_EQ(built.Message, Completion(folder, 2));
        std::map<std::string, std::string> pages = ReadTree(folder.Path);
        pages.erase("site.build.txt");
        EXPECT_EQ(pages.count("page2.html"), 1u);
        if (reference.empty()) {
            reference = pages;
            EXPECT_EQ(pages["page1.html"],
                      "<b id=xa>one\r\nlast\r\n"
                      "<p>Intro<br><ul><li>item</li><li>item2</li></ul><br>End</p>\r\n"
                      "\"page2.html\" \"page2.html\"\r\n");
        } else {
            EXPECT_EQ(pages, reference);
        }
    }
}

// Page letters wrap past 255 (page 160 gets a zero byte, page 257 "a"
// again), every page is written and linked, and the index lists them all.
TEST(HostileInputs, ThreeThousandPages) {
    TempFolder folder;
    WriteTemplates(folder, "<b id=top PAGEID>\r\nlast", "PAGEPREV PAGENEXT PAGEID");
    std::string script;
    for (int page = 1; page <= 3000; ++page)
        script += "PAGENAME:p" + std::to_string(page) + "\r\nt\r\n#\r\n";
    const Built built = Build(folder, script);
    EXPECT_TRUE(built.Complete);
    EXPECT_EQ(built.Message, Completion(folder, 3000));
    EXPECT_EQ(built.State.PageName.size(), 3000u);
    EXPECT_EQ(ReadBytes(folder.Path / "page1.html"),
              "<b id=topa>\r\nlast\r\n<p>t</p>\r\n\"page3000.html\" \"page2.html\"a\r\n");
    EXPECT_EQ(ReadBytes(folder.Path / "page160.html").substr(0, 12), "<b id=top\0>\r"s);
    EXPECT_EQ(ReadBytes(folder.Path / "page257.html").substr(0, 11), "<b id=topa>");
    // (97 + 2999) % 256 = 24
    EXPECT_EQ(ReadBytes(folder.Path / "page3000.html"),
              "<b id=top\x18>\r\nlast\r\n<p>t</p>\r\n\"page2999.html\" \"page1.html\"\x18\r\n");
    const std::string index = ReadBytes(folder.Path / "index.html");
    EXPECT_EQ(CountOf(index, "<li><a href=\"page"), 3000u);
    EXPECT_NE(index.find("<li><a href=\"page3000.html\""), std::string::npos);
}

// 10,000 redirect lines: every allowed one writes its file, every refused
// one is a problem, and the message shows 20 of them and counts the rest.
TEST(HostileInputs, TenThousandGhostLines) {
    TempFolder folder;
    WriteTemplates(folder, "H", "F");
    std::string script = "PAGENAME:p\r\n";
    for (int i = 0; i < 10000; ++i) {
        script += (i % 2 == 0 ? "GHOST:r" : "GHOST:../r") + std::to_string(i) + ".html\r\n";
    }
    script += "#\r\n";
    const Built built = Build(folder, script);
    EXPECT_FALSE(built.Complete);
    EXPECT_EQ(built.State.Problems.Lines.size(), 5000u);
    const std::string head = Completion(folder, 1) + "\r\rProblems:\r";
    ASSERT_EQ(built.Message.substr(0, head.size()), head);
    EXPECT_EQ(CountOf(built.Message, "\rcannot write "), 20u);
    const std::string tail = "\r... and 4980 more";
    ASSERT_GT(built.Message.size(), tail.size());
    EXPECT_EQ(built.Message.substr(built.Message.size() - tail.size()), tail);
    size_t written = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == 'r') {
            ++written;
            EXPECT_EQ(ReadBytes(entry.path()),
                      "<meta HTTP-EQUIV=\"REFRESH\" content=\"0; url=page1.html\">\r\n");
        }
    }
    EXPECT_EQ(written, 5000u);
    EXPECT_FALSE(fs::exists(folder.Path.parent_path() / "r1.html"));
}

// One paragraph run of 200,000 lines, plain lines and list items, is one
// paragraph line of the page.
TEST(HostileInputs, ParagraphRunOfTwoHundredThousandLines) {
    TempFolder folder;
    WriteTemplates(folder, "H", "F");
    std::string script = "PAGENAME:x\r\n";
    std::string expected = "H\r\n<p>";
    for (int i = 0; i < 200000; ++i) {
        const std::string number = std::to_string(i);
        if (i % 3 == 2) {  // a list item between two plain lines
            script += "- item " + number + "\r\n";
            expected += "<ul><li>item " + number + "</li></ul>";
        } else {
            script += "line " + number + "\r\n";
            expected += "line " + number + "<br>";
        }
    }
    script += "#";
    // The last line, 199999, is plain: its "<br>" goes.
    expected.resize(expected.size() - 4);
    expected += "</p>\r\nF\r\n";
    const Built built = Build(folder, script);
    EXPECT_TRUE(built.Complete);
    const std::string page = ReadBytes(folder.Path / "page1.html");
    EXPECT_EQ(page.size(), expected.size());
    EXPECT_TRUE(page == expected) << DescribeDifference("page1.html", expected, page);
}

// A page whose name is long and repetitive, in a long paragraph of the same
// bytes: the bold names are found in time proportional to the text (a
// search that compared the whole name at every position would compare
// 8 * 10^12 bytes here).
TEST(HostileInputs, LongNameInLongRepetitiveParagraph) {
    TempFolder folder;
    WriteTemplates(folder, "H", "F");
    const std::string name(1000000, 'a');
    std::string line(8000000, 'a');
    line += " " + name + " b";
    const Built built = Build(folder, "PAGENAME:" + name + "\r\n" + line + "\r\n#");
    EXPECT_TRUE(built.Complete);
    const std::string page = ReadBytes(folder.Path / "page1.html");
    // The first occurrence of the name and a space ends at the first space.
    const std::string expected = "H\r\n<p>" + std::string(8000000 - 1000000, 'a') + "<strong>" +
                                 name + "</strong> <strong>" + name + "</strong> b</p>\r\nF\r\n";
    EXPECT_TRUE(page == expected) << DescribeDifference("page1.html", expected, page);
}

// Names from GHOST: and INCLUDE: lines that Windows would take for a device
// (the console, the null device, a serial or printer port: also with an
// extension, trailing spaces or in any letter case) or that it reduces to
// ".." (dots and spaces only) are refused, on every platform, so that a
// site builds the same everywhere and never writes to a port.
TEST(NameStaysInProject, DevicesAndDotOnlyComponentsAreRefused) {
    const struct {
        const char* name;
        bool stays;
    } rows[] = {
        {"CON", false},
        {"con.html", false},
        {"Con .html", false},
        {"NUL", false},
        {"nul.txt.html", false},
        {"PRN", false},
        {"aux", false},
        {"AUX:stream", false},
        {"COM1", false},
        {"com9.html", false},
        {"COM0", false},
        {"LPT1.html", false},
        {"lpt\xb9", false},        // superscript one, code page 1252
        {"LPT\xc2\xb2.x", false},  // superscript two, UTF-8
        {"CONIN$", false},
        {"conout$.html", false},
        {"sub/CON", false},
        {"sub\\nul\\x.html", false},
        {". .", false},
        {".. .", false},
        {"sub/. ./x", false},
        {". . .", false},
        {"console.html", true},
        {"COM10.html", true},
        {"COM.html", true},
        {"nul_x.html", true},
        {"xcon", true},
        {"CONIN", true},
        {"sub/conx/page.html", true},
        {". x", true},
        {".x.", true},
        {".", true},
        {"", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NameStaysInProject(row.name), row.stays);
    }
}

// A whole build: the refused names are problems and write nothing; the
// names that only look like them are written.
TEST(HostileInputs, DeviceNamesNeverReachADevice) {
    TempFolder folder;
    WriteTemplates(folder, "H", "F");
    const std::string script =
        "PAGENAME:p\r\n"
        "GHOST:NUL\r\n"
        "GHOST:com1.html\r\n"
        "GHOST:Aux\r\n"
        "GHOST:CONOUT$\r\n"
        "GHOST:console.html\r\n"
        "GHOST:COM10.html\r\n"
        "INCLUDE:CON\r\n"
        "#\r\n";
    const Built built = Build(folder, script);
    const std::string project = folder.Text();
    const std::string templates = project + "templates" + NativeSeparator();
    EXPECT_EQ(built.Message, Completion(folder, 1) + "\r\rProblems:\rcannot write " + project +
                                 "NUL\rcannot write " + project + "com1.html\rcannot write " +
                                 project + "Aux\rcannot write " + project +
                                 "CONOUT$\rcannot read " + templates + "CON");
    EXPECT_EQ(ReadBytes(folder.Path / "page1.html"), "H\r\nINCLUDE:CON\r\nF\r\n");
    // (Listed, not looked up: on Windows every folder "has" a NUL.)
    const std::map<std::string, std::string> tree = ReadTree(folder.Path);
    EXPECT_EQ(tree.count("console.html"), 1u);
    EXPECT_EQ(tree.count("COM10.html"), 1u);
    for (const char* refused : {"NUL", "com1.html", "Aux", "CONOUT$", "templates/CON"}) {
        EXPECT_EQ(tree.count(refused), 0u) << refused;
    }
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

TEST(HostileInputs, LongPatternSearchesAgreeWithAReferenceSearch) {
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
