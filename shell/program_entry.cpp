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
