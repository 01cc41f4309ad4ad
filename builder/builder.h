// builder/builder.h -- the site builder as the rest of the program sees it.
#pragma once

#include <vector>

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
// The files of a built site as the publish sends them: every file the
// build wrote and every file of the project that a written page links, but
// never the script, the templates or the publish's own target file.
struct SiteFiles {
    Text Folder;              // the project folder in UTF-8, with its separator, or empty
    std::vector<Text> Names;  // relative, "/" between names, UTF-8, sorted, each once
};

// Where the publish remembers its target: <base>.publish.txt beside the
// script.
Text PublishTargetPath(const Text& scriptPath);

// Its two steps: the question for a script when ScriptPath is empty (false
// when it was cancelled), and the build of a script with its completion
// message, which it also gives in UTF-8 when asked for, and the site's
// files.
bool ChooseScriptPath(WindowHandle owner);
bool BuildAndShow(WindowHandle owner, const Text& scriptPath, Text* messageInUtf8 = nullptr,
                  SiteFiles* site = nullptr);
