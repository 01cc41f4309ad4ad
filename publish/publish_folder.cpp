// publish/publish_folder.cpp -- a folder as the target: each file written
// beside its place under a temporary name and renamed over it.
#include <set>

#include "common/output_file.h"
#include "common/platform.h"
#include "common/sha256.h"
#include "publish/publish_plan.h"

namespace {

Text FolderOf(const Text& name) {
    const size_t slash = name.find_last_of('/');
    return slash == Text::npos ? Text() : name.substr(0, slash + 1);
}

// The folder and each of its parents, the target's own too.
bool MakeFolders(const Text& path) {
    for (size_t at = 1; at < path.size(); ++at) {
        if ((path[at] == '/' || path[at] == '\\') && path[at - 1] != ':' &&
            !MakeFolder(path.substr(0, at))) {
            return false;
        }
    }
    return true;
}

// Writes the file under its temporary name, then renames it over its own.
bool PlaceFile(const PublishTarget& target, const Text& name, const Text& bytes) {
    const Text path = target.Folder + name;
    const Text temporary = target.Folder + TemporaryNameOf(name);
    if (!MakeFolders(path)) {
        ShowPublishFailure("cannot make the folder " + target.Folder + FolderOf(name) +
                           ": check that it may be written");
        return false;
    }
    if (!WriteWholeFile(temporary, bytes)) {
        RemoveAnyFile(temporary);
        ShowPublishFailure("cannot write " + temporary +
                           ": the disk may be full, or the folder may not be written");
        return false;
    }
    if (!RenameOver(temporary, path)) {
        RemoveAnyFile(temporary);
        ShowPublishFailure("cannot replace " + path + ": it may be held open or read-only");
        return false;
    }
    return true;
}

}  // namespace

bool ReadFolderTarget(const PublishTarget& target, const std::vector<SiteFile>& site,
                      TargetState& state) {
    Text list;
    if (ReadFileBytes(target.Folder + kPublishedListName, list)) {
        state.ListText = list;
        state.Listed = ParsePublishedList(list);
    }
    std::set<Text> names;
    std::set<Text> folders;
    for (const SiteFile& file : site) {
        names.insert(file.Name);
        folders.insert(FolderOf(file.Name));
    }
    for (const PublishedFile& file : state.Listed)
        names.insert(file.Name);
    for (const Text& name : names) {
        FolderEntry entry;
        if (EntryOf(target.Folder + name, entry) && !entry.Folder) state.Sizes[name] = entry.Size;
    }
    for (const Text& folder : folders) {
        std::vector<FolderEntry> entries;
        if (!ListFolderEntries(target.Folder + folder, entries)) continue;
        for (const FolderEntry& entry : entries) {
            if (!entry.Folder && IsTemporaryName(entry.Name))
                state.LeftTemporaries.push_back(folder + entry.Name);
        }
    }
    return true;
}

bool SendToFolder(const PublishTarget& target, const PublishPlan& plan, const TargetState& state) {
    for (const SiteFile* file : plan.Send) {
        Text bytes;
        if (!ReadFileBytes(file->Path, bytes) || Sha256Hex(bytes) != file->Hash) {
            ShowPublishFailure(file->Path + " changed while it was published: publish again");
            return false;
        }
        if (!PlaceFile(target, file->Name, bytes)) return false;
        ShowSent(*file);
    }
    for (const Text& name : plan.Remove) {
        if (!RemoveAnyFile(target.Folder + name) && PathExists(target.Folder + name)) {
            ShowPublishFailure("cannot remove " + target.Folder + name +
                               ": it may be held open or read-only");
            return false;
        }
        ShowRemoved(name);
    }
    for (const Text& name : state.LeftTemporaries)
        RemoveAnyFile(target.Folder + name);
    return PlaceFile(target, kPublishedListName, plan.ListText);
}
