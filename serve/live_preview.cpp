// serve/live_preview.cpp -- the serve command: the first build, the server,
// and a watcher thread that rebuilds on every change of the project, once
// for a burst of changes (an editor saves in several steps), and announces
// each build to the open pages.
//
// A build may write into the watched folders itself (a GHOST: page in img,
// say). What changed while a build ran is taken as changes made meanwhile,
// and rebuilt; a path that changed while each of two builds in a row ran is
// taken for the builds' own writing, and its changes count no more.
#include "serve/serve.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "builder/builder.h"
#include "common/platform_preview.h"
#include "serve/folder_watch.h"
#include "serve/http_server.h"
#include "serve/served_files.h"

std::mutex CommandLock;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFirstPort = 8470;
constexpr int kQuietMilliseconds = 150;  // a burst ends after this long without a change
constexpr Clock::duration kLongestBurst = std::chrono::milliseconds(600);
constexpr int kSettleMilliseconds = 50;  // what a build's own writes take to be reported
const std::vector<Text> kWatchedTrees = {"templates", "img", "zip"};

bool Serving = false;
Text ServedScript;
Text ServingLine;
std::thread Watcher;
std::atomic<bool> StopRequested{false};
bool RebuildsListedProblems = false;  // under CommandLock
std::vector<Text> ChangedDuringBuild;
std::vector<Text> OwnWrites;

bool IsListed(const std::vector<Text>& paths, const Text& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

void DropOwnWrites(std::vector<Text>& changed) {
    changed.erase(std::remove_if(changed.begin(), changed.end(),
                                 [](const Text& path) { return IsListed(OwnWrites, path); }),
                  changed.end());
}

// Builds the served script, shows the message and announces the build;
// the pages are read by nobody meanwhile.
bool Rebuild(WindowHandle owner) {
    std::lock_guard<std::mutex> pages(PagesLock);
    Text message;
    const bool complete = BuildAndShow(owner, ServedScript, &message);
    AnnounceBuild(OverlayText(message));
    return complete;
}

// The changes reported by the end of a build and just after it. An
// unnamed change (an overflow) is never taken for the builds' own.
bool TakeChangesDuringBuild(std::vector<Text>& pending) {
    std::vector<Text> during;
    if (!WaitForChanges(0, during) || !WaitForChanges(kSettleMilliseconds, during)) return false;
    std::sort(during.begin(), during.end());
    during.erase(std::unique(during.begin(), during.end()), during.end());
    for (const Text& path : during) {
        if (!path.empty() && IsListed(ChangedDuringBuild, path) && !IsListed(OwnWrites, path))
            OwnWrites.push_back(path);
    }
    ChangedDuringBuild = during;
    DropOwnWrites(during);
    pending = std::move(during);
    return true;
}

// The rest of a burst: until no change came for a while, or the burst has
// gone on too long to wait for its end.
bool AwaitQuiet() {
    const Clock::time_point first = Clock::now();
    while (Clock::now() - first < kLongestBurst) {
        std::vector<Text> more;
        if (!WaitForChanges(kQuietMilliseconds, more)) return false;
        DropOwnWrites(more);
        if (more.empty()) break;
    }
    return true;
}

// The watcher thread: one rebuild per burst of changes, until interrupted.
void WatchForChanges(std::vector<Text> pending) {
    for (;;) {
        if (pending.empty()) {
            if (!WaitForChanges(-1, pending)) return;
            DropOwnWrites(pending);
            if (pending.empty()) continue;
        }
        if (!AwaitQuiet()) return;
        {
            std::lock_guard<std::mutex> hold(CommandLock);
            if (StopRequested) return;
            if (!Rebuild(nullptr)) RebuildsListedProblems = true;
        }
        if (!TakeChangesDuringBuild(pending)) return;
    }
}

Text WithSeparator(const Text& folder) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder;
    return folder + (folder.find('\\') != Text::npos ? '\\' : '/');
}

}  // namespace

// The script's folder and name are handed to the watching and the server
// in UTF-8; the folder's real path is what a served file's must begin with.
bool ServeSite(WindowHandle owner) {
    if (Serving) {
        ShowMessage(owner, ServingLine, MessageOk);
        return true;
    }
    if (!ChooseScriptPath(owner)) return true;
    ServedScript = ScriptPath;
    const size_t slash = ServedScript.find_last_of("\\/");
    const size_t nameStart = slash == Text::npos ? 0 : slash + 1;
    const Text folder = PathInUtf8(ServedScript.substr(0, nameStart));
    const Text name = PathInUtf8(ServedScript.substr(nameStart));
    const bool byPolling = std::getenv("PAGLOOM_WATCH_POLL") != nullptr;
    const bool watching = StartWatching(folder, {name}, kWatchedTrees, byPolling);
    ChangedDuringBuild.clear();
    OwnWrites.clear();
    const bool complete = Rebuild(owner);
    std::vector<Text> pending;
    if (watching) TakeChangesDuringBuild(pending);

    // Messages name the folder in the program's code page, as it was given.
    const Text shownFolder =
        nameStart == 0 ? Text(".") : PlatformPathText(ServedScript.substr(0, nameStart));
    const Text servedFolder = folder.empty() ? Text("./") : folder;
    Text realFolder;
    int port = 0;
    if (!RealPathOf(servedFolder, realFolder) ||
        !StartHttpServer(servedFolder, WithSeparator(realFolder), kFirstPort, port)) {
        StopWatching();
        ShowMessage(owner, "cannot serve " + shownFolder + " on 127.0.0.1 from port 8470 on",
                    MessageOk | MessageIconError);
        return false;
    }
    const Text address = "http://127.0.0.1:" + NumberText(port) + "/";
    ServingLine = "Serving " + address + " (q to stop)";
    ShowMessage(owner, ServingLine, MessageOk);
    if (!watching) {
        ShowMessage(owner, "cannot watch " + shownFolder + ": changes are not rebuilt",
                    MessageOk | MessageIconError);
    }
    if (std::getenv("PAGLOOM_NO_BROWSER") == nullptr) OpenWithSystemViewer(address);
    StopRequested = false;
    if (watching) Watcher = std::thread(WatchForChanges, std::move(pending));
    Serving = true;
    return complete;
}

bool IsServing() {
    return Serving;
}

bool BuildServedSite(WindowHandle owner) {
    if (!Serving || ScriptPath != ServedScript) return BuildSite(owner);
    return Rebuild(owner);
}

bool StopServing() {
    if (!Serving) return true;
    StopRequested = true;
    InterruptWatching();
    if (Watcher.joinable()) Watcher.join();
    StopHttpServer();
    StopWatching();
    Serving = false;
    const bool clean = !RebuildsListedProblems;
    RebuildsListedProblems = false;
    return clean;
}
