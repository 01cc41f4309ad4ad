// publish/publish_folder.cpp -- a folder as the target: each file written
// beside its place under a fresh temporary name, created new, and renamed
// over it. Nothing is written, renamed or removed through a link there.
#include <set>

#include "common/output_file.h"
#include "common/platform.h"
#include "publish/publish_state.h"

namespace {

// The name itself, or the first folder on its way, that is a link on the
// target; empty text when there is none.
Text LinkOnTheWay(const PublishTarget& target, const Text& name) {
    for (size_t slash = name.find('/'); slash != Text::npos; slash = name.find('/', slash + 1)) {
        if (IsLink(target.Folder + name.substr(0, slash))) return name.substr(0, slash);
    }
    return IsLink(target.Folder + name) ? name : Text();
}

// The folders of the name below the target, each made when missing; the
// target's own folder and its parents too.
bool MakeFolders(const PublishTarget& target, const Text& name) {
    const Text path = target.Folder + Text(FolderOfPath(name));
    for (size_t at = 1; at < path.size(); ++at) {
        if ((path[at] == '/' || path[at] == '\\') && path[at - 1] != ':' &&
            !MakeFolder(path.substr(0, at))) {
            return false;
        }
    }
    return true;
}

bool WriteNewFile(const Text& path, const Text& bytes) {
    PlatformFile file;
    if (!CreateNewFile(path, file)) return false;
    const bool written = PlatformWriteAt(file, 0, bytes.data(), bytes.size());
    return PlatformClose(file) && written;
}

// A new file that holds a copy of the site's file, which must still be the
// one hashed (changed tells when it is not: other bytes, or a copy cut
// short because the file is gone or shorter now).
bool CopyNewFile(const Text& path, const SiteFile& from, bool& changed) {
    PlatformFile file;
    if (!CreateNewFile(path, file)) return false;
    long long size = 0;
    Text hash;
    const bool copied = CopyFileInPieces(from.Path, file, size, hash);
    FolderEntry now;
    changed = copied ? size != from.Size || hash != from.Hash
                     : !EntryOf(from.Path, now) || now.Size != from.Size;
    return PlatformClose(file) && copied && !changed;
}

// Writes the file under a temporary name of its own, then renames it over
// its place: the bytes (the list), or the site's file copied in pieces.
bool PlaceFile(const PublishTarget& target, const Text& name, const Text& bytes,
               const SiteFile* from = nullptr) {
    const Text path = target.Folder + name;
    const Text temporary = target.Folder + TemporaryNameOf(name);
    if (!MakeFolders(target, name)) {
        ShowPublishFailure("cannot make the folder " + target.Folder + Text(FolderOfPath(name)) +
                           ": check that it may be written");
        return false;
    }
    const Text link = LinkOnTheWay(target, name);
    if (!link.empty()) {
        ShowPublishFailure(target.Folder + link +
                           " is a link: pagloom writes nothing through a link on the target");
        return false;
    }
    bool changed = false;
    const bool written =
        from != nullptr ? CopyNewFile(temporary, *from, changed) : WriteNewFile(temporary, bytes);
    if (!written) {
        RemoveAnyFile(temporary);
        if (changed) {
            ShowPublishFailure(PlatformPathText(from->Path) +
                               " changed while it was published: publish again");
        } else {
            ShowPublishFailure("cannot write " + temporary +
                               ": the disk may be full, or the folder may not be written");
        }
        return false;
    }
    if (!RenameOver(temporary, path)) {
        RemoveAnyFile(temporary);
        ShowPublishFailure("cannot replace " + path + ": it may be held open or read-only");
        return false;
    }
    return true;
}

// The list, believed only when it is a regular file and reads as a whole.
void ReadList(const PublishTarget& target, TargetState& state) {
    const Text path = target.Folder + kPublishedListName;
    Text list;
    if (IsLink(path)) {
        state.Links.push_back(kPublishedListName);
        return;
    }
    if (!ReadFileBytes(path, list)) return;
    state.ListText = list;
    state.ListTrusted = ParsePublishedList(list, state.Listed);
}

Text LockFolder(const PublishTarget& target) {
    return target.Folder + kPublishLockName;
}

Text LockOwnerPath(const PublishTarget& target) {
    return LockFolder(target) + "/owner";
}

// The owner file under a temporary name, renamed over its place: a run
// that reads it meanwhile reads it whole.
bool WriteLockOwner(const PublishTarget& target, const Text& owner) {
    const Text temporary = LockFolder(target) + "/" + TemporaryNameOf("owner");
    if (WriteNewFile(temporary, owner) && RenameOver(temporary, LockOwnerPath(target))) return true;
    RemoveAnyFile(temporary);
    return false;
}

}  // namespace

LockAttempt TryFolderLock(const PublishTarget& target, const Text& owner, Text& found) {
    if (!MakeFolders(target, Text())) {
        ShowPublishFailure("cannot make the folder " + target.Folder +
                           ": check that it may be written");
        return LockAttempt::Failed;
    }
    if (IsLink(LockFolder(target))) {
        ShowPublishFailure(target.Folder + kPublishLockName +
                           " is a link: pagloom writes nothing through a link on the target");
        return LockAttempt::Failed;
    }
    if (CreateNewFolder(LockFolder(target))) {
        if (WriteLockOwner(target, owner)) return LockAttempt::Taken;
        BreakFolderLock(target);
        ShowPublishFailure("cannot write " + LockOwnerPath(target) +
                           ": the disk may be full, or the folder may not be written");
        return LockAttempt::Failed;
    }
    found.clear();
    if (!IsLink(LockOwnerPath(target))) ReadFileBytes(LockOwnerPath(target), found);
    return LockAttempt::Held;
}

bool RefreshFolderLock(const PublishTarget& target, const Text& owner) {
    return WriteLockOwner(target, owner);
}

bool BreakFolderLock(const PublishTarget& target) {
    RemoveAnyFile(LockOwnerPath(target));
    std::vector<FolderEntry> entries;
    if (ListFolderEntries(LockFolder(target), entries)) {
        for (const FolderEntry& entry : entries) {
            if (!entry.Folder && IsTemporaryName(entry.Name))
                RemoveAnyFile(LockFolder(target) + "/" + entry.Name);
        }
    }
    if (RemoveEmptyFolder(LockFolder(target)) || !PathExists(LockFolder(target))) return true;
    ShowPublishFailure("cannot remove " + LockFolder(target) + ": check that it may be written");
    return false;
}

bool ReadFolderTarget(const PublishTarget& target, const std::vector<SiteFile>& site,
                      TargetState& state) {
    ReadList(target, state);
    std::set<Text> names;
    std::set<Text> inSite;
    std::set<Text> folders;
    for (const SiteFile& file : site) {
        names.insert(file.Name);
        inSite.insert(file.Name);
        folders.insert(Text(FolderOfPath(file.Name)));
    }
    for (const PublishedFile& file : state.Listed)
        names.insert(file.Name);
    std::set<Text> links;
    for (const Text& name : names) {
        const Text link = LinkOnTheWay(target, name);
        if (!link.empty()) {
            links.insert(link);
            continue;
        }
        FolderEntry entry;
        if (!EntryOf(target.Folder + name, entry) || entry.Folder) continue;
        state.Sizes[name] = entry.Size;
        // A file to remove must be the one sent, byte for byte.
        long long size = 0;
        Text hash;
        if (inSite.count(name) == 0 && HashFileInPieces(target.Folder + name, size, hash))
            state.Hashes[name] = hash;
    }
    state.Links.insert(state.Links.end(), links.begin(), links.end());
    for (const Text& folder : folders) {
        std::vector<FolderEntry> entries;
        if (!LinkOnTheWay(target, folder.empty() ? folder : folder.substr(0, folder.size() - 1))
                 .empty() ||
            !ListFolderEntries(target.Folder + folder, entries))
            continue;
        for (const FolderEntry& entry : entries) {
            if (!entry.Folder && IsTemporaryName(entry.Name))
                state.LeftTemporaries.push_back(folder + entry.Name);
        }
    }
    return true;
}

bool SendToFolder(const PublishTarget& target, const PublishPlan& plan, const TargetState& state) {
    for (const SiteFile* file : plan.Send) {
        if (!PlaceFile(target, file->Name, Text(), file)) return false;
        ShowSent(*file);
    }
    for (const Text& name : plan.Remove) {
        const Text path = target.Folder + name;
        if (!LinkOnTheWay(target, name).empty()) continue;
        if (!RemoveAnyFile(path) && PathExists(path)) {
            ShowPublishFailure("cannot remove " + path + ": it may be held open or read-only");
            return false;
        }
        ShowRemoved(name);
    }
    for (const Text& name : state.LeftTemporaries)
        RemoveAnyFile(target.Folder + name);
    return PlaceFile(target, kPublishedListName, plan.ListText);
}
