// Whole builds: every folder in tests/builds is a case with a project, the
// files the build must write (expected/) and its completion message. The
// project is copied into a fresh folder and built there; every file of the
// resulting tree must be the project's own or an expected one, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "builder/build_state.h"
#include "support/temp_project.h"

namespace {

const fs::path kBuildsDir = PAGLOOM_BUILDS_DIR;

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kBuildsDir)) {
        if (fs::exists(entry.path() / "project")) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The script is named in the case's "script" file, or is the project's one
// *.build.txt file.
std::string ScriptName(const fs::path& caseDir) {
    if (fs::exists(caseDir / "script")) {
        std::string name = ReadBytes(caseDir / "script");
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        return name;
    }
    for (const auto& entry : fs::directory_iterator(caseDir / "project")) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 10 && name.substr(name.size() - 10) == ".build.txt") return name;
    }
    return "missing.build.txt";
}

// The expected message names the project folder as "{project}/" and uses
// "/" in paths; on Windows the platform's paths have "\".
std::string ExpectedMessage(const fs::path& caseDir, const std::string& projectFolder) {
    std::string message = ReadBytes(caseDir / "message.txt");
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    if (NativeSeparator() != "/") std::replace(message.begin(), message.end(), '/', '\\');
    const std::string placeholder =
        NativeSeparator() == "/" ? std::string("{project}/") : std::string("{project}\\");
    for (size_t at = message.find(placeholder); at != std::string::npos;
         at = message.find(placeholder)) {
        message.replace(at, placeholder.size(), projectFolder);
    }
    return message;
}

// The time of a written file's last change, as the sitemap and the feed
// write it (2027-01-04T15:42:39Z).
std::string ChangeTimeText(long long seconds) {
    using namespace std::chrono;
    const sys_seconds time{std::chrono::seconds(seconds)};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> clock{time - day};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), int(clock.seconds().count()));
    return text;
}

// An expected file names the time a written file last changed as
// {changed:NAME}, and the newest of several as {newest:NAME,NAME,...}: the
// build's dates are those of the files it wrote or left untouched.
std::string WithChangeTimes(std::string expected, const std::string& folder) {
    for (const std::string open : {"{changed:", "{newest:"}) {
        for (size_t at = expected.find(open); at != std::string::npos;
             at = expected.find(open, at)) {
            const size_t end = expected.find('}', at);
            const std::string names = expected.substr(at + open.size(), end - at - open.size());
            long long newest = 0;
            for (size_t from = 0; from <= names.size();) {
                size_t comma = names.find(',', from);
                if (comma == std::string::npos) comma = names.size();
                long long seconds = 0;
                const std::string name = names.substr(from, comma - from);
                EXPECT_TRUE(FileChangeTime(folder + name, seconds)) << name;
                newest = std::max(newest, seconds);
                from = comma + 1;
            }
            expected.replace(at, end + 1 - at, ChangeTimeText(newest));
        }
    }
    return expected;
}

class WholeBuild : public testing::TestWithParam<std::string> {};

TEST_P(WholeBuild, WritesExactlyTheExpectedFiles) {
    const fs::path caseDir = kBuildsDir / GetParam();
#ifdef _WIN32
    // Windows keeps the file system's order for the first match of a
    // pattern; a case whose pattern has several candidates says so.
    if (fs::exists(caseDir / "several-first-matches")) GTEST_SKIP() << "file-system order";
#endif
    TempFolder work;
    fs::copy(caseDir / "project", work.Path, fs::copy_options::recursive);
    const std::map<std::string, std::string> project = ReadTree(caseDir / "project");
    std::map<std::string, std::string> expected = project;
    for (const auto& [name, bytes] : ReadTree(caseDir / "expected"))
        expected[name] = bytes;
    // The files of the project that the build removes, one a line.
    std::istringstream removed(fs::exists(caseDir / "removed") ? ReadBytes(caseDir / "removed")
                                                               : std::string());
    for (std::string name; std::getline(removed, name);)
        expected.erase(name);

    SiteName.clear();
    Text message;
    BuildState state;
    const bool complete = BuildScript(work.Text() + ScriptName(caseDir), message, state);
    // The message is in the build's code page; the expected texts are UTF-8.
    if (!state.Utf8Names) message = PathInUtf8(message);

    const std::string wanted = ExpectedMessage(caseDir, work.Text());
    // Windows names paths in problems as they were given, so a "/" written
    // in the script stays; the expected texts have "\" there.
    if (NativeSeparator() != "/") std::replace(message.begin(), message.end(), '/', '\\');
    EXPECT_EQ(message, wanted) << DescribeDifference("message", wanted, message);
    EXPECT_EQ(complete, wanted.find("\r\rProblems:") == std::string::npos);
    const std::map<std::string, std::string> actual = ReadTree(work.Path);
    for (const auto& [name, bytes] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end()) {
            ADD_FAILURE() << name << ": not written";
            continue;
        }
        const std::string wantedBytes = WithChangeTimes(bytes, work.Text());
        EXPECT_TRUE(found->second == wantedBytes)
            << DescribeDifference(name, wantedBytes, found->second);
    }
    for (const auto& [name, bytes] : actual) {
        EXPECT_TRUE(expected.count(name) != 0) << name << ": written but not expected";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeBuild, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string>& row) {
                             std::string name = row.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
