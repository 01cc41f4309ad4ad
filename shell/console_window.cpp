// shell/console_window.cpp -- the console stands in for the main window:
// standard input carries one command per line. The POSIX program's, and
// pagloom-console.exe's on Windows.
#include <mutex>

#include "builder/builder.h"
#include "publish/publish.h"
#include "scaffold/new_project.h"
#include "serve/serve.h"
#include "shell/shell.h"

namespace {

constexpr char kMenu[] =
    "\npagloom: 1 help   2 new project   3 build website   4 serve   5 publish   q quit\n> ";

constexpr char kUnknownCommand[] =
    "pagloom: unknown command; the commands are 1 or help, 2 or new, 3 or build, 4 or serve, 5 "
    "or publish (5 -n: what it would send), q or quit\n";

enum class ConsoleCommand {
    Nothing,
    Unknown,
    Help,
    NewProject,
    Build,
    Serve,
    Publish,
    PublishDryRun,
    Quit
};

ConsoleCommand ParseCommand(const Text& line) {
    const Text word = UpperCase(Trim(line));
    if (word.empty()) return ConsoleCommand::Nothing;
    if (word == "1" || word == "HELP") return ConsoleCommand::Help;
    if (word == "2" || word == "NEW") return ConsoleCommand::NewProject;
    if (word == "3" || word == "BUILD") return ConsoleCommand::Build;
    if (word == "4" || word == "SERVE") return ConsoleCommand::Serve;
    if (word == "5" || word == "PUBLISH") return ConsoleCommand::Publish;
    if (word == "5 -N" || word == "PUBLISH -N") return ConsoleCommand::PublishDryRun;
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

// The publish takes the site that its build wrote: while the script is
// served, a build of the preview's, which the open pages reload.
void RunPublishCommand(WindowHandle owner, bool dryRun) {
    if (!ChooseScriptPath(owner)) return;
    SiteFiles site;
    const bool built = BuildForCommand(owner, site);
    if (!PublishSite(owner, built, site, dryRun)) CommandReportedProblems = true;
}

// One command, while no rebuild on a change runs; a build of the served
// script is announced to the open pages.
void RunCommand(WindowHandle owner, ConsoleCommand command) {
    std::lock_guard<std::mutex> hold(CommandLock);
    switch (command) {
        case ConsoleCommand::Help:
            if (!OpenHelpDocument(owner, true)) CommandReportedProblems = true;
            break;
        case ConsoleCommand::NewProject:
            RunNewProjectCommand(owner);
            break;
        case ConsoleCommand::Build:
            if (IsServing()) {
                if (!BuildServedSite(owner)) CommandReportedProblems = true;
            } else {
                RunBuildCommand(owner);
            }
            break;
        case ConsoleCommand::Serve:
            if (!ServeSite(owner)) CommandReportedProblems = true;
            break;
        case ConsoleCommand::Publish:
        case ConsoleCommand::PublishDryRun:
            RunPublishCommand(owner, command == ConsoleCommand::PublishDryRun);
            break;
        case ConsoleCommand::Unknown:
            WriteConsoleText(kUnknownCommand, true);
            break;
        case ConsoleCommand::Nothing:
        case ConsoleCommand::Quit:
            break;
    }
}

}  // namespace

// Runs the start-up build of a script named on the command line once, then
// takes commands until "q", "quit" or the end of input, which also end the
// serving. The menu prompt goes to standard error, and only on a terminal.
int ShowMainWindow(WindowHandle owner) {
    const bool terminal = InputIsTerminal();
    if (!ScriptPath.empty()) RunCommand(owner, ConsoleCommand::Build);
    for (;;) {
        if (terminal) WriteConsoleText(kMenu, true);
        Text line;
        if (!ReadInputLine(line)) break;
        const ConsoleCommand command = ParseCommand(line);
        if (command == ConsoleCommand::Quit) break;
        RunCommand(owner, command);
    }
    if (!StopServing()) CommandReportedProblems = true;
    return 0;
}
