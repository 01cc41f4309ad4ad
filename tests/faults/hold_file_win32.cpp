// tests/faults/hold_file_win32.cpp -- another program that holds a file
// open and shares it with nobody, for the builds of held_files_win32_test:
//
//   pagloom_hold_file.exe PATH READY
//
// Opens PATH for reading and writing with share mode 0 (created when
// missing), then creates the file READY to say so, and holds PATH until it
// is ended, at most two minutes.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    HANDLE held = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 3;
    HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 4;
    CloseHandle(ready);
    Sleep(120000);
    CloseHandle(held);
    return 0;
}
