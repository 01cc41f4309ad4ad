// common/platform_preview_posix.cpp -- the live preview's verbs on Linux and
// macOS.
//
// - Notifications are inotify's (Linux): one watch on the project folder for
//   the names of its entries, one on each watched file for its contents, and
//   one on every folder of the watched trees. Contents count as changed when
//   they are written (IN_MODIFY), never when a file opened for writing is
//   closed: the builder opens the script and the templates for reading and
//   writing, and a build must not look like a change. Elsewhere there are
//   none, and the preview polls.
// - The waiting is poll() on the inotify descriptor and a pipe, whose other
//   end the interrupt writes to.
// - Paths are bytes; "\" becomes "/" as in platform_posix.cpp.
// - The server's sockets are waited for with poll(), beside a pipe that
//   WakeSocketWait writes to.
#ifndef _WIN32

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/inotify.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "common/platform.h"
#include "common/platform_path_posix.h"

namespace {

// The current folder for an empty path.
Text PosixPreviewPath(const Text& path) {
    return path.empty() ? Text(".") : PosixOsPath(path);
}

long long PosixStamp(const struct stat& info) {
#if defined(__APPLE__)
    return static_cast<long long>(info.st_mtimespec.tv_sec) * 1000000000LL +
           info.st_mtimespec.tv_nsec;
#else
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
#endif
}

#if defined(__linux__)

// What one inotify watch descriptor stands for.
enum class PosixWatchKind { Folder, File, Tree };
struct PosixWatch {
    int Descriptor;
    PosixWatchKind Kind;
    Text Path;  // relative to the watched folder; empty for the folder itself
};

constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t kTreeEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                 IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// One set of notifications, from StartNotifications to StopNotifications:
// the inotify descriptor, the interrupt's pipe, what is watched and the
// watch descriptors.
struct PosixNotifications {
    int Inotify = -1;
    int Wake[2] = {-1, -1};
    Text Folder;  // with its trailing "/"
    std::vector<Text> Files;
    std::vector<Text> Trees;
    std::vector<PosixWatch> Watches;
};
PosixNotifications Notified;
std::atomic<bool> PosixInterrupted{false};  // set from any thread

// Adds the watch, or gives an existing one of the same file or folder its
// new meaning.
bool PosixAddWatch(const Text& relative, PosixWatchKind kind, uint32_t events) {
    const Text path = relative.empty() ? Notified.Folder : Notified.Folder + relative;
    const int descriptor = inotify_add_watch(Notified.Inotify, path.c_str(), events);
    if (descriptor < 0) return false;
    for (PosixWatch& watch : Notified.Watches) {
        if (watch.Descriptor == descriptor) {
            watch = {descriptor, kind, relative};
            return true;
        }
    }
    Notified.Watches.push_back({descriptor, kind, relative});
    return true;
}

// Watches a folder of a tree and every folder below it.
void PosixAddTree(const Text& relative, int depth) {
    if (depth > kDeepestTree || !PosixAddWatch(relative, PosixWatchKind::Tree, kTreeEvents)) return;
    DIR* dir = opendir((Notified.Folder + relative).c_str());
    if (dir == nullptr) return;
    std::vector<Text> folders;
    while (const struct dirent* entry = readdir(dir)) {
        const Text name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode))
            folders.push_back(name);
    }
    closedir(dir);
    for (const Text& name : folders)
        PosixAddTree(relative + "/" + name, depth + 1);
}

bool PosixIsOneOf(const Text& name, const std::vector<Text>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// One event of the watched folder's own entries: only the watched files and
// trees count. A file or tree that appears is watched from then on.
void PosixFolderEvent(const struct inotify_event& event, std::vector<Text>& changed) {
    if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
        changed.push_back(Text());
        return;
    }
    if (event.len == 0) return;
    const Text name = event.name;
    const bool appeared = (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0;
    if (PosixIsOneOf(name, Notified.Files)) {
        if (appeared) PosixAddWatch(name, PosixWatchKind::File, kFileEvents);
        changed.push_back(name);
    } else if (PosixIsOneOf(name, Notified.Trees)) {
        if (appeared) PosixAddTree(name, 0);
        changed.push_back(name);
    }
}

void PosixEvent(const struct inotify_event& event, std::vector<Text>& changed) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
        changed.push_back(Text());
        return;
    }
    const auto at = std::find_if(Notified.Watches.begin(), Notified.Watches.end(),
                                 [&](const PosixWatch& w) { return w.Descriptor == event.wd; });
    if (at == Notified.Watches.end()) return;
    if ((event.mask & IN_IGNORED) != 0) {
        Notified.Watches.erase(at);
        return;
    }
    const PosixWatch watch = *at;
    switch (watch.Kind) {
        case PosixWatchKind::Folder:
            PosixFolderEvent(event, changed);
            break;
        case PosixWatchKind::File:
            changed.push_back(watch.Path);
            break;
        case PosixWatchKind::Tree: {
            const Text path = event.len == 0 ? watch.Path : watch.Path + "/" + event.name;
            const bool folderAppeared =
                (event.mask & IN_ISDIR) != 0 && (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0;
            if (folderAppeared) PosixAddTree(path, 1);
            changed.push_back(path);
            break;
        }
    }
}

void PosixReadEvents(std::vector<Text>& changed) {
    alignas(struct inotify_event) char buffer[65536];
    for (;;) {
        const ssize_t got = read(Notified.Inotify, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;  // EAGAIN: nothing more for now
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            PosixEvent(*event, changed);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
    }
}

#endif  // __linux__

}  // namespace

// opendir and fstatat: links are followed, and an entry whose link leads
// nowhere is left out.
bool ListFolderEntries(const Text& folder, std::vector<FolderEntry>& entries) {
    DIR* dir = opendir(PosixPreviewPath(folder).c_str());
    if (dir == nullptr) return false;
    entries.clear();
    while (const struct dirent* entry = readdir(dir)) {
        const Text name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0) continue;
        FolderEntry listed;
        listed.Name = name;
        listed.Folder = S_ISDIR(info.st_mode);
        listed.Size = static_cast<long long>(info.st_size);
        listed.Stamp = PosixStamp(info);
        entries.push_back(std::move(listed));
    }
    closedir(dir);
    return true;
}

// stat, links followed.
bool EntryOf(const Text& path, FolderEntry& entry) {
    struct stat info;
    if (stat(PosixPreviewPath(path).c_str(), &info) != 0) return false;
    const size_t slash = path.find_last_of("\\/");
    entry.Name = slash == Text::npos ? path : path.substr(slash + 1);
    entry.Folder = S_ISDIR(info.st_mode);
    entry.Size = static_cast<long long>(info.st_size);
    entry.Stamp = PosixStamp(info);
    return true;
}

#if defined(__linux__)

// inotify_init1 and the watches; the files and trees that do not exist yet
// are watched for from the folder's own watch. False when inotify is
// refused (no instance left) or the folder cannot be watched.
bool StartNotifications(const Text& folder, const std::vector<Text>& files,
                        const std::vector<Text>& trees) {
    StopNotifications();
    Notified.Inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (Notified.Inotify < 0) return false;
    if (pipe2(Notified.Wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        StopNotifications();
        return false;
    }
    PosixInterrupted = false;
    Notified.Folder = PosixPreviewPath(folder);
    if (Notified.Folder.back() != '/') Notified.Folder += '/';
    Notified.Files = files;
    Notified.Trees = trees;
    if (!PosixAddWatch(Text(), PosixWatchKind::Folder, kFolderEvents)) {
        StopNotifications();
        return false;
    }
    for (const Text& name : files)
        PosixAddWatch(name, PosixWatchKind::File, kFileEvents);
    for (const Text& name : trees)
        PosixAddTree(name, 0);
    return true;
}

// poll() on the inotify descriptor and the interrupt's pipe; the events
// that are there are read at once.
bool WaitForNotifications(int milliseconds, std::vector<Text>& changed) {
    if (Notified.Inotify < 0 || PosixInterrupted) return false;
    struct pollfd waits[2] = {{Notified.Inotify, POLLIN, 0}, {Notified.Wake[0], POLLIN, 0}};
    int ready = 0;
    do {
        ready = poll(waits, 2, milliseconds < 0 ? -1 : milliseconds);
    } while (ready < 0 && errno == EINTR);
    if ((waits[1].revents & POLLIN) != 0 || PosixInterrupted) {
        PosixInterrupted = true;
        return false;
    }
    if (ready > 0) PosixReadEvents(changed);
    return true;
}

void InterruptNotifications() {
    PosixInterrupted = true;
    if (Notified.Wake[1] >= 0) {
        const char byte = 1;
        while (write(Notified.Wake[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }
}

void StopNotifications() {
    for (const int fd : {Notified.Inotify, Notified.Wake[0], Notified.Wake[1]}) {
        if (fd >= 0) close(fd);
    }
    Notified = PosixNotifications();
}

#else  // no inotify: the preview polls

bool StartNotifications(const Text&, const std::vector<Text>&, const std::vector<Text>&) {
    return false;
}
bool WaitForNotifications(int, std::vector<Text>&) {
    return false;
}
void InterruptNotifications() {}
void StopNotifications() {}

#endif  // __linux__

// realpath: links and "." and ".." resolved.
bool RealPathOf(const Text& utf8Path, Text& realPath) {
    char* resolved = realpath(PosixPreviewPath(utf8Path).c_str(), nullptr);
    if (resolved == nullptr) return false;
    realPath = resolved;
    free(resolved);
    return true;
}

namespace {

// The real path of an open descriptor: the system's name for it on Linux
// (/proc/self/fd) and macOS (F_GETPATH), so that a link swapped in after
// the check cannot lead elsewhere; realpath of the name elsewhere.
bool PosixOpenFilePath(int fd, const Text& osPath, Text& realPath) {
#if defined(__linux__)
    char buffer[PATH_MAX + 1];
    const Text link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), buffer, PATH_MAX);
    if (length > 0) {
        realPath.assign(buffer, static_cast<size_t>(length));
        return true;
    }
#elif defined(__APPLE__)
    char buffer[PATH_MAX];
    if (fcntl(fd, F_GETPATH, buffer) == 0) {
        realPath = buffer;
        return true;
    }
#endif
    return RealPathOf(osPath, realPath);
}

}  // namespace

// Opened read-only and non-blocking (a named pipe cannot hang the server);
// only a regular file is kept.
bool OpenSharedFile(const Text& utf8Path, SharedFile& file, Text& realPath) {
    const Text osPath = PosixPreviewPath(utf8Path);
    const int fd = open(osPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !PosixOpenFilePath(fd, osPath, realPath)) {
        close(fd);
        return false;
    }
    file.Handle = fd;
    file.Size = static_cast<long long>(info.st_size);
    return true;
}

long long ReadFilePiece(const SharedFile& file, long long offset, char* buffer, size_t size) {
    for (;;) {
        const ssize_t got = pread(static_cast<int>(file.Handle), buffer, size, offset);
        if (got < 0 && errno == EINTR) continue;
        return got < 0 ? -1 : static_cast<long long>(got);
    }
}

void CloseSharedFile(SharedFile& file) {
    if (file.Handle >= 0) close(static_cast<int>(file.Handle));
    file.Handle = -1;
}

// --- the server's sockets ---------------------------------------------------

namespace {

int PosixSocketWake[2] = {-1, -1};  // a pipe: WakeSocketWait writes, the waiting reads

// The most descriptors the system lets this process have: an idle client
// must not keep another from being answered.
void PosixRaiseDescriptorLimit() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
#if defined(__APPLE__)
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, OPEN_MAX);
#endif
    setrlimit(RLIMIT_NOFILE, &limit);
}

bool PosixNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
           fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

// The server's descriptors are close-on-exec from the moment they exist
// (where the system can make them so), so that a process another thread
// starts meanwhile (a publish's) never inherits one: a client would
// otherwise stay connected to that process, and the port stay taken.
bool PosixWakePipe(int ends[2]) {
#if defined(__linux__)
    return pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0;
#else
    return pipe(ends) == 0 && PosixNonBlocking(ends[0]) && PosixNonBlocking(ends[1]);
#endif
}

int PosixStreamSocket() {
#if defined(SOCK_CLOEXEC) && defined(SOCK_NONBLOCK)
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
#else
    return socket(AF_INET, SOCK_STREAM, 0);
#endif
}

int PosixAccept(int listener) {
#if defined(__linux__)
    return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
#else
    return accept(listener, nullptr, nullptr);
#endif
}

}  // namespace

// SO_REUSEADDR lets the port be taken again at once after the program ends
// (its old connections waiting out TIME_WAIT), but not by a second
// listener while this one listens; SO_REUSEPORT would. A port that
// another program holds, or that this user may not take, is taken.
bool ListenOnLoopback(int port, PreviewSocket& listener, bool& taken) {
    taken = false;
    PosixRaiseDescriptorLimit();
    if (PosixSocketWake[0] < 0 && !PosixWakePipe(PosixSocketWake)) {
        PosixSocketWake[0] = PosixSocketWake[1] = -1;
        return false;
    }
    const int fd = PosixStreamSocket();
    if (fd < 0) return false;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!PosixNonBlocking(fd) ||
        bind(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(fd, SOMAXCONN) != 0) {
        taken = errno == EADDRINUSE || errno == EACCES;
        close(fd);
        return false;
    }
    listener = fd;
    return true;
}

bool AcceptConnection(PreviewSocket listener, PreviewSocket& connection, bool& lacking) {
    lacking = false;
    int fd = -1;
    do {
        fd = PosixAccept(static_cast<int>(listener));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        lacking = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
        return false;
    }
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
#if defined(SO_NOSIGPIPE)
    setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &yes, sizeof(yes));
#endif
    if (!PosixNonBlocking(fd)) {
        close(fd);
        return false;
    }
    connection = fd;
    return true;
}

long long ReceiveSome(PreviewSocket connection, char* buffer, size_t size) {
    for (;;) {
        const ssize_t got = recv(static_cast<int>(connection), buffer, size, 0);
        if (got > 0) return got;
        if (got == 0) return -1;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

// MSG_NOSIGNAL (SO_NOSIGPIPE on macOS): a peer that left gives a failure,
// not the end of the program.
long long SendSome(PreviewSocket connection, const char* bytes, size_t size) {
#if defined(MSG_NOSIGNAL)
    constexpr int kFlags = MSG_NOSIGNAL;
#else
    constexpr int kFlags = 0;
#endif
    for (;;) {
        const ssize_t sent = send(static_cast<int>(connection), bytes, size, kFlags);
        if (sent >= 0) return sent;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

void EndSending(PreviewSocket connection) {
    shutdown(static_cast<int>(connection), SHUT_WR);
}

void CloseSocket(PreviewSocket& socket) {
    if (socket >= 0) close(static_cast<int>(socket));
    socket = kNoSocket;
}

// poll(); the wake pipe is waited for beside the sockets and emptied.
void WaitForSockets(std::vector<SocketWait>& waits, int milliseconds) {
    std::vector<struct pollfd> polled(waits.size() + 1);
    polled[0] = {PosixSocketWake[0], POLLIN, 0};
    for (size_t i = 0; i < waits.size(); ++i) {
        const short events = static_cast<short>((waits[i].WantRead ? POLLIN : 0) |
                                                (waits[i].WantWrite ? POLLOUT : 0));
        polled[i + 1] = {static_cast<int>(waits[i].Socket), events, 0};
    }
    int ready = 0;
    do {
        ready = poll(polled.data(), static_cast<nfds_t>(polled.size()), milliseconds);
    } while (ready < 0 && errno == EINTR);
    char drained[64];
    while (ready > 0 && (polled[0].revents & POLLIN) != 0 &&
           read(PosixSocketWake[0], drained, sizeof(drained)) > 0) {
    }
    for (size_t i = 0; i < waits.size(); ++i) {
        const short got = ready > 0 ? polled[i + 1].revents : 0;
        const bool failed = (got & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        waits[i].Readable = failed || (got & POLLIN) != 0;
        waits[i].Writable = failed || (got & POLLOUT) != 0;
    }
}

void WakeSocketWait() {
    if (PosixSocketWake[1] < 0) return;
    const char byte = 1;
    while (write(PosixSocketWake[1], &byte, 1) < 0 && errno == EINTR) {
    }
}

#endif  // !_WIN32
