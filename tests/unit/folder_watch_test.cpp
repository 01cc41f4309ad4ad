// Watching a served project, by the platform's notifications (inotify,
// ReadDirectoryChangesW under Wine) and by polling: what each kind of
// change reports, and that a build's own reading and writing of pages
// reports nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "common/platform.h"
#include "serve/folder_watch.h"
#include "support/serve_probe.h"
#include "support/temp_project.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<Text> kTrees = {"templates", "img", "zip"};

// The changes reported within the time, stopping early once `wanted` is
// among them (never, for an empty `wanted`).
std::vector<Text> ChangesWithin(int milliseconds, const Text& wanted = "") {
    std::vector<Text> changed;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < end) {
        EXPECT_TRUE(WaitForChanges(50, changed));
        if (!wanted.empty() && std::find(changed.begin(), changed.end(), wanted) != changed.end())
            break;
    }
    return changed;
}

void WriteProject(const fs::path& project) {
    WriteBytesTo(project / "site.build.txt", "WEBSITE:x\r\nPAGENAME:a\r\n");
    WriteBytesTo(project / "templates" / "site.header.html", "<html><body>");
    WriteBytesTo(project / "img" / "a_logo.png", "png");
    WriteBytesTo(project / "index.html", "old");
}

struct ChangeRow {
    const char* what;
    std::function<void(const fs::path&)> change;
    const char* reported;
};

const ChangeRow kChanges[] = {
    {"script saved in place",
     [](const fs::path& p) { WriteBytesTo(p / "site.build.txt", "WEBSITE:y\r\n"); },
     "site.build.txt"},
    {"script replaced by a rename, as editors save",
     [](const fs::path& p) {
         WriteBytesTo(p / "site.build.txt.tmp", "WEBSITE:z\r\n");
         fs::rename(p / "site.build.txt.tmp", p / "site.build.txt");
     },
     "site.build.txt"},
    {"the replaced script saved again",
     [](const fs::path& p) { WriteBytesTo(p / "site.build.txt", "WEBSITE:w\r\n"); },
     "site.build.txt"},
    {"script removed", [](const fs::path& p) { fs::remove(p / "site.build.txt"); },
     "site.build.txt"},
    {"script created", [](const fs::path& p) { WriteBytesTo(p / "site.build.txt", "W"); },
     "site.build.txt"},
    {"template changed",
     [](const fs::path& p) { WriteBytesTo(p / "templates" / "site.header.html", "<html>"); },
     "templates/site.header.html"},
    {"included body created",
     [](const fs::path& p) { WriteBytesTo(p / "templates" / "about.html", "<p>"); },
     "templates/about.html"},
    {"included body renamed",
     [](const fs::path& p) {
         fs::rename(p / "templates" / "about.html", p / "templates" / "team.html");
     },
     "templates/team.html"},
    {"folder made in img", [](const fs::path& p) { fs::create_directory(p / "img" / "sub"); },
     "img/sub"},
    {"picture in it", [](const fs::path& p) { WriteBytesTo(p / "img" / "sub" / "b.png", "png"); },
     "img/sub/b.png"},
    {"picture removed", [](const fs::path& p) { fs::remove(p / "img" / "a_logo.png"); },
     "img/a_logo.png"},
    {"zip folder made after the start", [](const fs::path& p) { fs::create_directory(p / "zip"); },
     "zip"},
    {"archive in it", [](const fs::path& p) { WriteBytesTo(p / "zip" / "a.zip", "PK"); },
     "zip/a.zip"},
};

void CheckWatching(bool byPolling) {
    TempFolder folder;
    const fs::path project = folder.Path / "project";
    WriteProject(project);
    ASSERT_TRUE(StartWatching(project.string(), {"site.build.txt"}, kTrees, byPolling));
    EXPECT_EQ(WatchingByNotifications(), !byPolling);

    // What a build does: the script and templates opened for reading and
    // writing and read, pages written beside them. Nothing of it counts.
    Text bytes;
    const Text folderText = folder.Text() + "project" + NativeSeparator();
    EXPECT_TRUE(ReadFileBytes(folderText + "site.build.txt", bytes));
    EXPECT_TRUE(
        ReadFileBytes(folderText + "templates" + NativeSeparator() + "site.header.html", bytes));
    WriteBytesTo(project / "index.html", "new");
    WriteBytesTo(project / "page1.html", "page");
    WriteBytesTo(project / "other" / "notes.txt", "not watched");
    EXPECT_EQ(ChangesWithin(700), std::vector<Text>());

    for (const ChangeRow& row : kChanges) {
        SCOPED_TRACE(row.what);
        row.change(project);
        const std::vector<Text> changed = ChangesWithin(20000, row.reported);
        EXPECT_NE(std::find(changed.begin(), changed.end(), row.reported), changed.end())
            << testing::PrintToString(changed);
    }

    // An interrupted watch answers false, however long it was to wait
    // (after what is still reported of the changes above); the deadline
    // only tells an interruption never seen from a slow one.
    constexpr auto kDeadline = std::chrono::seconds(20);
    const Clock::time_point start = Clock::now();
    std::thread interrupter([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        InterruptWatching();
    });
    std::vector<Text> changed;
    while (WaitForChanges(-1, changed) && Clock::now() - start < kDeadline) {
    }
    interrupter.join();
    EXPECT_LT(Clock::now() - start, kDeadline);
    EXPECT_FALSE(WaitForChanges(0, changed));
    StopWatching();
}

TEST(FolderWatch, ByNotifications) {
    CheckWatching(false);
}

TEST(FolderWatch, ByPolling) {
    CheckWatching(true);
}

TEST(FolderWatch, NoFolderNoWatch) {
    TempFolder folder;
    EXPECT_FALSE(StartWatching((folder.Path / "missing").string(), {"a.txt"}, kTrees, false));
    StopWatching();
}

}  // namespace
