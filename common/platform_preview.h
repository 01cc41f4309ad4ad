// common/platform_preview.h -- the operating system's verbs for the live
// preview (serve/): notifications of changes in a project's folders, the
// entries of a folder with their sizes and times for watching by polling,
// files read for the server piece by piece, and the server's sockets. Implemented twice,
// platform_preview_posix.cpp (inotify) and platform_preview_win32.cpp (ReadDirectoryChangesW).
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
// A regular file opened for the server, read piece by piece.
struct SharedFile {
    long long Handle = -1;
    long long Size = 0;
};
// Opens a regular file shared with any other program that reads, writes or
// removes it meanwhile, and gives its size and the real path of the file
// that was opened (links resolved, from the open file where the system
// tells it). The path in UTF-8. False for a folder, a device, a pipe or a
// file that cannot be opened.
bool OpenSharedFile(const Text& utf8Path, SharedFile& file, Text& realPath);
// Reads at most size bytes from the offset: the count read, 0 at the end,
// -1 when reading failed.
long long ReadFilePiece(const SharedFile& file, long long offset, char* buffer, size_t size);
void CloseSharedFile(SharedFile& file);

// The preview server's sockets, all non-blocking, on 127.0.0.1 only.
using PreviewSocket = long long;
constexpr PreviewSocket kNoSocket = -1;
// Listens on 127.0.0.1 at the port, for this program alone: no other
// program may listen on the same port or take it over. False when the port
// is taken (taken is then set) or the system gives no socket to listen on.
bool ListenOnLoopback(int port, PreviewSocket& listener, bool& taken);
// Takes one waiting connection, with Nagle's algorithm off (an answer goes
// out at once); false when none waits.
bool AcceptConnection(PreviewSocket listener, PreviewSocket& connection);
// What has arrived: the count of bytes, 0 when nothing has yet, -1 when the
// peer closed or the connection failed.
long long ReceiveSome(PreviewSocket connection, char* buffer, size_t size);
// What the system takes now: the count of bytes, 0 when it takes nothing
// yet, -1 when the connection failed.
long long SendSome(PreviewSocket connection, const char* bytes, size_t size);
// Ends sending (the peer reads the end of the stream) and keeps reading.
void EndSending(PreviewSocket connection);
void CloseSocket(PreviewSocket& socket);
// One socket waited for: what is wanted, and what it is ready for (both
// set for a connection that closed or failed).
struct SocketWait {
    PreviewSocket Socket = kNoSocket;
    bool WantRead = false;
    bool WantWrite = false;
    bool Readable = false;
    bool Writable = false;
};
// Waits at most the milliseconds (poll, no limit on the descriptors'
// numbers) until a socket is ready or WakeSocketWait is called.
void WaitForSockets(std::vector<SocketWait>& waits, int milliseconds);
// Makes the current or the next WaitForSockets return at once; from any
// thread.
void WakeSocketWait();
