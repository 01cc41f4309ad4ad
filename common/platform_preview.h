// common/platform_preview.h -- the operating system's verbs for the live
// preview (serve/): notifications of changes in a project's folders, the
// entries of a folder with their sizes and times for watching by polling,
// and files read for the server. Implemented twice, platform_preview_posix.cpp
// (inotify) and platform_preview_win32.cpp (ReadDirectoryChangesW).
//
// None of these verbs touches the program-wide state of platform.h (the
// code page of names, the files held open): the server's threads read files
// while a build runs. The notifications are one thread's, but for their
// interrupt. Paths are given and returned in UTF-8 on Windows (bytes as they
// are elsewhere), "\" or "/" between their names; paths reported are
// relative, with "/" between their names.
#pragma once

#include <vector>

#include "common/text.h"

// One entry of a folder as ListFolderEntries gives it.
struct FolderEntry {
    Text Name;
    bool Folder = false;
    long long Size = 0;
    long long Stamp = 0;  // the time of its last change, in the system's units
};
// Every entry of a folder but "." and "..", links followed, in no order;
// false for no folder.
bool ListFolderEntries(const Text& folder, std::vector<FolderEntry>& entries);
// One file or folder, links followed; false when there is none.
bool EntryOf(const Text& path, FolderEntry& entry);

// Starts the notifications for one watched project: the files named of the
// folder (a change to their contents, or their creation, removal or
// renaming) and everything in the whole trees of the subfolders named,
// which need not exist yet. Nothing else of the folder is reported. False
// when the platform has no notifications or refuses them; one set of
// notifications at a time.
bool StartNotifications(const Text& folder, const std::vector<Text>& files,
                        const std::vector<Text>& trees);
// Waits at most the milliseconds (no limit when negative) for changes and
// adds the relative path of each one reported; an empty path stands for
// changes that the system could not name. False once interrupted.
bool WaitForNotifications(int milliseconds, std::vector<Text>& changed);
// Makes the waiting WaitForNotifications return false at once, and every
// later one; from any thread.
void InterruptNotifications();
void StopNotifications();

// The real path of an existing file or folder, links resolved, given and
// returned in UTF-8; false when there is none.
bool RealPathOf(const Text& utf8Path, Text& realPath);
// Reads a regular file whole, shared with any other program that reads,
// writes or removes it meanwhile, and gives its real path (links resolved);
// the path in UTF-8. False for a folder, a device or a file that cannot be
// read.
bool ReadSharedFile(const Text& utf8Path, Text& bytes, Text& realPath);
