// The embedded resources and the new-project command. The console stands in
// for the save dialog and the message boxes: the test types the lines and
// reads what the boxes print.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "builder/build_state.h"
#include "shell/embedded_resources.h"
#include "shell/shell.h"
#include "support/temp_project.h"

using namespace std::string_literals;

namespace {

const fs::path kResources = PAGLOOM_RESOURCES_DIR;

uint32_t Le32(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}
uint16_t Le16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

TEST(Resources, TextLayouts) {
    const struct {
        const char* name;
        size_t size;
        std::string ending;
    } rows[] = {
        {"WSCRIPT", 846, "# END OF SCRIPT\r\n"},
        {"WHEADER", 942, "Direct download</a>"},
        {"WFOOTER", 647, "</body>\r\n</html>"},
        {"WDONDOL", 788, "</table>\r\n\t\t</p>"},
        {"WHELP", 16581, "}\r\n\0"s},
        {"WANCHOR", 5528, "}(window.jQuery, window, document));\r\n"},
        {"WZIPPNG", 2619, "IEND\xae\x42\x60\x82"s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Text bytes;
        ASSERT_TRUE(LoadEmbeddedResource(row.name, bytes));
        EXPECT_EQ(bytes.size(), row.size);
        EXPECT_EQ(bytes.substr(bytes.size() - row.ending.size()), row.ending);
    }
    Text help;
    ASSERT_TRUE(LoadEmbeddedResource("WHELP", help));
    EXPECT_EQ(help.substr(0, 6), "{\\rtf1");
    // The download block's first paragraph is the target of the header's
    // "Direct download" button; the archive address is quoted.
    Text download;
    ASSERT_TRUE(LoadEmbeddedResource("WDONDOL", download));
    EXPECT_EQ(download.substr(0, 38), "\t\t<p id=donate PAGEID><strong>PAGENAME");
    EXPECT_EQ(CountOccurrences(download, "href=\"PAGEZIP\""), 2);
    EXPECT_EQ(CountOccurrences(download, "href=PAGEZIP"), 0);
    Text anchor;
    ASSERT_TRUE(LoadEmbeddedResource("WANCHOR", anchor));
    EXPECT_NE(Find(1, anchor, "\"a.anchorLink\""), 0);
    Text zip;
    ASSERT_TRUE(LoadEmbeddedResource("WZIPPNG", zip));
    EXPECT_EQ(zip.substr(0, 8), "\x89PNG\r\n\x1a\n"s);
}

// The pictures as the resource compiler takes them: the bitmap after its
// 14-byte file header, and the icon's four images.
TEST(Resources, PictureLayouts) {
    const struct {
        const char* file;
        int width;
        size_t resourceSize;
    } bitmaps[] = {{"btn1.bmp", 112, 43048}, {"btn2.bmp", 111, 43048}, {"btn3.bmp", 113, 43560}};
    for (const auto& row : bitmaps) {
        SCOPED_TRACE(row.file);
        const std::string bmp = ReadBytes(kResources / row.file);
        ASSERT_EQ(bmp.size(), row.resourceSize + 14);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(Le32(bmp, 14), 40u);  // header size
        EXPECT_EQ(static_cast<int>(Le32(bmp, 18)), row.width);
        EXPECT_EQ(static_cast<int>(Le32(bmp, 22)), 128);  // bottom-up
        EXPECT_EQ(Le16(bmp, 28), 24);                     // bits per pixel
        EXPECT_EQ(Le32(bmp, 30), 0u);                     // no compression
        EXPECT_EQ(Le32(bmp, 46), 0u);                     // no colour table
        EXPECT_EQ(Le32(bmp, 10), 54u);
    }
    const std::string ico = ReadBytes(kResources / "app.ico");
    ASSERT_EQ(Le16(ico, 4), 4);
    EXPECT_EQ(6u + 4u * 14u, 62u);  // the group directory the resource compiler writes
    const struct {
        int size;
        uint32_t bytes;
    } images[] = {{16, 1128}, {32, 4264}, {48, 9640}, {64, 16936}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(images[i].size);
        const size_t entry = 6 + 16 * static_cast<size_t>(i);
        EXPECT_EQ(static_cast<unsigned char>(ico[entry]), images[i].size);
        EXPECT_EQ(Le16(ico, entry + 6), 32);
        EXPECT_EQ(Le32(ico, entry + 8), images[i].bytes);
        const size_t image = Le32(ico, entry + 12);
        EXPECT_EQ(Le32(ico, image), 40u);
        EXPECT_EQ(static_cast<int>(Le32(ico, image + 8)), 2 * images[i].size);  // with the mask
    }
}

TEST(ExtractResource, ExactBytesUnknownAndLongNames) {
    TempFolder folder;
    const Text target = folder.Text() + "header.html";
    WriteBytesTo(folder.Path / "header.html", std::string(5000, 'x'));
    EXPECT_TRUE(ExtractResource("WHEADER", target));
    const std::string header = ReadBytes(folder.Path / "header.html");
    EXPECT_EQ(header.size(), 942u);
    EXPECT_EQ(header.substr(header.size() - 19), "Direct download</a>");

    EXPECT_TRUE(ExtractResource("WHELP", folder.Text() + "help.rtf"));
    const std::string help = ReadBytes(folder.Path / "help.rtf");
    ASSERT_EQ(help.size(), 16581u);
    EXPECT_EQ(help.back(), '\0');

    EXPECT_FALSE(ExtractResource("WNOTHING", folder.Text() + "none.txt"));
    EXPECT_FALSE(fs::exists(folder.Path / "none.txt"));
    // Only the first 39 characters of a name take part in the lookup.
    EXPECT_FALSE(ExtractResource("WSCRIPT" + std::string(40, 'X'), folder.Text() + "long.txt"));
    EXPECT_FALSE(fs::exists(folder.Path / "long.txt"));
    // A target that cannot be written.
    EXPECT_FALSE(ExtractResource("WSCRIPT", folder.Text() + "missing/script.txt"));
}

#ifndef _WIN32
// The console dialogs read standard input; the window's dialogs are tested
// by the GUI test.

// Runs the new-project command with the given input lines; gives what the
// message boxes printed.
std::string RunNewProject(const std::string& input, bool* complete = nullptr) {
    std::istringstream in(input);
    std::ostringstream out;
    std::streambuf* oldIn = std::cin.rdbuf(in.rdbuf());
    std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
    const bool result = NewProject(nullptr);
    std::cin.rdbuf(oldIn);
    std::cout.rdbuf(oldOut);
    if (complete != nullptr) *complete = result;
    return out.str();
}

TEST(NewProject, LaysOutTheProject) {
    const struct {
        const char* chosen;
        const char* base;
    } rows[] = {
        {"demo.txt", "demo"}, {"demo", "demo"}, {"my.site.build.txt", "my"}, {".build.txt", ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.chosen);
        TempFolder folder;
        bool complete = false;
        const std::string shown = RunNewProject(folder.Text() + row.chosen + "\n", &complete);
        EXPECT_TRUE(complete);
        EXPECT_EQ(shown, "Project \""s + row.base + "\" created in\n" + folder.Text() + "\n");
        const std::string base = row.base;
        EXPECT_EQ(ReadBytes(folder.Path / (base + ".build.txt")).size(), 846u);
        EXPECT_EQ(ReadBytes(folder.Path / "templates" / (base + ".header.html")).size(), 942u);
        EXPECT_EQ(ReadBytes(folder.Path / "templates" / (base + ".footer.html")).size(), 647u);
        EXPECT_EQ(ReadBytes(folder.Path / "templates" / (base + ".donate+download.html")).size(),
                  788u);
        EXPECT_EQ(ReadBytes(folder.Path / "jquery.anchor.js").size(), 5528u);
        EXPECT_EQ(ReadBytes(folder.Path / "img" / "zip.png").size(), 2619u);
        EXPECT_TRUE(fs::is_directory(folder.Path / "img"));
        EXPECT_TRUE(fs::is_directory(folder.Path / "zip"));
        EXPECT_FALSE(fs::exists(folder.Path / row.chosen) && std::string(row.chosen) == "demo.txt");
    }
}

TEST(NewProject, CancelCreatesNothing) {
    TempFolder folder;
    EXPECT_EQ(RunNewProject("\n"), "");
    EXPECT_EQ(RunNewProject(""), "");  // end of input
    EXPECT_TRUE(fs::is_empty(folder.Path));
}

TEST(NewProject, AsksBeforeReplacing) {
    TempFolder folder;
    const Text chosen = folder.Text() + "demo.txt\n";
    RunNewProject(chosen);
    WriteBytesTo(folder.Path / "demo.build.txt", "my own script");
    WriteBytesTo(folder.Path / "img" / "keep.png", "picture");
    // The files the templates refer to are not named in the question.
    WriteBytesTo(folder.Path / "jquery.anchor.js", "my own script for links");
    WriteBytesTo(folder.Path / "img" / "zip.png", "my own picture");
    const std::string question = "These files exist and will be replaced by the defaults:\n" +
                                 folder.Text() + "demo.build.txt\n" + folder.Text() +
                                 "templates/demo.header.html\n" + folder.Text() +
                                 "templates/demo.footer.html\n" + folder.Text() +
                                 "templates/demo.donate+download.html\n\nReplace them?\n";

    EXPECT_EQ(RunNewProject(chosen + "n\n"), question);  // No: nothing touched
    EXPECT_EQ(ReadBytes(folder.Path / "demo.build.txt"), "my own script");
    EXPECT_EQ(RunNewProject(chosen), question);  // end of input is No
    EXPECT_EQ(ReadBytes(folder.Path / "demo.build.txt"), "my own script");

    EXPECT_EQ(RunNewProject(chosen + " YES \n"),
              question + "Project \"demo\" created in\n" + folder.Text() + "\n");
    EXPECT_EQ(ReadBytes(folder.Path / "demo.build.txt").size(), 846u);
    EXPECT_EQ(ReadBytes(folder.Path / "img" / "keep.png"), "picture");
    EXPECT_EQ(ReadBytes(folder.Path / "jquery.anchor.js"), "my own script for links");
    EXPECT_EQ(ReadBytes(folder.Path / "img" / "zip.png"), "my own picture");
}

// The files the templates refer to are written only when absent, with no
// question: a second run on a project that lost one writes it again and
// keeps the other.
TEST(NewProject, WritesTheReferredFilesWhenAbsent) {
    TempFolder folder;
    WriteBytesTo(folder.Path / "jquery.anchor.js", "my own script for links");
    EXPECT_EQ(RunNewProject(folder.Text() + "demo.txt\n"),
              "Project \"demo\" created in\n" + folder.Text() + "\n");
    EXPECT_EQ(ReadBytes(folder.Path / "jquery.anchor.js"), "my own script for links");
    EXPECT_EQ(ReadBytes(folder.Path / "img" / "zip.png").size(), 2619u);

    fs::remove(folder.Path / "jquery.anchor.js");
    WriteBytesTo(folder.Path / "img" / "zip.png", "my own picture");
    RunNewProject(folder.Text() + "demo.txt\ny\n");
    Text anchor;
    ASSERT_TRUE(LoadEmbeddedResource("WANCHOR", anchor));
    EXPECT_EQ(ReadBytes(folder.Path / "jquery.anchor.js"), anchor);
    EXPECT_EQ(ReadBytes(folder.Path / "img" / "zip.png"), "my own picture");
}

TEST(NewProject, ReportsWhatCouldNotBeWritten) {
    TempFolder folder;
    // A file where the templates folder must go, and a missing parent folder.
    WriteBytesTo(folder.Path / "templates", "in the way");
    bool complete = true;
    std::string shown = RunNewProject(folder.Text() + "demo.txt\n", &complete);
    EXPECT_FALSE(complete);
    const Text t = folder.Text() + "templates";
    EXPECT_EQ(shown, "Project \"demo\" created in\n" + folder.Text() +
                         "\n\nProblems:\ncannot create folder " + t + "\ncannot write " + t +
                         "/demo.header.html\ncannot write " + t +
                         "/demo.footer.html\ncannot write " + t + "/demo.donate+download.html\n");
    EXPECT_EQ(ReadBytes(folder.Path / "demo.build.txt").size(), 846u);

    const Text missing = folder.Text() + "missing/";
    shown = RunNewProject(missing + "demo.txt\n", &complete);
    EXPECT_FALSE(complete);
    EXPECT_NE(shown.find("\ncannot create folder " + missing + "img\n"), std::string::npos);
    EXPECT_NE(shown.find("\ncannot write " + missing + "demo.build.txt\n"), std::string::npos);
    EXPECT_NE(shown.find("\ncannot write " + missing + "jquery.anchor.js\ncannot write " + missing +
                         "img/zip.png\n"),
              std::string::npos);

    // A file where the img folder must go: the picture cannot be written.
    TempFolder other;
    WriteBytesTo(other.Path / "img", "in the way");
    shown = RunNewProject(other.Text() + "demo.txt\n", &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(shown, "Project \"demo\" created in\n" + other.Text() +
                         "\n\nProblems:\ncannot create folder " + other.Text() +
                         "img\ncannot write " + other.Text() + "img/zip.png\n");
    EXPECT_EQ(ReadBytes(other.Path / "jquery.anchor.js").size(), 5528u);
}

// A new project builds at once into three pages with the default templates.
TEST(NewProject, BuildsAtOnce) {
    TempFolder folder;
    RunNewProject(folder.Text() + "demo.txt\n");
    Text message;
    SiteName.clear();
    EXPECT_TRUE(BuildScript(folder.Text() + "demo.build.txt", message));
    EXPECT_EQ(message, folder.Text() + "demo.build.txt\r\rGenerated 3 webpages + index");
    for (const char* page : {"page1.html", "page2.html", "page3.html", "index.html"}) {
        EXPECT_TRUE(fs::exists(folder.Path / page)) << page;
    }
    EXPECT_NE(ReadBytes(folder.Path / "index.html").find("<title>John Smith Utilities</title>"),
              std::string::npos);
}

#endif  // !_WIN32

}  // namespace
