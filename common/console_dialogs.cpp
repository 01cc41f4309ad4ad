// common/console_dialogs.cpp -- message boxes and file dialogs as lines of
// standard output and standard input, through the platform's console verbs.
#include "common/console_dialogs.h"

namespace {

bool NamesAFile(const Text& path) {
    FileIdentity folder;
    return PathExists(path) && !FolderIdentity(path, folder);
}

}  // namespace

// A question's empty answer (Enter) is its default button's; the end of
// input, and any answer but yes or no, is No.
int ConsoleMessage(const Text& text, unsigned flags) {
    const bool error = (flags & 0xF0) == MessageIconError;
    WriteConsoleText(WithLineFeeds(text) + "\n", error);
    if ((flags & 0xF) != MessageYesNo) return MessageAnswerOk;
    const bool yesByDefault = (flags & MessageDefaultSecond) == 0;
    if (InputIsTerminal()) WriteConsoleText(yesByDefault ? "[Y/n] " : "[y/N] ", true);
    Text answer;
    if (!ReadInputLine(answer)) return MessageAnswerNo;
    const Text word = UpperCase(Trim(answer));
    if (word.empty()) return yesByDefault ? MessageAnswerYes : MessageAnswerNo;
    return (word == "Y" || word == "YES") ? MessageAnswerYes : MessageAnswerNo;
}

// The prompt, the dialog's title, goes to standard error on a terminal only.
Text ConsoleAskForPath(const FileDialogRequest& request) {
    for (;;) {
        if (InputIsTerminal()) WriteConsoleText(request.Title + ": ", true);
        Text line;
        if (!ReadInputLine(line) || line.empty()) return Text();
        if ((request.Flags & DialogFileMustExist) != 0 && !NamesAFile(line)) {
            WriteConsoleText(line + "\nFile not found. Check the file name and try again.\n", true);
            continue;
        }
        return line;
    }
}
