// serve/live_preview.cpp -- the serve command: the first build, the server,
// and a watcher thread that rebuilds on every change of the project, once
// for a burst of changes (an editor saves in several steps), and announces
// each build to the open pages.
//
// Whatever changed while a build ran is built once more after it, so that
// the pages served are never older than the files: a save during a build
// is never lost. A build may write into the watched folders itself (a
// GHOST: page in img, say); such a write is told apart by its bytes: a
// build writes no file that already holds the bytes it would write, so the
// build after it reports no change, and the rebuilding ends there.
#include "serve/serve.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "builder/builder.h"
#include "common/platform.h"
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

// One serving of a script, from ServeSite to EndServing.
struct Serving {
    bool Active = false;
    Text Script;
    Text Line;  // what the serve command says while it serves
    std::thread Watcher;
    std::atomic<bool> StopRequested{false};
};
Serving Served;
// Whether a rebuild on a change listed problems since the last
// StopServing, also in a serving that another script's took the place of;
// under CommandLock.
bool RebuildsListedProblems = false;

// Builds the served script, shows the message and announces the build;
// the pages are read by nobody meanwhile. A script that is gone (its
// project folder removed) is not built: nothing is written back into a
// folder being removed. The site's files in site, when asked for.
bool Rebuild(WindowHandle owner, SiteFiles* site = nullptr) {
    if (!PathExists(Served.Script)) {
        ShowMessage(owner, PlatformPathText(Served.Script) + " is gone: nothing was built",
                    MessageOk | MessageIconError);
        return false;
    }
    std::lock_guard<std::mutex> pages(PagesLock);
    BuildOutcome outcome;
    const bool complete = BuildAndShow(owner, Served.Script, &outcome, site);
    AnnounceBuild(OverlayText(outcome));
    return complete;
}

// The changes reported by the end of a build and just after it.
bool TakeChangesDuringBuild(std::vector<Text>& pending) {
    std::vector<Text> during;
    if (!WaitForChanges(0, during) || !WaitForChanges(kSettleMilliseconds, during)) return false;
    pending = std::move(during);
    return true;
}

// The rest of a burst: until no change came for a while, or the burst has
// gone on too long to wait for its end. The quiet is measured, not taken
// from one wait: a wait may end early for a notification that names
// nothing watched.
bool AwaitQuiet() {
    const Clock::time_point first = Clock::now();
    Clock::time_point lastChange = first;
    const auto quiet = std::chrono::milliseconds(kQuietMilliseconds);
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now - lastChange >= quiet || now - first >= kLongestBurst) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(lastChange + quiet - now);
        std::vector<Text> more;
        if (!WaitForChanges(static_cast<int>(left.count()) + 1, more)) return false;
        if (!more.empty()) lastChange = Clock::now();
    }
}

// CommandLock, unless the serving is stopped meanwhile: a command that
// stops it holds the lock while it waits for this thread to end.
bool TakeCommandLock() {
    while (!CommandLock.try_lock()) {
        if (Served.StopRequested) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!Served.StopRequested) return true;
    CommandLock.unlock();
    return false;
}

// The watcher thread: one rebuild per burst of changes, until interrupted.
// The console's prompt follows each rebuild's message, on a terminal.
void WatchForChanges(std::vector<Text> pending) {
    for (;;) {
        if (pending.empty()) {
            if (!WaitForChanges(-1, pending)) return;
            if (pending.empty()) continue;
        }
        if (!AwaitQuiet() || !TakeCommandLock()) return;
        if (!Rebuild(nullptr)) RebuildsListedProblems = true;
        if (InputIsTerminal()) WriteConsoleText("> ", true);
        CommandLock.unlock();
        if (!TakeChangesDuringBuild(pending)) return;
    }
}

// Ends the watching and the server; the caller may hold CommandLock.
void EndServing() {
    Served.StopRequested = true;
    InterruptWatching();
    if (Served.Watcher.joinable()) Served.Watcher.join();
    StopHttpServer();
    StopWatching();
    Served.Active = false;
}

Text WithSeparator(const Text& folder) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder;
    return folder + (folder.find('\\') != Text::npos ? '\\' : '/');
}

// The server on the folder (UTF-8), whose real path is what a served
// file's must begin with; false, with a message that says why, when
// nothing is served.
bool StartServer(WindowHandle owner, const Text& folder, const Text& shownFolder, int& port) {
    Text realFolder;
    bool allTaken = false;
    Text failure;
    if (!RealPathOf(folder, realFolder)) {
        failure = ": the folder cannot be found";
    } else if (!StartHttpServer(folder, WithSeparator(realFolder), kFirstPort, port, allTaken)) {
        failure = allTaken ? " on 127.0.0.1 from port 8470 on"
                           : ": the system refuses to listen on 127.0.0.1";
    }
    if (failure.empty()) return true;
    ShowMessage(owner, "cannot serve " + shownFolder + failure, MessageOk | MessageIconError);
    return false;
}

}  // namespace

// The script's folder and name are handed to the watching and the server
// in UTF-8.
bool ServeSite(WindowHandle owner) {
    if (Served.Active) {
        ShowMessage(owner, Served.Line, MessageOk);
        return true;
    }
    if (!ChooseScriptPath(owner)) return true;
    Served.Script = ScriptPath;
    const Text scriptFolder(FolderOfPath(Served.Script));
    const Text folder = PathInUtf8(scriptFolder);
    const Text name = PathInUtf8(Text(NameOfPath(Served.Script)));
    const bool byPolling = std::getenv("PAGLOOM_WATCH_POLL") != nullptr;
    const bool watching = StartWatching(folder, {name}, kWatchedTrees, byPolling);
    const bool complete = Rebuild(owner);
    std::vector<Text> pending;
    if (watching) TakeChangesDuringBuild(pending);

    // Messages name the folder in the program's code page, as it was given.
    const Text shownFolder = scriptFolder.empty() ? Text(".") : PlatformPathText(scriptFolder);
    int port = 0;
    if (!StartServer(owner, folder.empty() ? Text("./") : folder, shownFolder, port)) {
        StopWatching();
        return false;
    }
    const Text address = "http://127.0.0.1:" + NumberText(port) + "/";
    Served.Line = "Serving " + address + " (q to stop)";
    ShowMessage(owner, Served.Line, MessageOk);
    if (!watching) {
        ShowMessage(owner, "cannot watch " + shownFolder + ": changes are not rebuilt",
                    MessageOk | MessageIconError);
    }
    if (std::getenv("PAGLOOM_NO_BROWSER") == nullptr) OpenWithSystemViewer(address);
    Served.StopRequested = false;
    if (watching) Served.Watcher = std::thread(WatchForChanges, std::move(pending));
    Served.Active = true;
    return complete;
}

bool IsServing() {
    return Served.Active;
}

// Another script than the one served (a new project, say) is served in
// its place, from the first free port again.
bool BuildServedSite(WindowHandle owner) {
    if (!Served.Active) return BuildSite(owner);
    if (ScriptPath == Served.Script) return Rebuild(owner);
    EndServing();
    return ServeSite(owner);
}

bool BuildForCommand(WindowHandle owner, SiteFiles& site) {
    if (Served.Active && ScriptPath == Served.Script) return Rebuild(owner, &site);
    return BuildAndShow(owner, ScriptPath, nullptr, &site);
}

bool StopServing() {
    if (!Served.Active) return true;
    EndServing();
    const bool clean = !RebuildsListedProblems;
    RebuildsListedProblems = false;
    return clean;
}
