// common/console_dialogs.h -- the message boxes and file dialogs of a
// console program: the POSIX layer's always, the Windows layer's in
// pagloom-console.exe (UseConsoleDialogs).
#pragma once

#include "common/platform.h"

// The text on standard output (an error box's on standard error), every CR
// a line break; a Yes/No question then reads one answer line, and anything
// but "y" or "yes" (in any letter case) or the end of input is No.
int ConsoleMessage(const Text& text, unsigned flags);
// One line typed on standard input is the chosen path; an empty line or
// the end of input is a cancel. A dialog for an existing file asks again
// after a path that names no file.
Text ConsoleAskForPath(const FileDialogRequest& request);
