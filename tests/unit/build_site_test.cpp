// Whole builds whose scripts are made by the test: any bytes, long sites,
// pages with a folder in their name, and what a build keeps for the next one.
#include <gtest/gtest.h>

#include "common/platform.h"
#include "support/site_build.h"

using namespace std::string_literals;

namespace {

// Zero bytes of the templates and bytes that are no UTF-8 reach the pages
// unchanged, in the script's names and text, in the templates and in
// picture and redirect file names. (A zero byte in the script makes it no
// text, which builds nothing: SiteChecks.WritesNothingWithoutItsTemplates.)
TEST(BuildScript, ZeroBytesAndInvalidUtf8Everywhere) {
    TempFolder folder;
    WriteSiteTemplates(folder, "\0<h\xff PAGEID PAGENAME\0"s, "\xfe PAGEID\0 PAGEPREV"s);
    WriteBytesTo(folder.Path / "img" / "\xe2\x82_img1.png", "");
    WriteBytesTo(folder.Path / "img" / "\xe2\x82_img\xc0.png", "");
    const std::string script =
        "WEBSITE:\xc3\x28\r\n"
        "PAGENAME:\xe2\x82\r\n"
        "para\xff\r\n- it\xc0\xaf\r\n"
        "INLINEIMAGE\r\n"
        "GHOST:\xff\xfe.html\r\n"
        "#\r\n"s;
    const Built built = BuildSiteScript(folder, script);
    EXPECT_TRUE(built.Complete) << built.Message;
    EXPECT_EQ(WithoutWarnings(built.Message), Completion(folder, 1));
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

// Page letters go past "z" and wrap at 256: page 160 gets a zero byte in its
// ids and page 257 is "a" again, so texts must be byte strings with lengths.
// Every page is written and linked, the last to the first, and the index
// lists them all.
TEST(BuildScript, ThreeThousandPagesKeepEveryByteOfTheirLetters) {
    TempFolder folder;
    WriteSiteTemplates(folder, "<body id=top PAGEID>", "PAGEPREV PAGENEXT PAGEID");
    std::string script = "WEBSITE:Long\r\n";
    for (int page = 1; page <= 3000; ++page) {
        const std::string number = std::to_string(page);
        script += "PAGENAME:p" + number + "\r\ntext " + number + "\r\n#\r\n";
    }
    const Built built = BuildSiteScript(folder, script);
    EXPECT_TRUE(built.Complete);
    EXPECT_EQ(WithoutWarnings(built.Message), Completion(folder, 3000));
    EXPECT_EQ(built.State.PageName.size(), 3000u);
    const struct {
        int page;
        std::string bytes;
    } rows[] = {
        {1, "<body id=topa>\r\n<p>text 1</p>\r\n\"page3000.html\" \"page2.html\"a\r\n"},
        {27, "<body id=top{>\r\n<p>text 27</p>\r\n\"page26.html\" \"page28.html\"{\r\n"},
        {160, "<body id=top\0>\r\n<p>text 160</p>\r\n\"page159.html\" \"page161.html\"\0\r\n"s},
        {257, "<body id=topa>\r\n<p>text 257</p>\r\n\"page256.html\" \"page258.html\"a\r\n"},
        {300, "<body id=top\x8c>\r\n<p>text 300</p>\r\n\"page299.html\" \"page301.html\"\x8c\r\n"},
        // (97 + 2999) % 256 = 24
        {3000, "<body id=top\x18>\r\n<p>text 3000</p>\r\n\"page2999.html\" \"page1.html\"\x18\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        EXPECT_EQ(ReadBytes(folder.Path / ("page" + std::to_string(row.page) + ".html")),
                  row.bytes);
    }
    const std::string index = ReadBytes(folder.Path / "index.html");
    EXPECT_EQ(CountOf(index, "<li><a href=\"page"), 3000u);
    EXPECT_NE(index.find("<li><a href=\"page3000.html\""), std::string::npos);
}

TEST(BuildScript, SiteNameOutlivesTheBuild) {
    TempFolder folder;
    WriteSiteTemplates(folder, "<title>PAGENAME</title>", "PAGEPREV PAGENEXT PAGEID");
    WriteBytesTo(folder.Path / "site.build.txt", "WEBSITE:First\r\nPAGENAME:a\r\n#\r\n");
    Text message;
    SiteName.clear();
    BuildScript(folder.Text() + "site.build.txt", message);
    WriteBytesTo(folder.Path / "site.build.txt", "PAGENAME:b\r\n#\r\n");
    BuildScript(folder.Text() + "site.build.txt", message);
    EXPECT_EQ(ReadBytes(folder.Path / "page1.html").substr(0, 24), "<title>b - First</title>");
    EXPECT_EQ(SiteName, "First");
}

// A page name holding a separator names its pictures in a folder below
// img: its logo, gallery and inline pictures are found there, and the index
// entry shows the same logo as the page.
TEST(BuildScript, PageNameWithAFolderFindsItsPicturesThere) {
    TempFolder folder;
    WriteSiteTemplates(folder, "<img src=PAGEICON>", "PAGEPREV PAGENEXT PAGEID");
    for (const char* name : {"tools/x_logo.png", "tools/x_screenshot1.png", "tools/x_img1.png",
                             "x_logo.gif", "x_screenshot1.gif", "x_img1.gif"}) {
        WriteBytesTo(folder.Path / "img" / name, "p");
    }
    const Built built = BuildSiteScript(
        folder, "PAGENAME:tools" + NativeSeparator() + "x\r\nSCREENSHOT\r\nINLINEIMAGE\r\n#\r\n");
    EXPECT_TRUE(built.Complete) << built.Message;
    const std::string page = ReadBytes(folder.Path / "page1.html");
    EXPECT_EQ(page.substr(0, 28), "<img src=\"img/x_logo.png\">\r\n");
    EXPECT_NE(page.find("<img src=\"img/x_screenshot1.png\" alt=\"\"></div>"), std::string::npos);
    EXPECT_NE(page.find("<img src=\"img/x_img1.png\" alt=\"\">\r\n"), std::string::npos);
    EXPECT_EQ(page.find(".gif"), std::string::npos);
    EXPECT_NE(ReadBytes(folder.Path / "index.html").find("src=\"img/x_logo.png\""),
              std::string::npos);
}

// The build renews the project's jquery.anchor.js only where an earlier
// version of the program wrote it, byte for byte: an edited copy stays and
// a missing one is not written.
TEST(BuildScript, RenewsOnlyThePageScriptAnEarlierVersionWrote) {
    const std::string earlier =
        ReadBytes(fs::path(PAGLOOM_UNIT_DATA_DIR) / "jquery.anchor.earlier.js");
    Text current;
    ASSERT_TRUE(LoadEmbeddedResource("WANCHOR", current));
    const struct {
        const char* Case;
        bool Present;
        std::string Copy;
        std::string After;
    } rows[] = {
        {"written by an earlier version", true, earlier, current},
        {"edited", true, earlier + "\r\n// mine\r\n", earlier + "\r\n// mine\r\n"},
        {"edited to the same length", true, "X" + earlier.substr(1), "X" + earlier.substr(1)},
        {"this version's", true, current, current},
        {"missing", false, "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TempFolder folder;
        WriteSiteTemplates(folder, "<script src=\"jquery.anchor.js\"></script>", "");
        if (row.Present) WriteBytesTo(folder.Path / "jquery.anchor.js", row.Copy);
        const Built built = BuildSiteScript(folder, "WEBSITE:Site\r\nPAGENAME:p\r\ntext\r\n#\r\n");
        EXPECT_TRUE(built.Complete) << built.Message;
        EXPECT_EQ(fs::exists(folder.Path / "jquery.anchor.js"), row.Present);
        if (row.Present) {
            EXPECT_TRUE(ReadBytes(folder.Path / "jquery.anchor.js") == row.After);
        }
    }
    // A new version of the script adds this one's length and hash to the
    // earlier versions that the build renews, then this line changes.
    EXPECT_EQ(PageScriptHash(current), 0x65cd37a48049342eULL) << current.size();
}

#ifndef _WIN32
// The build hands on whether its message lists problems or warnings (the
// live preview shows it over the pages only then), whatever the message's
// text holds; the completion message box goes to standard output here.
TEST(BuildAndShow, SaysWhetherItListedAnything) {
    const struct {
        const char* folderName;
        bool templates;
        const char* script;
        bool listed;
    } rows[] = {
        {"clean", true, "WEBSITE:S\r\nPAGENAME:p\r\n#\r\n", false},
        {"x\rProblems:", true, "WEBSITE:S\r\nPAGENAME:p\r\n#\r\n", false},  // a CR in the name
        {"warned", true, "WEBSITE:S\r\nPAGENAME:q\r\n#\r\n", true},
        {"no-templates", false, "WEBSITE:S\r\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folderName);
        TempFolder root;
        const fs::path project = root.Path / row.folderName;
        for (const char* name :
             {"site.header.html", "site.footer.html", "site.donate+download.html"}) {
            if (row.templates) WriteBytesTo(project / "templates" / name, "PAGEID");
        }
        WriteBytesTo(project / "img" / "site.png", "");
        WriteBytesTo(project / "img" / "p_logo.png", "");
        WriteBytesTo(project / "site.build.txt", row.script);
        const Text script = project.string() + "/site.build.txt";
        BuildOutcome outcome;
        BuildAndShow(nullptr, script, &outcome);
        EXPECT_EQ(outcome.Listed, row.listed) << outcome.MessageInUtf8;
        EXPECT_TRUE(BeginsWith(outcome.MessageInUtf8, script + "\r\r"));
    }
}
#endif

}  // namespace
