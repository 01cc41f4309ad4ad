// builder/project_files.cpp -- where a project's files lie and how they are
// read: path splitting, whole-file reads, the split script and its line
// table, and the build's own output files.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "builder/build_state.h"
#include "common/device_names.h"

namespace {

Text WithBackslashes(Text path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Where the next byte c stands at or after `from`, or the text's size.
size_t NextByte(const Text& text, char c, size_t from) {
    const size_t at = text.find(c, from);
    return at == Text::npos ? text.size() : at;
}

// Turns every line break into one zero byte in place, in a single pass: a
// CR LF pair is one break, a lone LF or CR is one break each; and notes the
// start of every line: 0, then the place after each zero byte (a zero byte
// of the script itself ends a line too). The next CR, LF and zero byte are
// each found with the library's byte search and searched again only once
// they are passed, and each line is moved at once, so that a long script
// costs little more than copying it.
void SplitLineBreaks(Text& text, std::vector<size_t>& lineStarts) {
    char* const bytes = text.data();
    const size_t size = text.size();
    // Room for a line per LF, which is every line of a script with LF or
    // CR LF line ends; lone CRs and zero bytes may make the table grow.
    size_t lineFeeds = 0;
    for (size_t at = text.find('\n'); at != Text::npos; at = text.find('\n', at + 1))
        ++lineFeeds;
    lineStarts.clear();
    lineStarts.reserve(lineFeeds + 1);
    lineStarts.push_back(0);
    size_t nextCr = NextByte(text, '\r', 0);
    size_t nextLf = NextByte(text, '\n', 0);
    size_t nextZero = NextByte(text, '\0', 0);
    size_t in = 0;
    size_t out = 0;
    while (in < size) {
        if (nextCr < in) nextCr = NextByte(text, '\r', in);
        if (nextLf < in) nextLf = NextByte(text, '\n', in);
        if (nextZero < in) nextZero = NextByte(text, '\0', in);
        const size_t end = std::min({nextCr, nextLf, nextZero});
        if (out != in) std::memmove(bytes + out, bytes + in, end - in);
        out += end - in;
        in = end;
        if (in == size) break;
        const char c = bytes[in++];
        if (c == '\r' && in < size && bytes[in] == '\n') ++in;
        bytes[out++] = '\0';
        lineStarts.push_back(out);
    }
    text.resize(out);
}

}  // namespace

// The path's folder with backslashes ("/" counts as one), or empty text.
Text PathFolder(TextView path) {
    return WithBackslashes(Text(FolderOfPath(path)));
}

Text ScriptBaseName(TextView scriptPath) {
    return ParseField(NameOfPath(scriptPath), ".", 1);
}

Text TemplatePath(TextView folder, TextView name) {
    return Text(folder).append(kTemplatesFolder).append("\\").append(name);
}

Text LinkedTemplate(TextView name) {
    return Text(kTemplatesFolder).append("/").append(name);
}

Text PicturePath(TextView folder, TextView name) {
    return Text(folder).append(kPictureFolder).append("\\").append(name);
}

Text PageFileName(long long pageIndex) {
    Text name(kPageFileStart);
    AppendNumber(name, pageIndex + 1);
    return name.append(kPageFileEnd);
}

// "sub/" of "sub/name", or empty text.
TextView LinkFolder(TextView name) {
    const size_t cut = name.find_last_of('/');
    return cut == TextView::npos ? TextView() : name.substr(0, cut + 1);
}

// Reads the whole file into the text. A file that is missing or cannot be
// opened gives false and leaves the text as it was; nothing is created.
bool ReadWholeFile(Text path, Text& text) {
    return ReadFileBytes(path, text);
}

// Reads the script with one read and splits it in place, without a UTF-8
// byte-order mark at its very start. The table has one entry per line: the
// first at 0, then one just after each zero byte.
bool ReadScriptLines(Text path, Text& text, std::vector<size_t>& lineStarts) {
    Text content;
    if (!ReadWholeFile(std::move(path), content)) return false;
    SplitScriptLines(std::move(content), text, lineStarts);
    return true;
}

void SplitScriptLines(Text content, Text& text, std::vector<size_t>& lineStarts) {
    // Notepad saves "UTF-8 with BOM" with these three bytes first; left in,
    // they would keep the first line's tag from the start of its line.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) content.erase(0, 3);
    std::vector<size_t> starts;
    SplitLineBreaks(content, starts);
    text = std::move(content);
    lineStarts = std::move(starts);
}

// A text file holds no zero byte; UTF-16 and UTF-32 hold one in nearly
// every character of a Latin script.
size_t LineOfFirstZeroByte(TextView content) {
    const size_t zero = content.find('\0');
    if (zero == TextView::npos) return 0;
    return 1 + static_cast<size_t>(std::count(content.begin(), content.begin() + zero, '\n'));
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

// The cache then drops what it read of that file and lists its folder
// again if it must.
void OpenBuildOutput(BuildState& state, const Text& path, const SiteOutput& output,
                     OutputFile& file) {
    const bool opened = OpenOutputFile(path, file);
    NoteOutputFile(state.Cache, path, file, opened);
    file.HeldUntilClose = output.HeldUntilClose;
    // The sitemap and the feed date the pages and the index by their files.
    file.KeepsChangeTime = output.HeldUntilClose && !state.SiteAddress.empty();
    NoteSiteOutput(state, file, output);
}

void CloseBuildOutput(BuildState& state, OutputFile& file) {
    if (!file.CountsOpen) return;
    if (!CloseOutputFile(file)) AddProblem(state.Problems, ProblemCannotWrite(file.Path));
}

// The project's pictures img\<stem><suffix>, from one listing of each
// folder per build.
namespace {

bool HoldsSeparator(TextView name) {
    return std::any_of(name.begin(), name.end(), [](char c) { return c == '\\' || c == '/'; });
}

// The path img\<stem><suffix> is put together in the page room and split
// at its last separator: a stem holding a separator names a folder below
// img (or beside it).
void SplitPicturePattern(BuildState& state, TextView stem, TextView suffix, TextView& folder,
                         TextView& pattern) {
    Text& path = state.Room.PicturePattern;
    path.assign(state.PictureFolder).append(stem).append(suffix);
    folder = FolderOfPath(path);
    pattern = NameOfPath(path);
}

}  // namespace

TextView FirstPictureMatch(BuildState& state, TextView stem, TextView suffix) {
    TextView folder;
    TextView pattern;
    SplitPicturePattern(state, stem, suffix, folder, pattern);
    return CachedFirstMatch(state.Cache, folder, pattern);
}

// A page's logo is looked up when the page starts and again for its index
// entry; the second lookup is answered from the first while the img
// listing it was found in stands.
TextView PageLogo(BuildState& state, size_t page) {
    const Text& name = state.PageName[page];
    const bool plain = !HoldsSeparator(name);
    if (state.Logos.size() <= page) state.Logos.resize(page + 1);
    BuildState::Logo& logo = state.Logos[page];
    if (plain && logo.Listing != 0 &&
        CurrentListing(state.Cache, state.PictureFolder) == logo.Listing) {
        return logo.Name;
    }
    logo.Name = FirstPictureMatch(state, name, kLogoSuffix);
    logo.Listing = plain ? CurrentListing(state.Cache, state.PictureFolder) : 0;
    return logo.Name;
}

const std::vector<TextView>& ListPictures(BuildState& state, TextView stem, TextView suffix) {
    const KeptPictureLookup& kept = state.KeptPictures;
    if (kept.Listing != 0 && kept.Stem == stem && kept.Suffix == suffix &&
        CurrentListing(state.Cache, state.PictureFolder) == kept.Listing)
        return kept.Pictures;
    TextView folder;
    TextView pattern;
    SplitPicturePattern(state, stem, suffix, folder, pattern);
    CachedMatches(state.Cache, folder, pattern, state.Room.Pictures);
    return state.Room.Pictures;
}

// Kept only for a stem without a folder, whose pictures the img listing
// holds; the kept views are names of that listing.
const std::vector<TextView>& ListAndKeepPictures(BuildState& state, TextView stem,
                                                 TextView suffix) {
    const std::vector<TextView>& pictures = ListPictures(state, stem, suffix);
    KeptPictureLookup& kept = state.KeptPictures;
    if (&pictures == &kept.Pictures || HoldsSeparator(stem)) return pictures;
    kept.Stem.assign(stem);
    kept.Suffix = suffix;
    kept.Listing = CurrentListing(state.Cache, state.PictureFolder);
    kept.Pictures = pictures;
    return kept.Pictures;
}

namespace {

// The bytes that NameInAddress escapes, as a table: a name is looked at
// once per picture written.
struct AddressEscapes {
    bool Escaped[256] = {};
    constexpr AddressEscapes() {
        for (unsigned char b : TextView("#?%\""))
            Escaped[b] = true;
    }
};
constexpr AddressEscapes kAddressEscapes;

}  // namespace

TextView NameInAddress(TextView name, Text& room) {
    if (std::none_of(name.begin(), name.end(),
                     [](char c) { return kAddressEscapes.Escaped[static_cast<unsigned char>(c)]; }))
        return name;
    room.clear();
    for (char c : name) {
        switch (c) {
            case '#':
                room += "%23";
                break;
            case '?':
                room += "%3F";
                break;
            case '%':
                room += "%25";
                break;
            case '"':
                room += "%22";
                break;
            default:
                room += c;
        }
    }
    return room;
}

// A name is refused when it is absolute ("\" or "/" first), begins with a
// drive ("C:"), has a component made only of dots and spaces with two dots
// or more (which Windows reduces to ".."; "...", ".. ", ". ."), or has a
// component that names a device (NamesADevice): none of them is a file of
// the project.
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
        const bool dotsAndSpaces = component.find_first_not_of(". ") == TextView::npos;
        if (dotsAndSpaces && std::count(component.begin(), component.end(), '.') >= 2) return false;
        if (NamesADevice(component)) return false;
        start = end + 1;
    }
    return true;
}
