// builder/builder.h -- the site builder as the rest of the program sees it.
#pragma once

#include <vector>

#include "common/platform.h"

// The site script to build; set from the command line or the open dialog.
extern Text ScriptPath;
// The site's name from the last "WEBSITE:" line built; kept between builds.
extern Text SiteName;

// The names of a project's files, decided here for the build and for the
// new-project command. Paths are put together with "\" (the platform layer
// takes "/" for it where it must); a folder ends with its separator or is
// empty.
//
// The site script <base>.build.txt: its base name is its file name up to,
// not including, its first ".".
constexpr TextView kScriptSuffix = ".build.txt";
Text ScriptBaseName(TextView scriptPath);
// The templates folder beside the script, which holds the page templates
// <base><suffix> and the included bodies.
constexpr TextView kTemplatesFolder = "templates";
constexpr TextView kHeaderSuffix = ".header.html";
constexpr TextView kFooterSuffix = ".footer.html";
constexpr TextView kDownloadSuffix = ".donate+download.html";
Text TemplatePath(TextView folder, TextView name);
// The img folder beside the script. A page's logo is the first picture
// <page name>_logo.*, the index page's icon the first <base>.* there.
constexpr TextView kPictureFolder = "img";
constexpr TextView kLogoSuffix = "_logo.*";
constexpr TextView kSiteIconSuffix = ".*";
Text PicturePath(TextView folder, TextView name);
// The popups' smaller copies of their wide pictures, in img\sized\:
// <picture's file name>.<width>.webp, for each of these widths that is
// narrower than the picture.
constexpr TextView kSizedFolder = "sized";
constexpr int kSizedWidths[] = {480, 960};
Text SizedCopyName(TextView picture, int width);
// The file of the page with this index (from 0), as the pages link it:
// page<N>.html, N from 1.
constexpr TextView kPageFileStart = "page";
constexpr TextView kPageFileEnd = ".html";
Text PageFileName(long long pageIndex);
// The number N of a name the build writes as a page, "page<N>.html" with
// N from 1 and no leading zero, in any letter case; 0 for any other name.
long long PageNumberOf(TextView name);
// Every warning of the last build whose message could not show them all:
// <base>.warnings.txt beside the script, one a line.
constexpr TextView kWarningsSuffix = ".warnings.txt";
Text WarningsFilePath(const Text& scriptPath);
// What the project's pictures show: <base>.captions.txt beside the script,
// one line a picture: its file name, a tab or " = ", its text.
constexpr TextView kCaptionsSuffix = ".captions.txt";
Text CaptionsFilePath(const Text& scriptPath);
// The index page, which lists every page.
constexpr TextView kIndexFileName = "index.html";

// Builds one script from start to end and gives the completion message.
// True when nothing failed.
bool BuildScript(const Text& scriptPath, Text& message);
// The build command: builds ScriptPath, asking for a script first when none
// is named, and shows the completion message. False when it listed
// problems.
bool BuildSite(WindowHandle owner);
// The files of a built site as the publish sends them: every file the
// build wrote and every file of the project that a written page links, but
// never the script, the templates or the publish's own target file, nor a
// name that no host can be handed whole (a control character in it).
struct SiteFiles {
    Text Folder;                    // the project folder in UTF-8, with its separator, or empty
    std::vector<Text> Names;        // relative, "/" between names, UTF-8, sorted, each once
    long long PageCount = 0;        // the pages the build wrote, the index not counted
    std::vector<Text> Unpublished;  // lines that name linked files not sent, and why
};

// Where the publish remembers its target: <base>.publish.txt beside the
// script.
Text PublishTargetPath(const Text& scriptPath);

// What a build hands on beside its completion message box: the message in
// UTF-8, and whether it lists problems or warnings.
struct BuildOutcome {
    Text MessageInUtf8;
    bool Listed = false;
};

// Its two steps: the question for a script when ScriptPath is empty (false
// when it was cancelled), and the build of a script with its completion
// message, which also gives its outcome and the site's files when asked
// for.
bool ChooseScriptPath(WindowHandle owner);
bool BuildAndShow(WindowHandle owner, const Text& scriptPath, BuildOutcome* outcome = nullptr,
                  SiteFiles* site = nullptr);
