// common/platform_preview_win32.cpp -- the live preview's verbs on Windows.
//
// - Every path crosses to the system as UTF-16 converted from UTF-8 (the
//   preview holds its paths in UTF-8), and names come back in UTF-8.
// - Notifications are ReadDirectoryChangesW's, overlapped, each with an
//   event: one on the project folder alone for its own entries, one on each
//   watched tree with its whole subtree. A build writes its pages into the
//   project folder, so that folder's notifications may overflow their
//   buffer; the watched files are then compared with their last size and
//   time of writing instead. A tree whose buffer overflowed is reported as
//   a whole.
// - The waiting is WaitForMultipleObjects on those events and one more that
//   the interrupt sets.
// - Files for the server are opened shared for reading, writing and
//   deleting, so that an editor saving the file meanwhile is never refused.
// - The server's sockets are Winsock's, waited for with WSAPoll beside a
//   UDP socket connected to itself, which WakeSocketWait sends a byte to.
#ifdef _WIN32

#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/platform.h"
#include "common/platform_text_win32.h"

namespace {

constexpr DWORD kNotifyBufferBytes = 64 * 1024;  // the most a network share takes
constexpr DWORD kNotifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A relative path as the preview reports it: "/" between its names.
Text WinPreviewRelative(const std::wstring& wide) {
    Text path = WinTextIn(CP_UTF8, wide.data(), wide.size());
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

bool WinSameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The final path of an open handle, links resolved.
bool WinFinalPath(HANDLE handle, Text& path) {
    const DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
    if (needed == 0) return false;
    std::wstring buffer(needed, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(handle, buffer.data(), needed, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= needed) return false;
    path = WinTextIn(CP_UTF8, buffer.data(), length);
    return true;
}

// One folder whose changes are read: the project folder (Relative empty)
// or a watched tree. Held by pointer, so that the OVERLAPPED the system
// writes to never moves.
struct WinWatchedFolder {
    HANDLE Folder = INVALID_HANDLE_VALUE;
    OVERLAPPED Overlapped = {};
    std::unique_ptr<DWORD[]> Buffer;  // DWORD-aligned, as the notifications need
    std::wstring Relative;
};

// The size and time of writing of a watched file, for the project folder's
// overflows.
struct WinFileStamp {
    std::wstring Name;
    bool Exists = false;
    ULONGLONG Size = 0;
    FILETIME Written = {};
};

// One set of notifications, from StartNotifications to StopNotifications:
// the interrupt's event, what is watched and the folders being read.
struct WinNotifications {
    HANDLE WakeEvent = nullptr;
    std::wstring Root;  // with its trailing backslash
    std::vector<std::wstring> Trees;
    std::vector<WinFileStamp> Stamps;
    std::vector<std::unique_ptr<WinWatchedFolder>> Folders;
};
WinNotifications Notified;

WinFileStamp WinStampOf(const std::wstring& name) {
    WinFileStamp stamp;
    stamp.Name = name;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW((Notified.Root + name).c_str(), GetFileExInfoStandard, &data)) {
        stamp.Exists = true;
        stamp.Size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        stamp.Written = data.ftLastWriteTime;
    }
    return stamp;
}

bool WinSameStamp(const WinFileStamp& a, const WinFileStamp& b) {
    return a.Exists == b.Exists && a.Size == b.Size && CompareFileTime(&a.Written, &b.Written) == 0;
}

bool WinReadChanges(WinWatchedFolder& watched) {
    ResetEvent(watched.Overlapped.hEvent);
    return ReadDirectoryChangesW(watched.Folder, watched.Buffer.get(), kNotifyBufferBytes,
                                 watched.Relative.empty() ? FALSE : TRUE, kNotifyFilter, nullptr,
                                 &watched.Overlapped, nullptr) != 0;
}

void WinCloseWatched(WinWatchedFolder& watched) {
    if (watched.Folder != INVALID_HANDLE_VALUE) {
        CancelIoEx(watched.Folder, &watched.Overlapped);
        DWORD bytes = 0;
        GetOverlappedResult(watched.Folder, &watched.Overlapped, &bytes, TRUE);
        CloseHandle(watched.Folder);
        watched.Folder = INVALID_HANDLE_VALUE;
    }
    if (watched.Overlapped.hEvent != nullptr) CloseHandle(watched.Overlapped.hEvent);
    watched.Overlapped.hEvent = nullptr;
}

// Opens a folder for its notifications and asks for the first ones.
bool WinWatchFolder(const std::wstring& relative) {
    auto watched = std::make_unique<WinWatchedFolder>();
    watched->Relative = relative;
    watched->Folder =
        CreateFileW((Notified.Root + relative).c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (watched->Folder == INVALID_HANDLE_VALUE) return false;
    watched->Overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    watched->Buffer.reset(new DWORD[kNotifyBufferBytes / sizeof(DWORD)]);
    if (watched->Overlapped.hEvent == nullptr || !WinReadChanges(*watched)) {
        WinCloseWatched(*watched);
        return false;
    }
    Notified.Folders.push_back(std::move(watched));
    return true;
}

bool WinIsWatchedTree(const std::wstring& name, std::wstring& tree) {
    for (const std::wstring& candidate : Notified.Trees) {
        if (WinSameName(candidate, name)) {
            tree = candidate;
            return true;
        }
    }
    return false;
}

bool WinTreeWatched(const std::wstring& tree) {
    for (const auto& watched : Notified.Folders) {
        if (watched->Folder != INVALID_HANDLE_VALUE && WinSameName(watched->Relative, tree))
            return true;
    }
    return false;
}

// A change among the project folder's own entries: a watched file, or a
// watched tree that appeared (watched from then on) or went.
void WinFolderChange(const std::wstring& name, std::vector<Text>& changed) {
    for (WinFileStamp& stamp : Notified.Stamps) {
        if (WinSameName(stamp.Name, name)) {
            stamp = WinStampOf(stamp.Name);
            changed.push_back(WinPreviewRelative(stamp.Name));
            return;
        }
    }
    std::wstring tree;
    if (!WinIsWatchedTree(name, tree)) return;
    if (!WinTreeWatched(tree)) WinWatchFolder(tree);
    changed.push_back(WinPreviewRelative(tree));
}

// The project folder's buffer overflowed: a watched file counts as changed
// when its size or time of writing did, a tree when it appeared.
void WinFolderOverflow(std::vector<Text>& changed) {
    for (WinFileStamp& stamp : Notified.Stamps) {
        const WinFileStamp now = WinStampOf(stamp.Name);
        if (WinSameStamp(now, stamp)) continue;
        stamp = now;
        changed.push_back(WinPreviewRelative(stamp.Name));
    }
    for (const std::wstring& tree : Notified.Trees) {
        if (!WinTreeWatched(tree) && WinWatchFolder(tree))
            changed.push_back(WinPreviewRelative(tree));
    }
}

// Takes what a completed read gives and asks for the next changes; a
// folder that went away is closed.
void WinTakeChanges(WinWatchedFolder& watched, std::vector<Text>& changed) {
    DWORD bytes = 0;
    const bool read = GetOverlappedResult(watched.Folder, &watched.Overlapped, &bytes, FALSE) != 0;
    const bool root = watched.Relative.empty();
    if (read && bytes == 0) {
        if (root) {
            WinFolderOverflow(changed);
        } else {
            changed.push_back(WinPreviewRelative(watched.Relative));
        }
    }
    const BYTE* at = reinterpret_cast<const BYTE*>(watched.Buffer.get());
    while (read && bytes != 0) {
        const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
        const std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
        if (root) {
            WinFolderChange(name, changed);
        } else {
            changed.push_back(WinPreviewRelative(watched.Relative + L"\\" + name));
        }
        if (info->NextEntryOffset == 0) break;
        at += info->NextEntryOffset;
    }
    if (!read || !WinReadChanges(watched)) {
        changed.push_back(root ? Text() : WinPreviewRelative(watched.Relative));
        WinCloseWatched(watched);
    }
}

}  // namespace

// FindFirstFileW/FindNextFileW: sizes and times of writing come with the
// names.
bool ListFolderEntries(const Text& folder, std::vector<FolderEntry>& entries) {
    std::wstring pattern = WinWideIn(CP_UTF8, folder);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((pattern + L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    entries.clear();
    do {
        if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
        FolderEntry listed;
        listed.Name = WinTextIn(CP_UTF8, entry.cFileName, wcslen(entry.cFileName));
        listed.Folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        listed.Size = static_cast<long long>((static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) |
                                             entry.nFileSizeLow);
        listed.Stamp = static_cast<long long>(
            (static_cast<ULONGLONG>(entry.ftLastWriteTime.dwHighDateTime) << 32) |
            entry.ftLastWriteTime.dwLowDateTime);
        entries.push_back(std::move(listed));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return true;
}

// GetFileAttributesExW.
bool EntryOf(const Text& path, FolderEntry& entry) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(WinWideIn(CP_UTF8, path).c_str(), GetFileExInfoStandard, &data))
        return false;
    const size_t slash = path.find_last_of("\\/");
    entry.Name = slash == Text::npos ? path : path.substr(slash + 1);
    entry.Folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.Size = static_cast<long long>((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) |
                                        data.nFileSizeLow);
    entry.Stamp =
        static_cast<long long>((static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                               data.ftLastWriteTime.dwLowDateTime);
    return true;
}

// The project folder and the trees that exist are opened for their
// notifications; a tree that appears later is opened when the folder's
// notification names it.
bool StartNotifications(const Text& folder, const std::vector<Text>& files,
                        const std::vector<Text>& trees) {
    StopNotifications();
    Notified.Root = WinWideIn(CP_UTF8, folder.empty() ? Text(".") : folder);
    if (Notified.Root.back() != L'\\' && Notified.Root.back() != L'/') Notified.Root += L'\\';
    for (const Text& name : files)
        Notified.Stamps.push_back(WinStampOf(WinWideIn(CP_UTF8, name)));
    for (const Text& name : trees)
        Notified.Trees.push_back(WinWideIn(CP_UTF8, name));
    Notified.WakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (Notified.WakeEvent == nullptr || !WinWatchFolder(std::wstring())) {
        StopNotifications();
        return false;
    }
    for (const std::wstring& tree : Notified.Trees)
        WinWatchFolder(tree);
    return true;
}

// WaitForMultipleObjects on the interrupt and every open folder; then each
// folder whose read completed is taken, without waiting again.
bool WaitForNotifications(int milliseconds, std::vector<Text>& changed) {
    if (Notified.WakeEvent == nullptr) return false;
    std::vector<HANDLE> events = {Notified.WakeEvent};
    for (const auto& watched : Notified.Folders) {
        if (watched->Folder != INVALID_HANDLE_VALUE) events.push_back(watched->Overlapped.hEvent);
    }
    const DWORD timeout = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
    const DWORD woken =
        WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, timeout);
    if (woken == WAIT_OBJECT_0 || WaitForSingleObject(Notified.WakeEvent, 0) == WAIT_OBJECT_0)
        return false;
    if (woken == WAIT_TIMEOUT || woken == WAIT_FAILED) return true;
    // A tree opened while the changes are taken joins the list; the loop
    // goes by index.
    for (size_t i = 0; i < Notified.Folders.size(); ++i) {
        WinWatchedFolder& watched = *Notified.Folders[i];
        if (watched.Folder == INVALID_HANDLE_VALUE) continue;
        if (WaitForSingleObject(watched.Overlapped.hEvent, 0) == WAIT_OBJECT_0)
            WinTakeChanges(watched, changed);
    }
    return true;
}

void InterruptNotifications() {
    if (Notified.WakeEvent != nullptr) SetEvent(Notified.WakeEvent);
}

void StopNotifications() {
    for (auto& watched : Notified.Folders)
        WinCloseWatched(*watched);
    if (Notified.WakeEvent != nullptr) CloseHandle(Notified.WakeEvent);
    Notified = WinNotifications();
}

// CreateFileW with backup semantics, which opens folders too, and
// GetFinalPathNameByHandleW.
bool RealPathOf(const Text& utf8Path, Text& realPath) {
    const std::wstring widePath = WinWideIn(CP_UTF8, utf8Path);
    if (widePath.empty()) return false;
    HANDLE handle = CreateFileW(widePath.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok = WinFinalPath(handle, realPath);
    CloseHandle(handle);
    return ok;
}

// Shared with everybody (FILE_SHARE_READ | WRITE | DELETE); a folder cannot
// be opened this way, and a device or pipe is refused by its type.
bool OpenSharedFile(const Text& utf8Path, SharedFile& file, Text& realPath) {
    const std::wstring widePath = WinWideIn(CP_UTF8, utf8Path);
    if (widePath.empty()) return false;
    HANDLE handle = CreateFileW(widePath.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) ||
        !WinFinalPath(handle, realPath)) {
        CloseHandle(handle);
        return false;
    }
    file.Handle = static_cast<long long>(reinterpret_cast<intptr_t>(handle));
    file.Size = size.QuadPart;
    return true;
}

// ReadFile at the offset that the OVERLAPPED names, on a handle opened for
// synchronous reading.
long long ReadFilePiece(const SharedFile& file, long long offset, char* buffer, size_t size) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(size, 1 << 30));
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(file.Handle));
    if (!ReadFile(handle, buffer, wanted, &got, &at))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
}

void CloseSharedFile(SharedFile& file) {
    if (file.Handle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(file.Handle)));
    file.Handle = -1;
}

// --- the server's sockets ---------------------------------------------------

namespace {

SOCKET WinSocketWake = INVALID_SOCKET;  // UDP, connected to itself

SOCKET WinSocket(PreviewSocket socket) {
    return static_cast<SOCKET>(socket);
}

bool WinNonBlocking(SOCKET socket) {
    u_long yes = 1;
    return ioctlsocket(socket, FIONBIO, &yes) == 0;
}

sockaddr_in WinLoopback(int port) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The server's sockets are not inheritable from the moment they exist, so
// that a process another thread starts meanwhile (a publish's) never holds
// one; where the system does not know the flag, they are made so at once.
SOCKET WinSocketNotInherited(int type, int protocol) {
    SOCKET made = WSASocketW(AF_INET, type, protocol, nullptr, 0,
                             WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (made == INVALID_SOCKET)
        made = WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED);
    if (made != INVALID_SOCKET)
        SetHandleInformation(reinterpret_cast<HANDLE>(made), HANDLE_FLAG_INHERIT, 0);
    return made;
}

// Winsock once, and the wake socket: bound to a free port of 127.0.0.1 and
// connected to that same address.
bool WinStartSockets() {
    static bool started = false;
    if (!started) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
        started = true;
    }
    if (WinSocketWake != INVALID_SOCKET) return true;
    SOCKET wake = WinSocketNotInherited(SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address = WinLoopback(0);
    int length = sizeof(address);
    if (wake == INVALID_SOCKET ||
        bind(wake, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(wake, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        connect(wake, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        !WinNonBlocking(wake)) {
        if (wake != INVALID_SOCKET) closesocket(wake);
        return false;
    }
    WinSocketWake = wake;
    return true;
}

bool WinWouldBlock() {
    return WSAGetLastError() == WSAEWOULDBLOCK;
}

}  // namespace

// SO_EXCLUSIVEADDRUSE: no other program may bind the port while it
// listens (SO_REUSEADDR would let one take it over). A port that another
// program holds, or that the system keeps for itself (an excluded range),
// is taken.
bool ListenOnLoopback(int port, PreviewSocket& listener, bool& taken) {
    taken = false;
    if (!WinStartSockets()) return false;
    SOCKET socketHandle = WinSocketNotInherited(SOCK_STREAM, IPPROTO_TCP);
    if (socketHandle == INVALID_SOCKET) return false;
    BOOL yes = TRUE;
    setsockopt(socketHandle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof(yes));
    const sockaddr_in address = WinLoopback(port);
    if (!WinNonBlocking(socketHandle) ||
        bind(socketHandle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(socketHandle, SOMAXCONN) != 0) {
        const int error = WSAGetLastError();
        taken = error == WSAEADDRINUSE || error == WSAEACCES;
        closesocket(socketHandle);
        return false;
    }
    listener = static_cast<PreviewSocket>(socketHandle);
    return true;
}

// An accepted socket takes the listener's attributes, its not being
// inheritable among them; it is made so again for systems that do not.
bool AcceptConnection(PreviewSocket listener, PreviewSocket& connection, bool& lacking) {
    lacking = false;
    SOCKET accepted = accept(WinSocket(listener), nullptr, nullptr);
    if (accepted == INVALID_SOCKET) {
        const int error = WSAGetLastError();
        lacking = error == WSAEMFILE || error == WSAENOBUFS;
        return false;
    }
    BOOL yes = TRUE;
    setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes),
               sizeof(yes));
    SetHandleInformation(reinterpret_cast<HANDLE>(accepted), HANDLE_FLAG_INHERIT, 0);
    if (!WinNonBlocking(accepted)) {
        closesocket(accepted);
        return false;
    }
    connection = static_cast<PreviewSocket>(accepted);
    return true;
}

long long ReceiveSome(PreviewSocket connection, char* buffer, size_t size) {
    const int got =
        recv(WinSocket(connection), buffer, static_cast<int>(std::min<size_t>(size, 1 << 30)), 0);
    if (got > 0) return got;
    if (got == 0) return -1;
    return WinWouldBlock() ? 0 : -1;
}

long long SendSome(PreviewSocket connection, const char* bytes, size_t size) {
    const int sent =
        send(WinSocket(connection), bytes, static_cast<int>(std::min<size_t>(size, 1 << 30)), 0);
    if (sent >= 0) return sent;
    return WinWouldBlock() ? 0 : -1;
}

void EndSending(PreviewSocket connection) {
    shutdown(WinSocket(connection), SD_SEND);
}

void CloseSocket(PreviewSocket& socket) {
    if (socket != kNoSocket) closesocket(WinSocket(socket));
    socket = kNoSocket;
}

// WSAPoll, the wake socket beside the others and emptied.
void WaitForSockets(std::vector<SocketWait>& waits, int milliseconds) {
    std::vector<WSAPOLLFD> polled(waits.size() + 1);
    polled[0] = {WinSocketWake, POLLRDNORM, 0};
    for (size_t i = 0; i < waits.size(); ++i) {
        const short events = static_cast<short>((waits[i].WantRead ? POLLRDNORM : 0) |
                                                (waits[i].WantWrite ? POLLWRNORM : 0));
        polled[i + 1] = {WinSocket(waits[i].Socket), events, 0};
    }
    const int ready = WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), milliseconds);
    char drained[64];
    while (ready > 0 && (polled[0].revents & POLLRDNORM) != 0 &&
           recv(WinSocketWake, drained, sizeof(drained), 0) > 0) {
    }
    for (size_t i = 0; i < waits.size(); ++i) {
        const short got = ready > 0 ? polled[i + 1].revents : 0;
        const bool failed = (got & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        waits[i].Readable = failed || (got & POLLRDNORM) != 0;
        waits[i].Writable = failed || (got & POLLWRNORM) != 0;
    }
}

void WakeSocketWait() {
    if (WinSocketWake == INVALID_SOCKET) return;
    const char byte = 1;
    send(WinSocketWake, &byte, 1, 0);
}

#endif  // _WIN32
