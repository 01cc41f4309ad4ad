// builder/build_state.h -- the program-wide texts and the record that one
// build creates, hands to every block writer, and drops when it ends.
#pragma once

#include <vector>

#include "builder/file_cache.h"
#include "common/output_file.h"
#include "common/platform.h"
#include "common/problems.h"
#include "common/text.h"

// The site script to build; set from the command line or the open dialog.
extern Text ScriptPath;
// The site's name from the last "WEBSITE:" line built; kept between builds.
extern Text SiteName;

struct BuildState {
    // The split script: line breaks turned into zero bytes, and where each
    // line starts. The lines are read in place, never copied out.
    Text ScriptText;
    std::vector<size_t> LineStarts;

    // Derived from ScriptPath when the build starts.
    Text ProjectFolder;  // with its trailing backslash, or empty
    Text BaseName;

    Text SiteDescription;

    // The page registry, one entry per page started so far.
    std::vector<Text> PageName;
    std::vector<Text> PageTitle;
    std::vector<Text> PageBalloon;
    int CurrentPage = -1;
    int PageCount = 0;
    OutputFile PageFile;

    int GalleryCounter = 0;
    bool ListOpen = false;

    ProblemList Problems;

    // The folders listed and the files read so far, kept for the rest of
    // the build (builder/file_cache.cpp).
    FileCache Cache;

    // The texts in which a template is filled, page after page; kept so
    // that their room is allocated once for the whole build.
    Text Filled;
    Text Spare;
};

// builder/project_files.cpp
Text PathFolder(Text path);
Text PathFileName(Text path);
Text ScriptBaseName(const Text& scriptPath);
bool ReadWholeFile(Text path, Text& text);
bool ReadScriptLines(Text path, Text& text, std::vector<size_t>& lineStarts);
size_t LineCount(const BuildState& state);
TextView LineAt(const BuildState& state, size_t index);
// Reads a template or included body of the project; a file that cannot be
// opened at all is a "cannot read" problem.
bool ReadProjectFile(BuildState& state, const Text& path, Text& text);
// Output files of the build: a failure to open or write is a problem.
void OpenBuildOutput(BuildState& state, const Text& path, OutputFile& file);
void CloseBuildOutput(BuildState& state, OutputFile& file);
// The pictures of the project's img folder that match a pattern.
Text FirstPictureMatch(BuildState& state, const Text& pathPattern);
std::vector<Text> ListPictures(BuildState& state, const Text& pathPattern);
// False for a name from the script that would reach outside the project:
// absolute, with a drive, or with a ".." component.
bool NameStaysInProject(TextView name);

// builder/build_site.cpp
bool BuildScript(const Text& scriptPath, Text& message);
bool BuildScript(const Text& scriptPath, Text& message, BuildState& finished);
bool BuildSite(WindowHandle owner);
Text PageLetter(int pageIndex);

// The block writers.
size_t WriteParagraph(BuildState& state, size_t firstLine);
void WriteInlineImages(BuildState& state, TextView line);
void WriteScreenshotGallery(BuildState& state, TextView line);
void WriteDownloadBlock(BuildState& state, TextView line);
Text DownloadInstructions(TextView line, const Text& pageName);
void WriteIncludedBody(BuildState& state, TextView line);
void WriteRedirectPage(BuildState& state, TextView line);
void WriteIndexPage(BuildState& state);
