// publish/publish_sftp.cpp -- an SFTP folder as the target, through the
// system's OpenSSH client: the user's keys, agent, known hosts and
// ~/.ssh/config hold, and no password is ever asked for (BatchMode). Two
// runs of the client: one reads the list and the sizes of the files there,
// one sends. Each run's batch goes to the client's standard input while its
// output is read; the output echoes every command ("sftp> ..."), which
// tells where the batch has got to.
#include <random>
#include <set>
#include <thread>

#include "common/output_file.h"
#include "publish/publish_plan.h"

namespace {

constexpr char kEcho[] = "sftp> ";

// The lines of a run's output that each command of its batch printed.
struct SftpRun {
    int Status = -1;
    Text Output;                   // its standard output, then its standard error
    std::vector<Text> PerCommand;  // [0]: before the first command
};

Text FolderOf(const Text& name) {
    const size_t slash = name.find_last_of('/');
    return slash == Text::npos ? Text() : name.substr(0, slash + 1);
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
            onCommand(run.PerCommand.size() - 1);
        } else {
            run.PerCommand.back() += line + "\n";
        }
    }
}

// Runs the client on the batch: the batch is written by a thread of its
// own, so that neither side waits for the other's pipe.
template <typename OnCommand>
bool RunSftp(const PublishTarget& target, const Text& batch, SftpRun& run, OnCommand onCommand) {
    Text client;
    if (!FindSftpClient(client)) return false;
    ChildProcess child;
    if (!StartChildProcess(SftpArguments(client, target), child)) {
        ShowPublishFailure("cannot start " + client);
        return false;
    }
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
        chunk.clear();
        TakeLines(pending, run, onCommand);
    }
    pending += '\n';
    TakeLines(pending, run, onCommand);
    writer.join();
    errorReader.join();
    run.Output += errors;
    run.Status = WaitForChild(child);
    return true;
}

void ShowSftpFailure(const PublishTarget& target, const SftpRun& run) {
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
bool ListFolders(const PublishTarget& target, Text batch, size_t before,
                 const std::vector<Text>& folders, SftpRun& run, TargetState& state) {
    for (const Text& folder : folders)
        batch += "-ls -lna " + SftpQuoted(RemoteFolderPath(target, folder)) + "\n";
    if (!RunSftp(target, batch, run, [](size_t) {})) return false;
    if (run.PerCommand.size() < before + folders.size() + 1) {
        ShowSftpFailure(target, run);
        return false;
    }
    for (size_t i = 0; i < folders.size(); ++i) {
        ParseSftpListing(run.PerCommand[before + i + 1], folders[i], state.Sizes,
                         state.LeftTemporaries);
    }
    return true;
}

// The list (missing before a first publish: "-" lets the batch go on) and
// the listings of the site's folders in one run; the folders that only the
// list names, of files to remove, in a second.
bool ReadListAndSizes(const PublishTarget& target, const std::vector<SiteFile>& site,
                      const Text& localList, TargetState& state) {
    std::set<Text> siteFolders = {Text()};
    for (const SiteFile& file : site)
        siteFolders.insert(FolderOf(file.Name));
    const Text getList = "-get " + SftpQuoted(RemotePath(target, kPublishedListName)) + " " +
                         SftpQuoted(localList) + "\n";
    SftpRun first;
    const bool listed =
        ListFolders(target, getList, 1, std::vector<Text>(siteFolders.begin(), siteFolders.end()),
                    first, state);
    Text list;
    if (listed && ReadFileBytes(localList, list)) {
        state.ListText = list;
        state.Listed = ParsePublishedList(list);
    }
    RemoveAnyFile(localList);
    if (!listed) return false;
    std::set<Text> more;
    for (const PublishedFile& file : state.Listed) {
        if (siteFolders.count(FolderOf(file.Name)) == 0) more.insert(FolderOf(file.Name));
    }
    if (more.empty()) return true;
    SftpRun second;
    return ListFolders(target, Text(), 0, std::vector<Text>(more.begin(), more.end()), second,
                       state);
}

// What one command of the send's batch tells when its echo is read.
struct BatchStep {
    const SiteFile* Sent = nullptr;
    Text Removed;
};

void AddPlacing(Text& batch, std::vector<BatchStep>& steps, const PublishTarget& target,
                const Text& localPath, const Text& name, const SiteFile* file) {
    const Text temporary = SftpQuoted(RemotePath(target, TemporaryNameOf(name)));
    batch += "put " + SftpQuoted(localPath) + " " + temporary + "\n";
    steps.emplace_back();
    batch += "rename " + temporary + " " + SftpQuoted(RemotePath(target, name)) + "\n";
    steps.push_back({file, Text()});
}

// The folders of the files sent, each after its parent ("-": most are
// there already).
void AddFolders(Text& batch, std::vector<BatchStep>& steps, const PublishTarget& target,
                const PublishPlan& plan) {
    std::set<Text> folders;
    for (const SiteFile* file : plan.Send) {
        const Text folder = FolderOf(file->Name);
        for (size_t at = folder.find('/'); at != Text::npos; at = folder.find('/', at + 1))
            folders.insert(folder.substr(0, at + 1));
    }
    if (!target.Folder.empty() && !folders.empty()) {
        batch += "-mkdir " + SftpQuoted(RemoteFolderPath(target, Text())) + "\n";
        steps.emplace_back();
    }
    for (const Text& folder : folders) {
        batch += "-mkdir " + SftpQuoted(RemoteFolderPath(target, folder)) + "\n";
        steps.emplace_back();
    }
}

}  // namespace

bool ReadSftpTarget(const PublishTarget& target, const std::vector<SiteFile>& site,
                    TargetState& state) {
    return ReadListAndSizes(target, site, LocalTemporaryPath(), state);
}

bool SendBySftp(const PublishTarget& target, const PublishPlan& plan, const TargetState& state) {
    Text batch;
    std::vector<BatchStep> steps;
    AddFolders(batch, steps, target, plan);
    for (const SiteFile* file : plan.Send)
        AddPlacing(batch, steps, target, file->Path, file->Name, file);
    for (const Text& name : plan.Remove) {
        batch += "-rm " + SftpQuoted(RemotePath(target, name)) + "\n";
        steps.push_back({nullptr, name});
    }
    for (const Text& name : state.LeftTemporaries) {
        batch += "-rm " + SftpQuoted(RemotePath(target, name)) + "\n";
        steps.emplace_back();
    }
    const Text localList = LocalTemporaryPath();
    const bool written = WriteWholeFile(localList, plan.ListText);
    if (!written) {
        RemoveAnyFile(localList);
        ShowPublishFailure("cannot write " + localList);
        return false;
    }
    AddPlacing(batch, steps, target, localList, kPublishedListName, nullptr);
    // A step is done once the next command is echoed, or the run ends well.
    SftpRun run;
    size_t done = 0;
    const auto finish = [&steps, &done](size_t upTo) {
        for (; done < upTo && done < steps.size(); ++done) {
            if (steps[done].Sent != nullptr) ShowSent(*steps[done].Sent);
            if (!steps[done].Removed.empty()) ShowRemoved(steps[done].Removed);
        }
    };
    const bool ran = RunSftp(target, batch, run, [&finish](size_t command) {
        if (command >= 2) finish(command - 1);
    });
    RemoveAnyFile(localList);
    if (!ran) return false;
    if (run.Status != 0 || run.PerCommand.size() != steps.size() + 1) {
        ShowSftpFailure(target, run);
        return false;
    }
    finish(steps.size());
    return true;
}
