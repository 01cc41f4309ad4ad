// builder/included_bodies.cpp -- page bodies taken whole from a file in
// templates, and redirect pages that give a page a friendlier name.
#include <algorithm>

#include "builder/build_state.h"

namespace {

// A name of the project as the pages link it: with "/", without "./".
Text LinkedName(TextView name) {
    Text linked(name);
    std::replace(linked.begin(), linked.end(), '\\', '/');
    while (linked.compare(0, 2, "./") == 0)
        linked.erase(0, 2);
    return linked;
}

}  // namespace

// Writes the body file templates\<name> into the page as it is, with no
// keyword replaced. A body that cannot be opened (or a name that would
// reach outside the project) leaves the tag line itself in the page.
void WriteIncludedBody(BuildState& state, TextView line) {
    const Text name = ArgumentOf(line, LineKind::IncludedBody);
    const Text path = TemplatePath(state.ProjectFolder, name);
    Text body(line);
    if (!NameStaysInProject(name)) {
        AddProblem(state.Problems, ProblemCannotRead(PlatformPathText(path)));
        NoteUnreadBody(state, line, name, true);
    } else if (ReadProjectFile(state, path, body)) {
        NoteFileEncoding(state, LinkedName(LinkedTemplate(name)), body);
    } else {
        NoteUnreadBody(state, line, name, false);
    }
    WriteLine(state.PageFile, body);
}

// Writes the file <name> in the project folder, whose one line sends the
// browser on to the page started last.
void WriteRedirectPage(BuildState& state, TextView line) {
    const Text name = ArgumentOf(line, LineKind::Redirect);
    const Text path = state.ProjectFolder + name;
    if (!NameStaysInProject(name)) {
        AddProblem(state.Problems, ProblemCannotWrite(PlatformPathText(path)));
        NoteRedirectPage(state, line, name, nullptr);
        return;
    }
    OutputFile redirect;
    const Text linked = LinkedName(name);
    OpenBuildOutput(state, path, {.Name = linked, .HeldUntilClose = false, .RedirectLine = line},
                    redirect);
    WriteBytes(redirect, kRedirectStart);
    WriteBytes(redirect, PageFileName(state.CurrentPage));
    WriteLine(redirect, kRedirectEnd);
    CloseBuildOutput(state, redirect);
    NoteRedirectPage(state, line, linked, &redirect);
}
