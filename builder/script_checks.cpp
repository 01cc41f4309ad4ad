// builder/script_checks.cpp -- the warnings about the script's own lines:
// every line either reaches a page or is named here with its line number.
// Lines that reach no page (a "#" line closed the page, or no page has
// started), tags that a paragraph takes as text or that an invisible
// character keeps from the start of their line, "PAGENAME:" that counts a
// page never written, picture tags that find nothing, text after a tag that
// takes none, redirect pages and included bodies that do not do what their
// line says, download lines whose fields stand in the wrong place, a site
// name or description given twice or missing. Every line is met once, as
// the walk handles it; nothing here reads a page.
#include <algorithm>

#include "builder/build_state.h"

namespace {

constexpr TextView kPageTag = TagOf(LineKind::PageStart);

// A tag as a warning names it.
Text Tag(LineKind kind) {
    return Text(TagOf(kind));
}

// "line N" or "lines N–M", with the dash of the build's code page.
Text LinesText(size_t first, size_t last) {
    if (first == last) return "line " + NumberText(static_cast<long long>(first + 1));
    return "lines " + NumberText(static_cast<long long>(first + 1)) +
           TextFromUtf8("\xE2\x80\x93", "-") + NumberText(static_cast<long long>(last + 1));
}

// A name as warnings show files of the project: with "/", and no "./" part.
Text ShownName(TextView name) {
    Text shown = ReadableText(name);
    std::replace(shown.begin(), shown.end(), '\\', '/');
    for (size_t at = shown.find("/./"); at != Text::npos; at = shown.find("/./", at))
        shown.erase(at, 2);
    while (shown.compare(0, 2, "./") == 0)
        shown.erase(0, 2);
    return shown;
}

// What a name that begins with a space is told by.
const char* SpaceHint(TextView name) {
    return !name.empty() && name[0] == ' ' ? " (the space after the colon is in the name)" : "";
}

void CloseLostRun(BuildState& state) {
    SiteChecks& checks = state.Checks;
    if (!checks.LostRun) return;
    checks.LostRun = false;
    const bool one = checks.LostFirst == checks.LostLast;
    Text line = LinesText(checks.LostFirst, checks.LostLast) +
                (one ? " is on no page (" : " are on no page (");
    if (state.CurrentPage < 0) {
        line +=
            "no " + Tag(LineKind::PageStart) + (one ? " line before it)" : " line before them)");
    } else {
        line += "the " + Tag(LineKind::Comment) + " line on " +
                LinesText(checks.ClosingLine, checks.ClosingLine) + " closed " +
                PageFileName(checks.ClosedPage) + ")";
    }
    AddWarningLine(state, std::move(line));
}

void NoteLineLost(BuildState& state, size_t lineIndex) {
    SiteChecks& checks = state.Checks;
    if (!checks.LostRun) {
        checks.LostRun = true;
        checks.LostFirst = lineIndex;
    }
    checks.LostLast = lineIndex;
}

// True when the line is the next that the count found holding "PAGENAME:"
// other than at its start; the walk then goes past it.
bool TakeStrayLine(SiteChecks& checks, size_t lineIndex) {
    if (checks.NextStray >= checks.StrayPageNames.size() ||
        checks.StrayPageNames[checks.NextStray] != lineIndex) {
        return false;
    }
    ++checks.NextStray;
    return true;
}

void NoteStrayPageNames(BuildState& state, size_t lineIndex, TextView line) {
    if (!TakeStrayLine(state.Checks, lineIndex)) return;
    Text where = Tag(LineKind::PageStart) + " inside the line";
    if (BeginsWith(line, TagOf(LineKind::Comment))) {
        where = Tag(LineKind::PageStart) + " in a comment";
    } else if (BeginsWith(line, kPageTag)) {
        where = "a second " + Tag(LineKind::PageStart) + " in the line";
    }
    AddWarningLine(state, LineLabel(lineIndex) + where +
                              " counts a page that is never written (the footers link to " +
                              PageFileName(state.PageCount) + ")");
}

// The size of the invisible character that begins the text (0 for none),
// and what it is called: a tab or another control character, and, in
// UTF-8 or a one-byte code page, a no-break space, a byte-order mark, a
// zero-width space.
size_t InvisibleAt(TextView text, bool utf8, const char*& name) {
    if (text.empty()) return 0;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if (first == '\t') {
        name = "a tab";
        return 1;
    }
    if (first < 32 || first == 127) {
        name = "a control character";
        return 1;
    }
    if (!utf8) {
        name = "a no-break space";
        return first == 0xA0 ? 1 : 0;
    }
    const struct {
        TextView bytes;
        const char* name;
    } marks[] = {{"\xC2\xA0", "a no-break space"},
                 {"\xEF\xBB\xBF", "a byte-order mark"},
                 {"\xE2\x80\x8B", "a zero-width space"}};
    for (const auto& mark : marks) {
        if (BeginsWith(text, mark.bytes)) {
            name = mark.name;
            return mark.bytes.size();
        }
    }
    return 0;
}

// A tag kept from the start of its line by invisible characters before it
// (and spaces among them), or a paragraph begun by a line of them alone:
// true when one was named.
bool NoteHiddenTag(BuildState& state, size_t lineIndex, TextView line, bool firstOfParagraph) {
    const char* name = nullptr;
    const char* first = nullptr;
    size_t at = 0;
    for (;;) {
        if (at < line.size() && line[at] == ' ') {
            ++at;
            continue;
        }
        const size_t size = InvisibleAt(line.substr(at), state.Utf8Names, name);
        if (size == 0) break;
        if (first == nullptr) first = name;
        at += size;
    }
    if (first == nullptr) return false;
    const TextView rest = line.substr(at);
    if (rest.empty() && firstOfParagraph) {
        AddWarningLine(state, LineLabel(lineIndex) + first +
                                  " alone makes the line text, and a paragraph begins there");
        return true;
    }
    const ScriptTag* tag = LeadingTag(rest);
    if (tag == nullptr) return false;
    AddWarningLine(state, LineLabel(lineIndex) + first + " before " + Text(TagWord(tag->Tag)) +
                              " makes it text");
    return true;
}

// A tag line that follows a paragraph's first line is text of it, unless
// its tag ends the paragraph.
void NoteTagTakenAsText(BuildState& state, size_t firstLine, size_t lineIndex, TextView line) {
    const ScriptTag* tag = LeadingTag(line);
    if (tag == nullptr || tag->EndsParagraph) return;
    const Text comment = Tag(LineKind::Comment);
    const Text why = tag->Kind == LineKind::PageStart
                         ? " (no " + comment + " line before it)"
                         : " (only a " + comment + " line or a picture or download tag ends it)";
    AddWarningLine(state, LineLabel(lineIndex) + ReadableText(line) +
                              " is text of the paragraph begun on " +
                              LinesText(firstLine, firstLine) + why);
}

// Letters, "-" and "_": a field name such as "last-version".
bool LooksLikeFieldName(TextView name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    });
}

// A download field is taken by its place: a name= before it that is not
// the one of its place, or a field after the second, is named.
void NoteDownloadFields(BuildState& state, TextView line) {
    if (!Contains(line, ":")) return;
    const Text argument = ArgumentOf(line, LineKind::Download);
    const bool fields = Contains(argument, "/");
    const TextView names[] = {"last-version=", "online-upgrade="};
    for (int n = 1; n <= (fields ? 2 : 1); ++n) {
        const Text field = fields ? ParseField(argument, "/", n) : argument;
        const size_t equals = field.find('=');
        if (equals == Text::npos) continue;
        const TextView name = TrimView(TextView(field).substr(0, equals + 1));
        if (name == names[n - 1] || !LooksLikeFieldName(name.substr(0, name.size() - 1))) continue;
        AddWarningLine(state, LineLabel(state.LineIndex) + ReadableText(field) + " stands where " +
                                  Tag(LineKind::Download) + " takes " + Text(names[n - 1]) +
                                  " (the fields count by their place)");
    }
    if (!fields) return;
    const size_t second = argument.find('/');
    const size_t third = argument.find('/', second + 1);
    if (third == Text::npos || third + 1 == argument.size()) return;
    AddWarningLine(
        state, LineLabel(state.LineIndex) + ReadableText(TextView(argument).substr(third + 1)) +
                   " follows the two fields of " + Tag(LineKind::Download) + " and is not used");
}

// Why a redirect page could not be written, when it can be told.
Text RedirectRefusal(const BuildState& state, const Text& linked) {
    if (linked.empty()) return ": the name is empty";
    const TextView folder = LinkFolder(linked);
    if (!folder.empty()) {
        Text path = state.ProjectFolder;
        for (char c : folder.substr(0, folder.size() - 1))
            path += c == '/' ? '\\' : c;
        if (!PathExists(path)) return ": there is no folder " + ShownName(folder);
    }
    const Text page = PageFileName(state.CurrentPage);
    if (state.PageFile.CountsOpen && linked.size() == page.size() &&
        EndsWithIgnoringCase(linked, page)) {
        return ": it is the page being written";
    }
    return Text();
}

void NoteSiteName(BuildState& state, size_t lineIndex, TextView line) {
    SiteChecks& checks = state.Checks;
    const Text label = LineLabel(lineIndex) + ReadableText(line);
    if (checks.SiteNamed) {
        AddWarningLine(state, label + " renames the site named on " +
                                  LinesText(checks.SiteNameLine, checks.SiteNameLine));
    } else if (state.CurrentPage >= 0) {
        AddWarningLine(state, label +
                                  " comes after the first page: the pages before it are titled "
                                  "without it");
    }
    checks.SiteNamed = true;
    checks.SiteNameLine = lineIndex;
}

// A page line whose name begins with a space, or with " (" and no ")"
// after it (no bubble).
void NotePageLine(BuildState& state, size_t lineIndex, TextView line) {
    if (line.size() > kPageTag.size() && BeginsWith(line, kPageTag) &&
        line[kPageTag.size()] == ' ') {
        AddWarningLine(state, LineLabel(lineIndex) + ReadableText(line) +
                                  " gives a page name that begins with a space");
    }
    const size_t open = line.find(" (");
    if (open == TextView::npos || line.find(')', open + 2) != TextView::npos) return;
    AddWarningLine(state, LineLabel(lineIndex) + ReadableText(line) +
                              " has \" (\" and no \")\" after it: no bubble, the title keeps it");
}

// A tag that takes no text, or takes it after a colon, followed by text
// that is not taken.
void NoteTextAfterTag(BuildState& state, size_t lineIndex, TextView line, LineKind kind) {
    const TextView tag = TagOf(kind);
    const TagArgument argument = ArgumentKindOf(kind);
    if (tag.empty() || (argument != TagArgument::None && argument != TagArgument::AfterColon))
        return;
    // The line begins with the tag; the warnings' texts are made only for a
    // line that has one, most lines of a site have none.
    if (kind == LineKind::Screenshots && Contains(line, ":")) return;  // a label, as it stands
    if (kind == LineKind::Download) {
        if (line.size() > tag.size() && line[tag.size()] == ':') return;
        if (Contains(line, ":")) {
            AddWarningLine(state, LineLabel(lineIndex) + ReadableText(line) +
                                      " is shown whole as the version (the colon does not follow " +
                                      Text(tag) + ")");
            return;
        }
    }
    if (line.size() == tag.size()) return;
    Text hint;
    if (kind == LineKind::Screenshots) hint = " (a label follows a colon: " + Text(tag) + ":label)";
    if (kind == LineKind::Download)
        hint = " (the fields follow a colon: " + Text(tag) + ":last-version=...)";
    AddWarningLine(state, LineLabel(lineIndex) + ReadableText(line) + " has text after " +
                              Text(tag) + " that is not used" + hint);
}

}  // namespace

bool EndsWithIgnoringCase(TextView name, TextView end) {
    if (name.size() < end.size()) return false;
    const TextView tail = name.substr(name.size() - end.size());
    return std::equal(tail.begin(), tail.end(), end.begin(),
                      [](char a, char b) { return AsciiLower(a) == b; });
}

Text ReadableText(TextView text) {
    Text readable;
    readable.reserve(text.size());
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b == '\t') {
            readable += "[tab]";
        } else if (b < 32 || b == 127) {
            readable += "[control character " + NumberText(b) + "]";
        } else {
            readable += c;
        }
    }
    return readable;
}

int CountPageNames(BuildState& state) {
    const TextView text = state.ScriptText;
    const std::vector<size_t>& starts = state.LineStarts;
    std::vector<size_t>& stray = state.Checks.StrayPageNames;
    int count = 0;
    auto line = starts.begin();
    for (size_t at = text.find(kPageTag); at != TextView::npos;
         at = text.find(kPageTag, at + kPageTag.size())) {
        ++count;
        line = std::upper_bound(line, starts.end(), at) - 1;
        size_t start = *line;
        while (start < at && text[start] == ' ')
            ++start;
        const size_t index = static_cast<size_t>(line - starts.begin());
        if (start != at && (stray.empty() || stray.back() != index)) stray.push_back(index);
    }
    return count;
}

void NoteLineMet(BuildState& state, size_t lineIndex, TextView line, LineKind kind) {
    SiteChecks& checks = state.Checks;
    bool lost = false;
    switch (kind) {
        case LineKind::Empty:
            return;
        case LineKind::Website:
            NoteSiteName(state, lineIndex, line);
            break;
        case LineKind::SiteAddress:
        case LineKind::Language:
            break;
        case LineKind::Description:
            if (checks.Described) {
                AddWarningLine(state,
                               LineLabel(lineIndex) + ReadableText(line) +
                                   " replaces the description of " +
                                   LinesText(checks.DescriptionLine, checks.DescriptionLine));
            }
            checks.Described = true;
            checks.DescriptionLine = lineIndex;
            break;
        case LineKind::PageStart:
            NotePageLine(state, lineIndex, line);
            break;
        case LineKind::Comment:
            if (state.PageFile.CountsOpen) {
                checks.ClosingLine = lineIndex;
                checks.ClosedPage = state.CurrentPage;
            }
            break;
        case LineKind::Redirect:
            lost = state.CurrentPage < 0;
            if (!lost && !state.PageFile.CountsOpen) {
                AddWarningLine(state, LineLabel(lineIndex) + ReadableText(line) +
                                          " stands between pages: it leads to " +
                                          PageFileName(state.CurrentPage) + ", the page before it");
            }
            break;
        default:
            NoteTextAfterTag(state, lineIndex, line, kind);
            lost = !state.PageFile.CountsOpen;
            break;
    }
    NoteStrayPageNames(state, lineIndex, line);
    if (lost) {
        NoteLineLost(state, lineIndex);
    } else {
        CloseLostRun(state);
    }
}

void NoteParagraphLine(BuildState& state, size_t firstLine, size_t lineIndex, TextView line) {
    if (!state.PageFile.CountsOpen && !line.empty()) NoteLineLost(state, lineIndex);
    // A line whose tag is hidden is told by that alone, also when the
    // "PAGENAME:" in it counts a page never written.
    if (NoteHiddenTag(state, lineIndex, line, lineIndex == firstLine)) {
        TakeStrayLine(state.Checks, lineIndex);
        return;
    }
    NoteStrayPageNames(state, lineIndex, line);
    if (lineIndex != firstLine) NoteTagTakenAsText(state, firstLine, lineIndex, line);
    NoteTextLine(state, lineIndex, line);
}

void NoteNoPicture(BuildState& state, TextView line, TextView stem, TextView suffix) {
    AddWarningLine(state, LineLabel(state.LineIndex) + ReadableText(line) +
                              " finds no picture img/" + ShownName(stem) + Text(suffix) +
                              SpaceHint(stem));
}

void NoteRedirectPage(BuildState& state, TextView line, const Text& name, const OutputFile* file) {
    const Text label = LineLabel(state.LineIndex) + ReadableText(line);
    if (file == nullptr) {
        AddWarningLine(state,
                       label + " cannot be written: the name leads out of the project folder");
        return;
    }
    if (file->Failed) {
        AddWarningLine(state, label + " cannot be written" + RedirectRefusal(state, name));
        return;
    }
    if (!EndsWithIgnoringCase(name, ".html") && !EndsWithIgnoringCase(name, ".htm")) {
        AddWarningLine(state, label + " writes a name that does not end in .html");
    }
    if (!name.empty() && name[0] == ' ')
        AddWarningLine(state, label + " writes a name that begins with a space");
    const TextView folder = LinkFolder(name);
    if (!folder.empty()) {
        const Text target = PageFileName(state.CurrentPage);
        AddWarningLine(state, label + " is not in the project folder's top level: its link to " +
                                  target + " leads to " + ShownName(folder) + target);
    }
}

void NoteUnreadBody(BuildState& state, TextView line, const Text& name, bool refused) {
    const Text label = LineLabel(state.LineIndex) + ReadableText(line);
    if (refused) {
        AddWarningLine(state, label + " cannot be read: the name leads out of the project folder");
    } else if (name.empty()) {
        AddWarningLine(state, label + " names no file");
    } else if (PathExists(TemplatePath(state.ProjectFolder, name))) {
        AddWarningLine(state, label + " cannot be read");
    } else {
        AddWarningLine(
            state, label + " finds no file " + LinkedTemplate(ShownName(name)) + SpaceHint(name));
    }
}

void NoteDownloadLine(BuildState& state, TextView line) {
    NoteDownloadFields(state, line);
    SiteChecks& checks = state.Checks;
    if (!state.PageFile.CountsOpen) return;
    if (checks.DownloadPage == state.CurrentPage) {
        AddWarningLine(state, LineLabel(state.LineIndex) + Tag(LineKind::Download) +
                                  " is another download block on " +
                                  PageFileName(state.CurrentPage) + " (the first is on " +
                                  LinesText(checks.DownloadLine, checks.DownloadLine) + ")");
        return;
    }
    checks.DownloadPage = state.CurrentPage;
    checks.DownloadLine = state.LineIndex;
}

void NoteMissingFooter(BuildState& state, size_t page, bool scriptEnds) {
    AddWarningLine(state, LineLabel(state.Checks.OpenPageLine) +
                              PageFileName(static_cast<long long>(page)) + " has no footer: no " +
                              Text(TagOf(LineKind::Comment)) + " line follows its " +
                              Text(TagOf(LineKind::PageStart)) + " line before " +
                              (scriptEnds ? "the script ends" : "the next page"));
}

void FinishLineChecks(BuildState& state) {
    CloseLostRun(state);
    if (state.CurrentPage < 0) AddWarningLine(state, "the script makes no page");
    if (state.Checks.SiteNamed) return;
    const Text missing = "the script has no " + Tag(LineKind::Website) + " line: the site ";
    AddWarningLine(state, SiteName.empty() ? missing + "has no name"
                                           : missing + "keeps the name " + ReadableText(SiteName) +
                                                 " of the build before");
}
