// shell/entry_posix.cpp -- the console program: pagloom [SCRIPT], or
// pagloom --version, --help or -h. The arguments joined by single spaces
// and trimmed are the command-line tail.
#ifndef _WIN32

#include "shell/shell.h"

int main(int argc, char** argv) {
    Text tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    tail = Trim(tail);
    const CommandLineStyle style{"pagloom", true, "The manual page: man pagloom."};
    return RunConsoleProgram(tail, style);
}

#endif  // !_WIN32
