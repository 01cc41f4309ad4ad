// Paragraphs: a run of plain lines and list items is one paragraph line of
// the page, and the page's name in it is set in bold, also when both are
// long.
#include <gtest/gtest.h>

#include "support/site_build.h"

namespace {

// One paragraph run of 200,000 lines, plain lines and list items.
TEST(Paragraphs, RunOfTwoHundredThousandLinesIsOneParagraph) {
    TempFolder folder;
    WriteSiteTemplates(folder, "H", "F");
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
    const Built built = BuildSiteScript(folder, script);
    EXPECT_TRUE(built.Complete);
    const std::string page = ReadBytes(folder.Path / "page1.html");
    EXPECT_EQ(page.size(), expected.size());
    EXPECT_TRUE(page == expected) << DescribeDifference("page1.html", expected, page);
}

// A page whose name is long and repetitive, in a long paragraph of the same
// bytes: the bold names are found in time proportional to the text (a
// search that compared the whole name at every position would compare
// 8 * 10^12 bytes here).
TEST(Paragraphs, LongNameInLongRepetitiveParagraph) {
    TempFolder folder;
    WriteSiteTemplates(folder, "H", "F");
    const std::string name(1000000, 'a');
    std::string line(8000000, 'a');
    line += " " + name + " b";
    const Built built = BuildSiteScript(folder, "PAGENAME:" + name + "\r\n" + line + "\r\n#");
    EXPECT_TRUE(built.Complete);
    const std::string page = ReadBytes(folder.Path / "page1.html");
    // The first occurrence of the name and a space ends at the first space.
    const std::string expected = "H\r\n<p>" + std::string(8000000 - 1000000, 'a') + "<strong>" +
                                 name + "</strong> <strong>" + name + "</strong> b</p>\r\nF\r\n";
    EXPECT_TRUE(page == expected) << DescribeDifference("page1.html", expected, page);
}

}  // namespace
