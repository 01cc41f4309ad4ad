// Path splitting, whole-file reads, the split script and the names that
// stay in the project.
#include <gtest/gtest.h>

#include "support/site_build.h"

using namespace std::string_literals;

namespace {

std::vector<std::string> LinesOf(const BuildState& state) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < LineCount(state); ++i)
        lines.emplace_back(LineAt(state, i));
    return lines;
}

std::vector<std::string> SplitScript(const std::string& bytes) {
    TempFolder folder;
    WriteBytesTo(folder.Path / "s.build.txt", bytes);
    BuildState state;
    EXPECT_TRUE(ReadScriptLines(folder.Text() + "s.build.txt", state.ScriptText, state.LineStarts));
    return LinesOf(state);
}

TEST(ReadScriptLines, LineBreaks) {
    using Lines = std::vector<std::string>;
    const std::string bom = "\xef\xbb\xbf";
    const struct {
        std::string bytes;
        Lines expected;
    } rows[] = {
        {"A\r\nB\nC\rD", {"A", "B", "C", "D"}},
        {"A\r\n", {"A", ""}},        // a final break leaves an empty last line
        {"", {""}},                  // an empty file is one empty line
        {"A\n\rB", {"A", "", "B"}},  // LF CR is two breaks
        {"A\r\r\nB", {"A", "", "B"}},
        {"A\0B"s, {"A", "B"}},  // a zero byte in the file ends a line too
        // A UTF-8 byte-order mark is skipped at the very start, and only there.
        {bom + "WEBSITE:x\nPAGENAME:a", {"WEBSITE:x", "PAGENAME:a"}},
        {bom, {""}},
        {bom + bom + "A", {bom + "A"}},
        {"A\n" + bom + "B", {"A", bom + "B"}},
        {" " + bom + "A", {" " + bom + "A"}},
        {"\xef\xbbZ", {"\xef\xbbZ"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(SplitScript(row.bytes), row.expected);
    }
}

TEST(ReadScriptLines, OneEntryPerLine) {
    std::string script;
    for (int i = 1; i <= 250; ++i)
        script += "line " + std::to_string(i) + (i < 250 ? "\n" : "");
    const std::vector<std::string> lines = SplitScript(script);
    ASSERT_EQ(lines.size(), 250u);
    EXPECT_EQ(lines[249], "line 250");
}

// Lines split by the rules one byte at a time.
std::vector<std::string> ReferenceLines(const std::string& bytes) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n' || c == '\0') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

// Breaks before, inside and after runs of eight plain bytes, at the end of
// the file and next to one another.
TEST(ReadScriptLines, RandomTextsAsSplitByteByByte) {
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const std::string alphabet = "abcdefgh\r\n\r\n"s + '\0';
    for (int i = 0; i < 300; ++i) {
        std::string bytes;
        const unsigned plainRun = next() % 20;  // some texts with long runs of plain bytes
        for (unsigned k = 0, size = next() % 70; k < size; ++k)
            bytes += next() % 20 < plainRun ? 'x' : alphabet[next() % alphabet.size()];
        SCOPED_TRACE(i);
        EXPECT_EQ(SplitScript(bytes), ReferenceLines(bytes));
    }
}

TEST(ReadScriptLines, FailureLeavesOutputs) {
    TempFolder folder;
    Text text = "kept";
    std::vector<size_t> starts{0};
    EXPECT_FALSE(ReadScriptLines(folder.Text() + "missing/s.txt", text, starts));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(starts.size(), 1u);
}

// The same script with CR LF, LF alone, CR alone and all three mixed builds
// the same pages.
TEST(ReadScriptLines, EveryKindOfLineEndBuildsTheSamePages) {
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
        WriteSiteTemplates(folder, "<b id=x PAGEID>PAGENAME\r\nlast", "PAGEPREV PAGENEXT");
        const Built built = BuildSiteScript(folder, script);
        EXPECT_EQ(WithoutWarnings(built.Message), Completion(folder, 2));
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

TEST(PathParts, FolderFileAndBase) {
    EXPECT_EQ(PathFolder("D:\\Sites\\demo.build.txt"), "D:\\Sites\\");
    EXPECT_EQ(NameOfPath("D:\\Sites\\demo.build.txt"), "demo.build.txt");
    EXPECT_EQ(PathFolder("D:/Sites/demo.build.txt"), "D:\\Sites\\");
    EXPECT_EQ(FolderOfPath("D:/Sites\\demo.build.txt"), "D:/Sites\\");
    EXPECT_EQ(NameOfPath("D:/Sites/demo.build.txt"), "demo.build.txt");
    EXPECT_EQ(PathFolder("my.site.build.txt"), "");
    EXPECT_EQ(NameOfPath("D:\\Sites\\"), "");
    EXPECT_EQ(ScriptBaseName("D:\\Sites\\demo.build.txt"), "demo");
    EXPECT_EQ(ScriptBaseName("my.site.build.txt"), "my");
    EXPECT_EQ(ScriptBaseName("nodot"), "nodot");
    EXPECT_EQ(TemplatePath("D:\\Sites\\", "demo.header.html"),
              "D:\\Sites\\templates\\demo.header.html");
    EXPECT_EQ(PageFileName(0), "page1.html");
}

TEST(ReadWholeFile, Outcomes) {
    TempFolder folder;
    Text text = "kept";
    // A missing file, in an existing folder or not: false, nothing created,
    // text kept.
    EXPECT_FALSE(ReadWholeFile(folder.Text() + "missing.html", text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(fs::exists(folder.Path / "missing.html"));
    EXPECT_FALSE(ReadWholeFile(folder.Text() + "nofolder" + NativeSeparator() + "x.html", text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(fs::exists(folder.Path / "nofolder"));
    // A folder is never read as a file.
    fs::create_directory(folder.Path / "sub");
    EXPECT_FALSE(ReadWholeFile(folder.Text() + "sub", text));
    EXPECT_EQ(text, "kept");
    // Every byte as it is.
    WriteBytesTo(folder.Path / "bytes", "a\r\n\0\xff"s);
    EXPECT_TRUE(ReadWholeFile(folder.Text() + "bytes", text));
    EXPECT_EQ(text, "a\r\n\0\xff"s);
}

// Names from GHOST: and INCLUDE: lines stay inside the project: absolute
// names, drives and ".." components are refused. So are names that Windows
// would take for a device (the console, the null device, a serial or
// printer port: also with an extension, trailing spaces or in any letter
// case) or reduce to ".." (dots and spaces only), on every platform, so that
// a site builds the same everywhere and never writes to a port.
TEST(NameStaysInProject, Rows) {
    const struct {
        const char* name;
        bool stays;
    } rows[] = {
        {"body.html", true},
        {"sub\\body.html", true},
        {"sub/body.html", true},
        {" body.html", true},
        {"", true},
        {".\\x.html", true},
        {"a..b.html", true},
        {"xy:z", true},
        {"1:x", true},
        {"\\abs.html", false},
        {"/abs.html", false},
        {"C:x.html", false},
        {"c:\\x.html", false},
        {"..\\x.html", false},
        {"sub/../../x", false},
        {"...\\x", false},
        {".. \\x", false},
        {"sub\\..", false},
        {"sub/.. /x", false},
        // Devices.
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
        {"console.html", true},
        {"COM10.html", true},
        {"COM.html", true},
        {"nul_x.html", true},
        {"xcon", true},
        {"CONIN", true},
        {"sub/conx/page.html", true},
        // Components of dots and spaces only.
        {". .", false},
        {".. .", false},
        {"sub/. ./x", false},
        {". . .", false},
        {". x", true},
        {".x.", true},
        {".", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NameStaysInProject(row.name), row.stays);
    }
}

// A whole build: the refused names are problems and write nothing; the
// names that only look like devices are written.
TEST(NameStaysInProject, DeviceNamesNeverReachADevice) {
    TempFolder folder;
    WriteSiteTemplates(folder, "H", "F");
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
    const Built built = BuildSiteScript(folder, script);
    const std::string project = folder.Text();
    const std::string templates = project + "templates" + NativeSeparator();
    EXPECT_EQ(WithoutWarnings(built.Message),
              Completion(folder, 1) + "\r\rProblems:\rcannot write " + project +
                  "NUL\rcannot write " + project + "com1.html\rcannot write " + project +
                  "Aux\rcannot write " + project + "CONOUT$\rcannot read " + templates + "CON");
    EXPECT_EQ(ReadBytes(folder.Path / "page1.html"), "H\r\nINCLUDE:CON\r\nF\r\n");
    // (Listed, not looked up: on Windows every folder "has" a NUL.)
    const std::map<std::string, std::string> tree = ReadTree(folder.Path);
    EXPECT_EQ(tree.count("console.html"), 1u);
    EXPECT_EQ(tree.count("COM10.html"), 1u);
    for (const char* refused : {"NUL", "com1.html", "Aux", "CONOUT$", "templates/CON"}) {
        EXPECT_EQ(tree.count(refused), 0u) << refused;
    }
}

}  // namespace
