// The embedded resources and the new-project command. The console stands in
// for the save dialog and the message boxes: the test types the lines and
// reads what the boxes print.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <vector>

#include "builder/builder.h"
#include "common/output_file.h"
#include "scaffold/new_project.h"
#include "shell/shell.h"
#include "support/temp_project.h"

using namespace std::string_literals;

namespace {

const fs::path kResources = PAGLOOM_RESOURCES_DIR;
const fs::path kExamples = kResources / ".." / "examples";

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

// The text and picture resources the program carries are the files of
// resources/, byte for byte.
TEST(Resources, TextLayouts) {
    const struct {
        const char* name;
        const char* file;
        std::string ending;
    } rows[] = {
        {"WSCRIPT", "sample_script.txt", "# END OF SCRIPT\r\n"},
        {"WHEADER", "header.html", "Direct download</a>"},
        {"WFOOTER", "footer.html", "</body>\r\n</html>"},
        {"WDONDOL", "donate_download.html", "here!</strong></a></p>"},
        {"WHELP", "help.rtf", "}\r\n\0"s},
        {"WANCHOR", "jquery_anchor.js", "}(window.jQuery, window, document));\r\n"},
        {"WZIPPNG", "zip.png", "IEND\xae\x42\x60\x82"s},
        {"WSITEPNG", "site_icon.png", "IEND\xae\x42\x60\x82"s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Text bytes;
        ASSERT_TRUE(LoadEmbeddedResource(row.name, bytes));
        EXPECT_TRUE(bytes == ReadBytes(kResources / row.file));
        ASSERT_GE(bytes.size(), row.ending.size());
        EXPECT_EQ(bytes.substr(bytes.size() - row.ending.size()), row.ending);
    }
    // The help keeps its fixed size (tools/pad_help_rtf.sh).
    EXPECT_EQ(ReadBytes(kResources / "help.rtf").size(), 16581u);
    // The header declares the character set before anything else in <head>.
    Text header;
    ASSERT_TRUE(LoadEmbeddedResource("WHEADER", header));
    EXPECT_NE(header.find("<head>\r\n\t<meta charset=\"utf-8\">\r\n"), Text::npos);
    // The site icon is a 36 x 36 picture, like the page logos.
    Text icon;
    ASSERT_TRUE(LoadEmbeddedResource("WSITEPNG", icon));
    EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n"s);
    EXPECT_EQ(icon.substr(16, 8), "\0\0\0\x24\0\0\0\x24"s);
    Text help;
    ASSERT_TRUE(LoadEmbeddedResource("WHELP", help));
    EXPECT_EQ(help.substr(0, 6), "{\\rtf1");
    // The download block's first paragraph is the target of the header's
    // "Direct download" button; the archive address is quoted.
    Text download;
    ASSERT_TRUE(LoadEmbeddedResource("WDONDOL", download));
    EXPECT_EQ(download.substr(0, 38), "\t\t<p id=donate PAGEID><strong>PAGENAME");
    EXPECT_EQ(CountOccurrences(download, "href=\"PAGEZIP\""), 1);
    EXPECT_EQ(CountOccurrences(download, "href=PAGEZIP"), 0);
    EXPECT_EQ(CountOccurrences(download, "<table"), 0);
    // Every paragraph is closed, the one PAGEDOWNLOADINSTRUCTIONS opens too.
    EXPECT_EQ(CountOccurrences(download, "<p") + 1, CountOccurrences(download, "</p>"));
    // The site's language, description and shared-link lines; a body tag without attributes, so
    // that no site name lands in it; the page's picture as the site icon; the footer's first line
    // closes the content, so the footer is outside it.
    EXPECT_NE(header.find("<html lang=PAGELANG>\r\n"), Text::npos);
    EXPECT_NE(header.find("\t<meta name=\"description\" content=PAGEDESC>\r\n\tPAGEMETA\r\n"),
              Text::npos);
    EXPECT_NE(header.find("\r\n<body>\r\n"), Text::npos);
    EXPECT_NE(header.find("<link rel=\"icon\" href=PAGEICON>"), Text::npos);
    Text footer;
    ASSERT_TRUE(LoadEmbeddedResource("WFOOTER", footer));
    EXPECT_EQ(footer.substr(0, 26), "\t</div><!-- /content -->\r\n");
    Text anchor;
    ASSERT_TRUE(LoadEmbeddedResource("WANCHOR", anchor));
    EXPECT_NE(Find(1, anchor, "\"a.anchorLink\""), 0);
    Text zip;
    ASSERT_TRUE(LoadEmbeddedResource("WZIPPNG", zip));
    EXPECT_EQ(zip.substr(0, 8), "\x89PNG\r\n\x1a\n"s);
}

// The pictures as the resource compiler takes them: each bitmap a
// 24-bit bottom-up picture 128 rows high after its 14-byte file header, and
// the icon's four 32-bit images of 16 to 64 pixels, each with its mask, one
// after the other behind the icon's directory.
TEST(Resources, PictureLayouts) {
    const struct {
        const char* file;
        int width;
    } bitmaps[] = {{"btn1.bmp", 112}, {"btn2.bmp", 111}, {"btn3.bmp", 113}};
    for (const auto& row : bitmaps) {
        SCOPED_TRACE(row.file);
        const std::string bmp = ReadBytes(kResources / row.file);
        ASSERT_GE(bmp.size(), 54u);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(Le32(bmp, 2), bmp.size());
        EXPECT_EQ(Le32(bmp, 14), 40u);  // header size
        EXPECT_EQ(static_cast<int>(Le32(bmp, 18)), row.width);
        EXPECT_EQ(static_cast<int>(Le32(bmp, 22)), 128);  // bottom-up
        EXPECT_EQ(Le16(bmp, 28), 24);                     // bits per pixel
        EXPECT_EQ(Le32(bmp, 30), 0u);                     // no compression
        EXPECT_EQ(Le32(bmp, 46), 0u);                     // no colour table
        EXPECT_EQ(Le32(bmp, 10), 54u);
        const size_t rowBytes = (3 * static_cast<size_t>(row.width) + 3) / 4 * 4;
        EXPECT_EQ(bmp.size(), 54 + rowBytes * 128);
    }
    const std::string ico = ReadBytes(kResources / "app.ico");
    ASSERT_GE(ico.size(), 6u + 4 * 16);
    EXPECT_EQ(Le16(ico, 2), 1);  // an icon
    ASSERT_EQ(Le16(ico, 4), 4);
    size_t next = 6 + 4 * 16;  // the first image follows the directory
    for (int i = 0; i < 4; ++i) {
        const size_t size = 16 * static_cast<size_t>(i + 1);
        SCOPED_TRACE(size);
        const size_t entry = 6 + 16 * static_cast<size_t>(i);
        EXPECT_EQ(static_cast<unsigned char>(ico[entry]), size);
        EXPECT_EQ(static_cast<unsigned char>(ico[entry + 1]), size);
        EXPECT_EQ(Le16(ico, entry + 6), 32);
        const size_t image = Le32(ico, entry + 12);
        const size_t bytes = Le32(ico, entry + 8);
        EXPECT_EQ(image, next);
        // The header, the pixels and the mask's rows of whole 32-bit words.
        EXPECT_EQ(bytes, 40 + size * size * 4 + (size + 31) / 32 * 4 * size);
        ASSERT_LE(image + bytes, ico.size());
        EXPECT_EQ(Le32(ico, image), 40u);
        EXPECT_EQ(Le32(ico, image + 4), size);
        EXPECT_EQ(Le32(ico, image + 8), 2 * size);  // with the mask
        EXPECT_EQ(Le16(ico, image + 14), 32);
        next = image + bytes;
    }
    EXPECT_EQ(ico.size(), next);
}

TEST(ExtractResource, ExactBytesUnknownAndLongNames) {
    TempFolder folder;
    const Text target = folder.Text() + "header.html";
    WriteBytesTo(folder.Path / "header.html", std::string(5000, 'x'));
    EXPECT_TRUE(ExtractResource("WHEADER", target));
    EXPECT_TRUE(ReadBytes(folder.Path / "header.html") == ReadBytes(kResources / "header.html"));

    EXPECT_TRUE(ExtractResource("WHELP", folder.Text() + "help.rtf"));
    const std::string help = ReadBytes(folder.Path / "help.rtf");
    EXPECT_TRUE(help == ReadBytes(kResources / "help.rtf"));
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help.back(), '\0');

    EXPECT_FALSE(ExtractResource("WNOTHING", folder.Text() + "none.txt"));
    EXPECT_FALSE(fs::exists(folder.Path / "none.txt"));
    // Only the first 39 characters of a name take part in the lookup.
    EXPECT_FALSE(ExtractResource("WSCRIPT" + std::string(40, 'X'), folder.Text() + "long.txt"));
    EXPECT_FALSE(fs::exists(folder.Path / "long.txt"));
    // A target that cannot be written.
    EXPECT_FALSE(ExtractResource("WSCRIPT", folder.Text() + "missing/script.txt"));
}

// The help document goes into the first folder where it can be written:
// past one where a folder of its name is in the way, into one made with its
// missing parents. When none will take it, the last path tried is named.
TEST(HelpDocument, FirstFolderThatTakesIt) {
    TempFolder folder;
    const Text root = folder.Text();
    const Text sep = NativeSeparator();
    fs::create_directories(folder.Path / "held" / "pagloom help.rtf");
    Text path;
    EXPECT_TRUE(
        WriteHelpDocument({root + "held" + sep, root + "new" + sep + "pagloom" + sep}, path));
    EXPECT_EQ(path, root + "new" + sep + "pagloom" + sep + "pagloom help.rtf");
    EXPECT_TRUE(ReadBytes(folder.Path / "new" / "pagloom" / "pagloom help.rtf") ==
                ReadBytes(kResources / "help.rtf"));

    EXPECT_FALSE(WriteHelpDocument({root + "held" + sep}, path));
    EXPECT_EQ(path, root + "held" + sep + "pagloom help.rtf");
    EXPECT_FALSE(WriteHelpDocument({}, path));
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

// The example project's pictures and archives, for the sample script's
// pages: in img/ and zip/, from examples/pictures/ and examples/archives/.
const char* const kExamplePictures[] = {"MySoft1_logo.png",
                                        "MySoft1_screenshot1.png",
                                        "MySoft1_screenshot2.png",
                                        "MySoft2_logo.png",
                                        "MySoft2_img1.png",
                                        "MySoft2_img2.png",
                                        "MySoft2_screenshot1.png",
                                        "MySoft3_logo.png",
                                        "app3_subapp1_screenshot1.png",
                                        "app3_subapp2_screenshot1.png",
                                        "app3_subapp2_screenshot2.png"};
const char* const kExampleArchives[] = {"MySoft1.zip", "MySoft2.zip", "MySoft3.zip"};

// Each file of a new project is the file of resources/ it comes from.
void ExpectFromResource(const fs::path& written, const char* resourceFile) {
    EXPECT_TRUE(ReadBytes(written) == ReadBytes(kResources / resourceFile)) << written;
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
        std::map<std::string, const char*> files = {
            {base + ".build.txt", "sample_script.txt"},
            {"templates/" + base + ".header.html", "header.html"},
            {"templates/" + base + ".footer.html", "footer.html"},
            {"templates/" + base + ".donate+download.html", "donate_download.html"},
            {"jquery.anchor.js", "jquery_anchor.js"},
            {"img/zip.png", "zip.png"},
        };
        // The index page's icon, img/<base>.png; a project without a base
        // name has no icon to find.
        if (!base.empty()) files["img/" + base + ".png"] = "site_icon.png";
        std::vector<std::string> examples;
        for (const char* name : kExamplePictures)
            examples.push_back("img/" + std::string(name));
        for (const char* name : kExampleArchives)
            examples.push_back("zip/" + std::string(name));
        for (const std::string& name : examples)
            files[name] = nullptr;
        // Those files and no other, each the file of resources/ it comes from.
        const std::map<std::string, std::string> tree = ReadTree(folder.Path);
        std::vector<std::string> written;
        for (const auto& [name, bytes] : tree)
            written.push_back(name);
        std::vector<std::string> expected;
        for (const auto& [name, resource] : files) {
            expected.push_back(name);
            if (resource != nullptr) ExpectFromResource(folder.Path / name, resource);
        }
        for (const std::string& name : examples) {
            const std::string from =
                name[0] == 'i' ? "pictures" + name.substr(3) : "archives" + name.substr(3);
            EXPECT_TRUE(ReadBytes(folder.Path / name) == ReadBytes(kExamples / from)) << name;
        }
        EXPECT_EQ(written, expected);
        EXPECT_TRUE(fs::is_directory(folder.Path / "zip"));
    }
}

// A site icon of the user's own, of any picture type, is kept, and no
// default one is added beside it.
TEST(NewProject, KeepsTheUsersSiteIcon) {
    TempFolder folder;
    WriteBytesTo(folder.Path / "img" / "demo.jpg", "my own icon");
    EXPECT_EQ(RunNewProject(folder.Text() + "demo.txt\n"),
              "Project \"demo\" created in\n" + folder.Text() + "\n");
    EXPECT_EQ(ReadBytes(folder.Path / "img" / "demo.jpg"), "my own icon");
    EXPECT_FALSE(fs::exists(folder.Path / "img" / "demo.png"));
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

    // No, an empty answer (Enter) and the end of input leave everything as it was.
    for (const char* answer : {"n\n", "\n", ""}) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(RunNewProject(chosen + answer), question);
        EXPECT_EQ(ReadBytes(folder.Path / "demo.build.txt"), "my own script");
    }

    EXPECT_EQ(RunNewProject(chosen + " YES \n"),
              question + "Project \"demo\" created in\n" + folder.Text() + "\n");
    ExpectFromResource(folder.Path / "demo.build.txt", "sample_script.txt");
    EXPECT_EQ(ReadBytes(folder.Path / "img" / "keep.png"), "picture");
    EXPECT_EQ(ReadBytes(folder.Path / "jquery.anchor.js"), "my own script for links");
    EXPECT_EQ(ReadBytes(folder.Path / "img" / "zip.png"), "my own picture");
}

// A project whose script is there and some of whose templates are not: after
// the replace question is answered No, the command offers to write the
// missing ones only, Enter taking Yes and the end of input No.
TEST(NewProject, OffersToWriteTheMissingTemplates) {
    const struct {
        const char* answers;  // to the replace question, then to the missing one
        std::vector<std::string> missing;
        bool written;
    } rows[] = {
        {"n\n\n", {"footer"}, true},
        {"n\ny\n", {"header", "footer"}, true},
        {"n\nn\n", {"footer"}, false},
        {"n\n", {"footer"}, false},  // the end of input
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answers);
        TempFolder folder;
        const Text chosen = folder.Text() + "demo.txt\n";
        RunNewProject(chosen);
        WriteBytesTo(folder.Path / "demo.build.txt", "my own script");
        WriteBytesTo(folder.Path / "templates" / "demo.donate+download.html", "my own block");
        std::string existing = folder.Text() + "demo.build.txt\n";
        std::string named;
        for (const char* name : {"header", "footer"}) {
            const std::string file = "templates/demo." + std::string(name) + ".html";
            if (std::count(row.missing.begin(), row.missing.end(), name) != 0) {
                fs::remove(folder.Path / file);
                named += (named.empty() ? "" : " and ") + file;
            } else {
                existing += folder.Text() + file + "\n";
            }
        }
        existing += folder.Text() + "templates/demo.donate+download.html\n";
        const std::string questions =
            "These files exist and will be replaced by the defaults:\n" + existing +
            "\nReplace them?\n" + named +
            (row.missing.size() == 1 ? " is missing. Write the default?\n"
                                     : " are missing. Write the defaults?\n");
        const std::string closing = "Project \"demo\" created in\n" + folder.Text() + "\n";
        EXPECT_EQ(RunNewProject(chosen + row.answers), questions + (row.written ? closing : ""));
        EXPECT_EQ(ReadBytes(folder.Path / "demo.build.txt"), "my own script");
        EXPECT_EQ(ReadBytes(folder.Path / "templates" / "demo.donate+download.html"),
                  "my own block");
        EXPECT_EQ(fs::exists(folder.Path / "templates" / "demo.footer.html"), row.written);
        if (row.written) {
            ExpectFromResource(folder.Path / "templates" / "demo.footer.html", "footer.html");
            ExpectFromResource(folder.Path / "templates" / "demo.header.html", "header.html");
        }
    }
}

// A folder that holds another site's script: the new project would write
// the same index.html and pages, so the command asks first, No the default.
TEST(NewProject, AsksBeforeLayingOutBesideAnotherSite) {
    TempFolder folder;
    WriteBytesTo(folder.Path / "tools.build.txt", "the tools site");
    WriteBytesTo(folder.Path / "index.html", "the tools index");
    const Text chosen = folder.Text() + "games.txt\n";
    const std::string question =
        "This folder holds the site of tools.build.txt; both write index.html and page1.html... "
        "here.\n\nLay out \"games\" here all the same?\n";
    for (const char* answer : {"n\n", "\n", ""}) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(RunNewProject(chosen + answer), question);
        EXPECT_FALSE(fs::exists(folder.Path / "games.build.txt"));
        EXPECT_FALSE(fs::exists(folder.Path / "templates"));
    }
    EXPECT_EQ(RunNewProject(chosen + "y\n"),
              question + "Project \"games\" created in\n" + folder.Text() + "\n");
    ExpectFromResource(folder.Path / "games.build.txt", "sample_script.txt");
    EXPECT_EQ(ReadBytes(folder.Path / "tools.build.txt"), "the tools site");

    // The project's own script is not another site (the replace question
    // names it); with two others both are named.
    WriteBytesTo(folder.Path / "anna.build.txt", "another site");
    EXPECT_EQ(RunNewProject(folder.Text() + "tools.txt\n"),
              "This folder holds the sites of anna.build.txt and games.build.txt; all write "
              "index.html and page1.html... here.\n\nLay out \"tools\" here all the same?\n");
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
    ExpectFromResource(folder.Path / "img" / "zip.png", "zip.png");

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
    ExpectFromResource(folder.Path / "demo.build.txt", "sample_script.txt");

    // A chosen folder whose parent is missing: that one problem, nothing
    // written. One whose parent exists is made.
    const Text missing = folder.Text() + "missing/deeper";
    shown = RunNewProject(missing + "/demo.txt\n", &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(shown, "cannot create folder " + missing + "\n");
    EXPECT_FALSE(fs::exists(folder.Path / "missing"));
    shown = RunNewProject(folder.Text() + "missing/demo.txt\n", &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(shown, "Project \"demo\" created in\n" + folder.Text() + "missing/\n");
    ExpectFromResource(folder.Path / "missing" / "demo.build.txt", "sample_script.txt");

    // A file where the img folder must go: the picture cannot be written.
    TempFolder other;
    WriteBytesTo(other.Path / "img", "in the way");
    shown = RunNewProject(other.Text() + "demo.txt\n", &complete);
    EXPECT_FALSE(complete);
    std::string pictures;
    for (const char* name : kExamplePictures)
        pictures += "cannot write " + other.Text() + "img/" + name + "\n";
    EXPECT_EQ(shown, "Project \"demo\" created in\n" + other.Text() +
                         "\n\nProblems:\ncannot create folder " + other.Text() +
                         "img\ncannot write " + other.Text() + "img/zip.png\ncannot write " +
                         other.Text() + "img/demo.png\n" + pictures);
    ExpectFromResource(other.Path / "jquery.anchor.js", "jquery_anchor.js");
}

// A new project builds at once into three pages with the default templates,
// with nothing to warn of: its pictures and archives are there.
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
