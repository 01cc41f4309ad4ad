// builder/paragraphs.cpp -- a run of free-text lines becomes one paragraph
// line: "<br>" between plain lines, "-" lines as bullet items, and the page's
// name and title set in bold where a space follows them.
#include "builder/build_state.h"

namespace {

bool BeginsWithStopWord(TextView line) {
    return BeginsWith(line, "INLINEIMAGE") || BeginsWith(line, "SCREENSHOT") ||
           BeginsWith(line, "DONATE+DOWNLOAD") || BeginsWith(line, "#");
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

Text InBold(const Text& name) {
    return "<strong>" + name + "</strong> ";
}

// The title first (when it differs from the name), then the name, which may
// thus be set in bold a second time inside the bold title.
Text SetNamesInBold(const BuildState& state, const Text& paragraph) {
    const Text& name = state.PageName[static_cast<size_t>(state.CurrentPage)];
    const Text& title = state.PageTitle[static_cast<size_t>(state.CurrentPage)];
    Text result = paragraph;
    if (title != name) result = ReplaceAll(result, title + " ", InBold(title));
    return ReplaceAll(result, name + " ", InBold(name));
}

}  // namespace

// Consumes the run that begins at firstLine; gives the index of its stop
// line, or the number of lines when the run ended with the script's last.
size_t WriteParagraph(BuildState& state, size_t firstLine) {
    Text paragraph = "<p>";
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
        WriteLine(state.PageFile, SetNamesInBold(state, paragraph));
    }
    return index;
}
