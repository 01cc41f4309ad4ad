// shell/shell.h -- the application shell: the entry, the main window and its
// three commands.
#pragma once

#include "common/platform.h"

// How a run of the program went, for the console front end's exit status
// (the Windows program always ends with 0).
enum class RunOutcome { Completed = 0, Problems = 1, UsageShown = 2 };

// How the program speaks of its command line: the name its usage message
// gives it, and whether a script that does not exist is first named in the
// console's usual "pagloom: PATH: No such file or directory" line.
struct CommandLineStyle {
    const char* ProgramName;
    bool NamesMissingScript;
    // Where --help sends the reader for the whole description.
    const char* FullDescription = nullptr;
};

// Takes the command-line tail: an empty one opens the window; otherwise the
// trimmed tail is the script path, which must exist.
RunOutcome RunProgram(const Text& commandTail, const CommandLineStyle& style);
int RunConsoleProgram(const Text& commandTail, const CommandLineStyle& style);
// The command-line tail of a command line as the system gives it
// (GetCommandLineW): the program's own path and the spaces behind it
// skipped.
std::wstring CommandTailOf(const std::wstring& commandLine);
Text UsageMessage(const Text& scriptPath, const CommandLineStyle& style);
// The console's --help text: what the program does, how it is called, its
// commands, environment and exit statuses, and where to read more.
Text HelpText(const CommandLineStyle& style);
// The console's --version, --help and -h: what to print instead of a run.
bool ConsoleInformation(const Text& commandTail, const CommandLineStyle& style, Text& text);

// Builds and runs the main window until it is closed; gives its end value.
int ShowMainWindow(WindowHandle owner);

// The help and build commands (the new-project command is
// scaffold/new_project.h). Each gives false when it reported problems. The
// help command names the document it wrote when asked to (the consoles) or
// when the system did not open it.
bool OpenHelpDocument(WindowHandle owner, bool namesDocument);
// Writes the help document into the first of the folders where it can be
// written, making the folder when it is missing; the path is the one
// written, or the last one tried.
bool WriteHelpDocument(const std::vector<Text>& folders, Text& helpPath);
bool RunBuildCommand(WindowHandle owner);

// Set when a command of this run reported problems.
extern bool CommandReportedProblems;
