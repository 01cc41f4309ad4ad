// builder/link_scan.cpp -- the links of the pages as they are written:
// every src, href and srcset address of a page that names a file of the
// project is noted once for the link checks (builder/link_checks.cpp),
// which look the files up when the build is done. The bytes a page writes
// from the img listing, and the links of a template's plan that are the
// same on every page, are passed over or counted without being read again.
#include <algorithm>

#include "builder/build_state.h"

namespace {

// The serial number of the page file that refers to files now, a new one
// whenever that file changes, so that a file's pages are counted once each.
long long PageSerialOf(SiteChecks& checks, TextView pageFile) {
    if (checks.PageFile != pageFile) {
        checks.PageFile.assign(pageFile);
        ++checks.PageSerial;
    }
    return checks.PageSerial;
}

}  // namespace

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

namespace {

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
