// publish/publish_sftp.cpp -- an SFTP folder as the target, through the
// system's OpenSSH client: the user's keys, agent, known hosts and
// ~/.ssh/config hold, and no password is ever asked for (BatchMode). Two
// runs of the client: one reads the list and the sizes of the files there,
// one sends. Each run's batch goes to the client's standard input while its
// output is read; the output echoes every command ("sftp> ..."), which
// tells where the batch has got to, and so which command runs, each
// within a deadline.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "common/output_file.h"
#include "publish/publish_state.h"

namespace {

constexpr char kEcho[] = "sftp> ";

using Clock = std::chrono::steady_clock;

// The lines of a run's output that each command of its batch printed, and
// whether a command stalled.
struct SftpRun {
    std::vector<long long> Bytes;  // what each command sends, from the first; 0 when missing
    int Status = -1;
    Text Output;                   // its standard output, then its standard error
    std::vector<Text> PerCommand;  // [0]: before the first command
    Text Running;                  // the command echoed last
    bool Stalled = false;
    long long StalledSeconds = 0;
};

// A path as a batch argument. Every path has been checked for control
// characters before a batch is made (CheckLocalPaths, and the site's and
// the list's names as they are read), so none fails here.
Text Quoted(const Text& path) {
    Text argument;
    SftpArgument(path, argument);
    return argument;
}

bool FindSftpClient(Text& client) {
    for (const Text& candidate : SftpClientCandidates(SystemRootFolder())) {
        if (FindProgram(candidate, client)) return true;
    }
    ShowPublishFailure(
        "cannot find the OpenSSH client sftp: install it (Debian and Ubuntu: openssh-client; "
        "Windows 10 and later: Settings, Optional features, OpenSSH Client) and publish again");
    return false;
}

// Takes the complete lines of the output so far; a line that echoes a
// command starts that command's part and is told to the caller.
template <typename OnCommand>
void TakeLines(Text& pending, SftpRun& run, OnCommand onCommand) {
    size_t end = 0;
    while ((end = pending.find('\n')) != Text::npos) {
        Text line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (BeginsWith(line, kEcho)) {
            run.PerCommand.emplace_back();
            run.Running = line.substr(sizeof(kEcho) - 1);
            onCommand(run.PerCommand.size() - 1);
        } else {
            run.PerCommand.back() += line + "\n";
        }
    }
}

// The command that runs now and since when: its deadline counts its own
// bytes and those its output has brought so far (a long listing).
struct StallWatch {
    std::mutex Lock;
    std::condition_variable Ended;
    Clock::time_point Started = Clock::now();
    long long Bytes = 0;
    long long BaseSeconds = 60;
    bool Done = false;
    bool Stalled = false;
    long long Seconds = 0;
};

void StartCommand(StallWatch& watch, long long bytes) {
    std::lock_guard<std::mutex> hold(watch.Lock);
    watch.Started = Clock::now();
    watch.Bytes = bytes;
}

// Kills the client (ssh with it) when a command passes its deadline: a
// connection that stalls would otherwise hold the publish for ever. Every
// file on the target is then whole, old or new.
void WatchForStall(StallWatch& watch, ChildProcess& child) {
    std::unique_lock<std::mutex> hold(watch.Lock);
    while (!watch.Done) {
        const long long seconds = SftpCommandSeconds(watch.Bytes, watch.BaseSeconds);
        const Clock::time_point deadline = watch.Started + std::chrono::seconds(seconds);
        if (Clock::now() >= deadline) {
            watch.Stalled = true;
            watch.Seconds = seconds;
            KillChild(child);
            return;
        }
        watch.Ended.wait_until(hold, deadline);
    }
}

// Runs the client on the batch: the batch is written by a thread of its
// own, its standard error read by another, so that no side waits for the
// other's pipe, and a third watches for a stall. False when it could not
// be started.
template <typename OnCommand>
bool RunSftp(const Text& client, const PublishTarget& target, const Text& batch, SftpRun& run,
             OnCommand onCommand) {
    ChildProcess child;
    if (!StartChildProcess(SftpArguments(client, target), child)) return false;
    StallWatch watch;
    watch.BaseSeconds = SftpStallBaseSeconds();
    std::thread watcher([&watch, &child] { WatchForStall(watch, child); });
    const auto onEcho = [&run, &watch, &onCommand](size_t command) {
        StartCommand(watch, command <= run.Bytes.size() ? run.Bytes[command - 1] : 0);
        onCommand(command);
    };
    std::thread writer([&child, &batch] {
        WriteToChild(child, batch);
        CloseChildInput(child);
    });
    Text errors;
    std::thread errorReader([&child, &errors] {
        while (ReadChildErrors(child, errors)) {
        }
    });
    run.PerCommand.assign(1, Text());
    Text pending;
    Text chunk;
    while (ReadFromChild(child, chunk)) {
        run.Output += chunk;
        pending += chunk;
        {
            std::lock_guard<std::mutex> hold(watch.Lock);
            watch.Bytes += static_cast<long long>(chunk.size());
        }
        chunk.clear();
        TakeLines(pending, run, onEcho);
    }
    {
        std::lock_guard<std::mutex> hold(watch.Lock);
        watch.Done = true;
    }
    watch.Ended.notify_one();
    watcher.join();
    run.Stalled = watch.Stalled;
    run.StalledSeconds = watch.Seconds;
    pending += '\n';
    TakeLines(pending, run, onCommand);
    writer.join();
    errorReader.join();
    run.Output += errors;
    run.Status = WaitForChild(child);
    return true;
}

void ShowSftpFailure(const PublishTarget& target, const SftpRun& run) {
    if (run.Stalled) {
        ShowPublishFailure(SftpStallMessage(target, run.Running, run.StalledSeconds));
        return;
    }
    Text advice = SftpFailureAdvice(run.Output, target);
    if (advice.empty()) {
        Text last = Trim(run.Output);
        const size_t cut = last.find_last_of('\n');
        if (cut != Text::npos) last = Trim(last.substr(cut + 1));
        advice = "sftp to " + target.Host + " failed" + (last.empty() ? Text() : ": " + last);
    }
    ShowPublishFailure(advice);
}

Text LocalTemporaryPath() {
    std::random_device random;
    return TemporaryFolder() + "pagloom-" + NumberText(random() % 1000000000) + kPublishedListName;
}

Text RemoteFolderPath(const PublishTarget& target, const Text& folder) {
    Text path = RemotePath(target, folder);
    if (path.empty()) return ".";
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Lists the folders (each once) in one run of the client, after the
// commands that the batch already holds.
bool ListFolders(const Text& client, const PublishTarget& target, Text batch, size_t before,
                 const std::vector<Text>& folders, SftpRun& run, SftpListing& listing) {
    for (const Text& folder : folders)
        batch += "-ls -lna " + Quoted(RemoteFolderPath(target, folder)) + "\n";
    if (!RunSftp(client, target, batch, run, [](size_t) {})) {
        ShowPublishFailure("cannot start " + client);
        return false;
    }
    if (run.Stalled || run.PerCommand.size() < before + folders.size() + 1) {
        ShowSftpFailure(target, run);
        return false;
    }
    for (size_t i = 0; i < folders.size(); ++i)
        ParseSftpListing(run.PerCommand[before + i + 1], folders[i], listing);
    return true;
}

// Each folder of the names, and every folder above it, so that a folder
// that is a link shows in its parent's listing.
std::set<Text> FoldersOf(const std::set<Text>& names) {
    std::set<Text> folders = {Text()};
    for (const Text& name : names) {
        for (size_t at = name.find('/'); at != Text::npos; at = name.find('/', at + 1))
            folders.insert(name.substr(0, at + 1));
    }
    return folders;
}

// The listing shows names as the client prints them: each name of the
// site and of the list is found there in one of its printed forms, and a
// name whose folder is a link there is a link.
void TakeListing(const SftpListing& listing, const std::set<Text>& names, TargetState& state) {
    std::set<Text> links(listing.Links.begin(), listing.Links.end());
    const auto listedAs = [](const Text& name, const auto& found) {
        for (const Text& form : SftpListedForms(name)) {
            if (found.count(form) != 0) return form;
        }
        return Text();
    };
    std::set<Text> linked;
    for (const Text& name : names) {
        for (size_t at = name.find('/');; at = name.find('/', at + 1)) {
            const Text part = at == Text::npos ? name : name.substr(0, at);
            if (!listedAs(part, links).empty()) linked.insert(part);
            if (at == Text::npos) break;
        }
        const Text form = listedAs(name, listing.Sizes);
        if (!form.empty()) state.Sizes[name] = listing.Sizes.at(form);
    }
    state.Links.assign(linked.begin(), linked.end());
    state.LeftTemporaries = listing.Temporaries;
}

// The list (missing before a first publish: "-" lets the batch go on) and
// the listings of the site's folders in one run; the folders that only the
// list names, of files to remove, in a second.
bool ReadListAndSizes(const Text& client, const PublishTarget& target,
                      const std::vector<SiteFile>& site, const Text& localList,
                      TargetState& state) {
    std::set<Text> names = {kPublishedListName};
    for (const SiteFile& file : site)
        names.insert(file.Name);
    const std::set<Text> siteFolders = FoldersOf(names);
    const Text getList = "-get " + Quoted(RemotePath(target, kPublishedListName)) + " " +
                         Quoted(SftpLocalPath(localList)) + "\n";
    SftpRun first;
    // The list is about as long as the one this site would have.
    long long listBytes = 0;
    for (const SiteFile& file : site)
        listBytes += static_cast<long long>(file.Name.size()) + 100;
    first.Bytes.push_back(listBytes);
    SftpListing listing;
    const bool listed =
        ListFolders(client, target, getList, 1,
                    std::vector<Text>(siteFolders.begin(), siteFolders.end()), first, listing);
    Text list;
    if (listed && ReadFileBytes(localList, list)) {
        state.ListText = list;
        state.ListTrusted = ParsePublishedList(list, state.Listed);
    }
    RemoveAnyFile(localList);
    if (!listed) return false;
    for (const PublishedFile& file : state.Listed)
        names.insert(file.Name);
    std::set<Text> more;
    for (const Text& folder : FoldersOf(names)) {
        if (siteFolders.count(folder) == 0) more.insert(folder);
    }
    SftpRun second;
    if (!more.empty() && !ListFolders(client, target, Text(), 0,
                                      std::vector<Text>(more.begin(), more.end()), second, listing))
        return false;
    TakeListing(listing, names, state);
    return true;
}

// What one command of the send's batch sends, and tells when its echo
// is read.
struct BatchStep {
    const SiteFile* Sent = nullptr;
    Text Removed;
    long long Bytes = 0;
};

// One run of the client in the send: its batch, what each command tells
// once it is done, and how the run went.
struct SendBatch {
    Text Commands;
    std::vector<BatchStep> Steps;
    SftpRun Run;
    bool Started = false;
};

// A send of more files than this runs the client several times at once for
// the pictures and archives, then for the pages: each file costs a few
// round trips to the host, one after the other within a run.
constexpr size_t kFilesForOneRun = 16;
constexpr size_t kRunsAtOnce = 4;

std::mutex ProgressLock;

void AddPlacing(SendBatch& batch, const PublishTarget& target, const Text& localPath,
                const Text& name, const SiteFile* file, long long bytes) {
    const Text temporary = Quoted(RemotePath(target, TemporaryNameOf(name)));
    batch.Commands += "put " + Quoted(SftpLocalPath(localPath)) + " " + temporary + "\n";
    batch.Steps.push_back({nullptr, Text(), bytes});
    batch.Commands += "rename " + temporary + " " + Quoted(RemotePath(target, name)) + "\n";
    batch.Steps.push_back({file, Text(), 0});
}

void AddRemoval(SendBatch& batch, const PublishTarget& target, const Text& name, bool shown) {
    // Without "-": a removal that fails stops the batch before the list
    // is replaced, so that no name is told removed that is still there.
    batch.Commands += Text(shown ? "rm " : "-rm ") + Quoted(RemotePath(target, name)) + "\n";
    batch.Steps.push_back({nullptr, shown ? name : Text(), 0});
}

// The folders of the files sent, each after its parent ("-": most are
// there already).
void AddFolders(SendBatch& batch, const PublishTarget& target, const PublishPlan& plan) {
    std::set<Text> folders;
    for (const SiteFile* file : plan.Send) {
        const Text folder = Text(FolderOfPath(file->Name));
        for (size_t at = folder.find('/'); at != Text::npos; at = folder.find('/', at + 1))
            folders.insert(folder.substr(0, at + 1));
    }
    if (!target.Folder.empty() && !plan.Send.empty()) folders.insert(Text());
    for (const Text& folder : folders) {
        batch.Commands += "-mkdir " + Quoted(RemoteFolderPath(target, folder)) + "\n";
        batch.Steps.emplace_back();
    }
}

// Runs one batch; a step is done once the next command is echoed, or the
// run ends well.
bool RunSendBatch(const Text& client, const PublishTarget& target, SendBatch& batch) {
    size_t done = 0;
    const auto finish = [&batch, &done](size_t upTo) {
        std::lock_guard<std::mutex> hold(ProgressLock);
        for (; done < upTo && done < batch.Steps.size(); ++done) {
            if (batch.Steps[done].Sent != nullptr) ShowSent(*batch.Steps[done].Sent);
            if (!batch.Steps[done].Removed.empty()) ShowRemoved(batch.Steps[done].Removed);
        }
    };
    for (const BatchStep& step : batch.Steps)
        batch.Run.Bytes.push_back(step.Bytes);
    batch.Started = RunSftp(client, target, batch.Commands, batch.Run, [&finish](size_t command) {
        if (command >= 2) finish(command - 1);
    });
    const bool complete = batch.Started && !batch.Run.Stalled && batch.Run.Status == 0 &&
                          batch.Run.PerCommand.size() == batch.Steps.size() + 1;
    if (complete) finish(batch.Steps.size());
    return complete;
}

// Runs the batches at once and tells why the first that failed did.
bool RunSendBatches(const Text& client, const PublishTarget& target,
                    std::vector<SendBatch>& batches) {
    std::vector<char> complete(batches.size(), 0);
    std::vector<std::thread> runs;
    for (size_t i = 0; i < batches.size(); ++i) {
        runs.emplace_back([&client, &target, &batches, &complete, i] {
            // The publish's names are UTF-8 on each thread that it starts.
            UseUtf8Names(true);
            complete[i] = RunSendBatch(client, target, batches[i]);
        });
    }
    for (std::thread& run : runs)
        run.join();
    for (size_t i = 0; i < batches.size(); ++i) {
        if (complete[i]) continue;
        if (batches[i].Started) {
            ShowSftpFailure(target, batches[i].Run);
        } else {
            ShowPublishFailure("cannot start " + client);
        }
        return false;
    }
    return true;
}

// The files from `from` to `to` of the plan, dealt out to as many batches
// as run at once.
bool SendAtOnce(const Text& client, const PublishTarget& target, const PublishPlan& plan,
                size_t from, size_t to) {
    if (from >= to) return true;
    std::vector<SendBatch> batches(std::min(kRunsAtOnce, to - from));
    for (SendBatch& batch : batches)
        AddFolders(batch, target, plan);
    for (size_t i = from; i < to; ++i) {
        const SiteFile* file = plan.Send[i];
        AddPlacing(batches[(i - from) % batches.size()], target, file->Path, file->Name, file,
                   file->Size);
    }
    return RunSendBatches(client, target, batches);
}

}  // namespace

namespace {

Text RemoteLockPath(const PublishTarget& target, const Text& name) {
    return Quoted(RemotePath(target, Text(kPublishLockName) + (name.empty() ? "" : "/" + name)));
}

// A short run of the client for the lock; false, having shown why, when
// it could not be started.
bool RunLockBatch(const PublishTarget& target, const Text& batch, SftpRun& run) {
    Text client;
    if (!FindSftpClient(client)) return false;
    if (RunSftp(client, target, batch, run, [](size_t) {})) return true;
    ShowPublishFailure("cannot start " + client);
    return false;
}

// Sends the text as the file of that name in the lock folder, through a
// name of its own there: a run that reads the owner reads it whole.
Text PutLockFile(const PublishTarget& target, const Text& local) {
    return "put " + Quoted(SftpLocalPath(local)) + " " + RemoteLockPath(target, "owner.new") +
           "\nrename " + RemoteLockPath(target, "owner.new") + " " +
           RemoteLockPath(target, "owner") + "\n";
}

}  // namespace

LockAttempt TrySftpLock(const PublishTarget& target, const Text& owner, Text& found) {
    const Text local = LocalTemporaryPath();
    if (!WriteWholeFile(local, owner)) {
        RemoveAnyFile(local);
        ShowPublishFailure("cannot write " + local);
        return LockAttempt::Failed;
    }
    // The folder is made by the server at once or not at all: a second run
    // meets the first one's and stops at it.
    const Text batch = "-mkdir " + Quoted(RemoteFolderPath(target, Text())) + "\nmkdir " +
                       RemoteLockPath(target, "") + "\n" + PutLockFile(target, local);
    SftpRun run;
    const bool ran = RunLockBatch(target, batch, run);
    RemoveAnyFile(local);
    if (!ran) return LockAttempt::Failed;
    if (run.Status == 0 && run.PerCommand.size() == 5) return LockAttempt::Taken;
    // The server tells a folder that is there only as a failure: one that
    // is neither refused nor missing its parent is the lock of another run.
    const bool atLock = run.PerCommand.size() == 3 && !Contains(run.Output, "Permission denied") &&
                        !Contains(run.Output, "No such file");
    if (!atLock) {
        ShowSftpFailure(target, run);
        return LockAttempt::Failed;
    }
    const Text copy = LocalTemporaryPath();
    SftpRun read;
    const bool got = RunLockBatch(
        target,
        "-get " + RemoteLockPath(target, "owner") + " " + Quoted(SftpLocalPath(copy)) + "\n", read);
    found.clear();
    if (got) ReadFileBytes(copy, found);
    RemoveAnyFile(copy);
    return got ? LockAttempt::Held : LockAttempt::Failed;
}

bool RefreshSftpLock(const PublishTarget& target, const Text& owner) {
    const Text local = LocalTemporaryPath();
    SftpRun run;
    const bool sent =
        WriteWholeFile(local, owner) && RunLockBatch(target, PutLockFile(target, local), run);
    RemoveAnyFile(local);
    return sent && run.Status == 0;
}

bool BreakSftpLock(const PublishTarget& target) {
    SftpRun run;
    const Text batch = "-rm " + RemoteLockPath(target, "owner") + "\n-rm " +
                       RemoteLockPath(target, "owner.new") + "\nrmdir " +
                       RemoteLockPath(target, "") + "\n";
    if (!RunLockBatch(target, batch, run)) return false;
    if (run.Status == 0) return true;
    ShowSftpFailure(target, run);
    return false;
}

bool ReadSftpTarget(const PublishTarget& target, const std::vector<SiteFile>& site,
                    TargetState& state) {
    Text client;
    return FindSftpClient(client) &&
           ReadListAndSizes(client, target, site, LocalTemporaryPath(), state);
}

// The pictures and archives, then the pages, then (in one last run) the
// index, the removals and the list; a small send in one run.
bool SendBySftp(const PublishTarget& target, const PublishPlan& plan, const TargetState& state) {
    Text client;
    if (!FindSftpClient(client)) return false;
    const bool inOneRun = plan.Send.size() <= kFilesForOneRun;
    const size_t lastFrom = inOneRun ? 0 : plan.IndexFrom;
    if (!inOneRun && (!SendAtOnce(client, target, plan, 0, plan.PagesFrom) ||
                      !SendAtOnce(client, target, plan, plan.PagesFrom, plan.IndexFrom))) {
        return false;
    }
    std::vector<SendBatch> last(1);
    AddFolders(last[0], target, plan);
    for (size_t i = lastFrom; i < plan.Send.size(); ++i)
        AddPlacing(last[0], target, plan.Send[i]->Path, plan.Send[i]->Name, plan.Send[i],
                   plan.Send[i]->Size);
    for (const Text& name : plan.Remove)
        AddRemoval(last[0], target, name, true);
    for (const Text& name : state.LeftTemporaries)
        AddRemoval(last[0], target, name, false);
    const Text localList = LocalTemporaryPath();
    if (!WriteWholeFile(localList, plan.ListText)) {
        RemoveAnyFile(localList);
        ShowPublishFailure("cannot write " + localList);
        return false;
    }
    AddPlacing(last[0], target, localList, kPublishedListName, nullptr,
               static_cast<long long>(plan.ListText.size()));
    const bool sent = RunSendBatches(client, target, last);
    RemoveAnyFile(localList);
    return sent;
}
