// common/platform_process_posix.cpp -- the publish's verbs on Linux and
// macOS: rename(2) over the old file, and a program run by posix_spawn in
// a process group of its own with three pipes.
#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "common/platform.h"
#include "common/platform_path_posix.h"

extern char** environ;

namespace {

bool PosixIsProgram(const Text& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// A pipe whose ends do not pass to other programs (the child gets its own
// copies through the spawn's dup2, which clears the flag). The flag is set
// as the pipe is made: a program that another thread starts between a
// pipe() and its fcntl() would hold both ends, and a leaked input end keeps
// the program it feeds waiting for an end that never comes. macOS has no
// pipe2: there the pipes are made and the program started under one lock
// (PosixSpawnLock), so that no other start falls between.
#ifdef __APPLE__
std::mutex PosixSpawnLock;

bool PosixPipe(int ends[2]) {
    if (pipe(ends) != 0) return false;
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
}
#else
bool PosixPipe(int ends[2]) {
    return pipe2(ends, O_CLOEXEC) == 0;
}
#endif

void PosixClose(intptr_t& fd) {
    if (fd >= 0) close(static_cast<int>(fd));
    fd = -1;
}

bool PosixReadSome(intptr_t fd, Text& bytes) {
    char buffer[16384];
    for (;;) {
        if (fd < 0) return false;
        const ssize_t got = read(static_cast<int>(fd), buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes.append(buffer, static_cast<size_t>(got));
        return true;
    }
}

}  // namespace

bool RenameOver(const Text& from, const Text& to) {
    return rename(PosixOsPath(from).c_str(), PosixOsPath(to).c_str()) == 0;
}

bool RemoveAnyFile(const Text& path) {
    const Text osPath = PosixOsPath(path);
    struct stat info;
    if (lstat(osPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    return unlink(osPath.c_str()) == 0;
}

bool CreateNewFile(const Text& path, PlatformFile& file) {
    const int fd =
        open(PosixOsPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    file = PlatformFile();
    file.Handle = fd;
    file.Regular = true;
    return true;
}

bool CreateNewFolder(const Text& path) {
    return mkdir(PosixOsPath(path).c_str(), 0755) == 0;
}

bool RemoveEmptyFolder(const Text& path) {
    return rmdir(PosixOsPath(path).c_str()) == 0;
}

long long ProcessNumber() {
    return static_cast<long long>(getpid());
}

bool ProcessIsRunning(long long number) {
    if (number <= 0) return false;
    return kill(static_cast<pid_t>(number), 0) == 0 || errno == EPERM;
}

Text HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0 || name[0] == 0) return "this machine";
    return name;
}

// Opened without blocking, so that a pipe's name does not wait for a
// writer; its identity is left unknown, as no write of ours holds it.
bool OpenForReading(const Text& path, PlatformFile& file) {
    const int fd = open(PosixOsPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    file = PlatformFile();
    file.Handle = fd;
    file.Regular = true;
    file.Readable = true;
    file.LengthAtOpen = static_cast<long long>(info.st_size);
    return true;
}

bool IsLink(const Text& path) {
    struct stat info;
    return lstat(PosixOsPath(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

Text TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    Text path = folder != nullptr && folder[0] != 0 ? Text(folder) : Text("/tmp");
    if (path.back() != '/') path += '/';
    return path;
}

Text SystemRootFolder() {
    return Text();
}

bool FindProgram(const Text& name, Text& path) {
    if (name.find_first_of("/\\") != Text::npos) {
        path = PosixOsPath(name);
        return PosixIsProgram(path);
    }
    const char* list = std::getenv("PATH");
    const Text folders = list != nullptr ? Text(list) : Text("/usr/bin:/bin");
    size_t from = 0;
    while (from <= folders.size()) {
        size_t end = folders.find(':', from);
        if (end == Text::npos) end = folders.size();
        const Text folder = end > from ? folders.substr(from, end - from) : Text(".");
        const Text candidate = folder + "/" + name;
        if (PosixIsProgram(candidate)) {
            path = candidate;
            return true;
        }
        from = end + 1;
    }
    return false;
}

// A program that ends while we write to it must not end us too: SIGPIPE is
// ignored from the first start on, and the write fails with EPIPE instead.
// The program leads a process group of its own, which KillChild ends
// whole.
bool StartChildProcess(const std::vector<Text>& arguments, ChildProcess& child) {
    if (arguments.empty()) return false;
    signal(SIGPIPE, SIG_IGN);
#ifdef __APPLE__
    std::lock_guard<std::mutex> hold(PosixSpawnLock);
#endif
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};  // input, output, errors
    bool made = true;
    for (auto& ends : pipes)
        made = made && PosixPipe(ends);
    std::vector<char*> argv;
    for (const Text& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes[0][0], 0);
    posix_spawn_file_actions_adddup2(&actions, pipes[1][1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipes[2][1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const Text program = PosixOsPath(arguments[0]);
    const bool started = made && posix_spawn(&pid, program.c_str(), &actions, &attributes,
                                             argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are its own now; ours stay only when it started.
    for (int i = 0; i < 3; ++i) {
        const int childEnd = i == 0 ? 0 : 1;
        if (pipes[i][childEnd] >= 0) close(pipes[i][childEnd]);
        if (!started && pipes[i][1 - childEnd] >= 0) close(pipes[i][1 - childEnd]);
    }
    if (!started) return false;
    child.Process = pid;
    child.Input = pipes[0][1];
    child.Output = pipes[1][0];
    child.Errors = pipes[2][0];
    return true;
}

bool WriteToChild(ChildProcess& child, TextView bytes) {
    size_t done = 0;
    while (done < bytes.size() && child.Input >= 0) {
        const ssize_t wrote =
            write(static_cast<int>(child.Input), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return done == bytes.size();
}

void CloseChildInput(ChildProcess& child) {
    PosixClose(child.Input);
}

bool ReadFromChild(ChildProcess& child, Text& bytes) {
    return PosixReadSome(child.Output, bytes);
}

bool ReadChildErrors(ChildProcess& child, Text& bytes) {
    return PosixReadSome(child.Errors, bytes);
}

// The child is not reaped before WaitForChild, so its process id (and its
// group's) names no other process meanwhile.
void KillChild(ChildProcess& child) {
    if (child.Process < 0) return;
    const pid_t pid = static_cast<pid_t>(child.Process);
    if (kill(-pid, SIGKILL) != 0) kill(pid, SIGKILL);
}

int WaitForChild(ChildProcess& child) {
    PosixClose(child.Input);
    PosixClose(child.Output);
    PosixClose(child.Errors);
    if (child.Process < 0) return -1;
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(static_cast<pid_t>(child.Process), &status, 0);
    } while (waited < 0 && errno == EINTR);
    child.Process = -1;
    if (waited < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

#endif  // !_WIN32
