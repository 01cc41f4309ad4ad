// tests/support/echo_child.cpp -- a program for the tests of child
// processes: copies its standard input to its standard output and, when
// its input ends, as sftp's batch mode does, ends, with one more line
// "open:" and the descriptors above 2 that it holds (on Windows the pipe
// handles beside its standard three: an inherited handle has the value it
// had in its parent, so the low values are looked at).
#include <cstdint>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#endif

int main() {
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), stdin)) > 0) {
        if (std::fwrite(buffer, 1, got, stdout) != got) return 1;
    }
    std::string open = "\nopen:";
#ifdef _WIN32
    const HANDLE own[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                           GetStdHandle(STD_ERROR_HANDLE)};
    for (uintptr_t value = 4; value < 16384; value += 4) {
        const HANDLE handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (handle == own[0] || handle == own[1] || handle == own[2] ||
            !GetHandleInformation(handle, &flags) || GetFileType(handle) != FILE_TYPE_PIPE) {
            continue;
        }
        open += " " + std::to_string(value);
    }
#else
    for (int fd = 3; fd < 1024; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) open += " " + std::to_string(fd);
    }
#endif
    std::fputs(open.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
