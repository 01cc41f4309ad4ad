// builder/site_files.cpp -- the files of a built site, as the publish sends
// them: the build's outputs and what its pages link, in the form a web
// host names them.
#include <algorithm>

#include "builder/build_state.h"

namespace {

Text LowerCase(TextView text) {
    Text lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
    return lower;
}

// The name without "." and empty components ("./img//a.png" is
// "img/a.png"); empty text for a name that leaves the project or could not
// be a file's.
Text PublishedName(TextView linked) {
    if (!NameStaysInProject(linked) || linked.find_first_of("\\") != TextView::npos ||
        HasControlByte(linked))
        return Text();
    Text name;
    size_t from = 0;
    while (from <= linked.size()) {
        size_t end = linked.find('/', from);
        if (end == TextView::npos) end = linked.size();
        const TextView part = linked.substr(from, end - from);
        if (!part.empty() && part != ".") {
            if (!name.empty()) name += '/';
            name.append(part);
        }
        from = end + 1;
    }
    return name;
}

// The author's own files, which no page may carry onto the host: the
// script, the templates, the publish's target file, the build's list of
// warnings and the pictures' captions.
bool IsPrivateFile(const Text& name, const Text& scriptPath) {
    const Text lower = LowerCase(name);
    return BeginsWith(lower, LinkedTemplate("")) || lower == LowerCase(NameOfPath(scriptPath)) ||
           lower == LowerCase(NameOfPath(PublishTargetPath(scriptPath))) ||
           lower == LowerCase(NameOfPath(WarningsFilePath(scriptPath))) ||
           lower == LowerCase(NameOfPath(CaptionsFilePath(scriptPath)));
}

}  // namespace

Text PublishTargetPath(const Text& scriptPath) {
    return PathFolder(scriptPath) + ScriptBaseName(scriptPath) + ".publish.txt";
}

Text WarningsFilePath(const Text& scriptPath) {
    return PathFolder(scriptPath) + ScriptBaseName(scriptPath) + Text(kWarningsSuffix);
}

// The build's names are in its code page: the listings it looks up again
// are read in it, and the names are then given in UTF-8.
void CollectSiteFiles(BuildState& state, const Text& scriptPath, SiteFiles& site) {
    UseUtf8Names(state.Utf8Names);
    std::vector<Text> linked;
    ListLinkedFiles(state, linked);
    UseUtf8Names(false);
    site.Folder = state.Utf8Names ? state.ProjectFolder : PathInUtf8(state.ProjectFolder);
    site.Names.clear();
    site.Unpublished.clear();
    site.PageCount = state.PageCount + 1;
    for (const Text& link : linked) {
        const Text name = PublishedName(link);
        if (name.empty() || IsPrivateFile(name, scriptPath)) continue;
        // The platform opens no name with a wildcard (Windows names cannot
        // hold one): such a file is named, not sent.
        if (name.find_first_of("*?") != Text::npos) {
            site.Unpublished.push_back(name +
                                       " is not published: its name holds * or ?, which "
                                       "pagloom does not open; rename the file");
            continue;
        }
        site.Names.push_back(state.Utf8Names ? name : PathInUtf8(name));
    }
    std::sort(site.Names.begin(), site.Names.end());
    site.Names.erase(std::unique(site.Names.begin(), site.Names.end()), site.Names.end());
}
