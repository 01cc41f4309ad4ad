// publish/publish_command.cpp -- the publish command: the build, the target
// remembered beside the script, the site's files read and hashed, the plan,
// and the lines that tell how it went.
#include <chrono>
#include <cstdio>

#include "builder/builder.h"
#include "common/output_file.h"
#include "common/sha256.h"
#include "publish/publish.h"
#include "publish/publish_plan.h"

namespace {

constexpr char kAskTarget[] = "Publish to (sftp://user@host/path, or a folder)";

void WriteLine(const Text& line) {
    WriteConsoleText(line + "\n", false);
}

Text BytesText(long long bytes) {
    return NumberText(bytes) + (bytes == 1 ? " byte" : " bytes");
}

Text FilesText(size_t count) {
    return NumberText(static_cast<long long>(count)) + (count == 1 ? " file" : " files");
}

// The remembered target: the first line of the file, or what the user
// types now, which is then remembered. Empty text when none was given.
Text TargetText(const Text& targetPath) {
    Text remembered;
    if (ReadFileBytes(targetPath, remembered)) {
        const size_t end = remembered.find_first_of("\r\n");
        return Trim(remembered.substr(0, end));
    }
    if (InputIsTerminal()) WriteConsoleText(Text(kAskTarget) + ": ", true);
    Text typed;
    if (!ReadInputLine(typed)) return Text();
    return Trim(typed);
}

bool RememberTarget(const Text& targetPath, const Text& typed) {
    if (WriteWholeFile(targetPath, typed + "\n")) return true;
    ShowPublishFailure("cannot write " + PlatformPathText(targetPath));
    return false;
}

bool ReadSiteFiles(const SiteFiles& site, std::vector<SiteFile>& files) {
    files.clear();
    for (const Text& name : site.Names) {
        SiteFile file;
        file.Name = name;
        file.Path = site.Folder + name;
        Text bytes;
        if (!ReadFileBytes(file.Path, bytes)) {
            ShowPublishFailure("cannot read " + PlatformPathText(file.Path));
            return false;
        }
        file.Size = static_cast<long long>(bytes.size());
        file.Hash = Sha256Hex(bytes);
        files.push_back(std::move(file));
    }
    return true;
}

void ShowDryRun(const PublishPlan& plan, const PublishTarget& target) {
    for (const SiteFile* file : plan.Send)
        WriteLine("would send " + file->Name + " (" + BytesText(file->Size) + ")");
    for (const Text& name : plan.Remove)
        WriteLine("would remove " + name);
    WriteLine("Would publish " + FilesText(plan.Send.size()) + " (" + BytesText(plan.SendBytes) +
              "), remove " + NumberText(static_cast<long long>(plan.Remove.size())) + ", to " +
              target.Typed);
}

Text SecondsText(std::chrono::steady_clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", seconds);
    return text;
}

// Publishes the built site's files to the target; the names are in UTF-8
// throughout.
bool PublishFiles(const std::vector<SiteFile>& files, const PublishTarget& target, bool dryRun) {
    const auto start = std::chrono::steady_clock::now();
    TargetState state;
    const bool read =
        target.Sftp ? ReadSftpTarget(target, files, state) : ReadFolderTarget(target, files, state);
    if (!read) return false;
    const PublishPlan plan = PlanPublish(files, state);
    if (plan.Send.empty() && plan.Remove.empty() && state.LeftTemporaries.empty() &&
        plan.ListText == state.ListText) {
        WriteLine("Nothing to publish: " + target.Typed + " is up to date");
        return true;
    }
    if (dryRun) {
        ShowDryRun(plan, target);
        return true;
    }
    const bool sent =
        target.Sftp ? SendBySftp(target, plan, state) : SendToFolder(target, plan, state);
    if (!sent) return false;
    WriteLine("Published " + FilesText(plan.Send.size()) + " (" + BytesText(plan.SendBytes) +
              "), removed " + NumberText(static_cast<long long>(plan.Remove.size())) + ", to " +
              target.Typed + " in " + SecondsText(std::chrono::steady_clock::now() - start) + " s");
    return true;
}

// The project folder itself is no target: the publish would remove the
// pages of the project that the site no longer has.
bool IsProjectFolder(const PublishTarget& target, const SiteFiles& site) {
    FileIdentity targetFolder;
    FileIdentity projectFolder;
    const bool same =
        !target.Sftp && FolderIdentity(target.Folder, targetFolder) &&
        FolderIdentity(site.Folder.empty() ? Text(".") : site.Folder, projectFolder) &&
        SameFile(targetFolder, projectFolder);
    if (same)
        ShowPublishFailure(target.Typed +
                           " is the project folder itself: publish to another folder");
    return same;
}

}  // namespace

void ShowSent(const SiteFile& file) {
    WriteLine("sent " + file.Name + " (" + BytesText(file.Size) + ")");
}

void ShowRemoved(const Text& name) {
    WriteLine("removed " + name);
}

void ShowPublishFailure(const Text& text) {
    WriteConsoleText("Publish failed: " + text + "\n", true);
}

bool PublishSite(WindowHandle owner, bool dryRun) {
    if (!ChooseScriptPath(owner)) return true;
    SiteFiles site;
    if (!BuildAndShow(owner, ScriptPath, nullptr, &site)) {
        ShowPublishFailure("the build listed problems; nothing was sent");
        return false;
    }
    const Text targetPath = PublishTargetPath(ScriptPath);
    const bool remembered = PathExists(targetPath);
    const Text typed = TargetText(targetPath);
    if (typed.empty()) return true;
    PublishTarget target;
    Text reason;
    if (!ParsePublishTarget(PathInUtf8(typed), site.Folder, target, reason)) {
        ShowPublishFailure(reason + " (" + typed + ")");
        return false;
    }
    if (!remembered && !RememberTarget(targetPath, typed)) return false;
    UseUtf8Names(true);
    std::vector<SiteFile> files;
    const bool published = !IsProjectFolder(target, site) && ReadSiteFiles(site, files) &&
                           PublishFiles(files, target, dryRun);
    UseUtf8Names(false);
    return published;
}
