// builder/link_checks.cpp -- the warnings of what a visitor would find
// broken on the site: a logo, an archive or any linked file that is not in
// the project (or only in another letter case, or hidden), a name no
// publish can carry, a redirect page written over a page. The links are
// gathered as the pages are written (builder/link_scan.cpp) and looked up
// after the index is written, so that a page written later counts as
// there, and through the build's listing cache, so that each folder is
// listed at most once. They change nothing of what is built; the
// completion message lists them under "Warnings:".
#include <algorithm>

#include "builder/build_state.h"

namespace {

// A folder of the project, named as the pages link it ("img/", or empty for
// the project folder), as the build names it.
Text ProjectFolderPath(const BuildState& state, TextView folder) {
    Text path = state.ProjectFolder;
    for (char c : folder)
        path += c == '/' ? '\\' : c;
    return path;
}

// The names of the project folder's files that match the pattern, from the
// build's listing of that folder.
const std::vector<TextView>& ListProjectFiles(BuildState& state, TextView folder,
                                              TextView pattern) {
    CachedMatches(state.Cache, ProjectFolderPath(state, folder), pattern, state.Room.Found);
    return state.Room.Found;
}

// Whether the project holds the file (a name relative to the project
// folder with "/"), or the build wrote or meant to write it; or holds it
// only in another letter case, which the file systems of most web hosts
// tell apart: onDisk is then its name as the folder lists it.
enum class Presence { There, OtherCase, Missing };

Presence FindInProject(BuildState& state, const Text& name, Text& onDisk) {
    const auto known = state.Checks.Names.find(TextView(name));
    if (known != state.Checks.Names.end() && known->second == kKnownThere) return Presence::There;
    if (name.find('\\') != Text::npos) return Presence::Missing;
    const TextView folder = LinkFolder(name);
    const TextView file = TextView(name).substr(folder.size());
    // A "*" or "?" of the name (an address may hold one, escaped) matches
    // as a wildcard in the listing: only the name itself counts then.
    const bool wild = file.find_first_of("*?") != TextView::npos;
    Presence presence = Presence::Missing;
    for (const TextView listed : ListProjectFiles(state, folder, file)) {
        if (listed == file) return Presence::There;
        if (presence == Presence::Missing && (!wild || EqualIgnoringAsciiCase(listed, file))) {
            presence = Presence::OtherCase;
            onDisk.assign(folder).append(listed);
        }
    }
    return presence;
}

// A picture pattern ("img/x_logo.*") is there when something matches it.
bool PatternMatches(BuildState& state, const Text& pattern) {
    const TextView folder = LinkFolder(pattern);
    return !ListProjectFiles(state, folder, TextView(pattern).substr(folder.size())).empty();
}

Text PlacesText(const FileReference& reference) {
    Text places = " (" + reference.FirstPage;
    if (reference.MorePages > 0) {
        places += " and " + NumberText(reference.MorePages) + " more";
    }
    return places + ")";
}

}  // namespace

bool IsOutputName(const BuildState& state, TextView name) {
    const auto known = state.Checks.Names.find(name);
    return known != state.Checks.Names.end() && known->second == kKnownThere;
}

Text LineLabel(size_t lineIndex) {
    return "line " + NumberText(static_cast<long long>(lineIndex + 1)) + ": ";
}

void AddWarningLine(BuildState& state, Text line) {
    state.Checks.Entries.push_back({std::move(line), -1});
}

void NotePicturePattern(BuildState& state, TextView stem, TextView suffix, TextView found,
                        TextView pageFile) {
    if (found.empty()) {
        Text& pattern = state.Room.Linked;
        pattern.assign("?img/").append(stem).append(suffix);
        NoteReference(state, pattern, pageFile);
        return;
    }
    // A logo is linked by its page and by the index, whose links are
    // scanned: known to be there.
    Text& linked = state.Room.Linked;
    linked.assign("img/").append(found);
    NoteUnpublishableName(state, linked, pageFile);
    state.Checks.Names.insert_or_assign(linked, kKnownThere);
}

void NoteSeveralLogos(BuildState& state, TextView stem, TextView suffix, TextView used,
                      TextView pageFile, TextView label) {
    if (used.empty()) return;
    const std::vector<TextView>& matches = ListPictures(state, stem, suffix);
    if (matches.size() < 2) return;
    Text line(label);
    for (size_t k = 0; k < matches.size(); ++k) {
        if (k > 0) line += k + 1 == matches.size() ? " and " : ", ";
        line.append("img/").append(ReadableText(matches[k]));
    }
    line += matches.size() == 2 ? " both match img/" : " all match img/";
    line.append(ReadableText(stem)).append(suffix).append(": ").append(pageFile);
    line.append(" uses img/").append(ReadableText(used));
    AddWarningLine(state, std::move(line));
}

// The scan passes over the links written from the img listing, so these
// pictures are only kept for the list of linked files: packed, not looked up.
void NoteListedPicture(BuildState& state, TextView found) {
    if (HasControlByte(found))
        NoteUnpublishableName(state, "img/" + Text(found), PageFileName(state.CurrentPage));
    AddName(state.Checks.ListedPictures, found);
}

// A name with a control character cannot reach a host whole: a line end
// in it would end the line of the transfer that carries it.
namespace {

Text UnpublishableNameLine(TextView name, TextView pageFile) {
    return ReadableText(name) + " (" + Text(pageFile) +
           ") is not published: its name holds a control character";
}

}  // namespace

void NoteUnpublishableName(BuildState& state, TextView name, TextView pageFile) {
    if (HasControlByte(name)) AddWarningLine(state, UnpublishableNameLine(name, pageFile));
}

void NoteSiteOutput(BuildState& state, const OutputFile& file, const SiteOutput& output) {
    state.Checks.Names.insert_or_assign(Text(output.Name), kKnownThere);
    if (!file.File.Identity.Known) return;
    const bool redirect = !output.RedirectLine.empty();
    const size_t lineIndex = state.LineIndex;
    const std::pair<uint64_t, uint64_t> key{file.File.Identity.Volume, file.File.Identity.Index};
    const auto [written, added] = state.Checks.Outputs.try_emplace(key);
    WrittenOutput& earlier = written->second;
    if (!added && earlier.Redirect && redirect) {
        AddWarningLine(state, LineLabel(lineIndex) + ReadableText(output.RedirectLine) +
                                  " writes the file of line " +
                                  NumberText(static_cast<long long>(earlier.Line + 1)) + " again");
    } else if (!added && earlier.Redirect != redirect) {
        if (redirect) {
            AddWarningLine(state, LineLabel(lineIndex) + ReadableText(output.RedirectLine) +
                                      " replaces a page of this site");
        } else {
            AddWarningLine(state, LineLabel(earlier.Line) + ReadableText(earlier.TagLine) +
                                      " is replaced by a page of this site");
        }
    }
    earlier.Redirect = redirect;
    earlier.Line = lineIndex;
    if (redirect) earlier.TagLine.assign(output.RedirectLine);
}

namespace {

// A name with a part that begins with "." (not "." or ".." themselves)
// that is there all the same: the listings leave hidden files out.
bool IsHiddenThere(const BuildState& state, const Text& name) {
    bool hidden = false;
    for (size_t from = 0; from <= name.size();) {
        size_t end = name.find('/', from);
        if (end == Text::npos) end = name.size();
        const TextView part = TextView(name).substr(from, end - from);
        if (part.size() > 1 && part[0] == '.' && part != "..") hidden = true;
        from = end + 1;
    }
    return hidden && PathExists(state.ProjectFolder + name);
}

}  // namespace

void FinishSiteChecks(BuildState& state) {
    NoteLeftoverFiles(state);
    SiteChecks& checks = state.Checks;
    for (const WarningEntry& entry : checks.Entries) {
        if (entry.Reference < 0) {
            AddProblem(state.Warnings, entry.Line);
            continue;
        }
        const FileReference& reference = checks.References[static_cast<size_t>(entry.Reference)];
        const bool pattern = reference.Target[0] == '?';
        const Text target = pattern ? reference.Target.substr(1) : reference.Target;
        if (pattern) {
            if (!PatternMatches(state, target))
                AddProblem(state.Warnings, "missing " + target + PlacesText(reference));
            continue;
        }
        Text onDisk;
        switch (FindInProject(state, target, onDisk)) {
            case Presence::There:
                if (HasControlByte(target))
                    AddProblem(state.Warnings, UnpublishableNameLine(target, reference.FirstPage));
                break;
            case Presence::OtherCase:
                AddProblem(state.Warnings, target + " is " + onDisk +
                                               " on disk: the names must match on most web hosts");
                break;
            case Presence::Missing:
                AddProblem(state.Warnings, IsHiddenThere(state, target)
                                               ? target +
                                                     " is a hidden file, which the build does "
                                                     "not list and the publish does not send" +
                                                     PlacesText(reference)
                                               : "missing " + target + PlacesText(reference));
                break;
        }
    }
}

// Every output of the build, and every file of the project that a written
// page links and that is there, by its name as the pages link it (or as the
// folder lists it, when only its letter case differs, which the warnings
// name).
void ListLinkedFiles(BuildState& state, std::vector<Text>& names) {
    for (const auto& [name, place] : state.Checks.Names) {
        Text onDisk;
        if (place == kKnownThere) {
            names.push_back(name);
        } else if (name[0] != '?') {
            const Presence presence = FindInProject(state, name, onDisk);
            if (presence == Presence::There) names.push_back(name);
            if (presence == Presence::OtherCase) names.push_back(onDisk);
        }
    }
    const NameList& pictures = state.Checks.ListedPictures;
    for (size_t i = 0; i < NameCount(pictures); ++i)
        names.push_back("img/" + Text(NameAt(pictures, i)));
}
