// tests/gui/main_window_test.cpp -- drives the real pagloom.exe through its
// window, as a person would, and checks what it shows and what it writes.
//
//   main_window_test.exe PAGLOOM_EXE [SIGNAL_FOLDER]
//
// A Windows program, run under Wine next to pagloom.exe on the same desktop:
// it starts pagloom.exe with CreateProcessW, finds its windows by process and
// owner, reads them with window messages, presses buttons with posted
// messages and types with posted WM_CHAR. Tooltip structures are read through
// memory in the target; the button pictures are compared on screen with the
// bitmaps loaded from pagloom.exe itself. Every wait is a 20 ms poll with a
// time limit.
//
// What Windows cannot do is asked of the script that runs this program,
// through files in SIGNAL_FOLDER: NAME.shot asks for a screenshot (answered
// by NAME.done), icons.query for the icon sizes that the X server holds for
// the window (answered by icons.answer). Without a signal folder these checks
// are skipped.
//
// Exit code 0 when every check passed.
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;  // texts as the target's ANSI calls give them

// ---------------------------------------------------------------------------
// Checks and waits

int Failures = 0;
int Passes = 0;

bool Check(bool ok, const Bytes& what) {
    std::printf("  %s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    ok ? ++Passes : ++Failures;
    return ok;
}

void Note(const Bytes& what) {
    std::printf("       %s\n", what.c_str());
    std::fflush(stdout);
}

// Control characters made visible, for messages about texts.
Bytes Visible(const Bytes& text) {
    Bytes out;
    for (unsigned char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 32) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool CheckText(const Bytes& actual, const Bytes& expected, const Bytes& what) {
    const bool ok = actual == expected;
    Check(ok, what + ": \"" + Visible(actual) + "\"");
    if (!ok) Note("expected \"" + Visible(expected) + "\"");
    return ok;
}

Bytes Number(long long n) {
    return std::to_string(n);
}

ULONGLONG Now() {
    return GetTickCount64();
}

// Polls every 20 ms until the condition holds or the time limit has passed.
bool WaitFor(const std::function<bool()>& condition, DWORD limitMs) {
    const ULONGLONG end = Now() + limitMs;
    for (;;) {
        if (condition()) return true;
        if (Now() >= end) return false;
        Sleep(20);
    }
}

constexpr DWORD kWindowLimitMs = 20000;  // a window appears or goes away
constexpr DWORD kQueryLimitMs = 10000;   // one cross-process query

// ---------------------------------------------------------------------------
// Texts and files

std::wstring Wide(const Bytes& text) {
    const int n =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

Bytes Narrow(const std::wstring& wide) {
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    Bytes text(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        nullptr, nullptr);
    return text;
}

bool FileExists(const Bytes& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const Bytes& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The whole file, read shared; false when it cannot be opened now (the
// target may still hold it).
bool ReadBytes(const Bytes& path, Bytes& bytes) {
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char buffer[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return ok;
}

bool WriteBytes(const Bytes& path, const Bytes& bytes) {
    const HANDLE file =
        CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

long long FileSize(const Bytes& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void RemoveTree(const Bytes& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const Bytes path = folder + "\\" + Narrow(name);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(Wide(path).c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(Wide(folder).c_str());
}

Bytes FolderOf(const Bytes& path) {
    return path.substr(0, path.find_last_of('\\') + 1);
}

// ---------------------------------------------------------------------------
// The target process

struct Target {
    PROCESS_INFORMATION Process{};
    bool Started = false;
};

Bytes PagloomExe;     // full Windows path of pagloom.exe
Bytes WorkFolder;     // a fresh folder in the prefix's temp folder, with "\"
Bytes SignalFolder;   // empty: no screenshots, no icon query
HMODULE PagloomData;  // pagloom.exe loaded as a data file, for its resources

// Starts pagloom.exe with the command-line tail (nothing when empty), in the
// work folder.
bool StartTarget(Target& target, const Bytes& tail) {
    std::wstring commandLine = L"\"" + Wide(PagloomExe) + L"\"";
    if (!tail.empty()) commandLine += L" " + Wide(tail);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const std::wstring folder = Wide(WorkFolder);
    target.Started = CreateProcessW(Wide(PagloomExe).c_str(), commandLine.data(), nullptr, nullptr,
                                    FALSE, 0, nullptr, folder.c_str(), &startup, &target.Process);
    return Check(target.Started, "pagloom.exe started" + (tail.empty() ? "" : " with " + tail));
}

bool Running(const Target& target) {
    return target.Started && WaitForSingleObject(target.Process.hProcess, 0) == WAIT_TIMEOUT;
}

// Waits for the process to end and checks its exit code.
void CheckEnds(Target& target, const Bytes& how) {
    const ULONGLONG start = Now();
    const bool ended =
        WaitForSingleObject(target.Process.hProcess, kWindowLimitMs) == WAIT_OBJECT_0;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(target.Process.hProcess, &code);
    Check(ended && code == 0, how + ": process ended with exit code " + Number(code) + " after " +
                                  Number(Now() - start) + " ms");
}

// Ends a target that a failed check left running, and releases its handles.
void ReleaseTarget(Target& target) {
    if (!target.Started) return;
    if (Running(target)) {
        Note("pagloom.exe still running; terminating it");
        TerminateProcess(target.Process.hProcess, 1);
        WaitForSingleObject(target.Process.hProcess, kWindowLimitMs);
    }
    CloseHandle(target.Process.hThread);
    CloseHandle(target.Process.hProcess);
    target.Started = false;
}

// ---------------------------------------------------------------------------
// Windows of the target

// The main window's buttons in Tab order: control id, place in the client
// area, picture in pagloom.exe and tip.
struct MainButton {
    int Id;
    RECT Place;
    const wchar_t* Picture;
    const char* Tip;
};
const MainButton kButtons[] = {
    {1001, {18, 18, 134, 150}, L"BTN1", "pagloom Help"},
    {1002, {150, 18, 265, 150}, L"BTN2", "Create new script and templates"},
    {1003, {281, 18, 398, 150}, L"BTN3", "Build website from an existing script"},
};
constexpr size_t kButtonCount = sizeof kButtons / sizeof kButtons[0];
const MainButton& kHelpButton = kButtons[0];
const MainButton& kNewProjectButton = kButtons[1];
const MainButton& kBuildButton = kButtons[2];

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

Bytes ClassOf(HWND window) {
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The window text through WM_GETTEXT (the ANSI form, as the target's
// MessageBoxA was given it).
Bytes TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kQueryLimitMs,
                             &length))
        return "<no answer>";
    Bytes text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, kQueryLimitMs, &copied))
        return "<no answer>";
    text.resize(copied);
    return text;
}

LRESULT Query(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kQueryLimitMs,
                             &result))
        return 0;
    return static_cast<LRESULT>(result);
}

// True when the window's thread takes a sent message: it is back in a
// message loop.
bool Answers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kQueryLimitMs, &result) !=
           0;
}

HWND Owner(HWND window) {
    return GetWindow(window, GW_OWNER);
}

std::vector<HWND> TopWindows(DWORD process) {
    struct Search {
        DWORD Process;
        std::vector<HWND> Found;
    } search{process, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (ProcessOf(window) == s->Process) s->Found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// A visible top-level dialog of the process with that owner (nullptr: none)
// and, when given, that caption.
HWND FindDialog(const Target& target, HWND owner, const Bytes& caption = Bytes()) {
    for (HWND window : TopWindows(target.Process.dwProcessId)) {
        if (!IsWindowVisible(window) || ClassOf(window) != "#32770" || Owner(window) != owner)
            continue;
        if (caption.empty() || TextOf(window) == caption) return window;
    }
    return nullptr;
}

bool IsMainWindow(HWND window) {
    return Owner(window) == nullptr && ClassOf(window) == "#32770" &&
           GetDlgItem(window, kHelpButton.Id);
}

HWND FindMainWindow(const Target& target) {
    for (HWND window : TopWindows(target.Process.dwProcessId))
        if (IsMainWindow(window) && IsWindowVisible(window) && TextOf(window) == "pagloom")
            return window;
    return nullptr;
}

HWND WaitMainWindow(const Target& target) {
    const ULONGLONG start = Now();
    HWND main = nullptr;
    WaitFor([&] { return (main = FindMainWindow(target)) != nullptr; }, kWindowLimitMs);
    Check(main != nullptr, "main window \"pagloom\" shown after " + Number(Now() - start) + " ms");
    return main;
}

// Lists the visible top-level windows of the target, for a failed wait.
void ListWindows(const Target& target) {
    for (HWND window : TopWindows(target.Process.dwProcessId)) {
        if (!IsWindowVisible(window)) continue;
        char line[512];
        std::snprintf(line, sizeof line, "window %p class %s owner %p text \"%s\"",
                      static_cast<void*>(window), ClassOf(window).c_str(),
                      static_cast<void*>(Owner(window)), Visible(TextOf(window)).c_str());
        Note(line);
    }
}

void PostClick(HWND button) {
    PostMessageW(button, BM_CLICK, 0, 0);
}

RECT ScreenRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

Bytes RectText(const RECT& r) {
    return "(" + Number(r.left) + "," + Number(r.top) + "," + Number(r.right - r.left) + "," +
           Number(r.bottom - r.top) + ")";
}

// ---------------------------------------------------------------------------
// Screen pixels

// Pixels as 0x00RRGGBB, rows from the top.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<DWORD> Pixels;
    DWORD At(int x, int y) const { return Pixels[y * Width + x] & 0xFFFFFF; }
};

Picture PictureOfBitmap(HBITMAP bitmap) {
    Picture picture;
    BITMAP info{};
    if (!GetObjectW(bitmap, sizeof info, &info)) return picture;
    picture.Width = info.bmWidth;
    picture.Height = info.bmHeight;
    picture.Pixels.resize(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -info.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, info.bmHeight, picture.Pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return picture;
}

// Draws into a fresh 32-bit bitmap of the given size and reads it back.
Picture DrawnPicture(int width, int height, const std::function<void(HDC)>& draw) {
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory);
    SelectObject(memory, old);
    Picture picture = PictureOfBitmap(bitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

Picture ScreenPicture(int left, int top, int width, int height) {
    return DrawnPicture(width, height, [&](HDC memory) {
        const HDC screen = GetDC(nullptr);
        BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY);
        ReleaseDC(nullptr, screen);
    });
}

// ---------------------------------------------------------------------------
// Signals to the script: screenshots and the X window's icons

bool WaitSignalFile(const Bytes& name, DWORD limitMs) {
    return WaitFor([&] { return FileExists(SignalFolder + name); }, limitMs);
}

// A screenshot of the whole screen; with a window, also one of the window
// and a margin around it (NAME-framed.png).
void Screenshot(const Bytes& name, HWND window = nullptr) {
    if (SignalFolder.empty()) return;
    Bytes crop;
    if (window) {
        const RECT r = ScreenRect(window);
        const int margin = 16;
        const LONG left = std::max<LONG>(0, r.left - margin);
        const LONG top = std::max<LONG>(0, r.top - margin);
        crop = Number(r.right + margin - left) + "x" + Number(r.bottom + margin - top) + "+" +
               Number(left) + "+" + Number(top);
    }
    WriteBytes(SignalFolder + name + ".shot", crop);
    Check(WaitSignalFile(name + ".done", kWindowLimitMs), "screenshot " + name + ".png taken");
}

// Waits until the window and every window inside it have been painted.
void WaitPainted(HWND window) {
    WaitFor(
        [&] {
            if (GetUpdateRect(window, nullptr, FALSE)) return false;
            bool painted = true;
            EnumChildWindows(
                window,
                [](HWND child, LPARAM data) -> BOOL {
                    if (GetUpdateRect(child, nullptr, FALSE))
                        *reinterpret_cast<bool*>(data) = false;
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&painted));
            return painted;
        },
        kQueryLimitMs);
}

// ---------------------------------------------------------------------------
// Message boxes

struct MessageBoxView {
    HWND Box = nullptr;
    Bytes Caption;
    Bytes Text;                // static 0xFFFF
    std::vector<int> Buttons;  // ids of the visible buttons, in order
    HWND Icon = nullptr;       // static 0x440 (SS_ICON)
};

// A message box is a "#32770" with the static 0xFFFF that holds its text.
bool IsMessageBox(HWND window) {
    return GetDlgItem(window, 0xFFFF) != nullptr;
}

MessageBoxView ReadMessageBox(HWND box) {
    MessageBoxView view;
    view.Box = box;
    view.Caption = TextOf(box);
    for (HWND child : Children(box)) {
        const int id = GetDlgCtrlID(child);
        const Bytes type = ClassOf(child);
        if (type == "Static" && id == 0xFFFF) view.Text = TextOf(child);
        if (type == "Static" && id == 0x440) view.Icon = child;
        if (type == "Button" && IsWindowVisible(child)) view.Buttons.push_back(id);
    }
    return view;
}

// Waits for a message box of the target with that owner (nullptr: none).
HWND WaitMessageBox(const Target& target, HWND owner, DWORD limitMs = kWindowLimitMs) {
    HWND box = nullptr;
    WaitFor(
        [&] {
            box = FindDialog(target, owner);
            return box && IsMessageBox(box);
        },
        limitMs);
    return box && IsMessageBox(box) ? box : nullptr;
}

struct SystemIcon {
    LPCWSTR Id;
    const char* Name;
};
const SystemIcon kSystemIcons[] = {
    {IDI_ERROR, "error"},
    {IDI_INFORMATION, "information"},
    {IDI_WARNING, "warning"},
    {IDI_QUESTION, "question"},
};

// The share of the icon's opaque pixels (those on which its drawings on black
// and on white agree) that the screen shows under the icon static.
double IconMatch(HWND iconStatic, LPCWSTR iconId) {
    RECT client{};
    GetClientRect(iconStatic, &client);
    POINT corner{0, 0};
    ClientToScreen(iconStatic, &corner);
    const int width = std::min<int>(client.right, GetSystemMetrics(SM_CXICON));
    const int height = std::min<int>(client.bottom, GetSystemMetrics(SM_CYICON));
    if (width <= 0 || height <= 0) return 0;
    const HICON icon = LoadIconW(nullptr, iconId);
    auto drawnOn = [&](int colour) {
        return DrawnPicture(width, height, [&](HDC dc) {
            RECT all{0, 0, width, height};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(colour)));
            DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        });
    };
    const Picture onBlack = drawnOn(BLACK_BRUSH);
    const Picture onWhite = drawnOn(WHITE_BRUSH);
    const Picture screen = ScreenPicture(corner.x, corner.y, width, height);
    int opaque = 0;
    int same = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (onBlack.At(x, y) != onWhite.At(x, y)) continue;
            ++opaque;
            if (screen.At(x, y) == onBlack.At(x, y)) ++same;
        }
    }
    return opaque ? static_cast<double>(same) / opaque : 0;
}

// Checks that the box shows that system icon: the best match of the four,
// and all of its opaque pixels.
void CheckIcon(const MessageBoxView& view, const char* expected) {
    if (!Check(view.Icon != nullptr, "icon static present")) return;
    Bytes best;
    double bestMatch = -1;
    auto measure = [&] {
        best.clear();
        bestMatch = -1;
        for (const SystemIcon& icon : kSystemIcons) {
            const double match = IconMatch(view.Icon, icon.Id);
            if (match > bestMatch) {
                bestMatch = match;
                best = icon.Name;
            }
        }
        return best == expected && bestMatch >= 0.999;
    };
    WaitFor(measure, kQueryLimitMs);  // the box may still be painting
    char share[32];
    std::snprintf(share, sizeof share, "%.1f%%", bestMatch * 100);
    Check(best == expected && bestMatch >= 0.999,
          Bytes("icon is ") + expected + " (best match " + best + ", " + share + ")");
}

// Checks caption, text, buttons and icon of a message box.
void CheckMessageBox(const MessageBoxView& view, const Bytes& text, const std::vector<int>& buttons,
                     const char* icon) {
    CheckText(view.Caption, "pagloom", "message caption");
    CheckText(view.Text, text, "message text (" + Number(view.Text.size()) + " bytes)");
    Bytes ids;
    for (int id : view.Buttons)
        ids += " " + Number(id);
    Bytes expectedIds;
    for (int id : buttons)
        expectedIds += " " + Number(id);
    Check(view.Buttons == buttons, "message buttons" + ids + " (expected" + expectedIds + ")");
    CheckIcon(view, icon);
}

// Presses a button of the box and waits until the box is gone.
void Answer(const MessageBoxView& view, int buttonId, const Bytes& what) {
    PostClick(GetDlgItem(view.Box, buttonId));
    const ULONGLONG start = Now();
    Check(WaitFor([&] { return !IsWindow(view.Box); }, kWindowLimitMs),
          what + ": box closed after " + Number(Now() - start) + " ms");
}

// ---------------------------------------------------------------------------
// File dialogs

HWND WaitFileDialog(const Target& target, HWND owner, const Bytes& title) {
    const ULONGLONG start = Now();
    HWND dialog = nullptr;
    WaitFor([&] { return (dialog = FindDialog(target, owner, title)) != nullptr; }, kWindowLimitMs);
    if (!Check(dialog != nullptr,
               "file dialog \"" + title + "\" shown after " + Number(Now() - start) + " ms"))
        ListWindows(target);
    return dialog;
}

// The dialog is moved to the owner's top-left corner less 100,100 and
// brought to the foreground.
void CheckDialogPlace(HWND dialog, HWND owner) {
    const RECT ownerRect = ScreenRect(owner);
    const LONG left = ownerRect.left - 100;
    const LONG top = ownerRect.top - 100;
    RECT rect{};
    bool foreground = false;
    WaitFor(
        [&] {
            rect = ScreenRect(dialog);
            foreground = GetForegroundWindow() == dialog;
            return rect.left == left && rect.top == top && foreground;
        },
        kQueryLimitMs);
    Check(rect.left == left && rect.top == top,
          "dialog at " + Number(rect.left) + "," + Number(rect.top) +
              " (owner's corner less 100,100: " + Number(left) + "," + Number(top) + ")");
    Check(foreground, "dialog in the foreground");
}

// The file-name edit: inside cmb13 (a ComboBoxEx32 holding a ComboBox
// holding the Edit), else any Edit below cmb13, else edt1.
HWND FileNameEdit(HWND dialog) {
    const HWND cmb13 = GetDlgItem(dialog, 0x47C);
    if (cmb13) {
        const HWND edit = reinterpret_cast<HWND>(Query(cmb13, CBEM_GETEDITCONTROL));
        if (edit) return edit;
        HWND found = nullptr;
        EnumChildWindows(
            cmb13,
            [](HWND child, LPARAM data) -> BOOL {
                if (ClassOf(child) != "Edit") return TRUE;
                *reinterpret_cast<HWND*>(data) = child;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (found) return found;
    }
    return GetDlgItem(dialog, 0x480);
}

// Types the path into the file-name box and presses the default button;
// any question the dialog itself asks is answered with Yes (or OK).
bool ChooseFile(const Target& target, HWND dialog, const Bytes& path) {
    const HWND edit = FileNameEdit(dialog);
    if (!Check(edit != nullptr, "file-name box found")) return false;
    for (wchar_t c : Wide(path))
        PostMessageW(edit, WM_CHAR, c, 1);
    const bool typed = WaitFor([&] { return TextOf(edit) == path; }, kQueryLimitMs);
    if (!Check(typed, "typed \"" + path + "\" (box holds \"" + TextOf(edit) + "\")")) return false;
    const LRESULT defId = Query(dialog, DM_GETDEFID);
    const int id = HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : IDOK;
    const HWND button = GetDlgItem(dialog, id);
    Check(button != nullptr,
          "default button " + Number(id) + " \"" + TextOf(button) + "\" pressed");
    PostClick(button);
    return WaitFor(
        [&] {
            const HWND question = FindDialog(target, dialog);
            if (question && IsMessageBox(question)) {
                Note("the file dialog asked: " + Visible(ReadMessageBox(question).Text));
                const HWND yes = GetDlgItem(question, IDYES);
                PostClick(yes ? yes : GetDlgItem(question, IDOK));
            }
            return !IsWindow(dialog);
        },
        kWindowLimitMs);
}

// ---------------------------------------------------------------------------
// Tooltips, read through memory in the target

struct RemoteTool {
    bool Read = false;
    UINT Flags = 0;
    HWND Window = nullptr;
    UINT_PTR Id = 0;
    Bytes Text;
};

// TTM_ENUMTOOLSA for tool n, then TTM_GETTEXTA for its text, with the
// TOOLINFOA and the text buffer in the target's memory.
RemoteTool ReadTool(const Target& target, HWND tooltip, int n) {
    RemoteTool tool;
    const HANDLE process = target.Process.hProcess;
    const SIZE_T textOffset = 1024;
    const SIZE_T textSize = 1024;
    char* remote = static_cast<char*>(
        VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!remote) return tool;
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.lpszText = remote + textOffset;
    const Bytes zeros(textSize, '\0');
    WriteProcessMemory(process, remote + textOffset, zeros.data(), textSize, nullptr);
    if (WriteProcessMemory(process, remote, &info, sizeof info, nullptr) &&
        Query(tooltip, TTM_ENUMTOOLSA, n, reinterpret_cast<LPARAM>(remote)) &&
        ReadProcessMemory(process, remote, &info, sizeof info, nullptr)) {
        tool.Flags = info.uFlags;
        tool.Window = info.hwnd;
        tool.Id = info.uId;
        info.lpszText = remote + textOffset;
        WriteProcessMemory(process, remote + textOffset, zeros.data(), textSize, nullptr);
        WriteProcessMemory(process, remote, &info, sizeof info, nullptr);
        Query(tooltip, TTM_GETTEXTA, textSize, reinterpret_cast<LPARAM>(remote));
        Bytes text(textSize, '\0');
        if (ReadProcessMemory(process, remote + textOffset, text.data(), textSize, nullptr)) {
            text.resize(text.find('\0'));
            tool.Text = text;
            tool.Read = true;
        }
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return tool;
}

// ---------------------------------------------------------------------------
// The project the builds use

const char* const kScript =
    "WEBSITE:GUI test site\r\n"
    "DESC:Built through the window\r\n"
    "PAGENAME:first ALIAS First page\r\n"
    "The first page.\r\n"
    "#\r\n"
    "PAGENAME:second ALIAS Second page\r\n"
    "The second page.\r\n"
    "#\r\n";
const char* const kHeader = "<html><head><title>PAGENAME</title></head><body>";
// The navigation stands in the block that the index leaves out, as in the
// default footer, so that the index links to no page that is not there.
const char* const kFooter =
    "<div data-role=\"controlgroup\"><a href=PAGEPREV>back</a> <a href=PAGENEXT>next</a></div>"
    "<h4></h4></body></html>";
const char* const kScriptPages = "2";

Bytes SiteFolder() {
    return WorkFolder + "site\\";
}
Bytes SiteScript() {
    return SiteFolder() + "demo.build.txt";
}

bool LayOutSite() {
    const Bytes site = SiteFolder();
    CreateDirectoryW(Wide(site).c_str(), nullptr);
    CreateDirectoryW(Wide(site + "templates").c_str(), nullptr);
    CreateDirectoryW(Wide(site + "img").c_str(), nullptr);
    // The site icon and the pages' logos, so that the build has nothing to
    // warn of and its message is the plain completion text.
    return WriteBytes(SiteScript(), kScript) && WriteBytes(site + "img\\demo.png", "icon") &&
           WriteBytes(site + "img\\first_logo.png", "logo") &&
           WriteBytes(site + "img\\second_logo.png", "logo") &&
           WriteBytes(site + "templates\\demo.header.html", kHeader) &&
           WriteBytes(site + "templates\\demo.footer.html", kFooter) &&
           WriteBytes(site + "templates\\demo.donate+download.html", "");
}

const char* const kSitePages[] = {"page1.html", "page2.html", "index.html"};

void RemoveSitePages() {
    for (const char* page : kSitePages)
        DeleteFileW(Wide(SiteFolder() + page).c_str());
}

void CheckSitePages() {
    Bytes names;
    bool all = true;
    for (const char* page : kSitePages) {
        names += Bytes(" ") + page;
        all = all && FileSize(SiteFolder() + page) > 0;
    }
    Bytes first;
    ReadBytes(SiteFolder() + "page1.html", first);
    Check(all && first.find("<title>First page - GUI test site</title>") != Bytes::npos,
          "site written:" + names);
}

Bytes BuildMessage(const Bytes& scriptPath) {
    return scriptPath + "\r\rGenerated " + kScriptPages + " webpages + index";
}

// ---------------------------------------------------------------------------
// Situations, each with a pagloom.exe of its own

void CheckFrame(HWND main) {
    RECT client{};
    GetClientRect(main, &client);
    Check(client.right == 416 && client.bottom == 168,
          "client area " + Number(client.right) + " x " + Number(client.bottom));
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const RECT outer = ScreenRect(main);
    const LONG width = outer.right - outer.left;
    const LONG height = outer.bottom - outer.top;
    const LONG left = std::max<LONG>(0, (work.left + work.right - width) / 2);
    const LONG top = std::max<LONG>(0, (work.top + work.bottom - height) / 2);
    Check(outer.left == left && outer.top == top,
          "window " + RectText(outer) + " centred on the work area " + RectText(work));
    char styles[96];
    std::snprintf(styles, sizeof styles, "style 0x%08lX, extended style 0x%08lX",
                  static_cast<unsigned long>(GetWindowLongW(main, GWL_STYLE)),
                  static_cast<unsigned long>(GetWindowLongW(main, GWL_EXSTYLE)));
    Check(GetWindowLongW(main, GWL_STYLE) == static_cast<LONG>(0x94C808D4) &&
              GetWindowLongW(main, GWL_EXSTYLE) == 0x00010101,
          styles);
}

void CheckButtons(HWND main) {
    const std::vector<HWND> children = Children(main);
    Check(children.size() == kButtonCount, Number(children.size()) + " child windows");
    for (size_t i = 0; i < children.size() && i < kButtonCount; ++i) {
        const HWND button = children[i];
        RECT rect = ScreenRect(button);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&rect), 2);
        const RECT& want = kButtons[i].Place;
        const bool placed = rect.left == want.left && rect.top == want.top &&
                            rect.right == want.right && rect.bottom == want.bottom;
        char style[16];
        std::snprintf(style, sizeof style, "0x%08lX",
                      static_cast<unsigned long>(GetWindowLongW(button, GWL_STYLE)));
        Check(ClassOf(button) == "Button" && GetDlgCtrlID(button) == kButtons[i].Id && placed &&
                  GetWindowLongW(button, GWL_STYLE) == 0x50010080 &&
                  Query(button, BM_GETIMAGE, IMAGE_BITMAP) != 0,
              "child " + Number(i + 1) + ": " + ClassOf(button) + " " +
                  Number(GetDlgCtrlID(button)) + " at " + RectText(rect) + ", style " + style +
                  ", with a picture");
    }
}

// Each button shows its picture from pagloom.exe, 2 pixels inside it. The
// picture's second ring is left out: a focused button of Common Controls 6
// draws its dotted focus rectangle 3 pixels inside its edge, there (the
// classic button, 2 pixels inside, on the outermost ring).
void CheckPictures(HWND main) {
    SetCursorPos(0, 0);  // no balloon over the pictures
    for (const MainButton& expected : kButtons) {
        const HWND button = GetDlgItem(main, expected.Id);
        const HBITMAP bitmap = static_cast<HBITMAP>(
            LoadImageW(PagloomData, expected.Picture, IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
        if (!Check(bitmap != nullptr,
                   "picture " + Narrow(expected.Picture) + " loaded from pagloom.exe"))
            continue;
        const Picture want = PictureOfBitmap(bitmap);
        DeleteObject(bitmap);
        const RECT rect = ScreenRect(button);
        int inside = 0;
        int ring = 0;
        WaitFor(
            [&] {
                const Picture shown =
                    ScreenPicture(rect.left + 2, rect.top + 2, want.Width, want.Height);
                inside = ring = 0;
                for (int y = 0; y < want.Height; ++y) {
                    for (int x = 0; x < want.Width; ++x) {
                        if (shown.At(x, y) == want.At(x, y)) continue;
                        const bool onRing =
                            (x == 1 || y == 1 || x == want.Width - 2 || y == want.Height - 2) &&
                            x > 0 && y > 0 && x < want.Width - 1 && y < want.Height - 1;
                        onRing ? ++ring : ++inside;
                    }
                }
                return inside == 0;
            },
            kQueryLimitMs);
        Check(inside == 0, "button " + Number(expected.Id) + " shows " + Narrow(expected.Picture) +
                               " (" + Number(want.Width) + " x " + Number(want.Height) +
                               "): " + Number(inside) + " pixels differ off the focus ring, " +
                               Number(ring) + " on it");
    }
}

void CheckTooltips(const Target& target, HWND main) {
    std::vector<HWND> tooltips;
    for (HWND window : TopWindows(target.Process.dwProcessId))
        if (ClassOf(window) == "tooltips_class32" && Owner(window) == main)
            tooltips.push_back(window);
    if (!Check(tooltips.size() == 1,
               Number(tooltips.size()) + " tooltip window owned by the main window"))
        return;
    const HWND tooltip = tooltips[0];
    const LONG style = GetWindowLongW(tooltip, GWL_STYLE);
    char low[8];
    std::snprintf(low, sizeof low, "0x%02lX", static_cast<unsigned long>(style & 0xFF));
    Check((style & 0xFF) == (TTS_ALWAYSTIP | TTS_BALLOON),
          Bytes("tooltip style: TTS_ALWAYSTIP and TTS_BALLOON (low byte ") + low + ")");
    Check(Query(tooltip, TTM_GETTOOLCOUNT) == static_cast<LRESULT>(kButtonCount),
          Number(Query(tooltip, TTM_GETTOOLCOUNT)) + " tools");
    Check(Query(tooltip, TTM_GETMAXTIPWIDTH) == 300,
          "maximum tip width " + Number(Query(tooltip, TTM_GETMAXTIPWIDTH)));
    for (size_t i = 0; i < kButtonCount; ++i) {
        const RemoteTool tool = ReadTool(target, tooltip, static_cast<int>(i));
        const HWND button = GetDlgItem(main, kButtons[i].Id);
        Check(tool.Read && tool.Flags == (TTF_IDISHWND | TTF_SUBCLASS) && tool.Window == main &&
                  tool.Id == reinterpret_cast<UINT_PTR>(button),
              "tool " + Number(i) + ": flags " + Number(tool.Flags) + ", for button " +
                  Number(GetDlgCtrlID(reinterpret_cast<HWND>(tool.Id))));
        CheckText(tool.Text, kButtons[i].Tip, "tool " + Number(i) + " text");
    }
}

// The icons as the X server holds them for the window (WM_GETICON does not
// cross processes under Wine); the script reads them with xprop.
void CheckIcons() {
    if (SignalFolder.empty()) {
        Note("icons: skipped (no signal folder)");
        return;
    }
    WriteBytes(SignalFolder + "icons.query", "pagloom");
    Bytes answer;
    WaitSignalFile("icons.answer", kWindowLimitMs);
    ReadBytes(SignalFolder + "icons.answer", answer);
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    Check(answer.find("Icon (32 x 32)") != Bytes::npos &&
              answer.find("Icon (16 x 16)") != Bytes::npos,
          "window icons: " + Visible(answer));
}

// ---------------------------------------------------------------------------
// The program's identity: Common Controls 6 and the version resource

bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

struct LoadedComctl {
    Bytes Path;  // empty: the target has no comctl32.dll loaded
    bool Answered = false;
    DLLVERSIONINFO Version{};
};

// The comctl32.dll among the target's modules, and what its DllGetVersion
// answers when a thread of the target calls it: the function's place in
// the target is its offset in the same file loaded here, and the
// DLLVERSIONINFO lies in the target's memory.
LoadedComctl ComctlOf(const Target& target) {
    LoadedComctl loaded;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, target.Process.dwProcessId);
    if (snapshot == INVALID_HANDLE_VALUE) return loaded;
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    BYTE* base = nullptr;
    std::wstring path;
    for (BOOL more = Module32FirstW(snapshot, &module); more;
         more = Module32NextW(snapshot, &module)) {
        if (lstrcmpiW(module.szModule, L"comctl32.dll") != 0) continue;
        base = module.modBaseAddr;
        path = module.szExePath;
    }
    CloseHandle(snapshot);
    if (!base) return loaded;
    loaded.Path = Narrow(path);
    const HMODULE here = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    const FARPROC function = here ? GetProcAddress(here, "DllGetVersion") : nullptr;
    const HANDLE process = target.Process.hProcess;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(DLLVERSIONINFO),
                                  MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    DLLVERSIONINFO version{};
    version.cbSize = sizeof version;
    if (function && remote &&
        WriteProcessMemory(process, remote, &version, sizeof version, nullptr)) {
        const auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(
            base + (reinterpret_cast<BYTE*>(function) - reinterpret_cast<BYTE*>(here)));
        const HANDLE thread = CreateRemoteThread(process, nullptr, 0, start, remote, 0, nullptr);
        DWORD result = static_cast<DWORD>(E_FAIL);
        if (thread && WaitForSingleObject(thread, kQueryLimitMs) == WAIT_OBJECT_0 &&
            GetExitCodeThread(thread, &result) && result == S_OK &&
            ReadProcessMemory(process, remote, &version, sizeof version, nullptr)) {
            loaded.Answered = true;
            loaded.Version = version;
        }
        if (thread) CloseHandle(thread);
    }
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    if (here) FreeLibrary(here);
    return loaded;
}

// The manifest asks for Common Controls 6, which Windows and Wine load from
// the side-by-side assembly Microsoft.Windows.Common-Controls 6.0 in place
// of the comctl32.dll of system32. Its DllGetVersion says 6 or more on
// Windows; Wine has one comctl32 for both, which says 5.81 either way, so
// there the assembly it was loaded from decides.
void CheckCommonControls(const Target& target) {
    const LoadedComctl loaded = ComctlOf(target);
    Bytes folder = loaded.Path;
    std::transform(folder.begin(), folder.end(), folder.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    Check(folder.find("\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6.") !=
              Bytes::npos,
          "comctl32 of pagloom.exe from the Common Controls 6 assembly: " + loaded.Path);
    const DLLVERSIONINFO& v = loaded.Version;
    const bool wine = UnderWine();
    Check(loaded.Answered && (v.dwMajorVersion >= 6 || wine),
          "its DllGetVersion in pagloom.exe: " + Number(v.dwMajorVersion) + "." +
              Number(v.dwMinorVersion) + "." + Number(v.dwBuildNumber) +
              (wine ? " (Wine's one comctl32 says 5.81 in both versions)" : ""));
}

// One value of the version resource's English (United States) Unicode
// strings.
Bytes VersionText(const std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || !value) return "<none>";
    return Narrow(static_cast<const wchar_t*>(value));
}

// The version resource of pagloom.exe as Explorer's Properties read it:
// the numbers and texts of the project's version, the names and the
// licence.
void CheckVersionResource() {
    std::printf("version resource\n");
    const std::wstring exe = Wide(PagloomExe);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    std::vector<char> info(size);
    if (!Check(size > 0 && GetFileVersionInfoW(exe.c_str(), 0, size, info.data()),
               "GetFileVersionInfoW: " + Number(size) + " bytes"))
        return;
    // The project's version, "1.0" say, as the four numbers 1,0,0,0.
    DWORD wanted[4] = {};
    int part = 0;
    for (const char* c = PAGLOOM_VERSION; *c != 0 && part < 4; ++c) {
        if (*c == '.') {
            ++part;
        } else {
            wanted[part] = wanted[part] * 10 + static_cast<DWORD>(*c - '0');
        }
    }
    Bytes numbers;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    const bool read =
        VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed &&
        fixed->dwSignature == 0xFEEF04BD;
    if (read) {
        numbers = Number(HIWORD(fixed->dwFileVersionMS)) + "," +
                  Number(LOWORD(fixed->dwFileVersionMS)) + "," +
                  Number(HIWORD(fixed->dwFileVersionLS)) + "," +
                  Number(LOWORD(fixed->dwFileVersionLS));
    }
    Check(read && fixed->dwFileVersionMS == (wanted[0] << 16 | wanted[1]) &&
              fixed->dwFileVersionLS == (wanted[2] << 16 | wanted[3]) &&
              fixed->dwProductVersionMS == fixed->dwFileVersionMS &&
              fixed->dwProductVersionLS == fixed->dwFileVersionLS && fixed->dwFileType == VFT_APP,
          "file and product version " + numbers + ", an application");
    const struct {
        const wchar_t* Name;
        Bytes Value;
    } texts[] = {
        {L"ProductName", "pagloom"},
        {L"FileDescription", "pagloom"},
        {L"FileVersion", PAGLOOM_VERSION},
        {L"ProductVersion", PAGLOOM_VERSION},
        {L"OriginalFilename", "pagloom.exe"},
        {L"LegalCopyright", "Copyright (c) 2026 the pagloom authors. MIT licence."},
    };
    for (const auto& text : texts)
        CheckText(VersionText(info, text.Name), text.Value, Narrow(text.Name));
}

HWND FocusOf(const Target& target) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(target.Process.dwThreadId, &info);
    return info.hwndFocus;
}

void PostKey(HWND window, WPARAM key) {
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    PostMessageW(window, WM_KEYDOWN, key, 1 | (scan << 16));
    PostMessageW(window, WM_KEYUP, key, 1 | (scan << 16) | (3u << 30));
}

void CheckKeyboard(const Target& target, HWND main) {
    const HWND help = GetDlgItem(main, kHelpButton.Id);
    Check(WaitFor([&] { return FocusOf(target) == help; }, kQueryLimitMs),
          "the help button has the focus");

    PostKey(FocusOf(target), VK_ESCAPE);
    Sleep(500);
    Check(IsWindow(main) && IsWindowVisible(main) && Running(target) &&
              FindDialog(target, main) == nullptr,
          "Esc: the window stays open, nothing else shown (500 ms)");

    for (size_t i = 1; i < kButtonCount; ++i) {
        PostKey(FocusOf(target), VK_TAB);
        const HWND next = GetDlgItem(main, kButtons[i].Id);
        const bool moved = WaitFor([&] { return FocusOf(target) == next; }, kQueryLimitMs);
        Check(moved, "Tab: focus on button " + Number(GetDlgCtrlID(FocusOf(target))));
    }
}

void CloseMainWindow(Target& target, HWND main) {
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    CheckEnds(target, "SC_CLOSE");
}

// Processes whose parent is the target (the help viewer).
std::vector<DWORD> ChildProcesses(const Target& target) {
    std::vector<DWORD> children;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == target.Process.dwProcessId)
            children.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return children;
}

// Closes the windows of a viewer that the help command started, and waits
// for it to end (ends it when it does not).
void CloseViewer(DWORD viewer) {
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, viewer);
    if (!process) return;
    Target view;
    view.Process.dwProcessId = viewer;
    HWND window = nullptr;
    WaitFor(
        [&] {
            for (HWND w : TopWindows(viewer))
                if (IsWindowVisible(w) && Owner(w) == nullptr) window = w;
            return window != nullptr || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        },
        kWindowLimitMs);
    if (window) {
        Note("help viewer window \"" + TextOf(window) + "\" (" + ClassOf(window) + "): closing it");
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process, kWindowLimitMs) != WAIT_OBJECT_0) {
        Note("help viewer still running; ending it");
        TerminateProcess(process, 0);
        WaitForSingleObject(process, kWindowLimitMs);
    }
    CloseHandle(process);
}

void CloseViewers(const Target& target) {
    for (DWORD viewer : ChildProcesses(target))
        CloseViewer(viewer);
}

void HelpButton(const Target& target, HWND main) {
    const Bytes helpFile = FolderOf(PagloomExe) + "pagloom help.rtf";
    DeleteFileW(Wide(helpFile).c_str());
    PostClick(GetDlgItem(main, kHelpButton.Id));
    const ULONGLONG start = Now();
    long long size = -1;
    WaitFor([&] { return (size = FileSize(helpFile)) == 16581; }, kWindowLimitMs);
    Check(size == 16581, "help: \"pagloom help.rtf\" written beside pagloom.exe, " + Number(size) +
                             " bytes, after " + Number(Now() - start) + " ms");
    // The command has returned once the window answers again.
    Check(Answers(main), "help: the window answers again");
    CloseViewers(target);
    Check(FindDialog(target, main) == nullptr, "help: no message shown");
}

void WindowWithoutScript() {
    std::printf("window without a script\n");
    Target target;
    if (StartTarget(target, "")) {
        if (HWND main = WaitMainWindow(target)) {
            CheckFrame(main);
            CheckButtons(main);
            CheckPictures(main);
            CheckTooltips(target, main);
            CheckIcons();
            CheckCommonControls(target);
            WaitPainted(main);
            Screenshot("main-window", main);
            CheckKeyboard(target, main);
            HelpButton(target, main);
            CloseMainWindow(target, main);
            CloseViewers(target);  // one that started late
        }
    }
    ReleaseTarget(target);
}

void WindowWithScript() {
    std::printf("window with a script on the command line\n");
    RemoveSitePages();
    Target target;
    if (StartTarget(target, SiteScript())) {
        if (HWND main = WaitMainWindow(target)) {
            const ULONGLONG start = Now();
            const HWND box = WaitMessageBox(target, main);
            if (Check(box != nullptr,
                      "build message shown after " + Number(Now() - start) + " ms")) {
                const MessageBoxView view = ReadMessageBox(box);
                CheckMessageBox(view, BuildMessage(SiteScript()), {IDOK}, "information");
                Check(!IsWindowEnabled(main), "main window disabled while the message is up");
                WaitPainted(box);
                Screenshot("build-message");
                // A start-up timer left running would have started a second
                // build inside this box's loop by now (the screenshot takes
                // longer than the 100 ms period).
                int boxes = 0;
                for (HWND window : TopWindows(target.Process.dwProcessId))
                    if (IsWindowVisible(window) && Owner(window) == main) ++boxes;
                Check(boxes == 1, Number(boxes) + " window owned by the main window");
                Answer(view, IDOK, "OK");
                Check(IsWindowEnabled(main), "main window enabled again");
                CheckSitePages();
                Answers(main);  // the window's thread is back in its loop
                Check(FindDialog(target, main) == nullptr,
                      "nothing else shown: the build ran once");
            } else {
                ListWindows(target);
            }
            CloseMainWindow(target, main);
        }
    }
    ReleaseTarget(target);
}

// Presses the build button and waits for the first window it shows: the
// open-file dialog or the build message.
HWND PressBuild(const Target& target, HWND main) {
    PostClick(GetDlgItem(main, kBuildButton.Id));
    HWND shown = nullptr;
    WaitFor([&] { return (shown = FindDialog(target, main)) != nullptr; }, kWindowLimitMs);
    return shown;
}

void BuildButton() {
    std::printf("build button without a script\n");
    RemoveSitePages();
    Target target;
    if (StartTarget(target, "")) {
        if (HWND main = WaitMainWindow(target)) {
            const Bytes title = "Select the script to build website";
            HWND dialog = PressBuild(target, main);
            if (Check(dialog && TextOf(dialog) == title, "build: open-file dialog shown")) {
                CheckDialogPlace(dialog, main);
                PostClick(GetDlgItem(dialog, IDCANCEL));
                Check(WaitFor([&] { return !IsWindow(dialog); }, kWindowLimitMs),
                      "cancel: dialog closed");
            }
            // After a cancel the next press shows the dialog again: nothing
            // came in between.
            dialog = PressBuild(target, main);
            Check(dialog && TextOf(dialog) == title && IsWindow(main) &&
                      FileSize(SiteFolder() + "index.html") < 0,
                  "cancel: no message, nothing built; the next press opens the dialog again");
            if (dialog && TextOf(dialog) == title && ChooseFile(target, dialog, SiteScript())) {
                const HWND box = WaitMessageBox(target, main);
                if (Check(box != nullptr, "build message shown for the chosen script")) {
                    const MessageBoxView view = ReadMessageBox(box);
                    CheckMessageBox(view, BuildMessage(SiteScript()), {IDOK}, "information");
                    Answer(view, IDOK, "OK");
                    CheckSitePages();
                }
            }
            RemoveSitePages();
            const HWND again = PressBuild(target, main);
            if (Check(again && IsMessageBox(again),
                      "second press: builds again without a dialog")) {
                const MessageBoxView view = ReadMessageBox(again);
                CheckText(view.Text, BuildMessage(SiteScript()), "message text");
                Answer(view, IDOK, "OK");
                CheckSitePages();
            } else {
                ListWindows(target);
            }
            CloseMainWindow(target, main);
        }
    }
    ReleaseTarget(target);
}

struct ProjectFile {
    const char* Name;  // in the project folder
    const char* Resource;
};
const ProjectFile kProjectFiles[] = {
    {"demo.build.txt", "WSCRIPT"},
    {"templates\\demo.header.html", "WHEADER"},
    {"templates\\demo.footer.html", "WFOOTER"},
    {"templates\\demo.donate+download.html", "WDONDOL"},
};

Bytes ResourceBytes(const char* name) {
    const HRSRC found = FindResourceA(PagloomData, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (!found) return Bytes();
    const HGLOBAL loaded = LoadResource(PagloomData, found);
    return Bytes(static_cast<const char*>(LockResource(loaded)),
                 SizeofResource(PagloomData, found));
}

// Written only when absent: the files the default templates refer to.
const ProjectFile kSupportFiles[] = {
    {"jquery.anchor.js", "WANCHOR"},
    {"img\\zip.png", "WZIPPNG"},
};

// True when every file of the list holds its default.
template <size_t N>
bool HoldDefaults(const Bytes& folder, const ProjectFile (&files)[N]) {
    for (const ProjectFile& file : files) {
        Bytes bytes;
        const Bytes resource = ResourceBytes(file.Resource);
        if (resource.empty() || !ReadBytes(folder + file.Name, bytes) || bytes != resource)
            return false;
    }
    return true;
}

// A question whose No button answers Enter.
void CheckNoIsDefault(const MessageBoxView& view) {
    const HWND no = GetDlgItem(view.Box, IDNO);
    const LONG style = no ? GetWindowLongW(no, GWL_STYLE) : 0;
    Check((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON,
          "No is the default button (style " + Number(style & BS_TYPEMASK) + ")");
}

// A question whose Yes button answers Enter.
void CheckYesIsDefault(const MessageBoxView& view) {
    const HWND yes = GetDlgItem(view.Box, IDYES);
    const LONG style = yes ? GetWindowLongW(yes, GWL_STYLE) : 0;
    Check((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON,
          "Yes is the default button (style " + Number(style & BS_TYPEMASK) + ")");
}

// Presses the new-project button and chooses the path in the save dialog.
bool ChooseNewProject(const Target& target, HWND main, const Bytes& path, bool screenshot) {
    PostClick(GetDlgItem(main, kNewProjectButton.Id));
    const HWND dialog = WaitFileDialog(target, main, "Save pagloom script as");
    if (!dialog) return false;
    CheckDialogPlace(dialog, main);
    if (screenshot) {
        WaitPainted(dialog);
        Screenshot("save-dialog");
    }
    return Check(ChooseFile(target, dialog, path), "save dialog closed after the choice");
}

void NewProjectButton() {
    std::printf("new-project button\n");
    const Bytes folder = WorkFolder + "np\\";
    const Bytes chosen = folder + "demo.txt";
    CreateDirectoryW(Wide(folder).c_str(), nullptr);
    const Bytes created = "Project \"demo\" created in\r" + folder;
    Bytes question = "These files exist and will be replaced by the defaults:";
    for (const ProjectFile& file : kProjectFiles)
        question += "\r" + folder + file.Name;
    question += "\r\rReplace them?";

    Target target;
    if (StartTarget(target, "")) {
        if (HWND main = WaitMainWindow(target)) {
            // A new project.
            if (ChooseNewProject(target, main, chosen, true)) {
                const HWND box = WaitMessageBox(target, main);
                if (Check(box != nullptr, "closing message shown")) {
                    const MessageBoxView view = ReadMessageBox(box);
                    CheckMessageBox(view, created, {IDOK}, "information");
                    Answer(view, IDOK, "OK");
                }
                Check(HoldDefaults(folder, kProjectFiles) && FolderExists(folder + "img") &&
                          FolderExists(folder + "zip") && !FileExists(chosen),
                      "project laid out: demo.build.txt, templates\\demo.header.html, "
                      ".footer.html, .donate+download.html, img, zip");
                Check(HoldDefaults(folder, kSupportFiles),
                      "with jquery.anchor.js and img\\zip.png");
            }
            const Bytes edited = "PAGENAME:edited\r\n";
            WriteBytes(folder + "demo.build.txt", edited);

            // The same path again: the replace question, answered No.
            if (ChooseNewProject(target, main, chosen, false)) {
                const HWND box = WaitMessageBox(target, main);
                if (Check(box != nullptr, "replace question shown")) {
                    const MessageBoxView view = ReadMessageBox(box);
                    CheckMessageBox(view, question, {IDYES, IDNO}, "question");
                    // Enter must not replace the user's script.
                    CheckNoIsDefault(view);
                    Answer(view, IDNO, "No");
                }
                Bytes script;
                ReadBytes(folder + "demo.build.txt", script);
                Check(script == edited, "No: the edited script is left as it was");
            }
            // After No the next press shows the save dialog: no message came.
            if (ChooseNewProject(target, main, chosen, false)) {
                Check(true, "No: nothing else shown; the next press opens the save dialog");
                const HWND box = WaitMessageBox(target, main);
                if (Check(box != nullptr && ReadMessageBox(box).Text == question,
                          "replace question shown again")) {
                    Answer(ReadMessageBox(box), IDYES, "Yes");
                    const HWND closing = WaitMessageBox(target, main);
                    if (Check(closing != nullptr, "Yes: closing message shown")) {
                        const MessageBoxView view = ReadMessageBox(closing);
                        CheckText(view.Text, created, "message text");
                        Answer(view, IDOK, "OK");
                    }
                    Check(HoldDefaults(folder, kProjectFiles),
                          "Yes: the four files hold the defaults again");
                }
            }
            // A template deleted: No to the replace question, then the offer
            // to write the missing one, Yes the default.
            WriteBytes(folder + "demo.build.txt", edited);
            DeleteFileW(Wide(folder + kProjectFiles[2].Name).c_str());
            if (ChooseNewProject(target, main, chosen, false)) {
                const Bytes three = "These files exist and will be replaced by the defaults:\r" +
                                    folder + kProjectFiles[0].Name + "\r" + folder +
                                    kProjectFiles[1].Name + "\r" + folder + kProjectFiles[3].Name +
                                    "\r\rReplace them?";
                const HWND box = WaitMessageBox(target, main);
                if (Check(box != nullptr, "replace question shown for the three files there")) {
                    const MessageBoxView view = ReadMessageBox(box);
                    CheckMessageBox(view, three, {IDYES, IDNO}, "question");
                    Answer(view, IDNO, "No");
                    const HWND offer = WaitMessageBox(target, main);
                    if (Check(offer != nullptr, "No: the missing template offered")) {
                        const MessageBoxView asked = ReadMessageBox(offer);
                        CheckMessageBox(
                            asked, Bytes(kProjectFiles[2].Name) + " is missing. Write the default?",
                            {IDYES, IDNO}, "question");
                        CheckYesIsDefault(asked);
                        Answer(asked, IDYES, "Yes");
                        const HWND closing = WaitMessageBox(target, main);
                        if (Check(closing != nullptr, "Yes: closing message shown")) {
                            const MessageBoxView done = ReadMessageBox(closing);
                            CheckText(done.Text, created, "message text");
                            Answer(done, IDOK, "OK");
                        }
                    }
                }
                Bytes script;
                ReadBytes(folder + "demo.build.txt", script);
                const ProjectFile footer[] = {kProjectFiles[2]};
                Check(HoldDefaults(folder, footer) && script == edited,
                      "Yes: the footer written again, the edited script kept");
            }
            // Another project in the folder of demo.build.txt: asked first, No.
            if (ChooseNewProject(target, main, folder + "games.txt", false)) {
                const HWND box = WaitMessageBox(target, main);
                if (Check(box != nullptr, "question for a second site shown")) {
                    const MessageBoxView view = ReadMessageBox(box);
                    CheckMessageBox(view,
                                    "This folder holds the site of demo.build.txt; both write "
                                    "index.html and page1.html... here.\r\rLay out \"games\" "
                                    "here all the same?",
                                    {IDYES, IDNO}, "question");
                    CheckNoIsDefault(view);
                    Answer(view, IDNO, "No");
                }
                Check(!FileExists(folder + "games.build.txt"),
                      "No: games.build.txt is not laid out beside demo.build.txt");
            }
            CloseMainWindow(target, main);
        }
    }
    ReleaseTarget(target);
}

// The usage message: no owner, the error icon, and no main window ever.
void UsageMessage(const Bytes& tail, bool screenshot) {
    std::printf("command line naming nothing: %s\n", tail.c_str());
    Target target;
    if (StartTarget(target, tail)) {
        const ULONGLONG start = Now();
        const HWND box = WaitMessageBox(target, nullptr);
        if (Check(box != nullptr, "usage message shown after " + Number(Now() - start) + " ms")) {
            const MessageBoxView view = ReadMessageBox(box);
            CheckMessageBox(view,
                            "Incorrect usage of command line:\r - SCRIPT = \"" + tail +
                                "\"\r\rGood usage: \"pagloom.exe MyScript.TXT\"",
                            {IDOK}, "error");
            if (screenshot) {
                WaitPainted(box);
                Screenshot("usage-message");
            }
            Answer(view, IDOK, "OK");
        } else {
            ListWindows(target);
        }
        bool mainWindow = false;
        WaitFor(
            [&] {
                for (HWND window : TopWindows(target.Process.dwProcessId))
                    mainWindow = mainWindow || IsMainWindow(window);
                return !Running(target);
            },
            kWindowLimitMs);
        Check(!mainWindow, "no main window");
        CheckEnds(target, "usage dismissed");
    }
    ReleaseTarget(target);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: main_window_test PAGLOOM_EXE [SIGNAL_FOLDER]\n");
        return 2;
    }
    wchar_t full[MAX_PATH];
    GetFullPathNameW(argv[1], MAX_PATH, full, nullptr);
    PagloomExe = Narrow(full);
    if (argc > 2) {
        SignalFolder = Narrow(argv[2]);
        if (!SignalFolder.empty() && SignalFolder.back() != '\\') SignalFolder += "\\";
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    WorkFolder = Narrow(temp) + "pagloom-gui-" + Number(GetCurrentProcessId()) + "\\";
    RemoveTree(WorkFolder.substr(0, WorkFolder.size() - 1));  // left by a run that broke off
    CreateDirectoryW(Wide(WorkFolder).c_str(), nullptr);
    std::printf("pagloom.exe: %s\nwork folder: %s\n", PagloomExe.c_str(), WorkFolder.c_str());

    // The desktop window first: when pagloom.exe and this program both find
    // no desktop yet, both start one, and one of them waits 10 s for it.
    const ULONGLONG start = Now();
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    Check(desktop.right - desktop.left == 1280 && desktop.bottom - desktop.top == 800,
          "desktop " + Number(desktop.right - desktop.left) + " x " +
              Number(desktop.bottom - desktop.top) + " ready after " + Number(Now() - start) +
              " ms");
    PagloomData = LoadLibraryExW(Wide(PagloomExe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (Check(PagloomData != nullptr, "pagloom.exe loaded as a data file") &&
        Check(LayOutSite(), "test site laid out in " + SiteFolder())) {
        SetCursorPos(0, 0);
        CheckVersionResource();
        UsageMessage(WorkFolder + "missing.txt", true);
        UsageMessage(SiteFolder() + "*.txt", false);
        WindowWithoutScript();
        WindowWithScript();
        BuildButton();
        NewProjectButton();
    }
    RemoveTree(WorkFolder.substr(0, WorkFolder.size() - 1));
    std::printf("%d checks passed, %d failed, %llu ms\n", Passes, Failures, Now() - start);
    return Failures == 0 ? 0 : 1;
}
