// shell/help_document.cpp -- the help command.
#include "common/command_dialogs.h"
#include "common/problems.h"
#include "common/resources.h"
#include "shell/shell.h"

// Writes the help document afresh beside the program and hands it to the
// system's viewer; returns at once. A document that cannot be written is
// named in a message, and nothing is opened.
bool OpenHelpDocument(WindowHandle owner) {
    const Text helpPath = ExeFolder() + "pagloom help.rtf";
    RemoveFile(helpPath);
    if (!ExtractResource("WHELP", helpPath)) {
        ShowClosingMessage(owner, ProblemCannotWrite(helpPath), false);
        return false;
    }
    OpenWithSystemViewer(helpPath);
    return true;
}
