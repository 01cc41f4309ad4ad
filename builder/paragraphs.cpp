// builder/paragraphs.cpp -- a run of free-text lines becomes one paragraph
// line: "<br>" between plain lines, "-" lines as bullet items, and the page's
// name and title set in bold where a space follows them.
#include "builder/build_state.h"

namespace {

bool BeginsWithStopWord(TextView line) {
    const ScriptTag* tag = LeadingTag(line);
    return tag != nullptr && tag->EndsParagraph;
}

// A "-" line is a bullet item; the first of a run opens the list.
void AppendLine(TextView line, bool& listOpen, Text& paragraph) {
    if (!line.empty() && line[0] == '-') {
        if (!listOpen) {
            listOpen = true;
            paragraph += "<ul>";
        }
        paragraph += "<li>";
        paragraph += TrimView(line.substr(1));
        paragraph += "</li>";
        return;
    }
    if (listOpen) {
        listOpen = false;
        paragraph += "</ul>";
    }
    paragraph += line;
    paragraph += "<br>";
}

void CloseParagraph(bool listOpen, Text& paragraph) {
    if (listOpen) {
        paragraph += "</ul>";
    } else {
        paragraph.resize(paragraph.size() - 4);  // the last plain line's "<br>"
    }
    paragraph += "</p>";
}

// Sets every "<name> " in bold, in place.
void SetInBold(Text& paragraph, const Text& name, Text& spare) {
    ReplaceAllInPlace(paragraph, name + " ", "<strong>" + name + "</strong> ", spare);
}

// The title first (when it differs from the name), then the name, which may
// thus be set in bold a second time inside the bold title.
void SetNamesInBold(BuildState& state, Text& paragraph) {
    const Text& name = state.PageName[static_cast<size_t>(state.CurrentPage)];
    const Text& title = state.PageTitle[static_cast<size_t>(state.CurrentPage)];
    if (title != name) SetInBold(paragraph, title, state.Room.Spare);
    SetInBold(paragraph, name, state.Room.Spare);
}

}  // namespace

// Consumes the run that begins at firstLine; gives the index of its stop
// line, or the number of lines when the run ended with the script's last.
size_t WriteParagraph(BuildState& state, size_t firstLine) {
    Text& paragraph = state.Room.Paragraph;
    paragraph.assign("<p>");
    bool listOpen = false;
    const size_t lines = LineCount(state);
    size_t index = firstLine;
    for (;;) {
        const TextView line = TrimView(LineAt(state, index));
        if (index != firstLine && BeginsWithStopWord(line)) break;
        AppendLine(line, listOpen, paragraph);
        if (++index == lines) break;
    }
    CloseParagraph(listOpen, paragraph);
    if (state.PageFile.CountsOpen && state.CurrentPage >= 0) {
        SetNamesInBold(state, paragraph);
        WriteLine(state.PageFile, paragraph);
    }
    return index;
}
