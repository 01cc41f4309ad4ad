// Builds on a failing disk, through the test-only platform layer: a disk that
// fills up at the N-th write, one write, open, close or read that fails. For
// every N the build still ends, every output file is either exactly what a
// build without faults writes or is reported, and a file that could not be
// written completely is reported and left empty, never cut short.
#include <gtest/gtest.h>

#include <algorithm>

#include "builder/build_state.h"
#include "support/temp_project.h"
#include "tests/faults/platform_faults.h"

namespace {

const std::string kScript =
    "WEBSITE:Faults\r\n"
    "PAGENAME:one\r\n"
    "GHOST:one.html\r\n"  // before the text: a paragraph takes in GHOST lines
    "text one\r\n"
    "#\r\n"
    "PAGENAME:big\r\n" +
    std::string(300 * 1024, 'x') +  // more than one gathering buffer: two writes
    "\r\n"
    "DONATE+DOWNLOAD\r\n"
    "#\r\n"
    "PAGENAME:three\r\n"
    "GHOST:three.html\r\n"
    "#\r\n";

// The project before the build: a previous build left a longer page 2 and
// an index behind.
std::map<std::string, std::string> InitialProject() {
    return {
        {"site.build.txt", kScript},
        {"templates/site.header.html", "<title>PAGENAME</title>\r\n<body id=top PAGEID>\r\nlast"},
        {"templates/site.footer.html",
         "<div data-role=\"controlgroup\">PAGEPREV PAGENEXT</div><h4>PAGEID</h4>"},
        {"templates/site.donate+download.html", "<p id=d PAGEID>PAGEDOWNLOADINSTRUCTIONS"},
        {"page2.html", std::string(1024 * 1024, 'o')},
        {"index.html", "old index\r\n"},
    };
}

struct Outcome {
    bool Complete = false;
    Text Message;
    std::vector<Text> Problems;
    std::string Folder;  // as the platform names it, with its trailing "/"
    std::map<std::string, std::string> Tree;
    PlatformFaults Counted;
};

Outcome BuildWith(const PlatformFaults& faults) {
    TempFolder folder;
    for (const auto& [name, bytes] : InitialProject())
        WriteBytesTo(folder.Path / name, bytes);
    SiteName.clear();
    Outcome outcome;
    BuildState state;
    Faults = faults;
    outcome.Complete = BuildScript(folder.Text() + "site.build.txt", outcome.Message, state);
    outcome.Counted = Faults;
    ResetFaults();
    outcome.Problems = state.Problems.Lines;
    outcome.Folder = folder.Text();
    outcome.Tree = ReadTree(folder.Path);
    return outcome;
}

const Outcome& Reference() {
    static const Outcome reference = BuildWith(PlatformFaults());
    return reference;
}

// The files that the build writes, by their names in the project.
std::vector<std::string> OutputNames() {
    return {"page1.html", "page2.html", "page3.html", "one.html", "three.html", "index.html"};
}

bool Reported(const Outcome& outcome, const std::string& problem) {
    return std::find(outcome.Problems.begin(), outcome.Problems.end(), problem) !=
           outcome.Problems.end();
}

bool CannotWrite(const Outcome& outcome, const std::string& name) {
    return Reported(outcome, "cannot write " + outcome.Folder + name);
}

// The completion text, then the problems; the files that are not output are
// as they were.
void ExpectEnded(const Outcome& outcome) {
    const std::string head = outcome.Folder + "site.build.txt\r\rGenerated 3 webpages + index";
    ASSERT_EQ(outcome.Message.substr(0, head.size()), head);
    std::string problems;
    for (const Text& line : outcome.Problems)
        problems += "\r" + line;
    EXPECT_EQ(WithoutWarnings(outcome.Message).substr(head.size()),
              outcome.Problems.empty() ? std::string() : "\r\rProblems:" + problems);
    EXPECT_EQ(outcome.Complete, outcome.Problems.empty());
    for (const auto& [name, bytes] : InitialProject()) {
        if (name.find(".build.txt") != std::string::npos || name.find("templates/") == 0) {
            EXPECT_TRUE(outcome.Tree.at(name) == bytes) << name << " changed";
        }
    }
}

// Every output file is exactly what the build without faults wrote, and is
// not reported; or it is reported and empty.
void ExpectCompleteOrReportedEmpty(const Outcome& outcome, size_t& reported) {
    reported = 0;
    for (const std::string& name : OutputNames()) {
        SCOPED_TRACE(name);
        const std::string& wanted = Reference().Tree.at(name);
        const auto found = outcome.Tree.find(name);
        if (CannotWrite(outcome, name)) {
            ++reported;
            ASSERT_NE(found, outcome.Tree.end());
            EXPECT_EQ(found->second.size(), 0u) << "a reported file keeps bytes";
        } else {
            ASSERT_NE(found, outcome.Tree.end()) << "missing and not reported";
            EXPECT_TRUE(found->second == wanted) << DescribeDifference(name, wanted, found->second);
        }
    }
}

TEST(FaultyDisk, ReferenceBuildWritesEveryFile) {
    const Outcome& reference = Reference();
    ExpectEnded(reference);
    EXPECT_TRUE(reference.Complete) << reference.Message;
    EXPECT_GT(reference.Tree.at("page2.html").size(), 300u * 1024);
    EXPECT_EQ(reference.Counted.Writes, 6);  // every file in one write, held until its close
    EXPECT_EQ(reference.Counted.Opens, 6);
    EXPECT_EQ(reference.Counted.Closes, 6);
}

// The disk fills up at the N-th write: that write takes half its bytes,
// every later one nothing. The files written before are intact; every other
// file is reported and left empty (also page 2, whose first part reached
// the disk, and the longer page 2 of the previous build is not left behind).
TEST(FaultyDisk, DiskFullFromTheNthWriteLeavesEarlierFilesIntact) {
    for (long long n = 1; n <= Reference().Counted.Writes; ++n) {
        SCOPED_TRACE(testing::Message() << "disk full at write " << n);
        PlatformFaults faults;
        faults.FailWriteAt = n;
        faults.DiskFull = true;
        const Outcome outcome = BuildWith(faults);
        ExpectEnded(outcome);
        EXPECT_FALSE(outcome.Complete);
        size_t reported = 0;
        ExpectCompleteOrReportedEmpty(outcome, reported);
        EXPECT_GE(reported, 1u);
        EXPECT_EQ(reported, outcome.Problems.size());
    }
}

// One write fails and the disk recovers: exactly that file is reported and
// empty; everything written before and after it is complete.
TEST(FaultyDisk, OneFailedWriteCutsOnlyItsOwnFile) {
    for (long long n = 1; n <= Reference().Counted.Writes; ++n) {
        SCOPED_TRACE(testing::Message() << "write " << n << " fails");
        PlatformFaults faults;
        faults.FailWriteAt = n;
        const Outcome outcome = BuildWith(faults);
        ExpectEnded(outcome);
        size_t reported = 0;
        ExpectCompleteOrReportedEmpty(outcome, reported);
        EXPECT_EQ(reported, 1u);
        EXPECT_EQ(outcome.Problems.size(), 1u);
    }
}

// The platform refuses the N-th output file: it is reported and left as it
// was before the build (a previous build's file stays, a new one is not
// made); every other file is complete.
TEST(FaultyDisk, RefusedOutputFileIsReportedAndLeftAsItWas) {
    const std::map<std::string, std::string> initial = InitialProject();
    for (long long n = 1; n <= Reference().Counted.Opens; ++n) {
        SCOPED_TRACE(testing::Message() << "open " << n << " refused");
        PlatformFaults faults;
        faults.FailOpenAt = n;
        const Outcome outcome = BuildWith(faults);
        ExpectEnded(outcome);
        ASSERT_EQ(outcome.Problems.size(), 1u);
        for (const std::string& name : OutputNames()) {
            SCOPED_TRACE(name);
            const auto found = outcome.Tree.find(name);
            if (CannotWrite(outcome, name)) {
                const auto before = initial.find(name);
                if (before == initial.end()) {
                    EXPECT_EQ(found, outcome.Tree.end());
                } else {
                    ASSERT_NE(found, outcome.Tree.end());
                    EXPECT_TRUE(found->second == before->second);
                }
            } else {
                ASSERT_NE(found, outcome.Tree.end());
                EXPECT_TRUE(found->second == Reference().Tree.at(name));
            }
        }
    }
}

// A close that fails (a late write error of the file system) is reported:
// the file is not claimed as written.
TEST(FaultyDisk, FailedCloseIsReported) {
    for (long long n = 1; n <= Reference().Counted.Closes; ++n) {
        SCOPED_TRACE(testing::Message() << "close " << n << " fails");
        PlatformFaults faults;
        faults.FailCloseAt = n;
        const Outcome outcome = BuildWith(faults);
        ExpectEnded(outcome);
        ASSERT_EQ(outcome.Problems.size(), 1u);
        EXPECT_EQ(outcome.Problems[0].substr(0, 13), "cannot write ");
    }
}

// A template that cannot be read when the build starts is a "cannot read"
// problem that names it, and the build writes nothing; the reads are the
// script's, then the header's, the footer's and the download template's.
TEST(FaultyDisk, UnreadableTemplateWritesNothing) {
    const long long reads = Reference().Counted.Reads;
    ASSERT_EQ(reads, 4);  // each template is read once, from the cache after that
    const char* const templates[] = {"header", "footer", "donate+download"};
    for (long long n = 2; n <= reads; ++n) {
        SCOPED_TRACE(testing::Message() << "read " << n << " fails");
        PlatformFaults faults;
        faults.FailReadAt = n;
        const Outcome outcome = BuildWith(faults);
        EXPECT_FALSE(outcome.Complete);
        EXPECT_EQ(outcome.Message, outcome.Folder + "site.build.txt\r\rProblems:\rcannot read " +
                                       outcome.Folder + "templates/site." + templates[n - 2] +
                                       ".html (templates are named after the script)");
        EXPECT_EQ(outcome.Tree, InitialProject());
    }
    PlatformFaults faults;
    faults.FailReadAt = 1;  // the script
    const Outcome outcome = BuildWith(faults);
    EXPECT_EQ(outcome.Message,
              outcome.Folder + "site.build.txt\r\rProblems:\rcannot read the script");
}

}  // namespace
