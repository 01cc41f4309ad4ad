// builder/build_state.h -- the program-wide texts and the record that one
// build creates, hands to every block writer, and drops when it ends.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "builder/builder.h"
#include "builder/file_cache.h"
#include "common/output_file.h"
#include "common/platform.h"
#include "common/problems.h"
#include "common/text.h"

// The header template's keywords, in the order they are replaced, on the
// pages and on the index alike. The language, description and shared-link
// lines come first, so that a template without them gets the bytes it got
// before they were known, whatever the script's texts hold. " PAGEID"
// takes its space with it; "PAGENAME</tit" is the title in the head.
enum HeaderKeyword {
    kHeaderLanguage,
    kHeaderDescription,
    kHeaderMeta,
    kHeaderTitleLine,
    kHeaderTitle,
    kHeaderPageId,
    kHeaderIcon
};
constexpr TextView kHeaderKeywords[] = {"PAGELANG", "PAGEDESC", "PAGEMETA", "PAGENAME</tit",
                                        "PAGENAME", " PAGEID",  "PAGEICON"};

// One keyword of a template and the value that replaces it for a page.
struct TemplateKeyword {
    TextView Keyword;
    TextView Value;
};

// A template split once per build at its keywords, as ReplaceAll replaces
// them one after the other, so that a page only copies its runs and writes
// its values; and the links of those runs, which are the same on every page.
//
// A run of the template's own bytes, or the place of a keyword's value.
struct TemplatePiece {
    uint32_t Begin = 0;  // the run, in the plan's bytes
    uint32_t End = 0;
    int Keyword = -1;        // the keyword, or -1 for a run
    uint32_t FirstLink = 0;  // the run's links, in Links
    uint32_t LinkCount = 0;
};
// An "=" of a run that a page's scan of its src and href addresses would
// stop at: a file the run names by itself (Fixed), or an attribute that
// reaches past the run, which each page's scan reads from its bytes.
struct TemplateLink {
    uint32_t At = 0;  // the "=", in the plan's bytes
    bool Fixed = false;
    Text Target;
    long long* Name = nullptr;  // Target's entry in SiteChecks::Names, once noted
};
struct TemplatePlan {
    uint64_t File = 0;     // the cache's number of the file it was made from
    uint64_t Version = 0;  // a new one each time the plan is made again
    Text Bytes;
    std::vector<TextView> Keywords;
    std::vector<TemplatePiece> Pieces;
    std::vector<TemplateLink> Links;
};

// A part of the page being written, as places in its gathered bytes: one
// written from the img listing (Plan null), which the scan passes over, or
// a run of a template plan, whose links the plan knows.
struct PagePart {
    size_t Begin = 0;
    size_t End = 0;
    TemplatePlan* Plan = nullptr;
    uint64_t Version = 0;
    uint32_t Piece = 0;
};

// A file that pages refer to (an address, or a picture pattern marked by a
// leading "?"), looked for once the build is done.
struct FileReference {
    Text Target;
    Text FirstPage;           // the first page file that refers to it, as the pages link it
    long long LastPage = 0;   // the serial number of the last page file that did
    long long MorePages = 0;  // how many other pages do
};

// One warning in the order it was met: its line, or the file reference
// that becomes a line when the file is missing.
struct WarningEntry {
    Text Line;
    int Reference = -1;
};

// What a page tells of itself beyond its title: the text of its
// description (entities kept, no quotes, not yet escaped), the version of
// its download line, the picture a shared link shows (a name in img, as
// the pages link it, from a screenshot gallery or else the logo) and
// whether it has a download block.
struct PageSummary {
    Text Description;
    Text Version;
    Text Picture;
    bool Screenshot = false;
    bool Download = false;
    long long Changed = 0;  // the page file's last change as its close told it, or 0
};

// The site's name as the shared-link lines show it (builder/page_meta.cpp),
// made from SiteName when it changes.
struct SharedSiteTexts {
    bool Made = false;
    Text From;
    Text Name;      // the plain text
    Text FeedLink;  // the feed's <link rel="alternate">
};

// A lookup of pictures kept for the next one of the same pattern, while
// the img listing it was made from stands: a page's look-ahead finds its
// first gallery's pictures, which the gallery then lists again.
struct KeptPictureLookup {
    Text Stem;
    TextView Suffix;
    uint64_t Listing = 0;
    std::vector<TextView> Pictures;
};

// A page or redirect page the build opened, known by its identity, so that
// one written over the other is told; a redirect page with its script line.
struct WrittenOutput {
    bool Redirect = false;
    size_t Line = 0;
    Text TagLine;
};

// What a line of the script is, by its leading tag (builder/build_site.cpp).
enum class LineKind {
    Website,
    Description,
    SiteAddress,
    Language,
    PageStart,
    Redirect,
    IncludedBody,
    InlineImages,
    Screenshots,
    Download,
    Comment,
    Empty,
    FreeText,
};

// How a tag takes its argument from its line (ArgumentOf).
enum class TagArgument : uint8_t {
    // The rest of the line: the line with every copy of the tag removed.
    Rest,
    // A label or fields after a colon that follows the tag: the line with
    // every copy of the tag and its colon removed. Without a colon the tag
    // takes none, and text after it is not used.
    AfterColon,
    // None: text after the tag is not used.
    None,
    // None, and the rest of the line is a comment.
    Comment,
};

// The script's tags, in the order the walk tests them: a line is of the
// kind of the first tag it begins with. A tag that ends a paragraph stops a
// run of text lines; any other that follows a run's first line is text of
// the run. Every list of tags, every argument taken and every message that
// names a tag takes it from here.
struct ScriptTag {
    TextView Tag;  // as a line begins with it
    LineKind Kind;
    bool EndsParagraph;
    TagArgument Argument;
};
inline constexpr ScriptTag kScriptTags[] = {
    {"WEBSITE:", LineKind::Website, false, TagArgument::Rest},
    {"DESC:", LineKind::Description, false, TagArgument::Rest},
    {"SITEURL:", LineKind::SiteAddress, false, TagArgument::Rest},
    {"LANGUAGE:", LineKind::Language, false, TagArgument::Rest},
    {"DONATE+DOWNLOAD", LineKind::Download, true, TagArgument::AfterColon},
    {"PAGENAME:", LineKind::PageStart, false, TagArgument::Rest},
    {"GHOST:", LineKind::Redirect, false, TagArgument::Rest},
    {"INCLUDE:", LineKind::IncludedBody, false, TagArgument::Rest},
    {"INLINEIMAGE", LineKind::InlineImages, true, TagArgument::None},
    {"SCREENSHOT", LineKind::Screenshots, true, TagArgument::AfterColon},
    {"#", LineKind::Comment, true, TagArgument::Comment},
};

// The tag of a kind as a line begins with it ("PAGENAME:"), and as the
// script's author names it, without its colon ("PAGENAME").
constexpr TextView TagOf(LineKind kind) {
    for (const ScriptTag& tag : kScriptTags) {
        if (tag.Kind == kind) return tag.Tag;
    }
    return TextView();
}
constexpr TagArgument ArgumentKindOf(LineKind kind) {
    for (const ScriptTag& tag : kScriptTags) {
        if (tag.Kind == kind) return tag.Argument;
    }
    return TagArgument::None;
}
// The argument of a line of the kind, as its row says it is taken; empty
// for a tag that takes none.
Text ArgumentOf(TextView line, LineKind kind);
constexpr TextView TagWord(TextView tag) {
    return !tag.empty() && tag.back() == ':' ? tag.substr(0, tag.size() - 1) : tag;
}
// For each byte, the first row whose tag begins with it, or the number of
// rows: most lines are text and begin with no tag's first byte, and they
// are told by one look.
struct TagRowsByFirstByte {
    uint8_t First[256] = {};
    constexpr TagRowsByFirstByte() {
        for (uint8_t& row : First)
            row = static_cast<uint8_t>(std::size(kScriptTags));
        for (size_t row = std::size(kScriptTags); row-- > 0;)
            First[static_cast<unsigned char>(kScriptTags[row].Tag[0])] = static_cast<uint8_t>(row);
    }
};
inline constexpr TagRowsByFirstByte kTagRowsByFirstByte;
// The row of the first tag the line begins with, or null.
inline const ScriptTag* LeadingTag(TextView line) {
    if (line.empty()) return nullptr;
    for (size_t row = kTagRowsByFirstByte.First[static_cast<unsigned char>(line[0])];
         row < std::size(kScriptTags); ++row) {
        const ScriptTag& tag = kScriptTags[row];
        if (tag.Tag[0] == line[0] && BeginsWith(line, tag.Tag)) return &tag;
    }
    return nullptr;
}

// The site-wide tags that only the lines before the first "PAGENAME:" are;
// after it such a line is page text.
constexpr bool IsSiteWideOnly(LineKind kind) {
    return kind == LineKind::SiteAddress || kind == LineKind::Language;
}

// Hashes of texts and of file identities for the checks' lookups; texts are
// found by their views without a copy.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(TextView text) const { return std::hash<TextView>()(text); }
};
struct IdentityHash {
    size_t operator()(const std::pair<uint64_t, uint64_t>& identity) const {
        return std::hash<uint64_t>()(identity.first * 0x9E3779B97F4A7C15ULL ^ identity.second);
    }
};

// What the build's warnings are made of, gathered along the whole build and
// kept to its end (builder/link_checks.cpp and the other *_checks.cpp).
// The place in SiteChecks::Names of a file known to be there.
constexpr long long kKnownThere = -1;
struct SiteChecks {
    std::vector<WarningEntry> Entries;
    std::vector<FileReference> References;
    // Every file name met, with its place in References, or kKnownThere for
    // a file known to be there: an output of the build (also one that could
    // not be written) or a picture the build's lookups found, by its name in
    // the pages' links.
    std::unordered_map<Text, long long, ViewHash, std::equal_to<>> Names;
    std::unordered_map<std::pair<uint64_t, uint64_t>, WrittenOutput, IdentityHash> Outputs;
    // The pictures of galleries and inline pictures, as the img folder
    // lists them; the pages link them as img/<name>.
    NameList ListedPictures;
    // The page file that refers to files now, and its serial number.
    Text PageFile;
    long long PageSerial = 0;
    // The header declares UTF-8, and the script holds bytes that are not.
    bool ExpectUtf8 = false;
    bool ScriptNotUtf8 = false;

    // The script's lines as the walk meets them (builder/script_checks.cpp).
    // The run of lines that reach no page, while one is gathered: its first
    // and last line that is not empty.
    bool LostRun = false;
    size_t LostFirst = 0;
    size_t LostLast = 0;
    // The "#" line that closed a page last, and that page.
    size_t ClosingLine = 0;
    int ClosedPage = -1;
    // The lines where "PAGENAME:" stands other than at the start of the
    // line, ascending, and the next of them that the walk meets.
    std::vector<size_t> StrayPageNames;
    size_t NextStray = 0;
    // The PAGENAME: line of the page open.
    size_t OpenPageLine = 0;
    // The page and line of the last download block written.
    int DownloadPage = -1;
    size_t DownloadLine = 0;
    // The "WEBSITE:" and "DESC:" lines met last, if any.
    bool SiteNamed = false;
    size_t SiteNameLine = 0;
    bool Described = false;
    size_t DescriptionLine = 0;
};

// What the site checks keep of the page being written: the parts of page
// Page that the scan passes over or takes from a template plan, in the
// order written.
struct PageChecks {
    int Page = -1;
    std::vector<PagePart> Parts;
};

// Texts that the block writers and the checks fill afresh for every page.
// They are kept only so that their room is allocated once for the whole
// build: none holds anything that its next use reads.
struct PageRoom {
    Text Template;   // the template being filled: header, footer or download block
    Text Window;     // a keyword's value with the bytes around it, for a plan's look
    Text Spare;      // where ReplaceAllInPlace builds its result
    Text Paragraph;  // the paragraph being put together
    // The last picture lookup: its path pattern and the pictures it listed.
    Text PicturePattern;
    std::vector<TextView> Pictures;
    Text PictureHeader;  // the first bytes of a popup's picture
    // The site checks' (builder/site_checks.cpp): the last lookup's names, a
    // name put together for a lookup, an address with its escapes decoded,
    // and the page's parts that the scan uses.
    std::vector<TextView> Found;
    Text Linked;
    Text Decoded;
    std::vector<PagePart> UsableParts;
};

// A picture's width and height in pixels.
struct PictureSize {
    int Width = 0;
    int Height = 0;
};

// A picture that a gallery can show, as the build found it before the walk:
// its size, when read, and how many of its smaller copies (kSizedWidths,
// from the first) its popup names.
struct PopupPicture {
    PictureSize Size;
    bool SizeKnown = false;
    int Copies = 0;
};

// A picture's text from the captions file and the line that gave it.
struct PictureCaption {
    Text Alt;
    size_t Line = 0;
};

// How one build is made, given by its caller; the site is the same bytes
// whichever is chosen.
struct BuildOptions {
    // A page template is filled from its plan (its keywords found once per
    // build) unless this is false: then it is filled by replacing each
    // keyword in a copy, as a template the build could not plan is.
    bool PlanTemplates = true;
};

// What a build reads when it starts, gathers while it walks the script's
// lines, and the page it is writing.
struct BuildState {
    // Read when the build starts, then only read.
    //
    // The split script: line breaks turned into zero bytes, and where each
    // line starts. The lines are read in place, never copied out.
    Text ScriptText;
    std::vector<size_t> LineStarts;
    // True when the script is UTF-8 with bytes above 127: every path and
    // name of the build, and its message, are then held in UTF-8.
    bool Utf8Names = false;
    BuildOptions Options;
    // Derived from ScriptPath, in the build's code page.
    Text ProjectFolder;  // with its trailing backslash, or empty
    Text BaseName;
    // The project's templates: templates\<BaseName>.header.html and so on.
    Text HeaderPath;
    Text FooterPath;
    Text DownloadPath;
    Text PictureFolder;  // img\ in the project
    // The occurrences of "PAGENAME:" anywhere in the script, less one: every
    // occurrence counts, also one inside another line. The footers wrap
    // around at it (the first page's previous page is PageCount + 1, and
    // page PageCount + 1 is followed by the first), and the completion
    // message counts PageCount + 1 pages.
    int PageCount = 0;

    // Gathered along the walk and kept to its end.
    //
    // The page registry, one entry per page started so far.
    std::vector<Text> PageName;
    std::vector<Text> PageTitle;
    std::vector<Text> PageBalloon;
    // Each page's logo as its page found it, with the number of the img
    // listing it was found in (0 when not kept): the index takes it from
    // here while that listing stands.
    struct Logo {
        Text Name;
        uint64_t Listing = 0;
    };
    std::vector<Logo> Logos;
    Text SiteDescription;
    // The site's public address with its final "/" ("SITEURL:"), or empty;
    // the pages' language ("LANGUAGE:").
    Text SiteAddress;
    Text Language = "en";
    // What the shared-link lines, the sitemap and the feed say of each page,
    // looked up when the page starts (builder/page_meta.cpp); gathered only
    // when the header asks for it or the site has an address.
    bool SummarisePages = false;
    std::vector<PageSummary> Summaries;
    SharedSiteTexts SharedSite;
    long long IndexChanged = 0;  // index.html's last change as its close told it, or 0
    KeptPictureLookup KeptPictures;
    int GalleryCounter = 0;  // galleries are lettered across the whole build
    // The pictures' texts from the captions file, escaped for an attribute,
    // by the names the img folder lists (builder/captions.cpp).
    std::unordered_map<Text, PictureCaption, ViewHash, std::equal_to<>> Captions;
    // The pictures a gallery can show, by their names in img
    // (builder/sized_copies.cpp).
    std::unordered_map<Text, PopupPicture, ViewHash, std::equal_to<>> PopupPictures;
    ProblemList Problems;
    // What a visitor would find broken, or what the script most likely did
    // not mean; the line being walked, for their texts.
    ProblemList Warnings;
    SiteChecks Checks;
    size_t LineIndex = 0;
    // The folders listed and the files read so far (builder/file_cache.cpp).
    FileCache Cache;

    // The page being written: its index in the registry (-1 before the
    // first), its file and what the checks keep of it.
    int CurrentPage = -1;
    OutputFile PageFile;
    PageChecks PageParts;
    PageRoom Room;
    // The page templates as planned for this build.
    TemplatePlan HeaderPlan;
    TemplatePlan FooterPlan;
    TemplatePlan DownloadPlan;
};

// builder/project_files.cpp
// The path's folder with backslashes, or empty; a linked name's folder
// with "/" ("sub/" of "sub/name"), or empty.
Text PathFolder(TextView path);
TextView LinkFolder(TextView name);
// A file of the templates folder as the pages link it: templates/<name>.
Text LinkedTemplate(TextView name);
bool ReadWholeFile(Text path, Text& text);
bool ReadScriptLines(Text path, Text& text, std::vector<size_t>& lineStarts);
// The split of ReadScriptLines, of a script already read.
void SplitScriptLines(Text content, Text& text, std::vector<size_t>& lineStarts);
// The line (from 1: one more than the LF bytes before it) of the first zero
// byte, or 0 when there is none.
size_t LineOfFirstZeroByte(TextView content);
size_t LineCount(const BuildState& state);
TextView LineAt(const BuildState& state, size_t index);
// Reads a template or included body of the project; a file that cannot be
// opened at all is a "cannot read" problem.
bool ReadProjectFile(BuildState& state, const Text& path, Text& text);
// What an output of the build is to the site checks, given when it opens:
// its name as the pages link it, whether every byte stays gathered until
// its close (so that the whole text is looked at once), and for a redirect
// page the tag line that writes it (the line being walked); empty for a
// page and the index.
struct SiteOutput {
    TextView Name;
    bool HeldUntilClose = false;
    TextView RedirectLine;
};
// Output files of the build, each opened through this one call, which
// tells the cache and the site checks of it: a failure to open or write is
// a problem.
void OpenBuildOutput(BuildState& state, const Text& path, const SiteOutput& output,
                     OutputFile& file);
void CloseBuildOutput(BuildState& state, OutputFile& file);
// The pictures of the project's img folder that match <stem><suffix>; the
// names stay valid until the next lookup.
TextView FirstPictureMatch(BuildState& state, TextView stem, TextView suffix);
const std::vector<TextView>& ListPictures(BuildState& state, TextView stem, TextView suffix);
// The same, keeping the lookup for the next of the same pattern.
const std::vector<TextView>& ListAndKeepPictures(BuildState& state, TextView stem, TextView suffix);
// The page's logo, img\<name><kLogoSuffix>, as FirstPictureMatch finds it.
TextView PageLogo(BuildState& state, size_t page);
// A file name of the project as the pages' addresses hold it: "#", "?", "%"
// and '"', which would end or change an address, percent-encoded; every
// other byte as it is. The text is the name itself when it needs no escape.
TextView NameInAddress(TextView name, Text& room);
// False for a name from the script that would reach outside the project:
// absolute, with a drive, or with a ".." component.
bool NameStaysInProject(TextView name);

// A redirect page's one line: the start and end around the page file it
// sends the browser to (written by builder/included_bodies.cpp, recognised
// in a project by builder/script_checks.cpp).
constexpr TextView kRedirectStart = "<meta HTTP-EQUIV=\"REFRESH\" content=\"0; url=";
constexpr TextView kRedirectEnd = "\">";

// builder/picture_size.cpp
// The size in pixels of a PNG, JPEG or GIF, read from its first bytes into
// room; false when it cannot be read or may not be the size shown.
bool ReadPictureSize(const Text& path, Text& room, PictureSize& size);
// A picture's pixels: four bytes each (red, green, blue, alpha), row by row.
struct PicturePixels {
    int Width = 0;
    int Height = 0;
    std::vector<unsigned char> Rgba;
};
// Decodes a PNG, JPEG, GIF (its first frame) or WebP; false when it cannot.
bool DecodePicture(TextView bytes, PicturePixels& pixels);
// The picture made this many pixels wide, in proportion.
bool ResizePicture(const PicturePixels& from, int width, PicturePixels& to);
// The pixels as a lossy WebP file.
bool EncodeWebP(const PicturePixels& pixels, Text& bytes);
// Once before threads decode and encode: libwebp's own set-up.
void PrepareSizedCopies();

// builder/captions.cpp
// Reads the captions file of the script, warning of each line that names
// no picture of the img folder, or one named before.
void ReadCaptions(BuildState& state, const Text& scriptPath);
// The picture's text for an attribute, or empty text when it has none.
TextView CaptionOf(const BuildState& state, TextView picture);

// builder/sized_copies.cpp
// Reads the sizes of the pictures a gallery can show, makes the smaller
// copies that are missing or older than their picture and removes those
// whose picture is gone.
void MakeSizedCopies(BuildState& state);
// What was found of a picture of img, or null when it was not looked at.
const PopupPicture* FindPopupPicture(const BuildState& state, TextView name);

// builder/page_script.cpp
// Replaces the project's jquery.anchor.js with this version's when an
// earlier version of the program wrote it, byte for byte.
void RenewPageScript(BuildState& state);
uint64_t PageScriptHash(TextView bytes);

// builder/template_filling.cpp
// Writes the template with each keyword in turn replaced everywhere by its
// value (ReplaceAll, one keyword after the other), then CR LF. The text is
// changed; the spare is room to build in.
void WriteFilledTemplate(Text& text, std::span<const TemplateKeyword> keywords, OutputFile& out,
                         Text& spare);
// The same for a page of the build, from the template's plan, in two
// steps. First the plan is made ready: made again when the template's bytes
// in the build's cache are not those it was made from; a template the cache
// does not hold is read into the page room instead (false). Then the page's
// values are written into it, unless they would make ReplaceAll give other
// bytes (a value that, with the bytes around it, holds a later keyword):
// the room's copy is then filled as above.
bool PreparePageTemplate(BuildState& state, TemplatePlan& plan, const Text& path,
                         std::span<const TextView> keywords);
void WritePageTemplate(BuildState& state, TemplatePlan& plan, bool planned,
                       std::span<const TemplateKeyword> keywords);

// builder/build_site.cpp
// BuildScript, keeping the finished build's state: the page registry and
// every problem, also those that the message leaves out.
bool BuildScript(const Text& scriptPath, Text& message, BuildState& finished,
                 const BuildOptions& options = {});

// The block writers.
size_t WriteParagraph(BuildState& state, size_t firstLine);
void WriteInlineImages(BuildState& state, TextView line);
void WriteScreenshotGallery(BuildState& state, TextView line);
void WriteDownloadBlock(BuildState& state, TextView line);
void WriteIncludedBody(BuildState& state, TextView line);
void WriteRedirectPage(BuildState& state, TextView line);
void WriteIndexPage(BuildState& state);

// builder/tag_checks.cpp: a text line that begins with a misspelled tag.
void NoteTextLine(BuildState& state, size_t lineIndex, TextView line);

// builder/encoding_checks.cpp
// The header template as the build starts: when it declares UTF-8, the
// script's lines and the templates are expected to be UTF-8.
void NoteDeclaredCharset(BuildState& state, TextView header);
// A template or included body, named as the pages link files ("templates/x").
void NoteFileEncoding(BuildState& state, const Text& name, TextView bytes);
// The script's lines from `from` up to, not including, `to`, once walked.
void NoteLinesEncoding(BuildState& state, size_t from, size_t to);

// builder/link_checks.cpp: the warnings, noted as the build meets them and
// made into lines by FinishSiteChecks once the index is written.
// A picture looked up by its pattern img/<stem><suffix> for a page file;
// found is empty when nothing matched.
void NotePicturePattern(BuildState& state, TextView stem, TextView suffix, TextView found,
                        TextView pageFile);
// A logo (img/<stem><suffix>) that more than one picture matches: the page
// file uses the first, found as `used`; label is the "line N: " of the
// page's line, or empty.
void NoteSeveralLogos(BuildState& state, TextView stem, TextView suffix, TextView used,
                      TextView pageFile, TextView label);
// A picture of the img folder that a page links from the listing, found there.
void NoteListedPicture(BuildState& state, TextView found);
// An output just opened (OpenBuildOutput): its name is known to be there,
// and its identity is noted, so that one written over another is told.
void NoteSiteOutput(BuildState& state, const OutputFile& file, const SiteOutput& output);

// builder/link_scan.cpp: the pages' links, noted as they are written.
// The page refers to a file (an address, or "?" and a picture pattern),
// which is looked for once the build is done.
void NoteReference(BuildState& state, TextView target, TextView pageFile);
// The bytes of the page from `start` to its end so far were written from
// the img listing (its pictures): their links need no look.
void NoteWrittenFromListing(BuildState& state, size_t start);
// The src and href addresses of a written page that name files of the project.
// (ofPage: the bytes of the page being written, whose parts written from
// the img listing are passed over).
void NoteAddressesOfPage(BuildState& state, TextView pageFile, TextView bytes, bool ofPage);
// The links of a file's gathered bytes up to their last ">", noted and those
// bytes handed over, so that a long index is not held whole; nothing is
// done while a link there has a quoted address not yet closed.
void NoteSettledAddresses(BuildState& state, TextView pageFile, OutputFile& file);
// The plan's links, found once in each of its runs.
void PlanTemplateLinks(TemplatePlan& plan);
// The page's bytes from `start` on are the plan's run `piece`.
void NoteWrittenFromPlan(BuildState& state, TemplatePlan& plan, uint32_t piece, size_t start);

// builder/link_checks.cpp, once the pages are written.
void FinishSiteChecks(BuildState& state);
// Once the checks are finished: the names (relative to the project folder)
// of what the build wrote and of every linked file that the project holds.
void ListLinkedFiles(BuildState& state, std::vector<Text>& names);
// Warns of a linked name that no publish can carry (a control character).
void NoteUnpublishableName(BuildState& state, TextView name, TextView pageFile);
// True for the name of a file this build wrote, as the pages link it.
bool IsOutputName(const BuildState& state, TextView name);
// "line N: ", and a warning in the order met.
Text LineLabel(size_t lineIndex);
void AddWarningLine(BuildState& state, Text line);

// builder/script_checks.cpp: what the script's lines reach. Every line is
// met once: a paragraph's lines by NoteParagraphLine, every other line by
// NoteLineMet before it is handled.
//
// The number of "PAGENAME:" in the script, noting the lines where one
// stands other than at the start of the line.
int CountPageNames(BuildState& state);
void NoteLineMet(BuildState& state, size_t lineIndex, TextView line, LineKind kind);
void NoteParagraphLine(BuildState& state, size_t firstLine, size_t lineIndex, TextView line);
// A picture tag whose pattern img/<stem><suffix> matched nothing.
void NoteNoPicture(BuildState& state, TextView line, TextView stem, TextView suffix);
// The page open, whose PAGENAME: line is Checks.OpenPageLine, gets no
// footer: the next page starts, or the script ends.
void NoteMissingFooter(BuildState& state, size_t page, bool scriptEnds);
// A redirect page of the line, named `name`: written, or refused (file is
// null when the name was refused before any open).
void NoteRedirectPage(BuildState& state, TextView line, const Text& name, const OutputFile* file);
// An included body of the line that could not be read.
void NoteUnreadBody(BuildState& state, TextView line, const Text& name, bool refused);
void NoteDownloadLine(BuildState& state, TextView line);
// The end of the walk: the last run of lines on no page, a missing
// "WEBSITE:" line.
void FinishLineChecks(BuildState& state);
// The text with its control characters named ("[tab]"), as a warning
// shows a script's text.
Text ReadableText(TextView text);
// True when the name ends with `end` (in lower case) in any letter case.
bool EndsWithIgnoringCase(TextView name, TextView end);

// builder/leftover_checks.cpp: files of an earlier build left in the
// project folder (pages, redirect pages, site files), once the pages are
// written.
void NoteLeftoverFiles(BuildState& state);

// builder/page_meta.cpp: the site-wide tags, the pages' descriptions and
// the lines that a shared link and a search engine read.
void SetSiteAddress(BuildState& state, TextView line);
void SetLanguage(BuildState& state, TextView line);
// The text of a piece of HTML as a description: tags removed (those that
// end a block or a line by a space), entities kept, white space folded,
// cut at a word so that it is at most kDescriptionLength characters (code
// points when utf8) with its "..." when cut.
constexpr size_t kDescriptionLength = 160;
Text DescriptionText(TextView html, bool utf8);
// The text of a piece of HTML (tags removed, entities kept, spaces
// folded), and a text with its entities decoded, for places that take
// no HTML.
Text PlainText(TextView html);
Text EntitiesDecoded(TextView text);
// Looks ahead over the page begun on the line, for its summary.
void SummarisePage(BuildState& state, size_t pageLine);
// The keywords' values: the language and description quoted for an
// attribute; the lines of the shared link, empty without a site address.
Text QuotedLanguage(const BuildState& state);
Text QuotedDescription(TextView description);
Text PageMetaLines(BuildState& state, size_t page);
Text IndexMetaLines(BuildState& state, TextView description, TextView siteIcon);
// The index page's description text: the site description's, or the name.
Text IndexDescription(const BuildState& state);
// Texts escaped for their places: an attribute's quoted value, XML text,
// a JSON string's content (its quotes not included).
Text AttributeText(TextView text);
Text XmlText(TextView text);
Text JsonText(TextView text);
void AppendAttributeText(Text& out, TextView text);
void AppendXmlText(Text& out, TextView text);
void AppendJsonText(Text& out, TextView text);
// The absolute address of a file of the site, linked as `linked`.
Text SiteAddressOf(const BuildState& state, TextView linked);

// builder/site_map.cpp: with a site address, sitemap.xml, feed.xml and
// robots.txt; without one, the warnings of those left from a build that
// had one.
extern size_t SitemapAddressesPerFile;
void WriteSiteMapFiles(BuildState& state);
// Once the pages are written, with the other warnings of files left from an
// earlier build (the project folder is then listed once for all of them).
void NoteLeftoverSiteFiles(BuildState& state);

// builder/site_files.cpp
void CollectSiteFiles(BuildState& state, const Text& scriptPath, SiteFiles& site);
