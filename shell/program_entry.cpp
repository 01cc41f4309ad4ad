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

// Built with += alone: gcc 12 warns falsely (-Wrestrict) of a literal
// joined to a temporary text at -O2 and above.
Text HelpText(const CommandLineStyle& style) {
    const Text name = style.ProgramName;
    Text help = name;
    help += " " PAGLOOM_VERSION
            " builds a static, mobile-friendly website (jQuery Mobile 1.2 markup)\n"
            "from one plain-text site script and three HTML templates: a page per page\n"
            "block, screenshot galleries, inline pictures, download blocks, redirect\n"
            "pages and an index page.\n\n";
    help += "Usage: " + name + " [SCRIPT]\n";
    help += "       " + name + " --version\n";
    help += "       " + name + " --help | -h\n";
    help +=
        "\n"
        "The arguments, joined by spaces, name the site script, which is built at\n"
        "once. Then standard input takes one command per line:\n"
        "  1, help      write the help document and open it\n"
        "  2, new       create a new project; the next line is the path of its script\n"
        "  3, build     build the script (the next line names one when none was given)\n"
        "  4, serve     build, serve the project on http://127.0.0.1:8470/ (or the next\n"
        "               free port) and rebuild it on every change, until q\n"
        "  5, publish   build, then send the site's new and changed files to the target\n"
        "               kept in <base>.publish.txt (asked for the first time); 5 -n\n"
        "               lists what it would send\n"
        "  q, quit      stop; so does the end of input\n"
        "\n"
        "Environment:\n"
        "  PAGLOOM_NO_BROWSER   when set, serve opens no browser\n"
        "  PAGLOOM_WATCH_POLL   when set, serve polls the project for changes instead\n"
        "                       of asking the system (for a network share)\n"
        "\n"
        "Exit status: 0 when every command went through (warnings alone included),\n"
        "1 when a command listed problems, 2 when the script named does not exist.\n"
        "\n"
        "The help document \"pagloom help.rtf\" tells every tag of a script and every\n"
        "keyword of the templates; the help command writes it into";
    bool first = true;
    for (const Text& folder : UserDocumentFolders()) {
        help += first ? "\n  " : "\n  or else ";
        help += PlatformPathText(folder);
        first = false;
    }
    if (style.FullDescription != nullptr) {
        help += '\n';
        help += style.FullDescription;
    }
    return help;
}

// The whole trimmed tail "--version" gives the program's name and version;
// "--help" or "-h" gives the help text. Each only when no file of that name
// exists: a script may be called anything, and then it is built. False for
// any other tail.
bool ConsoleInformation(const Text& commandTail, const CommandLineStyle& style, Text& text) {
    const bool version = commandTail == "--version";
    const bool help = commandTail == "--help" || commandTail == "-h";
    if ((!version && !help) || PathExists(commandTail)) return false;
    text = version ? Text("pagloom ") + PAGLOOM_VERSION : HelpText(style);
    return true;
}

// The console programs' start: "--version" and "--help" are answered on
// standard output with exit status 0; any other tail runs the program.
int RunConsoleProgram(const Text& commandTail, const CommandLineStyle& style) {
    Text information;
    if (ConsoleInformation(commandTail, style, information)) {
        ShowMessage(nullptr, information, MessageOk);
        return 0;
    }
    return static_cast<int>(RunProgram(commandTail, style));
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
