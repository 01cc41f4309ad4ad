// shell/embedded_resources.cpp -- copying embedded resources out into files,
// and the help command.
#include "shell/embedded_resources.h"

#include "common/command_dialogs.h"
#include "common/output_file.h"
#include "common/problems.h"
#include "shell/shell.h"

// Writes the raw-data resource's bytes, every one as it is, as the whole
// content of the file. False when there is no such resource (nothing is
// written then) or when the file could not be opened or written.
bool ExtractResource(const Text& name, const Text& path) {
    Text bytes;
    if (!LoadEmbeddedResource(name, bytes)) return false;
    return WriteWholeFile(path, bytes);
}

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
