// shell/entry_win32.cpp -- the Windows program's entry: COM and the common
// controls, the command-line tail, then the portable entry logic. The exit
// code is 0 on every path.
#ifdef _WIN32

#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <objbase.h>

#include "shell/shell.h"

// The common controls are initialised before any window exists, with the
// bar classes that hold the tooltip class of the main window.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const HRESULT com = CoInitialize(nullptr);
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_BAR_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    RunProgram(TextFromWide(CommandTailOf(GetCommandLineW())),
               CommandLineStyle{"pagloom.exe", false});
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

#endif  // _WIN32
