// serve/folder_watch.cpp -- watching a served project: the platform's
// notifications (common/platform.h) where it has them, else polling. A
// poll lists the watched files and trees with their sizes and times of
// writing and compares them with the listing before; it runs at most every
// quarter second, and less often for a large project, so that the polling
// never takes more than a twentieth of a core.
#include "serve/folder_watch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr Clock::duration kShortestPoll = std::chrono::milliseconds(250);
constexpr Clock::duration kLongestPoll = std::chrono::seconds(5);
constexpr int kPollCostShare = 20;  // the interval is at least 20 times a scan's time

struct PolledEntry {
    Text Path;
    bool Folder = false;
    long long Size = 0;
    long long Stamp = 0;
};

// One watching, from StartWatching to StopWatching: what is watched and,
// when it is polled, the last listing and when the next poll is due.
struct Watching {
    bool Polling = false;
    Text Folder;  // with its trailing separator
    std::vector<Text> Files;
    std::vector<Text> Trees;
    std::vector<PolledEntry> Snapshot;  // sorted by path
    Clock::time_point NextPoll;
    Clock::duration PollInterval = kShortestPoll;
};
Watching Watched;

// The polling's interrupt, from any thread; under PollLock.
std::mutex PollLock;
struct PollInterrupt {
    std::condition_variable Wake;
    bool Interrupted = false;
};
PollInterrupt Interrupt;

PolledEntry Polled(const Text& path, const FolderEntry& entry) {
    return PolledEntry{path, entry.Folder, entry.Size, entry.Stamp};
}

void ScanTree(const Text& relative, int depth, std::vector<PolledEntry>& entries) {
    std::vector<FolderEntry> listed;
    if (depth > kDeepestTree || !ListFolderEntries(Watched.Folder + relative, listed)) return;
    for (const FolderEntry& entry : listed) {
        const Text path = relative + "/" + entry.Name;
        entries.push_back(Polled(path, entry));
        if (entry.Folder) ScanTree(path, depth + 1, entries);
    }
}

std::vector<PolledEntry> Scan() {
    std::vector<PolledEntry> entries;
    FolderEntry entry;
    for (const Text& name : Watched.Files) {
        if (EntryOf(Watched.Folder + name, entry)) entries.push_back(Polled(name, entry));
    }
    for (const Text& name : Watched.Trees) {
        if (!EntryOf(Watched.Folder + name, entry) || !entry.Folder) continue;
        entries.push_back(Polled(name, entry));
        ScanTree(name, 0, entries);
    }
    std::sort(entries.begin(), entries.end(),
              [](const PolledEntry& a, const PolledEntry& b) { return a.Path < b.Path; });
    return entries;
}

bool SameEntry(const PolledEntry& a, const PolledEntry& b) {
    return a.Folder == b.Folder && a.Size == b.Size && a.Stamp == b.Stamp;
}

// The paths that came, went or changed between two sorted listings.
void CompareScans(const std::vector<PolledEntry>& before, const std::vector<PolledEntry>& after,
                  std::vector<Text>& changed) {
    size_t i = 0;
    size_t j = 0;
    while (i < before.size() || j < after.size()) {
        if (j == after.size() || (i < before.size() && before[i].Path < after[j].Path)) {
            changed.push_back(before[i++].Path);
        } else if (i == before.size() || after[j].Path < before[i].Path) {
            changed.push_back(after[j++].Path);
        } else {
            if (!SameEntry(before[i], after[j])) changed.push_back(after[j].Path);
            ++i;
            ++j;
        }
    }
}

// One poll; the next is due after at least 20 times the time it took.
void Poll(std::vector<Text>& changed) {
    const Clock::time_point start = Clock::now();
    std::vector<PolledEntry> now = Scan();
    CompareScans(Watched.Snapshot, now, changed);
    Watched.Snapshot = std::move(now);
    const Clock::time_point end = Clock::now();
    Watched.PollInterval = std::clamp((end - start) * kPollCostShare, kShortestPoll, kLongestPoll);
    Watched.NextPoll = end + Watched.PollInterval;
}

bool WaitByPolling(int milliseconds, std::vector<Text>& changed) {
    const Clock::time_point deadline = milliseconds < 0
                                           ? Clock::time_point::max()
                                           : Clock::now() + std::chrono::milliseconds(milliseconds);
    bool pollNow = milliseconds == 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(PollLock);
            if (Interrupt.Interrupted) return false;
            if (!pollNow && Clock::now() < Watched.NextPoll) {
                if (Clock::now() >= deadline) return true;
                Interrupt.Wake.wait_until(hold, std::min(Watched.NextPoll, deadline));
                continue;
            }
        }
        const size_t before = changed.size();
        Poll(changed);
        if (changed.size() > before || Clock::now() >= deadline) return true;
        pollNow = false;
    }
}

}  // namespace

// Notifications first; polling when asked for or when they are refused.
bool StartWatching(const Text& folder, const std::vector<Text>& files,
                   const std::vector<Text>& trees, bool byPolling) {
    StopWatching();
    Watched.Folder = folder;
    if (!Watched.Folder.empty() && Watched.Folder.back() != '/' && Watched.Folder.back() != '\\')
        Watched.Folder += '/';
    Watched.Files = files;
    Watched.Trees = trees;
    {
        std::lock_guard<std::mutex> hold(PollLock);
        Interrupt.Interrupted = false;
    }
    std::vector<FolderEntry> listed;
    if (!ListFolderEntries(folder.empty() ? Text(".") : folder, listed)) return false;
    Watched.Polling = byPolling || !StartNotifications(folder, files, trees);
    if (Watched.Polling) {
        Watched.Snapshot = Scan();
        Watched.NextPoll = Clock::now() + Watched.PollInterval;
    }
    return true;
}

bool WaitForChanges(int milliseconds, std::vector<Text>& changed) {
    if (Watched.Polling) return WaitByPolling(milliseconds, changed);
    return WaitForNotifications(milliseconds, changed);
}

void InterruptWatching() {
    {
        std::lock_guard<std::mutex> hold(PollLock);
        Interrupt.Interrupted = true;
    }
    Interrupt.Wake.notify_all();
    InterruptNotifications();
}

void StopWatching() {
    StopNotifications();
    Watched = Watching();
}
