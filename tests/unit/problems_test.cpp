// The problems a build collects and the report that closes its message:
// each problem once, in order, at most 20 lines and then how many more.
#include <gtest/gtest.h>

#include "common/problems.h"
#include "support/site_build.h"

namespace {

TEST(ProblemReport, ListsEachOnceAndCountsTheRest) {
    ProblemList problems;
    EXPECT_EQ(ProblemReport(problems), "");
    for (int i = 1; i <= 25; ++i) {
        AddProblem(problems, ProblemCannotWrite(std::string("p").append(std::to_string(i))));
        AddProblem(problems, ProblemCannotWrite("p1"));
    }
    std::string expected = "\r\rProblems:";
    for (int i = 1; i <= 20; ++i)
        expected += "\rcannot write p" + std::to_string(i);
    EXPECT_EQ(ProblemReport(problems), expected + "\r... and 5 more");
}

// 10,000 redirect lines in one build: every allowed one writes its file,
// every refused one is a problem, and the message shows 20 of them and
// counts the rest.
TEST(ProblemReport, TenThousandGhostLinesHalfOfThemRefused) {
    TempFolder folder;
    WriteSiteTemplates(folder, "H", "F");
    std::string script = "PAGENAME:p\r\n";
    for (int i = 0; i < 10000; ++i) {
        script += (i % 2 == 0 ? "GHOST:r" : "GHOST:../r") + std::to_string(i) + ".html\r\n";
    }
    script += "#\r\n";
    const Built built = BuildSiteScript(folder, script);
    EXPECT_FALSE(built.Complete);
    EXPECT_EQ(built.State.Problems.Lines.size(), 5000u);
    const std::string message = WithoutWarnings(built.Message);
    const std::string head = Completion(folder, 1) + "\r\rProblems:\r";
    ASSERT_EQ(message.substr(0, head.size()), head);
    EXPECT_EQ(CountOf(message, "\rcannot write "), 20u);
    const std::string tail = "\r... and 4980 more";
    ASSERT_GT(message.size(), tail.size());
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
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

}  // namespace
