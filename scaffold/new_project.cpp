// scaffold/new_project.cpp -- the new-project command: asks where the new
// site script goes, then lays out the project folder with the sample script,
// the default templates and the files they refer to, from the program's
// resources.
#include <algorithm>
#include <vector>

#include "builder/builder.h"
#include "common/command_dialogs.h"
#include "common/output_file.h"
#include "common/problems.h"
#include "scaffold/new_project.h"

namespace {

struct ProjectFile {
    Text Path;
    const char* Resource;
};

std::vector<ProjectFile> DefaultFiles(const Text& folder, const Text& base) {
    return {
        {folder + base + Text(kScriptSuffix), "WSCRIPT"},
        {TemplatePath(folder, base + Text(kHeaderSuffix)), "WHEADER"},
        {TemplatePath(folder, base + Text(kFooterSuffix)), "WFOOTER"},
        {TemplatePath(folder, base + Text(kDownloadSuffix)), "WDONDOL"},
    };
}

// The file's path in the project folder, as the system writes it.
Text NameInProject(const ProjectFile& file, const Text& folder) {
    return PlatformPathText(file.Path.substr(folder.size()));
}

// The files that the default templates refer to: the pages' script for
// in-page links and the download block's picture.
std::vector<ProjectFile> SupportFiles(const Text& folder) {
    return {
        {folder + "jquery.anchor.js", "WANCHOR"},
        {PicturePath(folder, "zip.png"), "WZIPPNG"},
    };
}

// The example project's files for the sample script's pages: their logos,
// screenshots and inline pictures, and a small archive for each download
// block, so that a new project's first build has nothing to warn of.
struct ExampleFile {
    TextView Folder;
    const char* Name;
    const char* Resource;
};
constexpr ExampleFile kExampleFiles[] = {
    {kPictureFolder, "MySoft1_logo.png", "WEXIMG01"},
    {kPictureFolder, "MySoft1_screenshot1.png", "WEXIMG02"},
    {kPictureFolder, "MySoft1_screenshot2.png", "WEXIMG03"},
    {kPictureFolder, "MySoft2_logo.png", "WEXIMG04"},
    {kPictureFolder, "MySoft2_img1.png", "WEXIMG05"},
    {kPictureFolder, "MySoft2_img2.png", "WEXIMG06"},
    {kPictureFolder, "MySoft2_screenshot1.png", "WEXIMG07"},
    {kPictureFolder, "MySoft3_logo.png", "WEXIMG08"},
    {kPictureFolder, "app3_subapp1_screenshot1.png", "WEXIMG09"},
    {kPictureFolder, "app3_subapp2_screenshot1.png", "WEXIMG10"},
    {kPictureFolder, "app3_subapp2_screenshot2.png", "WEXIMG11"},
    {"zip", "MySoft1.zip", "WEXZIP1"},
    {"zip", "MySoft2.zip", "WEXZIP2"},
    {"zip", "MySoft3.zip", "WEXZIP3"},
};

bool FolderHoldsMatch(const Text& folder, TextView pattern) {
    NameList names;
    if (!ListFolderNames(folder, names)) return false;
    for (size_t i = 0; i < NameCount(names); ++i) {
        if (MatchesPattern(NameAt(names, i), pattern)) return true;
    }
    return false;
}

// The index page shows the first img\<base>.* as the site's icon; a new
// project gets a default one unless a picture of that name is there.
void WriteSiteIconWhenAbsent(const Text& folder, const Text& base, ProblemList& problems) {
    if (base.empty() || FolderHoldsMatch(PicturePath(folder, ""), base + Text(kSiteIconSuffix)))
        return;
    const Text path = PicturePath(folder, base + ".png");
    if (!ExtractResource("WSITEPNG", path)) {
        AddProblem(problems, ProblemCannotWrite(path));
    }
}

// The folder as the closing message names it: a bare name was laid out in
// the current folder.
Text ShownFolder(const Text& folder) {
    if (!folder.empty()) return folder;
    Text current = CurrentFolder();
    if (!current.empty() && current.back() != '\\' && current.back() != '/') {
        current += PlatformPathText("\\");
    }
    return current;
}

// The chosen folder without its last separator.
Text FolderPath(const Text& folder) {
    return folder.empty() ? Text() : folder.substr(0, folder.size() - 1);
}

// The chosen folder must exist; one whose parent exists is made. False when
// there is no folder to lay the project out in.
bool ProjectFolderReady(const Text& folder) {
    const Text path = FolderPath(folder);
    return path.empty() || PathExists(path) || MakeFolder(path);
}

// A question whose No answers Enter: the user's own files are replaced
// only on purpose. True for Yes.
bool AnsweredYes(WindowHandle owner, const Text& question) {
    const unsigned flags =
        MessageYesNo | MessageDefaultSecond | MessageIconQuestion | MessageTaskModal;
    return ShowMessage(owner, question, flags) == MessageAnswerYes;
}

// A question whose Yes answers Enter: it only adds what is missing.
bool AnsweredYesByDefault(WindowHandle owner, const Text& question) {
    const unsigned flags = MessageYesNo | MessageIconQuestion | MessageTaskModal;
    return ShowMessage(owner, question, flags) == MessageAnswerYes;
}

// Asks before the defaults replace files that exist; true to go on.
bool MayReplaceExisting(WindowHandle owner, const std::vector<ProjectFile>& files) {
    Text existing;
    for (const ProjectFile& file : files) {
        if (!PathExists(file.Path)) continue;
        existing += '\r';
        existing += PlatformPathText(file.Path);
    }
    if (existing.empty()) return true;
    return AnsweredYes(owner, "These files exist and will be replaced by the defaults:" + existing +
                                  "\r\rReplace them?");
}

// When the existing files are to stay, offers to write those that are
// missing (a template deleted, say) beside them; true to go on, writing
// only what is absent.
bool MayWriteMissing(WindowHandle owner, const Text& folder,
                     const std::vector<ProjectFile>& files) {
    std::vector<Text> missing;
    for (const ProjectFile& file : files) {
        if (!PathExists(file.Path)) missing.push_back(NameInProject(file, folder));
    }
    if (missing.empty()) return false;
    Text named = missing[0];
    for (size_t i = 1; i < missing.size(); ++i)
        named += (i + 1 == missing.size() ? " and " : ", ") + missing[i];
    const bool one = missing.size() == 1;
    return AnsweredYesByDefault(owner, named + (one ? " is missing. Write the default?"
                                                    : " are missing. Write the defaults?"));
}

// The folder's other site scripts, in byte order: their sites and the new
// one would write the same index.html and pages.
std::vector<Text> OtherSiteScripts(const Text& folder, const Text& scriptName) {
    std::vector<Text> others;
    NameList names;
    if (!ListFolderNames(folder, names)) return others;
    for (size_t i = 0; i < NameCount(names); ++i) {
        const TextView name = NameAt(names, i);
        if (MatchesPattern(name, "*" + Text(kScriptSuffix)) &&
            UpperCase(Text(name)) != UpperCase(scriptName))
            others.emplace_back(name);
    }
    std::sort(others.begin(), others.end());
    return others;
}

// Asks before a project is laid out beside another site; true to go on.
bool MayShareTheFolder(WindowHandle owner, const Text& folder, const Text& base) {
    const std::vector<Text> others = OtherSiteScripts(folder, base + Text(kScriptSuffix));
    if (others.empty()) return true;
    Text named = others[0];
    for (size_t i = 1; i < others.size(); ++i)
        named += (i + 1 == others.size() ? " and " : ", ") + others[i];
    const bool one = others.size() == 1;
    return AnsweredYes(owner, Text("This folder holds the site") + (one ? " of " : "s of ") +
                                  named + (one ? "; both" : "; all") + " write " +
                                  Text(kIndexFileName) + " and " + PageFileName(0) +
                                  "... here.\r\rLay out \"" + base + "\" here all the same?");
}

void MakeProjectFolder(const Text& path, ProblemList& problems) {
    if (!MakeFolder(path)) AddProblem(problems, ProblemCannotCreateFolder(path));
}

void WriteFromResource(const Text& path, const char* resource, ProblemList& problems) {
    RemoveFile(path);
    if (!ExtractResource(resource, path)) {
        AddProblem(problems, ProblemCannotWrite(path));
    }
}

// A user's own copy is kept: the file is written only when it is absent.
void WriteFromResourceWhenAbsent(const Text& path, const char* resource, ProblemList& problems) {
    if (PathExists(path)) return;
    if (!ExtractResource(resource, path)) {
        AddProblem(problems, ProblemCannotWrite(path));
    }
}

}  // namespace

bool NewProject(WindowHandle owner, Text* createdScript) {
    if (createdScript != nullptr) createdScript->clear();
    const Text chosen = Trim(SaveFileDialog(ScriptFileDialog(
        owner, "Save pagloom script as", Text(kScriptSuffix), DialogCreatePrompt)));
    if (chosen.empty()) return true;

    const Text folder(FolderOfPath(chosen));
    if (!ProjectFolderReady(folder)) {
        const Text problem = ProblemCannotCreateFolder(FolderPath(folder));
        ShowClosingMessage(owner, problem, false);
        return false;
    }
    const Text base = ScriptBaseName(chosen);
    const std::vector<ProjectFile> files = DefaultFiles(folder, base);
    if (!MayShareTheFolder(owner, folder, base)) return true;
    const bool replacing = MayReplaceExisting(owner, files);
    if (!replacing && !MayWriteMissing(owner, folder, files)) return true;

    ProblemList problems;
    MakeProjectFolder(folder + Text(kTemplatesFolder), problems);
    MakeProjectFolder(folder + Text(kPictureFolder), problems);
    MakeProjectFolder(folder + "zip", problems);
    for (const ProjectFile& file : files) {
        if (replacing) {
            WriteFromResource(file.Path, file.Resource, problems);
        } else {
            WriteFromResourceWhenAbsent(file.Path, file.Resource, problems);
        }
    }
    for (const ProjectFile& file : SupportFiles(folder))
        WriteFromResourceWhenAbsent(file.Path, file.Resource, problems);
    WriteSiteIconWhenAbsent(folder, base, problems);
    for (const ExampleFile& file : kExampleFiles) {
        const Text path = folder + Text(file.Folder) + "\\" + file.Name;
        WriteFromResourceWhenAbsent(path, file.Resource, problems);
    }

    const Text message =
        "Project \"" + base + "\" created in\r" + ShownFolder(folder) + ProblemReport(problems);
    ShowClosingMessage(owner, message, !HasProblems(problems));
    if (createdScript != nullptr && PathExists(files[0].Path)) *createdScript = files[0].Path;
    return !HasProblems(problems);
}
