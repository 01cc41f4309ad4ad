// shell/entry_posix.cpp -- the console program: pagloom [SCRIPT]. The
// arguments joined by single spaces are the command-line tail.
#ifndef _WIN32

#include "shell/shell.h"

int main(int argc, char** argv) {
    Text tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return static_cast<int>(RunProgram(Trim(tail), CommandLineStyle{"pagloom", true}));
}

#endif  // !_WIN32
