// builder/site_checks.cpp -- the warnings of a build: what a visitor would
// find broken on the site (a logo, an archive, any linked file that is not
// in the project) and what the script most likely did not mean (a misspelled
// tag, a block without its closing "#" line, a redirect page over a page);
// the files left from an earlier build are in builder/leftover_checks.cpp.
// They change nothing of what is built; the completion message lists them
// under "Warnings:".
//
// The files the pages link to are checked after the index is written, so
// that a page written later counts as there, and through the build's
// listing cache, so that each folder is listed at most once.
#include <algorithm>
#include <array>

#include "builder/build_state.h"

namespace {

constexpr long long kKnownThere = -1;

bool InCapitals(TextView word) {
    bool letter = false;
    for (char c : word) {
        if (c >= 'a' && c <= 'z') return false;
        if (c >= 'A' && c <= 'Z') letter = true;
    }
    return letter;
}

// The number of single-byte insertions, deletions and substitutions that
// turn a into b, or limit + 1 when it is more than the limit.
size_t EditDistance(TextView a, TextView b, size_t limit) {
    const size_t longer = std::max(a.size(), b.size());
    const size_t shorter = std::min(a.size(), b.size());
    if (longer - shorter > limit) return limit + 1;
    std::vector<size_t> previous(b.size() + 1);
    std::vector<size_t> current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        size_t best = current[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({substitute, previous[j] + 1, current[j - 1] + 1});
            best = std::min(best, current[j]);
        }
        if (best > limit) return limit + 1;
        previous.swap(current);
    }
    return std::min(previous[b.size()], limit + 1);
}

// The tags as the script's author names them, without their colons; none
// for "#", which is no word to misspell.
constexpr auto kTagWords = [] {
    std::array<TextView, std::size(kScriptTags)> words{};
    for (size_t row = 0; row < words.size(); ++row) {
        const ScriptTag& tag = kScriptTags[row];
        if (tag.Kind != LineKind::Comment) words[row] = TagWord(tag.Tag);
    }
    return words;
}();

// The tag the word was most likely meant to be, or empty text: a word in
// capitals one edit from a tag (two for tags of eight letters or more), or
// a tag written in another letter case.
TextView MeantTag(TextView word) {
    if (word.empty()) return TextView();
    TextView best;
    size_t bestDistance = 0;
    for (const TextView tag : kTagWords) {
        if (tag.empty()) continue;
        if (word == tag) return TextView();
        if (EqualIgnoringAsciiCase(word, tag)) return tag;
        if (!InCapitals(word)) continue;
        const size_t limit = tag.size() >= 8 ? 2 : 1;
        const size_t distance = EditDistance(word, tag, limit);
        if (distance <= limit && (best.empty() || distance < bestDistance)) {
            best = tag;
            bestDistance = distance;
        }
    }
    return best;
}

// Notes that the page refers to a file (a picture pattern or an address),
// which is looked for once the build is done.
long long PageSerialOf(SiteChecks& checks, TextView pageFile) {
    if (checks.PageFile != pageFile) {
        checks.PageFile.assign(pageFile);
        ++checks.PageSerial;
    }
    return checks.PageSerial;
}

void NoteReference(BuildState& state, TextView target, TextView pageFile) {
    SiteChecks& checks = state.Checks;
    const long long page = PageSerialOf(checks, pageFile);
    const auto found = checks.Names.find(target);
    if (found == checks.Names.end()) {
        const long long index = static_cast<long long>(checks.References.size());
        checks.Names.emplace(Text(target), index);
        checks.References.push_back({Text(target), Text(pageFile), page, 0});
        checks.Entries.push_back({Text(), static_cast<int>(index)});
        return;
    }
    if (found->second == kKnownThere) return;
    FileReference& reference = checks.References[static_cast<size_t>(found->second)];
    if (reference.LastPage != page) {
        ++reference.MorePages;
        reference.LastPage = page;
    }
}

bool IsSpecialAddressByte(char c) {
    return c == ':' || c == '?' || c == '#' || c == '%';
}

bool IsSchemeByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// The file of the project an address names, in one pass over it: empty for
// an address with a scheme ("https:", "mailto:") or one that begins with
// "//", "/", "#" or "?", which name no file of the project; otherwise the
// address without its "?" or "#" tail, "%XX" decoded (into the text given,
// when there is one to decode).
TextView AddressedFile(TextView address, Text& decoded) {
    if (address.empty()) return TextView();
    const char first = address[0];
    if (first == '/' || first == '#' || first == '?') return TextView();
    // The address up to the first byte that may end its file part or change
    // it; most addresses have none of them.
    size_t special = 0;
    while (special < address.size() && !IsSpecialAddressByte(address[special]))
        ++special;
    if (special == address.size()) return address;
    const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    if (address[special] == ':' && letter &&
        std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(special),
                    IsSchemeByte)) {
        return TextView();
    }
    size_t end = special;
    while (end < address.size() && address[end] != '?' && address[end] != '#')
        ++end;
    address = address.substr(0, end);
    if (address.find('%') == TextView::npos) return address;
    decoded.clear();
    for (size_t i = 0; i < address.size(); ++i) {
        if (address[i] == '%' && i + 2 < address.size() && HexDigitValue(address[i + 1]) >= 0 &&
            HexDigitValue(address[i + 2]) >= 0) {
            decoded += static_cast<char>(HexDigitValue(address[i + 1]) * 16 +
                                         HexDigitValue(address[i + 2]));
            i += 2;
        } else {
            decoded += address[i];
        }
    }
    return decoded;
}

bool IsAttributeNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':';
}

// True when the attribute name that ends just before `end` is src or href.
bool LinkAttributeEndsAt(TextView bytes, size_t end) {
    size_t start = end;
    while (start > 0 && IsAttributeNameByte(bytes[start - 1]))
        --start;
    const size_t size = end - start;
    if (size != 3 && size != 4) return false;
    const TextView name = bytes.substr(start, size);
    return size == 3 ? EqualIgnoringAsciiCase(name, "src") : EqualIgnoringAsciiCase(name, "href");
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The value of the attribute whose "=" stands at `at`, quoted or not.
TextView AttributeValue(TextView bytes, size_t at) {
    size_t from = at + 1;
    while (from < bytes.size() && IsSpace(bytes[from]))
        ++from;
    if (from >= bytes.size()) return TextView();
    const char quote = bytes[from];
    if (quote == '"' || quote == '\'') {
        size_t end = from + 1;
        while (end < bytes.size() && bytes[end] != quote)
            ++end;
        return bytes.substr(from + 1, end - from - 1);
    }
    size_t end = from;
    while (end < bytes.size() && !IsSpace(bytes[end]) && bytes[end] != '>')
        ++end;
    return bytes.substr(from, end - from);
}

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

// True when the text holds charset=utf-8 (or utf8), in any letter case and
// with or without quotes and spaces, as <meta charset> and <meta
// http-equiv> write it.
bool DeclaresUtf8(TextView text) {
    for (size_t at = 0; at + 7 <= text.size(); ++at) {
        if (AsciiUpper(text[at]) != 'C' || !EqualIgnoringAsciiCase(text.substr(at, 7), "charset"))
            continue;
        size_t value = text.find_first_not_of(" \t\r\n=\"'", at + 7);
        if (value == TextView::npos) return false;
        const TextView rest = text.substr(value);
        if (EqualIgnoringAsciiCase(rest.substr(0, 5), "utf-8") ||
            EqualIgnoringAsciiCase(rest.substr(0, 4), "utf8")) {
            return true;
        }
    }
    return false;
}

Text ByteInHex(char c) {
    const char* const digits = "0123456789ABCDEF";
    const auto b = static_cast<unsigned char>(c);
    return {digits[b >> 4], digits[b & 15]};
}

// The word before the byte at `at` of a line, up to 20 bytes of it, for
// the reader to find the byte by.
Text ByteAndWordBefore(TextView line, size_t at) {
    size_t start = line.find_last_of(" \t", at == 0 ? 0 : at - 1);
    start = (start == TextView::npos || at == 0) ? 0 : start + 1;
    if (at == 0 || start == at) return "byte " + ByteInHex(line[at]) + " first";
    if (at - start > 20) start = at - 20;
    while (start < at && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80)
        ++start;
    return "byte " + ByteInHex(line[at]) + " after \"" + Text(line.substr(start, at - start)) +
           "\"";
}

}  // namespace

void NoteDeclaredCharset(BuildState& state, TextView header) {
    SiteChecks& checks = state.Checks;
    checks.ExpectUtf8 = DeclaresUtf8(header);
    checks.ScriptNotUtf8 =
        checks.ExpectUtf8 && FirstNonUtf8Byte(state.ScriptText) != TextView::npos;
}

void NoteFileEncoding(BuildState& state, const Text& name, TextView bytes) {
    if (!state.Checks.ExpectUtf8) return;
    const size_t at = FirstNonUtf8Byte(bytes);
    if (at == TextView::npos) return;
    const auto line =
        std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    AddWarningLine(state, name + " is not UTF-8 (byte " + ByteInHex(bytes[at]) + " on line " +
                              NumberText(line) + "): save it as UTF-8");
}

void NoteLinesEncoding(BuildState& state, size_t from, size_t to) {
    if (!state.Checks.ScriptNotUtf8) return;
    for (size_t index = from; index < to; ++index) {
        const TextView line = LineAt(state, index);
        const size_t at = FirstNonUtf8Byte(line);
        if (at == TextView::npos) continue;
        AddWarningLine(state, LineLabel(index) + "not UTF-8 (" + ByteAndWordBefore(line, at) +
                                  "): save the script as UTF-8");
    }
}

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

void NoteTextLine(BuildState& state, size_t lineIndex, TextView line) {
    const TextView word = line.substr(0, line.find_first_of(": "));
    const TextView tag = MeantTag(word);
    if (tag.empty()) return;
    AddWarningLine(state, LineLabel(lineIndex) + ReadableText(word) +
                              " is not a tag (did you mean " + Text(tag) + "?)");
}

void NoteMissingFooter(BuildState& state, size_t page, bool scriptEnds) {
    AddWarningLine(state, LineLabel(state.Checks.OpenPageLine) +
                              PageFileName(static_cast<long long>(page)) + " has no footer: no " +
                              Text(TagOf(LineKind::Comment)) + " line follows its " +
                              Text(TagOf(LineKind::PageStart)) + " line before " +
                              (scriptEnds ? "the script ends" : "the next page"));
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

namespace {

// The file of the project that the attribute whose "=" stands at `at`
// names, when it is a src or href: empty for any other.
TextView LinkedFileAt(TextView bytes, size_t at, Text& decoded) {
    size_t end = at;
    while (end > 0 && IsSpace(bytes[end - 1]))
        --end;
    // Most attributes of a page are neither src nor href: their last
    // letter tells.
    const char last = end > 0 ? AsciiUpper(bytes[end - 1]) : 0;
    if ((last != 'C' && last != 'F') || !LinkAttributeEndsAt(bytes, end)) return TextView();
    // An address that ends with "/" names a folder, not a file: a page
    // whose picture was not found links "img/", and that picture is
    // named by its pattern already.
    const TextView file = AddressedFile(AttributeValue(bytes, at), decoded);
    if (file.empty() || file.back() == '/') return TextView();
    return file;
}

// True when the attribute whose "=" stands at `at` is a srcset.
bool SourceSetAt(TextView bytes, size_t at) {
    size_t end = at;
    while (end > 0 && IsSpace(bytes[end - 1]))
        --end;
    if (end < 6 || AsciiUpper(bytes[end - 1]) != 'T') return false;
    size_t start = end;
    while (start > 0 && IsAttributeNameByte(bytes[start - 1]))
        --start;
    return EqualIgnoringAsciiCase(bytes.substr(start, end - start), "srcset");
}

// A srcset's candidates, separated by commas: each an address and, after
// white space, its width or density.
void NoteSourceSet(BuildState& state, TextView pageFile, TextView value) {
    Text& decoded = state.Room.Decoded;
    size_t from = 0;
    while (from < value.size()) {
        size_t end = value.find(',', from);
        if (end == TextView::npos) end = value.size();
        TextView candidate = value.substr(from, end - from);
        while (!candidate.empty() && IsSpace(candidate.front()))
            candidate.remove_prefix(1);
        size_t stop = 0;
        while (stop < candidate.size() && !IsSpace(candidate[stop]))
            ++stop;
        const TextView file = AddressedFile(candidate.substr(0, stop), decoded);
        if (!file.empty() && file.back() != '/') NoteReference(state, file, pageFile);
        from = end + 1;
    }
}

// Notes the src, href and srcset addresses of the bytes that name files of
// the project, for the "=" signs from `from` up to `to`.
void ScanAddresses(BuildState& state, TextView pageFile, TextView bytes, size_t from, size_t to) {
    Text& decoded = state.Room.Decoded;
    for (size_t at = bytes.find('=', from); at < to; at = bytes.find('=', at + 1)) {
        if (SourceSetAt(bytes, at)) {
            NoteSourceSet(state, pageFile, AttributeValue(bytes, at));
            continue;
        }
        const TextView file = LinkedFileAt(bytes, at, decoded);
        if (!file.empty()) NoteReference(state, file, pageFile);
    }
}

// A link of a plan's run that names the same file on every page: found in
// the names once, then counted for each page.
void NoteFixedLink(BuildState& state, TemplateLink& link, TextView pageFile) {
    SiteChecks& checks = state.Checks;
    if (link.Name == nullptr) {
        NoteReference(state, link.Target, pageFile);
        link.Name = &checks.Names.find(TextView(link.Target))->second;
        return;
    }
    const long long page = PageSerialOf(checks, pageFile);
    if (*link.Name == kKnownThere) return;
    FileReference& reference = checks.References[static_cast<size_t>(*link.Name)];
    if (reference.LastPage != page) {
        ++reference.MorePages;
        reference.LastPage = page;
    }
}

// The "=" at `at` of a run, looked at within the run alone: Fixed with its
// file when the attribute lies wholly in the run, as it does on every page;
// not Fixed when it reaches past the run; nothing when it is no link.
bool PlanLinkAt(TextView run, size_t at, TemplateLink& link, Text& decoded) {
    size_t end = at;
    while (end > 0 && IsSpace(run[end - 1]))
        --end;
    link.At = static_cast<uint32_t>(at);
    link.Fixed = false;
    if (end == 0) return true;
    const char last = AsciiUpper(run[end - 1]);
    if (last != 'C' && last != 'F') return false;
    size_t start = end;
    while (start > 0 && IsAttributeNameByte(run[start - 1]))
        --start;
    if (start == 0) return true;
    if (!LinkAttributeEndsAt(run, end)) return false;
    size_t from = at + 1;
    while (from < run.size() && IsSpace(run[from]))
        ++from;
    if (from >= run.size()) return true;
    const char quote = run[from];
    const bool quoted = quote == '"' || quote == '\'';
    size_t stop = from + (quoted ? 1 : 0);
    while (stop < run.size() &&
           (quoted ? run[stop] != quote : !IsSpace(run[stop]) && run[stop] != '>'))
        ++stop;
    if (stop >= run.size()) return true;
    const TextView file = AddressedFile(AttributeValue(run, at), decoded);
    if (file.empty() || file.back() == '/') return false;
    link.Fixed = true;
    link.Target.assign(file);
    return true;
}

}  // namespace

void NoteSettledAddresses(BuildState& state, TextView pageFile, OutputFile& file) {
    const TextView bytes = GatheredBytes(file);
    const size_t last = bytes.find_last_of('>');
    if (last == TextView::npos) return;
    // Every "=" before the ">" reads its attribute within these bytes: an
    // address without quotes ends at the ">" at the latest, a quoted one at
    // its closing quote, which must be here. The bytes that follow begin
    // after a ">", where the attribute names before their "=" stop anyway.
    const size_t end = last + 1;
    for (size_t at = bytes.find('='); at < end; at = bytes.find('=', at + 1)) {
        size_t from = at + 1;
        while (from < bytes.size() && IsSpace(bytes[from]))
            ++from;
        const char quote = from < bytes.size() ? bytes[from] : 0;
        if ((quote == '"' || quote == '\'') && bytes.find(quote, from + 1) == TextView::npos)
            return;
    }
    ScanAddresses(state, pageFile, bytes, 0, end);
    HandOverGathered(file, end);
}

void PlanTemplateLinks(TemplatePlan& plan) {
    plan.Links.clear();
    Text decoded;
    for (TemplatePiece& piece : plan.Pieces) {
        piece.FirstLink = static_cast<uint32_t>(plan.Links.size());
        if (piece.Keyword < 0) {
            const TextView run = TextView(plan.Bytes).substr(piece.Begin, piece.End - piece.Begin);
            TemplateLink link;
            for (size_t at = run.find('='); at != TextView::npos; at = run.find('=', at + 1)) {
                if (PlanLinkAt(run, at, link, decoded)) plan.Links.push_back(link);
            }
        }
        piece.LinkCount = static_cast<uint32_t>(plan.Links.size()) - piece.FirstLink;
    }
}

namespace {

void NotePagePart(BuildState& state, const PagePart& part) {
    PageChecks& page = state.PageParts;
    if (page.Page != state.CurrentPage) {
        page.Parts.clear();
        page.Page = state.CurrentPage;
    }
    if (state.PageFile.HeldUntilClose && part.End > part.Begin) page.Parts.push_back(part);
}

}  // namespace

// The pictures' elements are most of a gallery page's bytes, and each links
// a picture that the listing has just found (NoteListedPicture): passing
// over them saves three tenths of a build's work: 760 M instructions against
// 1,106 M for 10,000 pages with three screenshots each (callgrind; the same
// pages and message either way).
void NoteWrittenFromListing(BuildState& state, size_t start) {
    NotePagePart(state, {start, state.PageFile.PendingUsed});
}

void NoteWrittenFromPlan(BuildState& state, TemplatePlan& plan, uint32_t piece, size_t start) {
    NotePagePart(state, {start, state.PageFile.PendingUsed, &plan, plan.Version, piece});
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

// The scan of one stretch of a page between the parts written from the
// listing: its bytes are read, but for a plan's runs only where the plan
// says that the page's own bytes decide.
void ScanStretch(BuildState& state, TextView pageFile, TextView bytes, size_t begin,
                 std::span<const PagePart> runs) {
    const TextView stretch = bytes.substr(begin);
    Text& decoded = state.Room.Decoded;
    size_t from = 0;
    for (const PagePart& part : runs) {
        const size_t start = part.Begin - begin;
        ScanAddresses(state, pageFile, stretch, from, start);
        const TemplatePiece& piece = part.Plan->Pieces[part.Piece];
        for (uint32_t k = 0; k < piece.LinkCount; ++k) {
            TemplateLink& link = part.Plan->Links[piece.FirstLink + k];
            if (link.Fixed) {
                NoteFixedLink(state, link, pageFile);
                continue;
            }
            const TextView file = LinkedFileAt(stretch, start + link.At, decoded);
            if (!file.empty()) NoteReference(state, file, pageFile);
        }
        from = part.End - begin;
    }
    ScanAddresses(state, pageFile, stretch, from, stretch.size());
}

}  // namespace

void NoteAddressesOfPage(BuildState& state, TextView pageFile, TextView bytes, bool ofPage) {
    // A part counts while it lies in the bytes in order, and a run while its
    // plan is the one it was written from; otherwise its bytes are read like
    // any other.
    std::vector<PagePart>& parts = state.Room.UsableParts;
    parts.clear();
    if (ofPage && state.PageParts.Page == state.CurrentPage) {
        size_t end = 0;
        for (const PagePart& part : state.PageParts.Parts) {
            const bool current = part.Plan == nullptr || part.Plan->Version == part.Version;
            if (part.Begin < end || part.End > bytes.size() || !current) continue;
            parts.push_back(part);
            end = part.End;
        }
    }
    size_t begin = 0;
    size_t firstRun = 0;
    for (size_t k = 0; k <= parts.size(); ++k) {
        if (k < parts.size() && parts[k].Plan != nullptr) continue;
        const size_t end = k < parts.size() ? parts[k].Begin : bytes.size();
        ScanStretch(state, pageFile, bytes.substr(0, end), begin,
                    std::span<const PagePart>(parts.data() + firstRun, k - firstRun));
        if (k < parts.size()) {
            begin = parts[k].End;
            firstRun = k + 1;
        }
    }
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
