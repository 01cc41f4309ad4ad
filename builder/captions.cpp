// builder/captions.cpp -- what the project's pictures show, in the author's
// words: <base>.captions.txt beside the script, one line a picture, read
// once when the build starts. A picture's text becomes the alt text of
// every element the build writes for it, and a popup shows it under the
// picture; a project without the file is built as it always was.
#include "builder/build_state.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

TextView TrimBlanks(TextView text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A line's picture name and text, split at its first tab or else at its
// first " = ": false when it holds neither.
bool SplitCaptionLine(TextView line, TextView& name, TextView& text) {
    size_t at = line.find('\t');
    size_t width = 1;
    if (at == TextView::npos) {
        at = line.find(" = ");
        width = 3;
    }
    if (at == TextView::npos) return false;
    name = TrimBlanks(line.substr(0, at));
    text = TrimBlanks(line.substr(at + width));
    return true;
}

Text CaptionsLineLabel(const BuildState& state, size_t lineIndex) {
    return state.BaseName + Text(kCaptionsSuffix) + " line " +
           NumberText(static_cast<long long>(lineIndex + 1)) + ": ";
}

// The picture of the img folder of that name, as the folder lists it
// (letter case ignored as the file system ignores it); empty when there is
// none. A wildcard or a folder in the name names no single picture there.
Text PictureNamed(BuildState& state, TextView name) {
    if (name.empty() || name.find_first_of("*?/\\") != TextView::npos) return Text();
    const std::vector<TextView>& found = ListPictures(state, name, "");
    return found.empty() ? Text() : Text(found.front());
}

void TakeCaptionLine(BuildState& state, size_t lineIndex, TextView line) {
    TextView name;
    TextView text;
    if (!SplitCaptionLine(line, name, text)) {
        AddWarningLine(state, CaptionsLineLabel(state, lineIndex) + ReadableText(TrimBlanks(line)) +
                                  " has no tab or \" = \" between a picture's name and its text");
        return;
    }
    if (text.empty()) {
        AddWarningLine(
            state, CaptionsLineLabel(state, lineIndex) + ReadableText(name) + " is given no text");
        return;
    }
    const Text picture = PictureNamed(state, name);
    if (picture.empty()) {
        AddWarningLine(state, CaptionsLineLabel(state, lineIndex) + ReadableText(name) +
                                  " is no picture of img/");
        return;
    }
    const auto [entry, added] =
        state.Captions.try_emplace(picture, PictureCaption{AttributeText(text), lineIndex});
    if (!added) {
        AddWarningLine(state, CaptionsLineLabel(state, lineIndex) + ReadableText(name) +
                                  " is named again (first on line " +
                                  NumberText(static_cast<long long>(entry->second.Line + 1)) + ")");
    }
}

}  // namespace

Text CaptionsFilePath(const Text& scriptPath) {
    return PathFolder(scriptPath) + ScriptBaseName(scriptPath) + Text(kCaptionsSuffix);
}

// Empty lines and those that begin with "#" are passed over; a UTF-8
// byte-order mark before the first line, and the CR of a CR LF, are no
// part of a line. A project without the file has no captions; one whose
// file cannot be read is told so, and its pictures keep their empty alt.
void ReadCaptions(BuildState& state, const Text& scriptPath) {
    const Text path = CaptionsFilePath(scriptPath);
    if (!PathExists(path)) return;
    Text bytes;
    if (!ReadFileBytes(path, bytes)) {
        AddWarningLine(state, ProblemCannotRead(PlatformPathText(path)));
        return;
    }
    TextView rest(bytes);
    if (BeginsWith(rest, "\xEF\xBB\xBF")) rest.remove_prefix(3);
    for (size_t lineIndex = 0; !rest.empty(); ++lineIndex) {
        const size_t end = rest.find('\n');
        TextView line = rest.substr(0, end);
        rest.remove_prefix(end == TextView::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const TextView trimmed = TrimBlanks(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        TakeCaptionLine(state, lineIndex, line);
    }
}

TextView CaptionOf(const BuildState& state, TextView picture) {
    const auto found = state.Captions.find(picture);
    return found == state.Captions.end() ? TextView() : TextView(found->second.Alt);
}
