// scaffold/new_project.cpp -- the new-project command: asks where the new
// site script goes, then lays out the project folder with the sample script,
// the default templates and the files they refer to, from the program's
// resources.
#include <vector>

#include "common/command_dialogs.h"
#include "common/problems.h"
#include "shell/embedded_resources.h"
#include "shell/shell.h"

namespace {

struct ProjectFile {
    Text Path;
    const char* Resource;
};

// The project folder: the chosen path up to and including its last
// backslash (or slash, which a path typed on the console may use).
Text ChosenFolder(const Text& chosen) {
    const size_t last = chosen.find_last_of("\\/");
    return last == Text::npos ? Text() : chosen.substr(0, last + 1);
}

Text ChosenBaseName(const Text& chosen, const Text& folder) {
    return ParseField(chosen.substr(folder.size()), ".", 1);
}

std::vector<ProjectFile> DefaultFiles(const Text& folder, const Text& base) {
    return {
        {folder + base + ".build.txt", "WSCRIPT"},
        {folder + "templates\\" + base + ".header.html", "WHEADER"},
        {folder + "templates\\" + base + ".footer.html", "WFOOTER"},
        {folder + "templates\\" + base + ".donate+download.html", "WDONDOL"},
    };
}

// The files that the default templates refer to: the pages' script for
// in-page links and the download block's picture.
std::vector<ProjectFile> SupportFiles(const Text& folder) {
    return {
        {folder + "jquery.anchor.js", "WANCHOR"},
        {folder + "img\\zip.png", "WZIPPNG"},
    };
}

// Asks before the defaults replace files that exist; true to go on.
bool MayReplaceExisting(WindowHandle owner, const std::vector<ProjectFile>& files) {
    Text existing;
    for (const ProjectFile& file : files) {
        if (PathExists(file.Path)) existing += "\r" + PlatformPathText(file.Path);
    }
    if (existing.empty()) return true;
    const Text question =
        "These files exist and will be replaced by the defaults:" + existing + "\r\rReplace them?";
    return ShowMessage(owner, question, MessageYesNo | MessageIconQuestion | MessageTaskModal) ==
           MessageAnswerYes;
}

void MakeProjectFolder(const Text& path, ProblemList& problems) {
    if (!MakeFolder(path)) AddProblem(problems, ProblemCannotCreateFolder(PlatformPathText(path)));
}

void WriteFromResource(const Text& path, const char* resource, ProblemList& problems) {
    RemoveFile(path);
    if (!ExtractResource(resource, path)) {
        AddProblem(problems, ProblemCannotWrite(PlatformPathText(path)));
    }
}

// A user's own copy is kept: the file is written only when it is absent.
void WriteFromResourceWhenAbsent(const Text& path, const char* resource, ProblemList& problems) {
    if (PathExists(path)) return;
    if (!ExtractResource(resource, path)) {
        AddProblem(problems, ProblemCannotWrite(PlatformPathText(path)));
    }
}

}  // namespace

// False when something could not be created or written.
bool NewProject(WindowHandle owner) {
    const Text chosen = Trim(SaveFileDialog(
        ScriptFileDialog(owner, "Save pagloom script as", ".build.txt", DialogCreatePrompt)));
    if (chosen.empty()) return true;

    const Text folder = ChosenFolder(chosen);
    const Text base = ChosenBaseName(chosen, folder);
    const std::vector<ProjectFile> files = DefaultFiles(folder, base);
    if (!MayReplaceExisting(owner, files)) return true;

    ProblemList problems;
    MakeProjectFolder(folder + "templates", problems);
    MakeProjectFolder(folder + "img", problems);
    MakeProjectFolder(folder + "zip", problems);
    for (const ProjectFile& file : files)
        WriteFromResource(file.Path, file.Resource, problems);
    for (const ProjectFile& file : SupportFiles(folder))
        WriteFromResourceWhenAbsent(file.Path, file.Resource, problems);

    const Text message = "Project \"" + base + "\" created in\r" + folder + ProblemReport(problems);
    ShowClosingMessage(owner, message, !HasProblems(problems));
    return !HasProblems(problems);
}
