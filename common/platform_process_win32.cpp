// common/platform_process_win32.cpp -- the publish's verbs on Windows:
// MoveFileExW over the old file, and a program run by CreateProcessW in a
// job of its own, inheriting its three pipe ends alone, with a command
// line quoted for its C runtime.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "common/platform.h"

namespace {

bool WinIsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// One argument as the C runtime splits a command line: quoted when it is
// empty or holds a space, a tab or a quote; a quote escaped by a
// backslash, and the backslashes before a quote (or before the closing
// one) doubled.
void WinAppendArgument(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') backslashes = backslashes * 2 + 1;
        line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

void WinCloseHandle(intptr_t& handle) {
    if (handle != -1) CloseHandle(reinterpret_cast<HANDLE>(handle));
    handle = -1;
}

bool WinReadSome(intptr_t handle, Text& bytes) {
    if (handle == -1) return false;
    char buffer[16384];
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle), buffer, sizeof(buffer), &got, nullptr) ||
        got == 0) {
        return false;
    }
    bytes.append(buffer, got);
    return true;
}

}  // namespace

std::wstring WinCommandLineOf(const std::vector<Text>& arguments) {
    std::wstring line;
    for (const Text& argument : arguments) {
        if (!line.empty()) line += L' ';
        WinAppendArgument(line, WideFromText(argument));
    }
    return line;
}

bool RenameOver(const Text& from, const Text& to) {
    return MoveFileExW(WideFromText(from).c_str(), WideFromText(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveAnyFile(const Text& path) {
    const std::wstring wide = WideFromText(path);
    if (!WinIsFile(wide)) return false;
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(wide.c_str()) != 0;
}

bool CreateNewFile(const Text& path, PlatformFile& file) {
    const HANDLE handle = CreateFileW(WideFromText(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    file = PlatformFile();
    file.Handle = reinterpret_cast<intptr_t>(handle);
    file.Regular = true;
    return true;
}

bool CreateNewFolder(const Text& path) {
    return CreateDirectoryW(WideFromText(path).c_str(), nullptr) != 0;
}

bool RemoveEmptyFolder(const Text& path) {
    return RemoveDirectoryW(WideFromText(path).c_str()) != 0;
}

long long ProcessNumber() {
    return static_cast<long long>(GetCurrentProcessId());
}

bool ProcessIsRunning(long long number) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(number));
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

Text HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size) || size == 0) return "this machine";
    return TextFromWide(std::wstring(name, size));
}

bool OpenForReading(const Text& path, PlatformFile& file) {
    const HANDLE handle =
        CreateFileW(WideFromText(path).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER length{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length)) {
        CloseHandle(handle);
        return false;
    }
    file = PlatformFile();
    file.Handle = reinterpret_cast<intptr_t>(handle);
    file.Regular = true;
    file.Readable = true;
    file.LengthAtOpen = static_cast<long long>(length.QuadPart);
    return true;
}

bool IsLink(const Text& path) {
    const DWORD attributes = GetFileAttributesW(WideFromText(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

Text TemporaryFolder() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH + 1) return ".\\";
    return TextFromWide(std::wstring(buffer, length));
}

Text SystemRootFolder() {
    const wchar_t* root = _wgetenv(L"SystemRoot");
    return root != nullptr ? TextFromWide(root) : Text("C:\\Windows");
}

bool FindProgram(const Text& name, Text& path) {
    if (name.find_first_of("/\\") != Text::npos) {
        path = name;
        return WinIsFile(WideFromText(name));
    }
    const wchar_t* list = _wgetenv(L"PATH");
    const std::wstring folders = list != nullptr ? list : L"";
    const std::wstring wideName = WideFromText(name);
    const bool hasExtension = wideName.find(L'.') != std::wstring::npos;
    size_t from = 0;
    while (from < folders.size()) {
        size_t end = folders.find(L';', from);
        if (end == std::wstring::npos) end = folders.size();
        std::wstring folder = folders.substr(from, end - from);
        from = end + 1;
        if (folder.empty()) continue;
        if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        std::wstring candidate = folder + wideName;
        if (!hasExtension) candidate += L".exe";
        if (WinIsFile(candidate)) {
            path = TextFromWide(candidate);
            return true;
        }
    }
    return false;
}

// Starts the program suspended with the three handles as its standard
// ones, inheriting those alone (PROC_THREAD_ATTRIBUTE_HANDLE_LIST: a
// program that another thread starts meanwhile inherits none of them),
// puts it in a job of its own, which KillChild ends whole, and lets it
// run. False when it could not be started.
bool WinStartWithHandles(const std::vector<Text>& arguments, HANDLE handles[3],
                         PROCESS_INFORMATION& process, HANDLE& job) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> room(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(room.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
    bool started = false;
    if (UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                  3 * sizeof(HANDLE), nullptr, nullptr)) {
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof(startup);
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = handles[0];
        startup.StartupInfo.hStdOutput = handles[1];
        startup.StartupInfo.hStdError = handles[2];
        startup.lpAttributeList = attributes;
        std::wstring line = WinCommandLineOf(arguments);
        const std::wstring program = WideFromText(arguments[0]);
        started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                 CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
                                 nullptr, nullptr, &startup.StartupInfo, &process) != 0;
    }
    DeleteProcThreadAttributeList(attributes);
    if (!started) return false;
    job = CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr && !AssignProcessToJobObject(job, process.hProcess)) {
        CloseHandle(job);
        job = nullptr;
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    return true;
}

// The pipes are made uninheritable; only the program's own ends are made
// inheritable, for the handle list. No console window opens for it.
bool StartChildProcess(const std::vector<Text>& arguments, ChildProcess& child) {
    if (arguments.empty()) return false;
    HANDLE pipes[3][2] = {};  // input, output, errors: read end, write end
    bool made = true;
    for (auto& ends : pipes)
        made = made && CreatePipe(&ends[0], &ends[1], nullptr, 0);
    HANDLE childEnds[3] = {pipes[0][0], pipes[1][1], pipes[2][1]};
    for (HANDLE end : childEnds)
        made = made && SetHandleInformation(end, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    PROCESS_INFORMATION process{};
    HANDLE job = nullptr;
    const bool started = made && WinStartWithHandles(arguments, childEnds, process, job);
    // The child's ends are its own now; ours stay only when it started.
    for (int i = 0; i < 3; ++i) {
        const int childEnd = i == 0 ? 0 : 1;
        if (pipes[i][childEnd] != nullptr) CloseHandle(pipes[i][childEnd]);
        if (!started && pipes[i][1 - childEnd] != nullptr) CloseHandle(pipes[i][1 - childEnd]);
    }
    if (!started) return false;
    child.Group = job != nullptr ? reinterpret_cast<intptr_t>(job) : -1;
    child.Process = reinterpret_cast<intptr_t>(process.hProcess);
    child.Input = reinterpret_cast<intptr_t>(pipes[0][1]);
    child.Output = reinterpret_cast<intptr_t>(pipes[1][0]);
    child.Errors = reinterpret_cast<intptr_t>(pipes[2][0]);
    return true;
}

bool WriteToChild(ChildProcess& child, TextView bytes) {
    size_t done = 0;
    while (done < bytes.size() && child.Input != -1) {
        DWORD wrote = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(reinterpret_cast<HANDLE>(child.Input), bytes.data() + done, chunk, &wrote,
                       nullptr) ||
            wrote == 0) {
            return false;
        }
        done += wrote;
    }
    return done == bytes.size();
}

void CloseChildInput(ChildProcess& child) {
    WinCloseHandle(child.Input);
}

bool ReadFromChild(ChildProcess& child, Text& bytes) {
    return WinReadSome(child.Output, bytes);
}

bool ReadChildErrors(ChildProcess& child, Text& bytes) {
    return WinReadSome(child.Errors, bytes);
}

void KillChild(ChildProcess& child) {
    if (child.Group != -1) TerminateJobObject(reinterpret_cast<HANDLE>(child.Group), 1);
    if (child.Process != -1) TerminateProcess(reinterpret_cast<HANDLE>(child.Process), 1);
}

int WaitForChild(ChildProcess& child) {
    WinCloseHandle(child.Input);
    WinCloseHandle(child.Output);
    WinCloseHandle(child.Errors);
    WinCloseHandle(child.Group);
    if (child.Process == -1) return -1;
    const HANDLE process = reinterpret_cast<HANDLE>(child.Process);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    const bool known = GetExitCodeProcess(process, &code) != 0;
    WinCloseHandle(child.Process);
    return known ? static_cast<int>(code) : -1;
}

#endif  // _WIN32
