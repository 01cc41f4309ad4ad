// common/platform_win32.cpp -- the platform layer on Windows.
//
// - Every path and name crosses to the system as UTF-16, converted from and
//   to the program's texts with the system code page (CP_ACP), or with UTF-8
//   (CP_UTF8) while UseUtf8Names holds; paths are handed over as they are,
//   backslashes and all.
// - Files are opened with CreateFileW and shared with nobody (share mode 0):
//   a file the program holds open cannot be opened again, by it or by
//   anyone else, until it is closed.
// - Folders are listed with FindFirstFileW/FindNextFileW in the file
//   system's order; folders, hidden and system files and the entries "."
//   and ".." are left out. Names are matched as the file system matches
//   them: upper-cased by the system's case table, in UTF-16.
// - Message boxes are MessageBoxW, their texts converted as names are; the
//   file dialogs are the common dialogs. In pagloom-console.exe both are
//   the console's (UseConsoleDialogs, common/console_dialogs.cpp): lines of
//   standard output and input, a console's in UTF-16, a pipe's as bytes.
#ifdef _WIN32

#include <windows.h>
// After windows.h:
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <string>

#include "common/console_dialogs.h"
#include "common/platform.h"
#include "common/platform_text_win32.h"
#include "common/wildcard_match.h"

namespace {

constexpr DWORD kDialogNameCharacters = 32768;
constexpr size_t kPathExistsCharacters = 255;
constexpr DWORD kModulePathCharacters = 260;
constexpr size_t kResourceNameField = 40;  // 39 characters and a zero byte
constexpr DWORD kLargestWrite = 1u << 30;

// The code page of names and paths: CP_ACP, or CP_UTF8 while a build of a
// UTF-8 script runs (UseUtf8Names). Each thread has its own: a rebuild on
// the watcher's thread leaves the console's input on the main thread in
// the system's code page.
thread_local UINT NameCodePage = CP_ACP;
// Set by UseConsoleDialogs: the message boxes and file dialogs are the
// console's.
bool ConsoleDialogs = false;
// Standard input read past the last line taken, when it is no console.
Text PendingInput;
std::wstring PendingConsoleInput;

std::wstring WinWideFromText(const Text& text) {
    return WinWideIn(NameCodePage, text);
}

Text WinTextFromWide(const wchar_t* wide, size_t length) {
    return WinTextIn(NameCodePage, wide, length);
}

Text WinTextFromWide(const wchar_t* wide) {
    return WinTextFromWide(wide, wcslen(wide));
}

HANDLE WinHandleOf(const PlatformFile& file) {
    return reinterpret_cast<HANDLE>(file.Handle);
}

FileIdentity WinIdentity(HANDLE handle) {
    FileIdentity identity;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        identity.Volume = info.dwVolumeSerialNumber;
        identity.Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        identity.Known = true;
    }
    return identity;
}

bool WinWriteAll(HANDLE handle, const char* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(count - done, kLargestWrite));
        DWORD put = 0;
        if (!WriteFile(handle, bytes + done, piece, &put, nullptr) || put == 0) return false;
        done += put;
    }
    return true;
}

bool WinSeek(HANDLE handle, long long position) {
    LARGE_INTEGER at;
    at.QuadPart = position;
    return SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) != 0;
}

// Cuts the file at the position.
bool WinCutAt(HANDLE handle, long long position) {
    return WinSeek(handle, position) && SetEndOfFile(handle);
}

// An entry that a pattern may give: not a folder, not hidden, not a system
// file, and neither "." nor "..".
bool WinIsListedFile(const WIN32_FIND_DATAW& entry) {
    constexpr DWORD kLeftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if ((entry.dwFileAttributes & kLeftOut) != 0) return false;
    return wcscmp(entry.cFileName, L".") != 0 && wcscmp(entry.cFileName, L"..") != 0;
}

bool WinHasWildcard(const std::wstring& path) {
    return path.find_first_of(L"*?") != std::wstring::npos;
}

// Upper-cased by the system's case table, as the file system compares names.
std::wstring WinUpperWide(TextView text) {
    std::wstring wide = WinWideFromText(Text(text));
    if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return wide;
}

// The folder part of a folder path as FindFirstFileW wants it before "*".
std::wstring WinFolderPattern(const Text& folder) {
    std::wstring pattern = WinWideFromText(folder);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/' &&
        pattern.back() != L':') {
        pattern += L'\\';
    }
    return pattern + L"*";
}

// Moves an Explorer-style file dialog, once it is set up, to the owner's
// top-left corner plus the offsets (screen coordinates when there is no
// owner), without resizing it, and brings it to the foreground. The hook
// window is the dialog's child; the offsets come in lCustData.
UINT_PTR CALLBACK WinPlaceDialogHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY) return 0;
    const OFNOTIFYW* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
    if (notify->hdr.code != CDN_INITDONE) return 0;
    const POINT* offsets = reinterpret_cast<const POINT*>(notify->lpOFN->lCustData);
    POINT corner = {0, 0};
    RECT ownerRect;
    if (notify->lpOFN->hwndOwner != nullptr &&
        GetWindowRect(notify->lpOFN->hwndOwner, &ownerRect)) {
        corner = {ownerRect.left, ownerRect.top};
    }
    HWND dialog = GetParent(hook);
    SetWindowPos(dialog, nullptr, corner.x + offsets->x, corner.y + offsets->y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(dialog);
    return 0;
}

// The filter as the dialogs take it: name, zero, pattern, zero for each
// pair, and one more zero at the end.
std::wstring WinDialogFilter(const std::vector<DialogFilter>& filter) {
    std::wstring pairs;
    for (const DialogFilter& entry : filter) {
        pairs += WinWideFromText(entry.Name);
        pairs += L'\0';
        pairs += WinWideFromText(entry.Pattern);
        pairs += L'\0';
    }
    pairs += L'\0';
    return pairs;
}

Text WinFileDialog(const FileDialogRequest& request, bool save) {
    std::wstring name = WinWideFromText(request.InitialName);
    name.resize(kDialogNameCharacters - 1);
    name.push_back(L'\0');
    const std::wstring filter = WinDialogFilter(request.Filter);
    const std::wstring folder =
        WinWideFromText(request.InitialFolder.empty() ? CurrentFolder() : request.InitialFolder);
    const std::wstring title = WinWideFromText(request.Title);
    const std::wstring extension = WinWideFromText(request.DefaultExtension);
    POINT offsets = {request.OffsetX, request.OffsetY};

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = static_cast<HWND>(request.Owner);
    dialog.lpstrFilter = request.Filter.empty() ? nullptr : filter.c_str();
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = kDialogNameCharacters;
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.Flags =
        request.Flags | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    dialog.lpfnHook = WinPlaceDialogHook;
    dialog.lCustData = reinterpret_cast<LPARAM>(&offsets);
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) return Text();
    return WinTextFromWide(name.c_str());
}

}  // namespace

Text TextFromWide(const std::wstring& wide) {
    return WinTextFromWide(wide.data(), wide.size());
}

std::wstring WideFromText(const Text& text) {
    return WinWideFromText(text);
}

// Opens for writing only, unshared (share mode 0), created when missing
// (OPEN_ALWAYS) and not cut: cutting a page that is about to be written
// again costs more than setting its length once it is written, and a
// refused second open of a held file leaves it as it is. The system refuses
// a file held by this program or another, and a folder.
bool PlatformOpenForWriting(const Text& path, PlatformFile& file) {
    const std::wstring widePath = WinWideFromText(path);
    if (widePath.empty()) return false;
    HANDLE handle = CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    file.Readable = handle != INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) {
        handle = CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) return false;
    file.Regular = GetFileType(handle) == FILE_TYPE_DISK;
    LARGE_INTEGER size;
    file.LengthAtOpen = GetFileSizeEx(handle, &size) ? size.QuadPart : LLONG_MAX;
    file.Handle = reinterpret_cast<intptr_t>(handle);
    file.Identity = WinIdentity(handle);
    return true;
}

// Writes all the bytes at the offset (where a device or pipe has no
// position, at its end), in pieces of at most 1 GiB.
bool PlatformWriteAt(PlatformFile& file, long long offset, const char* bytes, size_t count) {
    if (file.Handle == -1) return false;
    if (file.Regular && !WinSeek(WinHandleOf(file), offset)) return false;
    return WinWriteAll(WinHandleOf(file), bytes, count);
}

// Reads exactly count bytes from the offset.
bool PlatformReadAt(PlatformFile& file, long long offset, char* bytes, size_t count) {
    if (file.Handle == -1 || !file.Readable) return false;
    HANDLE handle = WinHandleOf(file);
    if (!WinSeek(handle, offset)) return false;
    size_t done = 0;
    while (done < count) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(count - done, kLargestWrite));
        DWORD got = 0;
        if (!ReadFile(handle, bytes + done, piece, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

// SetFilePointerEx and SetEndOfFile: what lies beyond the length is cut off.
bool PlatformSetLength(PlatformFile& file, long long length) {
    if (file.Handle == -1) return false;
    return WinCutAt(WinHandleOf(file), length);
}

// CloseHandle.
bool PlatformClose(PlatformFile& file) {
    if (file.Handle == -1) return false;
    const bool ok = CloseHandle(WinHandleOf(file)) != 0;
    file.Handle = -1;
    return ok;
}

namespace {

// Reads the file from its start, at most limit bytes; on failure the text
// is left as it was.
bool WinReadFromStart(HANDLE handle, size_t limit, Text& bytes) {
    DWORD high = 0;
    const DWORD low = GetFileSize(handle, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    const uint64_t size = (static_cast<uint64_t>(high) << 32) | low;
    Text content(static_cast<size_t>(std::min<uint64_t>(size, limit)), '\0');
    size_t done = 0;
    while (done < content.size()) {
        const DWORD piece =
            static_cast<DWORD>(std::min<size_t>(content.size() - done, kLargestWrite));
        DWORD got = 0;
        if (!ReadFile(handle, content.data() + done, piece, &got, nullptr)) return false;
        if (got == 0) break;
        done += got;
    }
    content.resize(done);
    bytes = std::move(content);
    return true;
}

}  // namespace

// Opens an existing file for raw reading, sharing it with nobody
// (GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING); when read+write access is
// refused (a read-only file), tries once more with read access only. A
// missing file is never created, and a folder cannot be opened this way. On
// failure the caller's text is left as it was.
bool ReadFileBytes(const Text& path, Text& bytes, FileIdentity* identity) {
    const std::wstring widePath = WinWideFromText(path);
    if (widePath.empty()) return false;
    HANDLE handle = CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        handle = CreateFileW(widePath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok = WinReadFromStart(handle, SIZE_MAX, bytes);
    if (ok && identity != nullptr) *identity = WinIdentity(handle);
    CloseHandle(handle);
    return ok;
}

// Shares the file with readers and writers: a picture open in an editor is
// still read.
bool ReadFirstBytes(const Text& path, size_t count, Text& bytes) {
    const std::wstring widePath = WinWideFromText(path);
    bytes.clear();
    if (widePath.empty() || WinHasWildcard(widePath)) return false;
    HANDLE handle = CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok = WinReadFromStart(handle, count, bytes);
    CloseHandle(handle);
    return ok;
}

// True when GetFileAttributesW reports the path: a file or folder of that
// name exists. A path holding "*" or "?" is never queried, and only its
// first 255 characters are looked at.
bool PathExists(const Text& path) {
    std::wstring widePath = WinWideFromText(path);
    if (widePath.empty() || WinHasWildcard(widePath)) return false;
    if (widePath.size() > kPathExistsCharacters) widePath.resize(kPathExistsCharacters);
    return GetFileAttributesW(widePath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// NTFS may set a file's last write time when its handle closes: asked of
// the path afterwards.
bool PlatformChangeTime(const PlatformFile&, long long&) {
    return false;
}

// The file's last write time, a FILETIME of 100 ns steps since 1601, in
// seconds since 1970.
bool FileChangeTime(const Text& path, long long& seconds) {
    const std::wstring widePath = WinWideFromText(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (widePath.empty() || !GetFileAttributesExW(widePath.c_str(), GetFileExInfoStandard, &data))
        return false;
    const unsigned long long steps =
        static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32 |
        data.ftLastWriteTime.dwLowDateTime;
    constexpr unsigned long long kStepsTo1970 = 116444736000000000ULL;
    seconds = static_cast<long long>((steps - kStepsTo1970) / 10000000ULL);
    return true;
}

// The file system's own matching, for a name that has been listed: "*" any
// run, "?" one character, letter case ignored by the system's case table,
// and a final ".*" also matching a name without an extension.
bool MatchesPattern(TextView name, TextView pattern) {
    const std::wstring upperName = WinUpperWide(name);
    const std::wstring upperPattern = WinUpperWide(pattern);
    return MatchesFileNamePattern(std::wstring_view(upperName), std::wstring_view(upperPattern),
                                  [](wchar_t c) { return c; });
}

// The listed files of a folder, in the file system's order, with the
// folder's identity when asked for.
bool ListFolderNames(const Text& folder, NameList& names, FileIdentity* identity) {
    FileIdentity folderIdentity;
    if (!FolderIdentity(folder, folderIdentity)) return false;
    if (identity != nullptr) *identity = folderIdentity;
    names = NameList();
    const std::wstring pattern = WinFolderPattern(folder);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return true;  // a root folder may list nothing
    do {
        if (WinIsListedFile(entry)) AddName(names, WinTextFromWide(entry.cFileName));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return true;
}

// An empty folder text is the current folder.
bool FolderIdentity(const Text& folder, FileIdentity& identity) {
    const std::wstring wideFolder = folder.empty() ? std::wstring(L".") : WinWideFromText(folder);
    if (wideFolder.empty() || WinHasWildcard(wideFolder)) return false;
    HANDLE handle =
        CreateFileW(wideFolder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool isFolder = GetFileInformationByHandle(handle, &info) &&
                          (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder) identity = WinIdentity(handle);
    CloseHandle(handle);
    return isFolder;
}

// CreateDirectoryW; true also when the name is a folder already.
bool MakeFolder(const Text& path) {
    const std::wstring widePath = WinWideFromText(path);
    if (widePath.empty()) return false;
    if (CreateDirectoryW(widePath.c_str(), nullptr)) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// DeleteFileW, never on a folder, a hidden or a system file.
bool RemoveFile(const Text& path) {
    const std::wstring widePath = WinWideFromText(path);
    if (widePath.empty()) return false;
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    constexpr DWORD kNeverDeleted =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kNeverDeleted) != 0) return false;
    return DeleteFileW(widePath.c_str()) != 0;
}

void UseUtf8Names(bool utf8) {
    NameCodePage = utf8 ? CP_UTF8 : CP_ACP;
}

Text PathInUtf8(const Text& systemPath) {
    const std::wstring wide = WinWideIn(CP_ACP, systemPath);
    return WinTextIn(CP_UTF8, wide.data(), wide.size());
}

Text TextFromUtf8(TextView utf8, TextView fallback) {
    if (NameCodePage == CP_UTF8) return Text(utf8);
    const std::wstring wide = WinWideIn(CP_UTF8, utf8);
    const int length = static_cast<int>(wide.size());
    BOOL lacking = FALSE;
    const int count =
        WideCharToMultiByte(NameCodePage, 0, wide.data(), length, nullptr, 0, nullptr, &lacking);
    if (count <= 0 || lacking) return Text(fallback);
    Text text(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(NameCodePage, 0, wide.data(), length, text.data(), count, nullptr, nullptr);
    return text;
}

// Upper-casing by the rules of the system's code page (CharUpperBuffA),
// zero bytes included.
Text UpperCase(const Text& text) {
    Text upper = text;
    if (!upper.empty()) CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
    return upper;
}

// The folder of the running executable with its trailing backslash; at most
// 260 characters of the executable's path are used.
Text ExeFolder() {
    wchar_t buffer[kModulePathCharacters + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, buffer, kModulePathCharacters);
    if (length == 0) return Text();
    const std::wstring_view path(buffer, std::min(length, kModulePathCharacters));
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring_view::npos ? Text() : WinTextFromWide(buffer, slash + 1);
}

// The current folder as GetCurrentDirectoryW reports it.
Text CurrentFolder() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return Text();
    std::wstring buffer(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
    if (length == 0 || length >= needed) return Text();
    return WinTextFromWide(buffer.data(), length);
}

Text PlatformPathText(const Text& path) {
    return path;
}

// The text up to its first zero byte, as MessageBoxA would take it, in
// UTF-16 converted as names are: a build's message names its files in the
// build's code page. The console's message in pagloom-console.exe.
int ShowMessage(WindowHandle owner, const Text& text, unsigned flags) {
    if (ConsoleDialogs) return ConsoleMessage(text, flags);
    const std::wstring wide = WinWideIn(NameCodePage, TextView(text.c_str()));
    return MessageBoxW(static_cast<HWND>(owner), wide.c_str(), L"pagloom", flags);
}

Text OpenFileDialog(const FileDialogRequest& request) {
    if (ConsoleDialogs) return ConsoleAskForPath(request);
    return WinFileDialog(request, false);
}

Text SaveFileDialog(const FileDialogRequest& request) {
    if (ConsoleDialogs) return ConsoleAskForPath(request);
    return WinFileDialog(request, true);
}

void UseConsoleDialogs() {
    ConsoleDialogs = true;
}

// A line of a console is read as UTF-16 and converted as names are; a line
// of a pipe or a file is its bytes. The line ends at LF, a CR before it is
// dropped; the end of input (Ctrl+Z on a console) gives false.
bool ReadInputLine(Text& line) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode)) {
        for (;;) {
            const size_t end = PendingConsoleInput.find(L'\n');
            if (end != std::wstring::npos) {
                std::wstring wide = PendingConsoleInput.substr(0, end);
                PendingConsoleInput.erase(0, end + 1);
                if (!wide.empty() && wide.back() == L'\r') wide.pop_back();
                if (wide == L"\x1A") return false;
                line = WinTextFromWide(wide.data(), wide.size());
                return true;
            }
            wchar_t buffer[256];
            DWORD got = 0;
            if (!ReadConsoleW(input, buffer, 256, &got, nullptr) || got == 0) return false;
            PendingConsoleInput.append(buffer, got);
        }
    }
    for (;;) {
        const size_t end = PendingInput.find('\n');
        if (end != Text::npos) {
            line = PendingInput.substr(0, end);
            PendingInput.erase(0, end + 1);
            break;
        }
        char buffer[4096];
        DWORD got = 0;
        if (!ReadFile(input, buffer, sizeof(buffer), &got, nullptr) || got == 0) {
            if (PendingInput.empty()) return false;
            line = std::move(PendingInput);
            PendingInput.clear();
            break;
        }
        PendingInput.append(buffer, got);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = TextFromPipedLine(line);
    return true;
}

// The rule of the scripts: a line that is UTF-8 with a byte above 127 is
// read as UTF-8; any other is taken as bytes of the system code page, the
// program's texts outside a build.
Text TextFromPipedLine(const Text& bytes) {
    if (!IsUtf8WithHighBytes(bytes)) return bytes;
    const std::wstring wide = WinWideIn(CP_UTF8, bytes);
    return WinTextIn(CP_ACP, wide.data(), wide.size());
}

// To a console as UTF-16 converted as names are; to a pipe or a file as
// bytes, every LF as CR LF.
void WriteConsoleText(const Text& text, bool toError) {
    HANDLE output = GetStdHandle(toError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode)) {
        const std::wstring wide = WinWideFromText(text);
        DWORD written = 0;
        WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    Text bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    WinWriteAll(output, bytes.data(), bytes.size());
}

bool InputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// Hands the document to the shell's "open" verb; does not wait. The path
// is converted as names are. ShellExecuteW gives a value above 32 when it
// succeeded.
bool OpenWithSystemViewer(const Text& path) {
    const std::wstring wide = WinWideFromText(path);
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOW);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

// The program's folder, then %LOCALAPPDATA%\pagloom\ when the variable is set.
std::vector<Text> UserDocumentFolders() {
    std::vector<Text> folders{ExeFolder()};
    wchar_t buffer[kModulePathCharacters + 1] = {};
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, kModulePathCharacters);
    if (length > 0 && length < kModulePathCharacters) {
        Text folder = WinTextFromWide(buffer, length);
        if (!folder.empty() && folder.back() != '\\') folder += '\\';
        if (!folder.empty()) folders.push_back(folder + "pagloom\\");
    }
    return folders;
}

// FindResourceA on the executable's own module with the name copied into a
// 40-byte zero-terminated field, so at most its first 39 characters take
// part. RT_RCDATA is spelt out because the headers give it as a wide name.
bool LoadEmbeddedResource(const Text& name, Text& bytes) {
    char field[kResourceNameField] = {};
    name.copy(field, kResourceNameField - 1);
    HRSRC found = FindResourceA(nullptr, field, MAKEINTRESOURCEA(10));
    if (found == nullptr) return false;
    const DWORD size = SizeofResource(nullptr, found);
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr) return false;
    const void* data = LockResource(loaded);
    if (data == nullptr && size != 0) return false;
    bytes.assign(static_cast<const char*>(data), size);
    return true;
}

#endif  // _WIN32
