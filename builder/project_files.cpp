// builder/project_files.cpp -- where a project's files lie and how they are
// read: path splitting, whole-file reads, the split script and its line
// table, and the build's own output files.
#include <algorithm>

#include "builder/build_state.h"

namespace {

Text WithBackslashes(Text path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Turns every line break into one zero byte in place, in a single pass: a
// CR LF pair is one break, a lone LF or CR is one break each. The text is
// searched for line ends with the library's byte search, so that a long
// script costs little more than copying it.
void SplitLineBreaks(Text& text) {
    const size_t size = text.size();
    size_t out = 0;
    auto keep = [&](size_t from, size_t to) {
        if (out != from) std::copy(text.begin() + from, text.begin() + to, text.begin() + out);
        out += to - from;
    };
    size_t in = 0;
    while (in < size) {
        size_t lf = text.find('\n', in);
        const bool hasLf = lf != Text::npos;
        if (!hasLf) lf = size;
        bool pair = false;  // the LF ends a CR LF pair, whose break is written
        for (size_t at = in;;) {
            const size_t cr = TextView(text).substr(at, lf - at).find('\r');
            if (cr == TextView::npos) {
                keep(at, lf);
                break;
            }
            keep(at, at + cr);
            text[out++] = '\0';
            at += cr + 1;
            if (at == lf && hasLf) {
                pair = true;
                break;
            }
        }
        if (hasLf && !pair) text[out++] = '\0';
        in = hasLf ? lf + 1 : size;
    }
    text.resize(out);
}

}  // namespace

// The path up to and including its last backslash ("/" counts as one), or
// empty text.
Text PathFolder(Text path) {
    path = WithBackslashes(std::move(path));
    const int last = FindLast(path, "\\");
    return last == 0 ? Text() : Left(path, last);
}

// The path after its last backslash, or the whole path.
Text PathFileName(Text path) {
    path = WithBackslashes(std::move(path));
    const int last = FindLast(path, "\\");
    return last == 0 ? path : path.substr(static_cast<size_t>(last));
}

// The script's file name up to, not including, its first ".".
Text ScriptBaseName(const Text& scriptPath) {
    return ParseField(PathFileName(scriptPath), ".", 1);
}

// Reads the whole file into the text. A missing file in an existing folder is
// created empty and read as empty text; a file that cannot be opened at all
// gives false and leaves the text as it was.
bool ReadWholeFile(Text path, Text& text) {
    return ReadFileBytes(path, text);
}

// Reads the script with one read and splits it in place. The table has one
// entry per line: the first at 0, then one just after each zero byte. It is
// sized exactly once, after the breaks have been counted.
bool ReadScriptLines(Text path, Text& text, std::vector<size_t>& lineStarts) {
    Text content;
    if (!ReadWholeFile(std::move(path), content)) return false;
    SplitLineBreaks(content);
    size_t breaks = 0;
    for (size_t at = content.find('\0'); at != Text::npos; at = content.find('\0', at + 1))
        ++breaks;
    std::vector<size_t> starts;
    starts.reserve(breaks + 1);
    starts.push_back(0);
    for (size_t at = content.find('\0'); at != Text::npos; at = content.find('\0', at + 1))
        starts.push_back(at + 1);
    text = std::move(content);
    lineStarts = std::move(starts);
    return true;
}

size_t LineCount(const BuildState& state) {
    return state.LineStarts.size();
}

// A line runs from its start up to the next zero byte or the end of the text.
TextView LineAt(const BuildState& state, size_t index) {
    const size_t start = state.LineStarts[index];
    const size_t end = index + 1 < state.LineStarts.size() ? state.LineStarts[index + 1] - 1
                                                           : state.ScriptText.size();
    return TextView(state.ScriptText).substr(start, end - start);
}

// Reads a template or included body, once per build: later reads come
// from the build's cache (builder/file_cache.cpp).
bool ReadProjectFile(BuildState& state, const Text& path, Text& text) {
    if (CachedReadFile(state.Cache, path, text)) return true;
    AddProblem(state.Problems, ProblemCannotRead(PlatformPathText(path)));
    return false;
}

// Opens an output file of the build and tells the cache, which then drops
// what it read of that file and lists its folder again if it must.
void OpenBuildOutput(BuildState& state, const Text& path, OutputFile& file) {
    const bool opened = OpenOutputFile(path, file);
    NoteOutputFile(state.Cache, path, file, opened);
}

void CloseBuildOutput(BuildState& state, OutputFile& file) {
    if (!file.CountsOpen) return;
    const Text path = file.Path;
    if (!CloseOutputFile(file)) AddProblem(state.Problems, ProblemCannotWrite(path));
}

// FirstFileMatch and ListFiles, from one listing of each folder per build.
Text FirstPictureMatch(BuildState& state, const Text& pathPattern) {
    return CachedFirstMatch(state.Cache, pathPattern);
}

std::vector<Text> ListPictures(BuildState& state, const Text& pathPattern) {
    return CachedMatches(state.Cache, pathPattern);
}

// A name is refused when it is absolute ("\" or "/" first), begins with a
// drive ("C:"), or has a component of two or more dots, with or without
// trailing spaces, which Windows reduces to "..".
bool NameStaysInProject(TextView name) {
    if (name.empty()) return true;
    if (name[0] == '\\' || name[0] == '/') return false;
    const unsigned char first = static_cast<unsigned char>(name[0]);
    const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    if (name.size() >= 2 && letter && name[1] == ':') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == TextView::npos) end = name.size();
        TextView component = name.substr(start, end - start);
        while (!component.empty() && component.back() == ' ')
            component.remove_suffix(1);
        if (component.size() >= 2 && component.find_first_not_of('.') == TextView::npos) {
            return false;
        }
        start = end + 1;
    }
    return true;
}
