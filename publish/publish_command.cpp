// publish/publish_command.cpp -- the publish command: the build, the target
// remembered beside the script, the site's files read and hashed, the plan,
// and the lines that tell how it went.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "builder/builder.h"
#include "common/output_file.h"
#include "publish/publish.h"
#include "publish/publish_state.h"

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

// The remembered target: the first line of the file, or, when there is
// none or it is blank, what the user types now. Empty text when none was
// given.
Text TargetText(const Text& targetPath, bool& remembered) {
    Text text;
    remembered = ReadFileBytes(targetPath, text);
    if (remembered) text = Trim(text.substr(0, text.find_first_of("\r\n")));
    remembered = remembered && !text.empty();
    if (remembered) return text;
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

// True when the real path lies inside the folder's real path.
bool RealPathInside(const Text& realPath, const Text& realFolder) {
    return realPath.size() > realFolder.size() && BeginsWith(realPath, realFolder) &&
           (realPath[realFolder.size()] == '/' || realPath[realFolder.size()] == '\\' ||
            realFolder.back() == '/' || realFolder.back() == '\\');
}

// Reads and hashes the site's files. A file reached through a link that
// leads out of the project is none of the site's: the preview refuses it
// too, and it may be anything of the author's (a key, a document).
bool ReadSiteFiles(const SiteFiles& site, std::vector<SiteFile>& files) {
    files.clear();
    for (const Text& line : site.Unpublished)
        WriteLine(line);
    Text projectFolder;
    if (!RealPathOf(site.Folder.empty() ? Text(".") : site.Folder, projectFolder)) {
        ShowPublishFailure("cannot find the project folder " + site.Folder);
        return false;
    }
    for (const Text& name : site.Names) {
        SiteFile file;
        file.Name = name;
        file.Path = site.Folder + name;
        Text realPath;
        if (RealPathOf(file.Path, realPath) && !RealPathInside(realPath, projectFolder)) {
            WriteLine(name + " leads out of the project folder: not published");
            continue;
        }
        if (!HashFileInPieces(file.Path, file.Size, file.Hash)) {
            ShowPublishFailure("cannot read " + PlatformPathText(file.Path));
            return false;
        }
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

// The figures of a publish that removes most of what the target holds:
// empty text for one that removes fewer than half of the files listed, or
// fewer than five.
Text MassRemovalText(const PublishPlan& plan, const TargetState& state, const PublishTarget& target,
                     long long pages) {
    const size_t listed = state.Listed.size();
    if (plan.Remove.size() < 5 || plan.Remove.size() * 2 <= listed) return Text();
    const long long hadPages =
        std::count_if(state.Listed.begin(), state.Listed.end(),
                      [](const PublishedFile& file) { return PageNumberOf(file.Name) > 0; });
    return "This publish removes " + NumberText(static_cast<long long>(plan.Remove.size())) +
           " of " + NumberText(static_cast<long long>(listed)) + " files from " + target.Typed +
           " (the site now has " + NumberText(pages) + (pages == 1 ? " page" : " pages") +
           "; it had " + NumberText(hadPages) + ")";
}

// No, the default, for an empty answer and the end of input.
bool AgreesToGoOn(const Text& question) {
    WriteConsoleText(question + ". Go on? [y/N] ", false);
    Text answer;
    if (!ReadInputLine(answer)) {
        WriteLine("");
        return false;
    }
    answer = Trim(answer);
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

// What the target holds that the plan leaves alone, and why.
void ShowLeftAlone(const PublishPlan& plan, const TargetState& state, const PublishTarget& target) {
    if (!state.ListTrusted) {
        WriteLine("the list of published files on " + target.Typed +
                  " is not one pagloom wrote: every file is sent again and none is removed");
    }
    for (const Text& name : plan.Kept)
        WriteLine("kept " + name + ": it is not the file pagloom sent");
}

bool RefusesLinks(const PublishPlan& plan, const TargetState& state, const PublishTarget& target) {
    Text link = plan.Blocked;
    if (link.empty() && ThroughLink(kPublishedListName, state)) link = kPublishedListName;
    if (link.empty()) return false;
    ShowPublishFailure(target.Typed + " holds a link at " + link +
                       ": pagloom writes nothing through a link on the target; remove it there and "
                       "publish again");
    return true;
}

bool PublishUnderLock(const std::vector<SiteFile>& files, const PublishTarget& target, bool dryRun,
                      long long pages, std::chrono::steady_clock::time_point start);

// Publishes the built site's files to the target, one publish at a time;
// the names are in UTF-8 throughout.
bool PublishFiles(const std::vector<SiteFile>& files, const PublishTarget& target, bool dryRun,
                  long long pages) {
    const auto start = std::chrono::steady_clock::now();
    PublishLock lock;
    if (!dryRun && !TakePublishLock(target, lock)) return false;
    const bool published = PublishUnderLock(files, target, dryRun, pages, start);
    ReleasePublishLock(lock);
    return published;
}

bool PublishUnderLock(const std::vector<SiteFile>& files, const PublishTarget& target, bool dryRun,
                      long long pages, std::chrono::steady_clock::time_point start) {
    TargetState state;
    const bool read =
        target.Sftp ? ReadSftpTarget(target, files, state) : ReadFolderTarget(target, files, state);
    if (!read) return false;
    const PublishPlan plan = PlanPublish(files, state);
    if (RefusesLinks(plan, state, target)) return false;
    ShowLeftAlone(plan, state, target);
    if (plan.Send.empty() && plan.Remove.empty() && state.LeftTemporaries.empty() &&
        plan.ListText == state.ListText) {
        WriteLine("Nothing to publish: " + target.Typed + " is up to date");
        return true;
    }
    const Text massRemoval = MassRemovalText(plan, state, target, pages);
    if (dryRun) {
        ShowDryRun(plan, target);
        if (!massRemoval.empty()) WriteLine(massRemoval);
        return true;
    }
    if (!massRemoval.empty() && !AgreesToGoOn(massRemoval)) {
        WriteLine("Nothing was published: " + target.Typed + " is as it was");
        return false;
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

// The client takes every path on a line of its batch, where a line end
// would end the command and begin another.
bool CheckLocalPaths(const PublishTarget& target, const SiteFiles& site) {
    if (!target.Sftp) return true;
    for (const Text& path : {site.Folder, TemporaryFolder()}) {
        if (!HasControlByte(path)) continue;
        ShowPublishFailure("the folder " + PlatformPathText(path) +
                           " has a control character in its path, which sftp cannot be handed: "
                           "move the project to another folder");
        return false;
    }
    return true;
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

bool PublishSite(WindowHandle, bool built, const SiteFiles& site, bool dryRun) {
    if (!built) {
        ShowPublishFailure("the build listed problems; nothing was sent");
        return false;
    }
    // An empty or cut-off script would empty the live site.
    if (site.PageCount == 0) {
        WriteConsoleText("nothing published: the script makes no page\n", true);
        return false;
    }
    const Text targetPath = PublishTargetPath(ScriptPath);
    bool remembered = false;
    const Text typed = TargetText(targetPath, remembered);
    if (typed.empty()) return true;
    PublishTarget target;
    Text reason;
    if (!ParsePublishTarget(PathInUtf8(typed), site.Folder, target, reason)) {
        ShowPublishFailure(reason + " (" + typed + ")");
        return false;
    }
    UseUtf8Names(true);
    // A refused target is not remembered: the next publish asks again.
    const bool accepted = !IsProjectFolder(target, site) && CheckLocalPaths(target, site);
    bool published = accepted && (remembered || RememberTarget(targetPath, typed));
    std::vector<SiteFile> files;
    published = published && ReadSiteFiles(site, files) &&
                PublishFiles(files, target, dryRun, site.PageCount);
    UseUtf8Names(false);
    return published;
}
