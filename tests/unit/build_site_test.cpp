// Builds whose scripts are made by the test: long sites, and what a build
// keeps for the next one.
#include <gtest/gtest.h>

#include "builder/build_state.h"
#include "support/temp_project.h"

using namespace std::string_literals;

namespace {

void WriteTemplates(const TempFolder& folder) {
    WriteBytesTo(folder.Path / "templates" / "site.header.html", "<body id=top PAGEID>");
    WriteBytesTo(folder.Path / "templates" / "site.footer.html", "PAGEPREV PAGENEXT PAGEID");
}

// Page letters go past "z" and wrap at 256: page 160 gets a zero byte in its
// ids, so texts must be byte strings with lengths.
TEST(BuildScript, ThreeHundredPagesKeepEveryByte) {
    TempFolder folder;
    WriteTemplates(folder);
    std::string script = "WEBSITE:Long\r\n";
    for (int page = 1; page <= 300; ++page) {
        script +=
            "PAGENAME:p" + std::to_string(page) + "\r\ntext " + std::to_string(page) + "\r\n#\r\n";
    }
    WriteBytesTo(folder.Path / "site.build.txt", script);
    Text message;
    EXPECT_TRUE(BuildScript(folder.Text() + "site.build.txt", message));
    EXPECT_EQ(message, folder.Text() + "site.build.txt\r\rGenerated 300 webpages + index");
    EXPECT_EQ(ReadBytes(folder.Path / "page27.html"),
              "<body id=top{>\r\n<p>text 27</p>\r\n\"page26.html\" \"page28.html\"{\r\n");
    EXPECT_EQ(ReadBytes(folder.Path / "page160.html"),
              "<body id=top\0>\r\n<p>text 160</p>\r\n\"page159.html\" \"page161.html\"\0\r\n"s);
    EXPECT_EQ(ReadBytes(folder.Path / "page257.html").substr(0, 14), "<body id=topa>");
    EXPECT_EQ(ReadBytes(folder.Path / "page300.html"),
              "<body id=top\x8c>\r\n<p>text 300</p>\r\n\"page299.html\" \"page1.html\"\x8c\r\n");
}

TEST(BuildScript, SiteNameOutlivesTheBuild) {
    TempFolder folder;
    WriteTemplates(folder);
    WriteBytesTo(folder.Path / "templates" / "site.header.html", "<title>PAGENAME</title>");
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
    WriteTemplates(folder);
    WriteBytesTo(folder.Path / "templates" / "site.header.html", "<img src=PAGEICON>");
    for (const char* name : {"tools/x_logo.png", "tools/x_screenshot1.png", "tools/x_img1.png",
                             "x_logo.gif", "x_screenshot1.gif", "x_img1.gif"}) {
        WriteBytesTo(folder.Path / "img" / name, "p");
    }
    WriteBytesTo(folder.Path / "site.build.txt",
                 "PAGENAME:tools" + NativeSeparator() + "x\r\nSCREENSHOT\r\nINLINEIMAGE\r\n#\r\n");
    Text message;
    EXPECT_TRUE(BuildScript(folder.Text() + "site.build.txt", message)) << message;
    const std::string page = ReadBytes(folder.Path / "page1.html");
    EXPECT_EQ(page.substr(0, 28), "<img src=\"img/x_logo.png\">\r\n");
    EXPECT_NE(page.find("<img src=\"img/x_screenshot1.png\" alt=\"\"></div>"), std::string::npos);
    EXPECT_NE(page.find("<img src=\"img/x_img1.png\" alt=\"\">\r\n"), std::string::npos);
    EXPECT_EQ(page.find(".gif"), std::string::npos);
    EXPECT_NE(ReadBytes(folder.Path / "index.html").find("src=\"img/x_logo.png\""),
              std::string::npos);
}

}  // namespace

namespace {

// Each problem once, in order; at most 20 lines, then how many more.
TEST(ProblemReport, ListsEachOnceAndCountsTheRest) {
    ProblemList problems;
    EXPECT_EQ(ProblemReport(problems), "");
    for (int i = 1; i <= 25; ++i) {
        AddProblem(problems, ProblemCannotWrite("p" + std::to_string(i)));
        AddProblem(problems, ProblemCannotWrite("p1"));
    }
    std::string expected = "\r\rProblems:";
    for (int i = 1; i <= 20; ++i)
        expected += "\rcannot write p" + std::to_string(i);
    EXPECT_EQ(ProblemReport(problems), expected + "\r... and 5 more");
}

}  // namespace
