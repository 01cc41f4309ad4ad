// shell/program_entry.cpp -- what the program does with its command line:
// remember an existing script, or refuse a name that does not exist.
#include "builder/builder.h"
#include "shell/shell.h"

bool CommandReportedProblems = false;

Text UsageMessage(const Text& scriptPath, const CommandLineStyle& style) {
    const Text name = style.ProgramName;
    Text message;
    if (style.NamesMissingScript)
        message = name + ": " + scriptPath + ": No such file or directory\r";
    return message + "Incorrect usage of command line:\r - SCRIPT = \"" + scriptPath +
           "\"\r\rGood usage: \"" + name + " MyScript.TXT\"";
}

// The whole trimmed tail "--version" gives the program's name and version;
// "--help" or "-h" gives the usage message without the line that names a
// missing script. Each only when no file of that name exists: a script may
// be called anything, and then it is built. False for any other tail.
bool ConsoleInformation(const Text& commandTail, const CommandLineStyle& style, Text& text) {
    const bool version = commandTail == "--version";
    const bool help = commandTail == "--help" || commandTail == "-h";
    if ((!version && !help) || PathExists(commandTail)) return false;
    if (version) {
        text = Text("pagloom ") + PAGLOOM_VERSION;
    } else {
        CommandLineStyle usage = style;
        usage.NamesMissingScript = false;
        text = UsageMessage(commandTail, usage);
    }
    return true;
}

RunOutcome RunProgram(const Text& commandTail, const CommandLineStyle& style) {
    if (!commandTail.empty()) {
        ScriptPath = Trim(commandTail);
        if (!PathExists(ScriptPath)) {
            ShowMessage(nullptr, UsageMessage(ScriptPath, style), MessageOk | MessageIconError);
            return RunOutcome::UsageShown;
        }
    }
    ShowMainWindow(nullptr);
    return CommandReportedProblems ? RunOutcome::Problems : RunOutcome::Completed;
}

bool RunBuildCommand(WindowHandle owner) {
    const bool complete = BuildSite(owner);
    if (!complete) CommandReportedProblems = true;
    return complete;
}
