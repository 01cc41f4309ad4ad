// common/command_dialogs.h -- what the build and new-project commands share:
// the text-file dialog they ask with, and the message they close with.
#pragma once

#include "common/platform.h"

// A file dialog for a site script, moved to the owner's corner less 100, 100.
inline FileDialogRequest ScriptFileDialog(WindowHandle owner, const Text& title,
                                          const Text& defaultExtension, unsigned flags) {
    FileDialogRequest request;
    request.Owner = owner;
    request.OffsetX = -100;
    request.OffsetY = -100;
    request.Title = title;
    request.Filter = {{"Text file (*.TXT)", "*.TXT"}};
    request.DefaultExtension = defaultExtension;
    request.Flags = flags;
    return request;
}

// The closing message of a command: task-modal, with the information icon,
// or the warning icon when it lists problems.
inline void ShowClosingMessage(WindowHandle owner, const Text& text, bool complete) {
    const unsigned icon = complete ? MessageIconInformation : MessageIconWarning;
    ShowMessage(owner, text, MessageOk | icon | MessageTaskModal);
}
