// builder/paragraphs.cpp -- a run of free-text lines becomes one paragraph
// line: "<br>" between plain lines, "-" lines as bullet items, and the page's
// name and title set in bold where a space follows them.
#include "builder/build_state.h"

namespace {

bool BeginsWithStopWord(TextView line) {
    if (line.empty()) return false;
    switch (line[0]) {
        case 'I':
            return BeginsWith(line, "INLINEIMAGE");
        case 'S':
            return BeginsWith(line, "SCREENSHOT");
        case 'D':
            return BeginsWith(line, "DONATE+DOWNLOAD");
        case '#':
            return true;
        default:
            return false;
    }
}

void AppendLine(BuildState& state, TextView line, Text& paragraph) {
    if (!line.empty() && line[0] == '-') {
        if (!state.ListOpen) {
            state.ListOpen = true;
            paragraph += "<ul>";
        }
        paragraph += "<li>";
        paragraph += TrimView(line.substr(1));
        paragraph += "</li>";
        return;
    }
    if (state.ListOpen) {
        state.ListOpen = false;
        paragraph += "</ul>";
    }
    paragraph += line;
    paragraph += "<br>";
}

void CloseParagraph(BuildState& state, Text& paragraph) {
    if (state.ListOpen) {
        paragraph += "</ul>";
        state.ListOpen = false;
    } else {
        paragraph.resize(paragraph.size() - 4);  // the last plain line's "<br>"
    }
    paragraph += "</p>";
}

// Sets every "<name> " in bold, in place.
void SetInBold(BuildState& state, Text& paragraph, const Text& name) {
    Text& found = state.Values[0];
    found.assign(name).append(" ");
    Text& bold = state.Values[1];
    bold.assign("<strong>").append(name).append("</strong> ");
    ReplaceAllInPlace(paragraph, found, bold, state.Spare);
}

// The title first (when it differs from the name), then the name, which may
// thus be set in bold a second time inside the bold title.
void SetNamesInBold(BuildState& state, Text& paragraph) {
    const Text& name = state.PageName[static_cast<size_t>(state.CurrentPage)];
    const Text& title = state.PageTitle[static_cast<size_t>(state.CurrentPage)];
    if (title != name) SetInBold(state, paragraph, title);
    SetInBold(state, paragraph, name);
}

}  // namespace

// Consumes the run that begins at firstLine; gives the index of its stop
// line, or the number of lines when the run ended with the script's last.
size_t WriteParagraph(BuildState& state, size_t firstLine) {
    Text& paragraph = state.Paragraph;
    paragraph.assign("<p>");
    const size_t lines = LineCount(state);
    size_t index = firstLine;
    for (;;) {
        const TextView line = TrimView(LineAt(state, index));
        if (index != firstLine && BeginsWithStopWord(line)) break;
        AppendLine(state, line, paragraph);
        if (++index == lines) break;
    }
    CloseParagraph(state, paragraph);
    if (state.PageFile.CountsOpen && state.CurrentPage >= 0) {
        SetNamesInBold(state, paragraph);
        WriteLine(state.PageFile, paragraph);
    }
    return index;
}
