// builder/page_meta.cpp -- what search engines and shared links read of a
// page: the site's address and language, each page's description, and the
// lines of its head that only an absolute address makes sound (canonical
// address, Open Graph and Twitter card, the feed's link, the program as
// structured data).
#include "builder/build_state.h"

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

// An http:// or https:// address with a host, and no byte that an
// attribute, an XML text or a JSON string would have to escape or that
// would end the address ('"', "<", ">", spaces, controls, "\"); a query or
// a fragment, after which no file name can follow, neither.
bool IsSiteAddress(TextView address) {
    size_t host = 0;
    if (BeginsWith(address, "https://")) {
        host = 8;
    } else if (BeginsWith(address, "http://")) {
        host = 7;
    } else {
        return false;
    }
    if (address.size() == host || address[host] == '/' || address[host] == ':') return false;
    for (const char c : address) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b <= ' ' || b == 127 || TextView("\"'<>\\`^{}|?#").find(c) != TextView::npos)
            return false;
    }
    return true;
}

// A BCP 47 tag as pages name their language: a primary subtag of two to
// eight letters, then subtags of one to eight letters and digits.
bool IsLanguageTag(TextView tag) {
    size_t from = 0;
    for (bool first = true;; first = false) {
        size_t end = tag.find('-', from);
        if (end == TextView::npos) end = tag.size();
        const TextView part = tag.substr(from, end - from);
        if (part.empty() || part.size() > 8 || (first && part.size() < 2)) return false;
        for (const char c : part) {
            if (!IsAsciiLetter(c) && (first || !IsAsciiDigit(c))) return false;
        }
        if (end == tag.size()) return true;
        from = end + 1;
    }
}

// Elements that stand inside a line of text: their tags join the words
// around them; any other tag parts words as a space does.
bool IsInlineElement(TextView name) {
    constexpr TextView kInline[] = {"a",    "abbr", "b",    "bdi",   "bdo",  "cite",   "code",
                                    "data", "dfn",  "em",   "font",  "i",    "kbd",    "mark",
                                    "q",    "s",    "samp", "small", "span", "strong", "sub",
                                    "sup",  "time", "tt",   "u",     "var"};
    Text lower(name);
    for (char& c : lower)
        c = AsciiLower(c);
    for (const TextView element : kInline) {
        if (lower == element) return true;
    }
    return false;
}

// Where the tag that begins at `at` ("<" and a letter, "/", "!" or "?")
// ends, after its ">"; npos when the "<" begins no tag. Sets the element's
// name.
size_t TagEnd(TextView html, size_t at, TextView& name) {
    if (at + 1 >= html.size()) return TextView::npos;
    const char next = html[at + 1];
    if (!IsAsciiLetter(next) && next != '/' && next != '!' && next != '?') return TextView::npos;
    if (html.compare(at, 4, "<!--") == 0) {
        const size_t close = html.find("-->", at + 4);
        name = TextView();
        return close == TextView::npos ? html.size() : close + 3;
    }
    size_t begin = at + 1 + (next == '/' ? 1 : 0);
    size_t end = begin;
    while (end < html.size() && (IsAsciiLetter(html[end]) || IsAsciiDigit(html[end])))
        ++end;
    name = html.substr(begin, end - begin);
    const size_t close = html.find('>', at);
    return close == TextView::npos ? TextView::npos : close + 1;
}

}  // namespace

// Tags removed, the content of scripts and styles too, entities kept,
// white space folded to single spaces, trimmed.
Text PlainText(TextView html) {
    Text text;
    text.reserve(html.size());
    bool space = false;
    const size_t size = html.size();
    for (size_t at = 0; at < size;) {
        const char c = html[at];
        TextView name;
        const size_t end = c == '<' ? TagEnd(html, at, name) : TextView::npos;
        if (end != TextView::npos) {
            const bool closing = html[at + 1] == '/';
            if (!IsInlineElement(name)) space = true;
            at = end;
            if (!closing &&
                (EqualIgnoringAsciiCase(name, "script") || EqualIgnoringAsciiCase(name, "style"))) {
                const size_t close = html.find("</", at);
                at = close == TextView::npos ? size : close;
            }
            continue;
        }
        if (IsWhiteSpace(c)) {
            space = true;
            ++at;
            continue;
        }
        // A word, up to the next space or "<", copied whole.
        size_t wordEnd = at + 1;
        while (wordEnd < size && html[wordEnd] != '<' && !IsWhiteSpace(html[wordEnd]))
            ++wordEnd;
        if (space && !text.empty()) text += ' ';
        space = false;
        text.append(html.data() + at, wordEnd - at);
        at = wordEnd;
    }
    return text;
}

namespace {

// The byte where the text's character number `count` (from 0) begins: a
// character is a byte, or in UTF-8 a code point; the text's size when it
// has no more characters.
size_t CharacterStart(TextView text, size_t count, bool utf8) {
    if (!utf8) return std::min(count, text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (count-- == 0) return at;
    }
    return text.size();
}

// The text cut at a word before the byte `limit`, or at the limit when its
// first word is longer, but never inside an entity ("&amp;").
TextView CutAtWord(TextView text, size_t limit) {
    TextView kept = text.substr(0, limit);
    const size_t space = kept.rfind(' ');
    if (space != TextView::npos && space > 0) return kept.substr(0, space);
    const size_t amp = kept.rfind('&');
    if (amp != TextView::npos && amp > 0 && kept.find(';', amp) == TextView::npos)
        kept = kept.substr(0, amp);
    return kept;
}

// A description's first paragraph in a body: the content of its first
// <p> element, or the whole body when it has none.
TextView FirstParagraphOf(TextView body) {
    for (size_t at = body.find('<'); at != TextView::npos; at = body.find('<', at + 1)) {
        if (at + 2 >= body.size() || (body[at + 1] != 'p' && body[at + 1] != 'P')) continue;
        if (body[at + 2] != '>' && !IsWhiteSpace(body[at + 2])) continue;
        const size_t open = body.find('>', at);
        if (open == TextView::npos) break;
        size_t close = body.find("</p", open);
        if (close == TextView::npos) close = body.find("</P", open);
        return body.substr(open + 1, close == TextView::npos ? TextView::npos : close - open - 1);
    }
    return body;
}

bool EndsParagraph(TextView line) {
    const ScriptTag* tag = LeadingTag(line);
    return tag != nullptr && tag->EndsParagraph;
}

// The kind of a line of a page, as the walk takes it: a site-wide tag is
// page text there.
LineKind KindInPage(TextView line) {
    if (line.empty()) return LineKind::Empty;
    const ScriptTag* tag = LeadingTag(line);
    if (tag == nullptr || IsSiteWideOnly(tag->Kind)) return LineKind::FreeText;
    return tag->Kind;
}

// The text of the paragraph run that begins at `first`, as the paragraph
// writer joins it (its "-" items without their dash); gives the run's end.
size_t RunText(const BuildState& state, size_t first, Text& text) {
    const size_t lines = LineCount(state);
    size_t index = first;
    for (;;) {
        TextView line = TrimView(LineAt(state, index));
        if (index != first && EndsParagraph(line)) break;
        if (!line.empty() && line[0] == '-') line = TrimView(line.substr(1));
        text.append(line).append(" ");
        if (++index == lines) break;
    }
    return index;
}

// The included body's description, when its file can be read.
bool BodyDescription(BuildState& state, TextView line, Text& description) {
    const Text name = ArgumentOf(line, LineKind::IncludedBody);
    Text body;
    if (!NameStaysInProject(name) ||
        !CachedReadFile(state.Cache, TemplatePath(state.ProjectFolder, name), body))
        return false;
    description = DescriptionText(FirstParagraphOf(body), state.Utf8Names);
    return true;
}

// The first picture of a screenshot gallery's line, as its gallery lists it.
void GalleryPicture(BuildState& state, TextView line, PageSummary& summary) {
    const Text label = Contains(line, ":") ? ArgumentOf(line, LineKind::Screenshots)
                                           : state.PageName[static_cast<size_t>(state.CurrentPage)];
    const std::vector<TextView>& pictures = ListAndKeepPictures(state, label, "_screenshot*.*");
    if (pictures.empty()) return;
    summary.Picture.assign(pictures[0]);
    summary.Screenshot = true;
}

void NoteDownload(TextView line, PageSummary& summary) {
    if (summary.Download) return;
    summary.Download = true;
    if (!Contains(line, ":")) return;
    const Text argument = ArgumentOf(line, LineKind::Download);
    summary.Version = Trim(RemoveAll(ParseField(argument, "/", 1), "last-version="));
}

// A table of the bytes a place escapes and what each becomes; a text is
// copied in runs between them.
struct EscapeTable {
    char With[256][7] = {};
    unsigned char Size[256] = {};
    bool Escaped[256] = {};
};

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

constexpr void SetEscape(EscapeTable& table, char byte, TextView with) {
    const unsigned char b = static_cast<unsigned char>(byte);
    for (size_t n = 0; n < with.size(); ++n)
        table.With[b][n] = with[n];
    table.Size[b] = static_cast<unsigned char>(with.size());
    table.Escaped[b] = true;
}
// An escape made of a prefix and the byte's two hexadecimal digits.
constexpr void SetHexEscape(EscapeTable& table, unsigned char b, TextView prefix,
                            const char* digits) {
    const char hex[] = {digits[b >> 4], digits[b & 15]};
    SetEscape(table, static_cast<char>(b), prefix);
    table.With[b][prefix.size()] = hex[0];
    table.With[b][prefix.size() + 1] = hex[1];
    table.Size[b] = static_cast<unsigned char>(prefix.size() + 2);
}

constexpr EscapeTable MakeAttributeEscapes() {
    EscapeTable table;
    SetEscape(table, '"', "&quot;");
    SetEscape(table, '<', "&lt;");
    SetEscape(table, '>', "&gt;");
    return table;
}
constexpr EscapeTable MakeXmlEscapes() {
    EscapeTable table;
    SetEscape(table, '&', "&amp;");
    SetEscape(table, '<', "&lt;");
    SetEscape(table, '>', "&gt;");
    SetEscape(table, '"', "&quot;");
    for (unsigned char b = 0; b < 0x20; ++b) {
        if (b != '\t' && b != '\n' && b != '\r') SetEscape(table, static_cast<char>(b), "");
    }
    return table;
}
// JSON inside a <script> element: "<", ">", "&" and "'" written \u003c and
// so on, so that no text of it ends the element or reads as markup.
constexpr EscapeTable MakeJsonEscapes() {
    EscapeTable table;
    SetEscape(table, '"', "\\\"");
    SetEscape(table, '\\', "\\\\");
    for (unsigned char b = 0; b < 0x20; ++b)
        SetHexEscape(table, b, "\\u00", kHexDigits);
    for (const char c : TextView("<>&'"))
        SetHexEscape(table, static_cast<unsigned char>(c), "\\u00", kHexDigits);
    return table;
}
// The bytes an absolute address cannot hold as they are: spaces, controls,
// bytes above 127 and those that the address form reserves.
constexpr EscapeTable MakeAddressEscapes() {
    EscapeTable table;
    for (unsigned b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if (b <= ' ' || b >= 127 || TextView("\"'<>\\`^{}|[]").find(c) != TextView::npos)
            SetHexEscape(table, static_cast<unsigned char>(b), "%", kUpperHexDigits);
    }
    return table;
}
constexpr EscapeTable kAttributeEscapes = MakeAttributeEscapes();
constexpr EscapeTable kXmlEscapes = MakeXmlEscapes();
constexpr EscapeTable kJsonEscapes = MakeJsonEscapes();
constexpr EscapeTable kAddressEscapes = MakeAddressEscapes();

void AppendEscaped(Text& out, TextView text, const EscapeTable& table) {
    size_t from = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const unsigned char b = static_cast<unsigned char>(text[at]);
        if (!table.Escaped[b]) continue;
        out.append(text.data() + from, at - from);
        out.append(table.With[b], table.Size[b]);
        from = at + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

// Bytes that are not well-formed UTF-8 become U+FFFD, so that an XML or
// JSON reader takes the text.
Text WellFormedUtf8(TextView text) {
    Text out;
    out.reserve(text.size());
    for (;;) {
        const size_t bad = FirstNonUtf8Byte(text);
        if (bad == TextView::npos) break;
        out.append(text.substr(0, bad)).append("\xEF\xBF\xBD");
        text = text.substr(bad + 1);
    }
    return out.append(text);
}

void AppendUtf8(Text& out, unsigned long code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

// Numeric entities and the few named ones that descriptions hold; any
// other stays as it is written.
Text EntitiesDecoded(TextView text) {
    constexpr struct {
        TextView Name;
        unsigned long Code;
    } kNamed[] = {{"amp", '&'},      {"lt", '<'},        {"gt", '>'},       {"quot", '"'},
                  {"apos", '\''},    {"nbsp", 0xA0},     {"copy", 0xA9},    {"reg", 0xAE},
                  {"trade", 0x2122}, {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013}};
    Text out;
    for (size_t at = 0; at < text.size();) {
        const size_t semicolon = text[at] == '&' ? text.find(';', at) : TextView::npos;
        if (semicolon == TextView::npos || semicolon - at > 10) {
            out += text[at++];
            continue;
        }
        const TextView name = text.substr(at + 1, semicolon - at - 1);
        bool decoded = false;
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            unsigned long code = 0;
            const TextView digits = name.substr(hex ? 2 : 1);
            decoded = !digits.empty();
            for (const char c : digits) {
                const int value = hex ? HexDigitValue(c) : (IsAsciiDigit(c) ? c - '0' : -1);
                if (value < 0 || code > 0x10FFFF) decoded = false;
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(value < 0 ? 0 : value);
            }
            if (decoded) AppendUtf8(out, code);
        } else {
            for (const auto& entity : kNamed) {
                if (entity.Name != name) continue;
                AppendUtf8(out, entity.Code);
                decoded = true;
            }
        }
        if (!decoded) out.append(text.substr(at, semicolon - at + 1));
        at = semicolon + 1;
    }
    return out;
}

namespace {

// The lines of PAGEMETA: the first as the template places it, the others
// on lines of their own indented as a head's lines are. Each is appended
// in place, as a page's values are made for every page.
void StartMetaLine(Text& lines) {
    if (!lines.empty()) lines.append("\r\n\t");
}
void AddMetaProperty(Text& lines, TextView attribute, TextView name, TextView value) {
    StartMetaLine(lines);
    lines.append("<meta ").append(attribute).append("=\"").append(name).append("\" content=\"");
    AppendAttributeText(lines, value);
    lines.append("\">");
}
// A JSON member "name":"value", after a comma unless it is the first.
void AddJsonMember(Text& json, TextView name, TextView value) {
    if (json.back() != '{') json += ',';
    json.append("\"").append(name).append("\":\"");
    AppendJsonText(json, value);
    json += '"';
}
void StartJson(Text& lines, TextView type) {
    StartMetaLine(lines);
    lines.append("<script type=\"application/ld+json\">{");
    AddJsonMember(lines, "@context", "https://schema.org");
    AddJsonMember(lines, "@type", type);
}
void EndJson(Text& lines) {
    lines.append("}</script>");
}

// The site's name as the shared-link lines of every page show it, made
// again only when the name changes.
const SharedSiteTexts& SiteTexts(BuildState& state) {
    SharedSiteTexts& texts = state.SharedSite;
    if (texts.Made && texts.From == SiteName) return texts;
    texts.Made = true;
    texts.From = SiteName;
    texts.Name = PlainText(SiteName);
    texts.FeedLink = "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"" +
                     AttributeText(texts.Name) + "\" href=\"" +
                     AttributeText(SiteAddressOf(state, "feed.xml")) + "\">";
    return texts;
}

// The lines every shared link carries: the canonical address, Open Graph,
// the Twitter card and the feed's link; the structured data follow.
void AddSharedLinkLines(BuildState& state, Text& lines, TextView address, TextView title,
                        TextView description, TextView picture, bool screenshot) {
    const SharedSiteTexts& site = SiteTexts(state);
    lines.append("<link rel=\"canonical\" href=\"");
    AppendAttributeText(lines, address);
    lines.append("\">");
    AddMetaProperty(lines, "property", "og:type", "website");
    AddMetaProperty(lines, "property", "og:site_name", site.Name);
    AddMetaProperty(lines, "property", "og:title", title);
    AddMetaProperty(lines, "property", "og:description", description);
    AddMetaProperty(lines, "property", "og:url", address);
    if (!picture.empty()) AddMetaProperty(lines, "property", "og:image", picture);
    AddMetaProperty(lines, "name", "twitter:card", screenshot ? "summary_large_image" : "summary");
    StartMetaLine(lines);
    lines.append(site.FeedLink);
}

Text PictureAddress(const BuildState& state, TextView picture) {
    if (picture.empty()) return Text();
    Text room;
    return SiteAddressOf(state, "img/" + Text(NameInAddress(picture, room)));
}

}  // namespace

void SetSiteAddress(BuildState& state, TextView line) {
    Text address = Trim(ArgumentOf(line, LineKind::SiteAddress));
    if (!address.empty() && address.back() != '/') address += '/';
    if (!IsSiteAddress(address)) {
        AddWarningLine(state, LineLabel(state.LineIndex) + ReadableText(line) +
                                  " is no http:// or https:// address: the site has none");
        state.SiteAddress.clear();
        return;
    }
    state.SiteAddress = address;
}

void SetLanguage(BuildState& state, TextView line) {
    const Text tag = Trim(ArgumentOf(line, LineKind::Language));
    if (!IsLanguageTag(tag)) {
        AddWarningLine(state, LineLabel(state.LineIndex) + ReadableText(line) +
                                  " is no language tag such as fr or pt-BR: the pages are in " +
                                  state.Language);
        return;
    }
    state.Language = tag;
}

Text DescriptionText(TextView html, bool utf8) {
    Text text = PlainText(html);
    constexpr TextView kCut = "...";
    if (CharacterStart(text, kDescriptionLength, utf8) == text.size()) return text;
    const size_t limit = CharacterStart(text, kDescriptionLength - kCut.size(), utf8);
    Text cut(CutAtWord(text, limit));
    while (!cut.empty() && cut.back() == ' ')
        cut.pop_back();
    return cut.append(kCut);
}

// The page's lines up to its end (the next "#" or "PAGENAME:" that the walk
// meets), looked at as the walk will take them.
void SummarisePage(BuildState& state, size_t pageLine) {
    const size_t page = static_cast<size_t>(state.CurrentPage);
    if (state.Summaries.size() <= page) state.Summaries.resize(page + 1);
    PageSummary& summary = state.Summaries[page];
    summary = PageSummary();
    bool described = false;
    const size_t lines = LineCount(state);
    for (size_t index = pageLine + 1; index < lines;) {
        const TextView line = TrimView(LineAt(state, index));
        const LineKind kind = KindInPage(line);
        if (kind == LineKind::PageStart || kind == LineKind::Comment) break;
        if (kind == LineKind::FreeText) {
            Text text;
            index = RunText(state, index, text);
            if (!described) summary.Description = DescriptionText(text, state.Utf8Names);
            described = true;
            continue;
        }
        if (kind == LineKind::IncludedBody && !described)
            described = BodyDescription(state, line, summary.Description);
        if (kind == LineKind::Screenshots && !summary.Screenshot && !state.SiteAddress.empty())
            GalleryPicture(state, line, summary);
        if (kind == LineKind::Download) NoteDownload(line, summary);
        ++index;
    }
    if (!described || summary.Description.empty()) {
        summary.Description =
            DescriptionText(state.PageTitle[page] + " - " + SiteName, state.Utf8Names);
    }
    if (!summary.Screenshot && !state.SiteAddress.empty())
        summary.Picture.assign(PageLogo(state, page));
}

Text QuotedLanguage(const BuildState& state) {
    return "\"" + state.Language + "\"";
}

Text QuotedDescription(TextView description) {
    return "\"" + AttributeText(description) + "\"";
}

Text IndexDescription(const BuildState& state) {
    const Text text =
        state.Checks.Described ? DescriptionText(state.SiteDescription, state.Utf8Names) : Text();
    return text.empty() ? DescriptionText(SiteName, state.Utf8Names) : text;
}

Text PageMetaLines(BuildState& state, size_t page) {
    if (state.SiteAddress.empty()) return Text();
    const PageSummary& summary = state.Summaries[page];
    const Text address = SiteAddressOf(state, PageFileName(static_cast<long long>(page)));
    const Text title = PlainText(state.PageTitle[page]);
    const Text picture = PictureAddress(state, summary.Picture);
    Text lines;
    lines.reserve(2048);
    AddSharedLinkLines(state, lines, address, title, summary.Description, picture,
                       summary.Screenshot);
    StartJson(lines, "SoftwareApplication");
    AddJsonMember(lines, "name", title);
    AddJsonMember(lines, "description", summary.Description);
    AddJsonMember(lines, "url", address);
    if (!picture.empty()) AddJsonMember(lines, "image", picture);
    if (!summary.Version.empty())
        AddJsonMember(lines, "softwareVersion", PlainText(summary.Version));
    if (summary.Download) {
        Text room;
        Text zip = "zip/";
        zip.append(NameInAddress(state.PageName[page], room)).append(".zip");
        AddJsonMember(lines, "downloadUrl", SiteAddressOf(state, zip));
    }
    lines.append(",\"isAccessibleForFree\":true");
    EndJson(lines);
    return lines;
}

Text IndexMetaLines(BuildState& state, TextView description, TextView siteIcon) {
    if (state.SiteAddress.empty()) return Text();
    const Text address = SiteAddressOf(state, kIndexFileName);
    const Text name = PlainText(SiteName);
    Text lines;
    AddSharedLinkLines(state, lines, address, name, description, PictureAddress(state, siteIcon),
                       false);
    StartJson(lines, "WebSite");
    AddJsonMember(lines, "name", name);
    AddJsonMember(lines, "url", state.SiteAddress);
    AddJsonMember(lines, "description", description);
    EndJson(lines);
    return lines;
}

Text AttributeText(TextView text) {
    Text out;
    AppendAttributeText(out, text);
    return out;
}
Text XmlText(TextView text) {
    Text out;
    AppendXmlText(out, text);
    return out;
}
Text JsonText(TextView text) {
    Text out;
    AppendJsonText(out, text);
    return out;
}

void AppendAttributeText(Text& out, TextView text) {
    AppendEscaped(out, text, kAttributeEscapes);
}

// Controls but tab, LF and CR are no characters of XML: they are left out.
void AppendXmlText(Text& out, TextView text) {
    if (FirstNonUtf8Byte(text) == TextView::npos) {
        AppendEscaped(out, text, kXmlEscapes);
        return;
    }
    AppendEscaped(out, WellFormedUtf8(text), kXmlEscapes);
}

void AppendJsonText(Text& out, TextView text) {
    if (text.find('&') == TextView::npos && FirstNonUtf8Byte(text) == TextView::npos) {
        AppendEscaped(out, text, kJsonEscapes);
        return;
    }
    AppendEscaped(out, WellFormedUtf8(EntitiesDecoded(text)), kJsonEscapes);
}

// The name as an absolute address: the bytes an address cannot hold as
// they are (spaces, controls, bytes above 127 and those that the address
// form reserves) percent-encoded; "/" and the name's own escapes kept.
Text SiteAddressOf(const BuildState& state, TextView linked) {
    Text address;
    address.reserve(state.SiteAddress.size() + linked.size());
    address.append(state.SiteAddress);
    AppendEscaped(address, linked, kAddressEscapes);
    return address;
}
