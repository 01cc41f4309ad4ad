// shell/command_tail.cpp -- the command-line tail: what follows the
// program's own path on the command line the system gives the program.
#include "shell/shell.h"

// The program's path is skipped as the system writes it. A command line
// that begins with a double quote: up to and including the next double
// quote, then every space. Otherwise: up to the first character of code 32
// or below; a space there is skipped with every space after it, while a
// control character (a TAB) is kept as the tail's first character. A quote
// that is never closed leaves no tail.
std::wstring CommandTailOf(const std::wstring& commandLine) {
    const size_t length = commandLine.size();
    size_t at = 0;
    if (length > 0 && commandLine[0] == L'"') {
        const size_t quote = commandLine.find(L'"', 1);
        at = quote == std::wstring::npos ? length : quote + 1;
    } else {
        while (at < length && commandLine[at] > L' ')
            ++at;
        if (at < length && commandLine[at] != L' ') return commandLine.substr(at);
    }
    while (at < length && commandLine[at] == L' ')
        ++at;
    return commandLine.substr(at);
}
