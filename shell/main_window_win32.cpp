// shell/main_window_win32.cpp -- the main window: a small fixed dialog with
// three picture buttons (help, new project, build), each with a balloon tip,
// run modally until it is closed. A script named on the command line is
// built once, right after the window has appeared.
#ifdef _WIN32

#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <vector>

#include "builder/builder.h"
#include "scaffold/new_project.h"
#include "shell/shell.h"

namespace {

constexpr int HelpButtonId = 1001;
constexpr int NewProjectButtonId = 1002;
constexpr int BuildButtonId = 1003;
constexpr UINT_PTR StartTimerId = 1424;
constexpr UINT kStartTimerPeriod = 100;  // milliseconds
constexpr LPARAM kTooltipMaxWidth = 300;
constexpr DWORD kTooltipStyle = TTS_ALWAYSTIP | TTS_BALLOON;  // 65
constexpr UINT kToolFlags = TTF_IDISHWND | TTF_SUBCLASS;      // 17
constexpr int kClientWidth = 416;
constexpr int kClientHeight = 168;

// The main window's dialog styles; it is created hidden (no WS_VISIBLE).
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS |
                               DS_MODALFRAME | DS_3DLOOK | DS_NOFAILCREATE | DS_SETFONT | DS_CENTER;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE;  // 0x10100
// The template's size in dialog units, only so that the created window is
// large enough to measure its frame on; the window is then sized in pixels.
constexpr short kTemplateWidth = 277;
constexpr short kTemplateHeight = 103;
// The lParam that the dialog manager hands to the WM_INITDIALOG it sends
// while it creates the still empty dialog; the start-up step has lParam 0.
constexpr LPARAM kBeingCreated = 1;

struct MainButton {
    int Id;
    const wchar_t* Picture;
    int Left;
    int Top;
    int Width;
    int Height;
    const char* Tip;
};

// In Tab order; each button is 4 pixels wider and taller than its picture.
const MainButton kButtons[] = {
    {HelpButtonId, L"BTN1", 18, 18, 116, 132, "pagloom Help"},
    {NewProjectButtonId, L"BTN2", 150, 18, 115, 132, "Create new script and templates"},
    {BuildButtonId, L"BTN3", 281, 18, 117, 132, "Build website from an existing script"},
};

HWND TooltipWindow = nullptr;
UINT_PTR StartTimer = 0;

// A 64-bit build's TOOLINFOA is 72 bytes: a tool added with the 32-bit
// size (48) gets no text and never shows its balloon.
static_assert(sizeof(void*) != 8 || sizeof(TOOLINFOA) == 72);

void AppendWord(std::vector<WORD>& words, WORD word) {
    words.push_back(word);
}

void AppendDword(std::vector<WORD>& words, DWORD value) {
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
}

// The in-memory dialog template: no controls, no menu, the default dialog
// class, an empty caption, and the dialog font. Words in a vector, whose
// storage is aligned well beyond the DWORD that the dialog manager needs.
std::vector<WORD> MainWindowTemplate() {
    std::vector<WORD> words;
    AppendDword(words, kWindowStyle);
    AppendDword(words, kWindowExStyle);
    AppendWord(words, 0);  // no controls
    AppendWord(words, 0);  // x
    AppendWord(words, 0);  // y
    AppendWord(words, static_cast<WORD>(kTemplateWidth));
    AppendWord(words, static_cast<WORD>(kTemplateHeight));
    AppendWord(words, 0);  // no menu
    AppendWord(words, 0);  // the default dialog class
    AppendWord(words, 0);  // empty caption
    AppendWord(words, 8);  // point size
    for (const wchar_t* face = L"MS Shell Dlg"; *face != 0; ++face)
        AppendWord(words, static_cast<WORD>(*face));
    AppendWord(words, 0);
    return words;
}

// The one tooltip window of the program, created on first use with the
// parent (or else the active window) as its owner. None when there is no
// owner or creation fails; a later call then tries again.
HWND GetTooltipWindow(HWND parent) {
    if (TooltipWindow != nullptr) return TooltipWindow;
    if (parent == nullptr) parent = GetActiveWindow();
    if (parent == nullptr) return nullptr;
    TooltipWindow = CreateWindowExA(0, "tooltips_class32", "", kTooltipStyle, 0, 0, 0, 0, parent,
                                    nullptr, GetModuleHandleA(nullptr), nullptr);
    if (TooltipWindow != nullptr) {
        SendMessageA(TooltipWindow, TTM_SETMAXTIPWIDTH, 0, kTooltipMaxWidth);
    }
    return TooltipWindow;
}

TOOLINFOA ToolOf(HWND control) {
    TOOLINFOA tool = {};
    tool.cbSize = sizeof(TOOLINFOA);
    tool.uFlags = kToolFlags;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    return tool;
}

// Gives the control its tip, replacing a tip it has; "|" in the text is a
// line break. The tooltip window keeps its own copy of the text. True when
// the tool was added.
bool SetControlTooltip(HWND control, const Text& text) {
    HWND tooltip = GetTooltipWindow(GetParent(control));
    if (tooltip == nullptr) return false;
    Text tip = ReplaceAll(text, "|", "\r");
    TOOLINFOA tool = ToolOf(control);
    if (SendMessageA(tooltip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool))) {
        SendMessageA(tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    tool = ToolOf(control);
    tool.lpszText = tip.data();
    return SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
}

// The start-up step: the tips, then the 100 ms timer and one posted timer
// message, which is the first message the loop takes.
void StartUp(HWND window) {
    for (const MainButton& button : kButtons)
        SetControlTooltip(GetDlgItem(window, button.Id), button.Tip);
    StartTimer = SetTimer(window, StartTimerId, kStartTimerPeriod, nullptr);
    PostMessageA(window, WM_TIMER, StartTimerId, 0);
}

void RunCommand(HWND window, int id) {
    switch (id) {
        case HelpButtonId:
            OpenHelpDocument(window, false);
            break;
        case NewProjectButtonId:
            NewProject(window);
            break;
        case BuildButtonId:
            RunBuildCommand(window);
            break;
        default:
            break;  // IDCANCEL from Esc, among others
    }
}

// The main window's dialog procedure. WM_CLOSE (the close button, the
// system menu's Close, Alt+F4) destroys the window: left to the dialog
// manager it would become IDCANCEL, which, like Esc, does nothing here.
// Every other message is left to the default dialog processing (result 0).
INT_PTR CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            if (lParam != kBeingCreated) StartUp(window);
            break;
        case WM_TIMER:
            KillTimer(window, StartTimer);
            if (!ScriptPath.empty()) RunBuildCommand(window);
            break;
        case WM_COMMAND:
            RunCommand(window, LOWORD(wParam));
            break;
        case WM_CLOSE:
            DestroyWindow(window);
            return TRUE;
        default:
            break;
    }
    return 0;
}

// The outer size for the client size, measured on the created window, and
// the position that centres it on the work area (0 where it would go below).
void PlaceMainWindow(HWND window) {
    RECT outer;
    RECT client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int width = kClientWidth + (outer.right - outer.left) - (client.right - client.left);
    const int height = kClientHeight + (outer.bottom - outer.top) - (client.bottom - client.top);
    RECT work = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int left = (work.left + work.right - width) / 2;
    int top = (work.top + work.bottom - height) / 2;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void AddButtons(HWND window, HINSTANCE instance) {
    for (const MainButton& button : kButtons) {
        HWND control = CreateWindowExW(
            0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_BITMAP,
            button.Left, button.Top, button.Width, button.Height, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(button.Id)), instance, nullptr);
        HANDLE picture =
            LoadImageW(instance, button.Picture, IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS);
        SendMessageW(control, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    }
}

void SetIcons(HWND window, HINSTANCE instance) {
    HANDLE bigIcon = LoadImageW(instance, L"AICO", IMAGE_ICON, 32, 32, 0);
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    HANDLE smallIcon = LoadImageW(instance, L"AICO", IMAGE_ICON, 16, 16, 0);
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}

}  // namespace

// Builds the main window and runs it until it has been destroyed; Tab and
// Space reach the buttons through IsDialogMessageA. Gives 0.
int ShowMainWindow(WindowHandle owner) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::vector<WORD> dialogTemplate = MainWindowTemplate();
    HWND window = CreateDialogIndirectParamW(
        instance, reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
        static_cast<HWND>(owner), MainWindowProc, kBeingCreated);
    if (window == nullptr) return 0;
    SetWindowTextW(window, L"pagloom");
    PlaceMainWindow(window);
    AddButtons(window, instance);
    SetIcons(window, instance);
    SetForegroundWindow(window);
    MainWindowProc(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(window), 0);
    ShowWindow(window, SW_SHOW);
    MSG message;
    while (IsWindow(window)) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
        if (!IsDialogMessageA(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return 0;
}

#endif  // _WIN32
