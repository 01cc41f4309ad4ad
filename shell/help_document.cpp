// shell/help_document.cpp -- the help command.
#include "common/command_dialogs.h"
#include "common/output_file.h"
#include "common/problems.h"
#include "shell/shell.h"

namespace {

constexpr char kHelpFileName[] = "pagloom help.rtf";

// Makes the folder and each missing folder above it; true when it is there.
bool MakeFolderWithParents(const Text& folder) {
    for (size_t at = 1; at < folder.size(); ++at) {
        if (folder[at] == '/' || folder[at] == '\\') MakeFolder(folder.substr(0, at));
    }
    return MakeFolder(folder);
}

}  // namespace

bool WriteHelpDocument(const std::vector<Text>& folders, Text& helpPath) {
    helpPath = kHelpFileName;
    for (const Text& folder : folders) {
        helpPath = folder + kHelpFileName;
        MakeFolderWithParents(folder);
        RemoveFile(helpPath);
        if (ExtractResource("WHELP", helpPath)) return true;
    }
    return false;
}

// Writes the help document afresh where the user may write and hands it to
// the system's viewer. A document that cannot be written is a problem, and
// nothing is opened; one the viewer did not open is named with a word of
// advice, and a console names the one it opened too.
bool OpenHelpDocument(WindowHandle owner, bool namesDocument) {
    Text helpPath;
    if (!WriteHelpDocument(UserDocumentFolders(), helpPath)) {
        ShowClosingMessage(owner, ProblemCannotWrite(helpPath), false);
        return false;
    }
    const Text shownPath = PlatformPathText(helpPath);
    if (!OpenWithSystemViewer(helpPath)) {
        ShowMessage(owner,
                    "The help document is " + shownPath +
                        "\rThe system could not open it: open it with a word processor.",
                    MessageOk | MessageIconWarning | MessageTaskModal);
    } else if (namesDocument) {
        ShowMessage(owner, "The help document is " + shownPath, MessageOk);
    }
    return true;
}
