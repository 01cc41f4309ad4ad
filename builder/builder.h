// builder/builder.h -- the site builder as the rest of the program sees it.
#pragma once

#include "common/platform.h"

// The site script to build; set from the command line or the open dialog.
extern Text ScriptPath;
// The site's name from the last "WEBSITE:" line built; kept between builds.
extern Text SiteName;

// Builds one script from start to end and gives the completion message.
// True when nothing failed.
bool BuildScript(const Text& scriptPath, Text& message);
// The build command: builds ScriptPath, asking for a script first when none
// is named, and shows the completion message. False when it listed
// problems.
bool BuildSite(WindowHandle owner);
// Its two steps: the question for a script when ScriptPath is empty (false
// when it was cancelled), and the build of a script with its completion
// message, which it also gives in UTF-8 when asked for.
bool ChooseScriptPath(WindowHandle owner);
bool BuildAndShow(WindowHandle owner, const Text& scriptPath, Text* messageInUtf8 = nullptr);
