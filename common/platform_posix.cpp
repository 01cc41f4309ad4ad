// common/platform_posix.cpp -- the platform layer on Linux and macOS.
//
// It gives the program the file behaviour it has on Windows:
// - paths keep their backslashes in the program; "\" becomes "/" here;
// - a folder is listed in ascending byte order of its names, so builds are
//   reproducible;
// - wildcards match as on Windows: "*" any run, "?" one byte, ASCII letters
//   without regard to case, a final ".*" also matching a name without one;
// - only regular files are listed (links followed); a name beginning with
//   "." is hidden;
// - "not shared" holds within the program: a file held open for writing is
//   remembered by device and inode and cannot be opened a second time;
// - a name holding "*" or "?" cannot be opened, and a folder is never read
//   as a file.
// The console stands in for the window's dialogs and message boxes
// (common/console_dialogs.cpp).
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>
#include <utility>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include "common/console_dialogs.h"
#include "common/letter_case.h"
#include "common/platform.h"
#include "common/platform_path_posix.h"
#include "common/wildcard_match.h"

extern char** environ;

namespace {

// Files this process holds open for writing, by device and inode: a build
// holds one or two at a time.
using HeldFile = std::pair<uint64_t, uint64_t>;
std::vector<HeldFile>& PosixFilesHeldOpen() {
    static std::vector<HeldFile> held;
    return held;
}

bool PosixHasWildcard(const Text& path) {
    return path.find('*') != Text::npos || path.find('?') != Text::npos;
}

// A folder as the system is handed it; an empty text is the current folder.
Text PosixFolderPath(const Text& folder) {
    const Text osFolder = PosixOsPath(folder);
    return osFolder.empty() ? Text(".") : osFolder;
}

FileIdentity PosixIdentity(const struct stat& info) {
    FileIdentity identity;
    identity.Volume = static_cast<uint64_t>(info.st_dev);
    identity.Index = static_cast<uint64_t>(info.st_ino);
    identity.Known = true;
    return identity;
}

bool PosixIsHeldOpen(const struct stat& info) {
    const std::vector<HeldFile>& held = PosixFilesHeldOpen();
    const HeldFile file{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    return std::find(held.begin(), held.end(), file) != held.end();
}

// Opens for raw reading and refuses what Windows would refuse: a name with
// wildcards, a folder or other non-regular file, a file this process holds
// open for writing. Non-blocking, so that a named pipe cannot hang a build.
int PosixOpenForReading(const Text& osPath, int flags, struct stat& info) {
    const int fd = open(osPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || PosixIsHeldOpen(info)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool PosixReadAll(int fd, Text& bytes, off_t size) {
    Text content;
    content.resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t got = read(fd, content.data() + done, content.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    content.resize(done);
    bytes = std::move(content);
    return true;
}

// True for a regular file (a link is followed); the directory entry's kind
// is trusted where it is known, so only links and unknown kinds cost a stat.
bool PosixIsRegularEntry(const Text& folder, const struct dirent* entry) {
#ifdef DT_REG
    if (entry->d_type == DT_REG) return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
#endif
    struct stat info;
    const Text full = folder + "/" + entry->d_name;
    return stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Eight bytes of the name from `from` on, as one big-endian number; 0
// after its end (a name holds no zero byte).
uint64_t PosixKey(TextView name, size_t from) {
    if (from >= name.size()) return 0;
    uint64_t key = 0;
    std::memcpy(&key, name.data() + from, std::min<size_t>(8, name.size() - from));
    if constexpr (std::endian::native == std::endian::little) key = __builtin_bswap64(key);
    return key;
}

struct PosixKeyedName {
    uint64_t First;   // the name's first 8 bytes
    uint64_t Second;  // the 8 after them
    uint32_t Position;
};

// Sorts by the first key, a byte at a time from its last (a stable radix
// sort). The bytes that every name shares (a common start such as "App")
// are neither counted nor sorted by.
void PosixRadixSort(std::vector<PosixKeyedName>& keyed) {
    if (keyed.empty()) return;
    uint64_t differing = 0;
    for (const PosixKeyedName& entry : keyed)
        differing |= entry.First ^ keyed[0].First;
    std::vector<PosixKeyedName> spare(keyed.size());
    for (int shift = 0; shift < 64; shift += 8) {
        if (((differing >> shift) & 0xFF) == 0) continue;
        size_t counts[257] = {};
        for (const PosixKeyedName& entry : keyed)
            ++counts[((entry.First >> shift) & 0xFF) + 1];
        for (int b = 0; b < 256; ++b)
            counts[b + 1] += counts[b];
        for (const PosixKeyedName& entry : keyed)
            spare[counts[(entry.First >> shift) & 0xFF]++] = entry;
        keyed.swap(spare);
    }
}

// Sorts names in ascending byte order: by their first 8 bytes with a radix
// sort, then each run of names that share them by the next 8 and the rest.
void PosixSortNames(NameList& names) {
    const size_t count = NameCount(names);
    std::vector<PosixKeyedName> keyed(count);
    for (uint32_t i = 0; i < count; ++i) {
        const TextView name = NameAt(names, i);
        keyed[i] = {PosixKey(name, 0), PosixKey(name, 8), i};
    }
    PosixRadixSort(keyed);
    auto rest = [&names](const PosixKeyedName& entry) {
        const TextView name = NameAt(names, entry.Position);
        return name.size() > 16 ? name.substr(16) : TextView();
    };
    auto before = [&rest](const PosixKeyedName& a, const PosixKeyedName& b) {
        if (a.Second != b.Second) return a.Second < b.Second;
        return rest(a) < rest(b);
    };
    for (size_t run = 0; run < count;) {
        size_t end = run + 1;
        while (end < count && keyed[end].First == keyed[run].First)
            ++end;
        if (end - run > 1) {
            std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(run),
                      keyed.begin() + static_cast<std::ptrdiff_t>(end), before);
        }
        run = end;
    }
    NameList sorted;
    sorted.Bytes.reserve(names.Bytes.size());
    sorted.Ends.reserve(count);
    for (const PosixKeyedName& entry : keyed)
        AddName(sorted, NameAt(names, entry.Position));
    names = std::move(sorted);
}

}  // namespace

// Opens from the start without cutting the file, unshared within the
// process: a file it holds open for writing is remembered by device and
// inode and refused a second time. Refused: a name with "*" or "?", a folder.
bool PlatformOpenForWriting(const Text& path, PlatformFile& file) {
    const Text osPath = PosixOsPath(path);
    if (PosixHasWildcard(osPath)) return false;
    constexpr int kFlags = O_CREAT | O_NONBLOCK | O_CLOEXEC;
    int fd = open(osPath.c_str(), O_RDWR | kFlags, 0666);
    file.Readable = fd >= 0;
    if (fd < 0) fd = open(osPath.c_str(), O_WRONLY | kFlags, 0666);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || PosixIsHeldOpen(info)) {
        close(fd);
        return false;
    }
    // Writes to a pipe or a device block; a regular file never blocks.
    file.Regular = S_ISREG(info.st_mode);
    if (!file.Regular) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.LengthAtOpen = static_cast<long long>(info.st_size);
    file.Identity = PosixIdentity(info);
    PosixFilesHeldOpen().emplace_back(file.Identity.Volume, file.Identity.Index);
    file.Handle = fd;
    return true;
}

// Writes all the bytes at the offset (at the file's position where a device
// or pipe has none), going on after a short write or an interruption.
bool PlatformWriteAt(PlatformFile& file, long long offset, const char* bytes, size_t count) {
    if (file.Handle < 0) return false;
    const int fd = static_cast<int>(file.Handle);
    size_t done = 0;
    while (done < count) {
        const off_t at = static_cast<off_t>(offset) + static_cast<off_t>(done);
        const ssize_t put = file.Regular ? pwrite(fd, bytes + done, count - done, at)
                                         : write(fd, bytes + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// Reads exactly count bytes from the offset, going on after a short read or
// an interruption.
bool PlatformReadAt(PlatformFile& file, long long offset, char* bytes, size_t count) {
    if (file.Handle < 0 || !file.Readable) return false;
    const int fd = static_cast<int>(file.Handle);
    size_t done = 0;
    while (done < count) {
        const off_t at = static_cast<off_t>(offset) + static_cast<off_t>(done);
        const ssize_t got = pread(fd, bytes + done, count - done, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// ftruncate: what lies beyond the length is cut off.
bool PlatformSetLength(PlatformFile& file, long long length) {
    if (file.Handle < 0) return false;
    return ftruncate(static_cast<int>(file.Handle), static_cast<off_t>(length)) == 0;
}

// Closes the file and forgets that the process holds it.
bool PlatformClose(PlatformFile& file) {
    if (file.Handle < 0) return false;
    const bool ok = close(static_cast<int>(file.Handle)) == 0;
    std::vector<HeldFile>& held = PosixFilesHeldOpen();
    const auto at =
        std::find(held.begin(), held.end(), HeldFile{file.Identity.Volume, file.Identity.Index});
    if (at != held.end()) held.erase(at);
    file.Handle = -1;
    return ok;
}

// Reads an existing regular file whole; one held open for writing by this
// process is refused, as Windows refuses an unshared file.
bool ReadFileBytes(const Text& path, Text& bytes, FileIdentity* identity) {
    const Text osPath = PosixOsPath(path);
    if (PosixHasWildcard(osPath)) return false;
    struct stat info;
    int fd = PosixOpenForReading(osPath, O_RDWR, info);
    if (fd < 0) fd = PosixOpenForReading(osPath, O_RDONLY, info);
    if (fd < 0) return false;
    const bool ok = PosixReadAll(fd, bytes, info.st_size);
    close(fd);
    if (ok && identity != nullptr) *identity = PosixIdentity(info);
    return ok;
}

// Open, read, close and nothing more: a build reads the start of every
// screenshot. A read that gives less than it was asked for ends the bytes
// (for a file, its end), so a picture smaller than the count takes one read;
// the bytes are read through a buffer of the stack, so that the text is not
// cleared to the count first. A folder fails its read; a pipe, opened
// without blocking, gives nothing.
bool ReadFirstBytes(const Text& path, size_t count, Text& bytes) {
    bytes.clear();
    const Text osPath = PosixOsPath(path);
    if (PosixHasWildcard(osPath)) return false;
    const int fd = open(osPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[16 * 1024];
    bool ok = true;
    while (bytes.size() < count) {
        const size_t asked = std::min(sizeof buffer, count - bytes.size());
        const ssize_t got = read(fd, buffer, asked);
        if (got < 0 && errno == EINTR) continue;
        ok = got >= 0;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
        if (static_cast<size_t>(got) < asked) break;
    }
    close(fd);
    if (!ok) bytes.clear();
    return ok;
}

// True when a file or folder of that name exists. A name holding a wildcard
// is never reported, and only its first 255 characters are looked at.
bool PathExists(const Text& path) {
    if (PosixHasWildcard(path)) return false;
    const Text osPath = PosixOsPath(path.substr(0, 255));
    struct stat info;
    return !osPath.empty() && stat(osPath.c_str(), &info) == 0;
}

// The descriptor's st_mtime: every write has set it by now.
bool PlatformChangeTime(const PlatformFile& file, long long& seconds) {
    struct stat info;
    if (file.Handle == -1 || fstat(static_cast<int>(file.Handle), &info) != 0) return false;
    seconds = static_cast<long long>(info.st_mtime);
    return true;
}

// The file's st_mtime, links followed.
bool FileChangeTime(const Text& path, long long& seconds) {
    const Text osPath = PosixOsPath(path);
    struct stat info;
    if (osPath.empty() || stat(osPath.c_str(), &info) != 0) return false;
    seconds = static_cast<long long>(info.st_mtime);
    return true;
}

// Names compared as a Windows file system compares them: letter case
// ignored for every character that has a simple upper-case form, UTF-8
// names included (a byte that is no UTF-8 stands for itself). Names and
// patterns of ASCII alone, nearly all of them, are compared byte by byte.
bool MatchesPattern(TextView name, TextView pattern) {
    const auto high = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    if (std::none_of(name.begin(), name.end(), high) &&
        std::none_of(pattern.begin(), pattern.end(), high)) {
        return MatchesFileNamePattern(name, pattern, [](char c) { return AsciiUpper(c); });
    }
    std::u32string upperName;
    std::u32string upperPattern;
    UpperCasedCharacters(name, upperName);
    UpperCasedCharacters(pattern, upperPattern);
    return MatchesFileNamePattern(std::u32string_view(upperName), std::u32string_view(upperPattern),
                                  [](char32_t c) { return c; });
}

// Lists regular files (links followed), leaving out names that begin with
// "." (hidden), sorted ascending by bytes so that every build of a project
// sees the same order. The folder's identity, when asked for, comes with it.
bool ListFolderNames(const Text& folder, NameList& names, FileIdentity* identity) {
    Text osFolder = PosixFolderPath(folder);
    while (osFolder.size() > 1 && osFolder.back() == '/')
        osFolder.pop_back();
    DIR* dir = opendir(osFolder.c_str());
    if (dir == nullptr) return false;
    if (identity != nullptr) {
        struct stat info;
        if (fstat(dirfd(dir), &info) == 0) *identity = PosixIdentity(info);
    }
    names = NameList();
    while (const struct dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        if (PosixIsRegularEntry(osFolder, entry)) AddName(names, entry->d_name);
    }
    closedir(dir);
    PosixSortNames(names);
    return true;
}

// The device and inode of an existing folder; an empty text is the current
// folder.
bool FolderIdentity(const Text& folder, FileIdentity& identity) {
    const Text osFolder = PosixFolderPath(folder);
    struct stat info;
    if (stat(osFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    identity = PosixIdentity(info);
    return true;
}

// mkdir; true also when the name is a folder already.
bool MakeFolder(const Text& path) {
    const Text osPath = PosixOsPath(path);
    if (mkdir(osPath.c_str(), 0777) == 0) return true;
    struct stat info;
    return errno == EEXIST && stat(osPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// unlink, never on a folder, a hidden file (a name beginning with ".") or a
// name with a wildcard.
bool RemoveFile(const Text& path) {
    const Text osPath = PosixOsPath(path);
    struct stat info;
    if (PosixHasWildcard(osPath) || lstat(osPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return false;
    }
    const size_t slash = osPath.rfind('/');
    const Text name = slash == Text::npos ? osPath : osPath.substr(slash + 1);
    if (!name.empty() && name[0] == '.') return false;  // hidden
    return unlink(osPath.c_str()) == 0;
}

// Names are bytes here, whatever the script's encoding.
void UseUtf8Names(bool) {}

Text PathInUtf8(const Text& systemPath) {
    return systemPath;
}

Text TextFromUtf8(TextView utf8, TextView) {
    return Text(utf8);
}

// Upper-casing by the rules of Windows code page 1252.
Text UpperCase(const Text& text) {
    Text upper = text;
    for (char& c : upper) {
        const unsigned char b = static_cast<unsigned char>(c);
        unsigned char u = b;
        if (b >= 'a' && b <= 'z')
            u = static_cast<unsigned char>(b - 0x20);
        else if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
            u = static_cast<unsigned char>(b - 0x20);
        else if (b == 0x9A)
            u = 0x8A;
        else if (b == 0x9C)
            u = 0x8C;
        else if (b == 0x9E)
            u = 0x8E;
        else if (b == 0xFF)
            u = 0x9F;
        c = static_cast<char>(u);
    }
    return upper;
}

// The folder of the running program, with its trailing "/".
Text ExeFolder() {
    char buffer[PATH_MAX + 1] = {};
#if defined(__APPLE__)
    uint32_t size = sizeof(buffer) - 1;
    if (_NSGetExecutablePath(buffer, &size) != 0) return Text();
#else
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) return Text();
    buffer[length] = 0;
#endif
    Text path(buffer);
    const size_t slash = path.rfind('/');
    return slash == Text::npos ? Text() : path.substr(0, slash + 1);
}

// getcwd: the current folder, without a trailing "/" except for the root.
Text CurrentFolder() {
    char buffer[PATH_MAX + 1] = {};
    if (getcwd(buffer, sizeof(buffer)) == nullptr) return Text();
    return Text(buffer);
}

// The path as the system is handed it: with "/" for every "\\".
Text PlatformPathText(const Text& path) {
    return PosixOsPath(path);
}

// The console's message boxes and file dialogs (common/console_dialogs.cpp).
int ShowMessage(WindowHandle, const Text& text, unsigned flags) {
    return ConsoleMessage(text, flags);
}

Text OpenFileDialog(const FileDialogRequest& request) {
    return ConsoleAskForPath(request);
}

Text SaveFileDialog(const FileDialogRequest& request) {
    return ConsoleAskForPath(request);
}

// They always are the console's here.
void UseConsoleDialogs() {}

// One line of standard input, without its line end (LF or CR LF).
bool ReadInputLine(Text& line) {
    if (!std::getline(std::cin, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void WriteConsoleText(const Text& text, bool toError) {
    std::ostream& out = toError ? std::cerr : std::cout;
    out << text << std::flush;
}

bool InputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

// $XDG_CACHE_HOME/pagloom/ when it is an absolute path, else
// $HOME/.cache/pagloom/, with the home folder of the user's account when
// HOME is not set: the folder of an installed program is the system's.
std::vector<Text> UserDocumentFolders() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') {
        Text folder = cache;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return {folder + (folder == "/" ? "" : "/") + "pagloom/"};
    }
    Text home;
    if (const char* variable = std::getenv("HOME"); variable != nullptr && variable[0] != 0) {
        home = variable;
    } else if (const passwd* account = getpwuid(getuid()); account != nullptr) {
        home = account->pw_dir;
    }
    if (home.empty()) return {};
    if (home.back() != '/') home += '/';
    return {home + ".cache/pagloom/"};
}

namespace {

// How long the opener may take to say that it failed (xdg-open without a
// desktop ends at once with status 3); one still running after that is
// taken to be showing the document.
constexpr int kViewerVerdictMs = 1500;

// The opener's verdict: true when it ended well or still runs. One that
// still runs is waited for by a thread of its own, so that it leaves no
// zombie behind.
bool PosixViewerVerdict(pid_t opener) {
    for (int waited = 0; waited < kViewerVerdictMs; waited += 10) {
        int status = 0;
        const pid_t ended = waitpid(opener, &status, WNOHANG);
        if (ended == opener) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR) return false;
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    std::thread([opener] {
        int status = 0;
        while (waitpid(opener, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

// Starts the desktop's opener (xdg-open, or open on macOS) with
// posix_spawnp, which neither copies the program nor runs anything of it
// in the child (a fork would copy the server's threads' locks as they
// stand), in a session of its own with /dev/null for its standard input,
// output and error, so that the viewer outlives the program; it waits a
// moment for the opener's verdict, so that the command returns soon. False
// when the opener is missing or ended with a failure.
bool OpenWithSystemViewer(const Text& path) {
#if defined(__APPLE__)
    const char* viewer = "open";
#else
    const char* viewer = "xdg-open";
#endif
    const Text osPath = PosixOsPath(path);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char* const argv[] = {const_cast<char*>(viewer), const_cast<char*>(osPath.c_str()), nullptr};
    pid_t opener = 0;
    const bool started = posix_spawnp(&opener, viewer, &actions, &attributes, argv, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started && PosixViewerVerdict(opener);
}

#endif  // !_WIN32
