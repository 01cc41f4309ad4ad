// shell/entry_console_win32.cpp -- pagloom-console.exe, the console front
// end built for Windows: pagloom-console.exe [SCRIPT] (or --version, --help,
// -h), then one command per line of standard input, as the POSIX program
// takes them. Its message boxes and file dialogs are the console's; the
// exit status is the POSIX program's.
#ifdef _WIN32

#include <windows.h>
// After windows.h:
#include <objbase.h>

#include "shell/shell.h"

// COM is initialised for the shell's "open" verb, which opens the help
// document and the served address.
int wmain() {
    UseConsoleDialogs();
    const Text tail = Trim(TextFromWide(CommandTailOf(GetCommandLineW())));
    const CommandLineStyle style{"pagloom-console.exe", true,
                                 "README.txt, beside the program, tells the rest."};
    const HRESULT com = CoInitialize(nullptr);
    const int status = RunConsoleProgram(tail, style);
    if (SUCCEEDED(com)) CoUninitialize();
    return status;
}

#endif  // _WIN32
