// shell/console_window_posix.cpp -- the console stands in for the main
// window on Linux and macOS: standard input carries one command per line.
#ifndef _WIN32

#include <unistd.h>

#include <iostream>

#include "builder/builder.h"
#include "scaffold/new_project.h"
#include "shell/shell.h"

namespace {

constexpr char kMenu[] = "\npagloom: 1 help   2 new project   3 build website   q quit\n> ";

constexpr char kUnknownCommand[] =
    "pagloom: unknown command; the commands are 1 or help, 2 or new, 3 or build, q or quit\n";

enum class ConsoleCommand { Nothing, Unknown, Help, NewProject, Build, Quit };

ConsoleCommand ParseCommand(const Text& line) {
    const Text word = UpperCase(Trim(line));
    if (word.empty()) return ConsoleCommand::Nothing;
    if (word == "1" || word == "HELP") return ConsoleCommand::Help;
    if (word == "2" || word == "NEW") return ConsoleCommand::NewProject;
    if (word == "3" || word == "BUILD") return ConsoleCommand::Build;
    if (word == "Q" || word == "QUIT") return ConsoleCommand::Quit;
    return ConsoleCommand::Unknown;
}

// The new project's script is the one a later build takes, as the window's
// open dialog starts in the new project's folder.
void RunNewProjectCommand(WindowHandle owner) {
    Text created;
    if (!NewProject(owner, &created)) CommandReportedProblems = true;
    if (!created.empty()) ScriptPath = created;
}

}  // namespace

// Runs the start-up build of a script named on the command line once, then
// takes commands until "q", "quit" or the end of input. The menu prompt goes
// to standard error, and only on a terminal.
int ShowMainWindow(WindowHandle owner) {
    const bool terminal = isatty(STDIN_FILENO) != 0;
    if (!ScriptPath.empty()) RunBuildCommand(owner);
    for (;;) {
        if (terminal) std::cerr << kMenu << std::flush;
        Text line;
        if (!std::getline(std::cin, line)) break;
        switch (ParseCommand(line)) {
            case ConsoleCommand::Help:
                if (!OpenHelpDocument(owner)) CommandReportedProblems = true;
                break;
            case ConsoleCommand::NewProject:
                RunNewProjectCommand(owner);
                break;
            case ConsoleCommand::Build:
                RunBuildCommand(owner);
                break;
            case ConsoleCommand::Quit:
                return 0;
            case ConsoleCommand::Unknown:
                std::cerr << kUnknownCommand << std::flush;
                break;
            case ConsoleCommand::Nothing:
                break;
        }
    }
    return 0;
}

#endif  // !_WIN32
