// builder/build_site.cpp -- the build command: choose the script, read it,
// walk its lines once dispatching each by its tag, write the index page and
// report what was generated.
#include "builder/build_state.h"
#include "common/command_dialogs.h"

Text ScriptPath;
Text SiteName;

namespace {

// A line's kind is that of its leading tag (kScriptTags), if any.
LineKind KindOfLine(TextView line) {
    if (line.empty()) return LineKind::Empty;
    const ScriptTag* tag = LeadingTag(line);
    return tag == nullptr ? LineKind::FreeText : tag->Kind;
}

// The link to page number N (from 1), in quotes.
Text QuotedPageLink(int pageNumber) {
    return "\"" + PageFileName(pageNumber - 1) + "\"";
}

// Bubble text: the text between the first " (" and the first ")" after it;
// the whole " (bubble)" is then removed from the rest. With no ")" after
// the " (" there is no bubble and nothing is removed.
void TakeBubble(Text& rest, Text& balloon) {
    if (!Contains(rest, " (")) return;
    const int b = Find(1, rest, " (") + 2;
    const int e = Find(b, rest, ")");
    if (e == 0) return;
    balloon = Mid(rest, b, e - b);
    rest = RemoveAll(rest, " (" + balloon + ")");
}

void RegisterPage(BuildState& state, TextView line) {
    ++state.CurrentPage;
    Text rest = ArgumentOf(line, LineKind::PageStart);
    Text balloon;
    TakeBubble(rest, balloon);
    if (Contains(rest, " ALIAS ")) {
        Text name = Left(rest, Find(1, rest, " ALIAS ") - 1);
        state.PageTitle.push_back(RemoveAll(rest, name + " ALIAS "));
        state.PageName.push_back(std::move(name));
    } else {
        state.PageName.push_back(rest);
        state.PageTitle.push_back(rest);
    }
    state.PageBalloon.push_back(std::move(balloon));
}

// The page's text is looked at for the files it links to before it is
// handed over (it is held whole until then).
void ClosePage(BuildState& state) {
    if (!state.PageFile.CountsOpen) return;
    NoteAddressesOfPage(state, PageFileName(state.CurrentPage), GatheredBytes(state.PageFile),
                        true);
    CloseBuildOutput(state, state.PageFile);
    const size_t page = static_cast<size_t>(state.CurrentPage);
    if (page < state.Summaries.size()) state.Summaries[page].Changed = state.PageFile.ChangeTime;
}

// A page still open when the next starts or the script ends gets no footer.
void ClosePageWithoutFooter(BuildState& state, bool scriptEnds) {
    if (!state.PageFile.CountsOpen) return;
    NoteMissingFooter(state, static_cast<size_t>(state.CurrentPage), scriptEnds);
    ClosePage(state);
}

void OpenPage(BuildState& state, int page) {
    const Text name = PageFileName(page);
    OpenBuildOutput(state, state.ProjectFolder + name,
                    {.Name = name, .HeldUntilClose = true, .RedirectLine = {}}, state.PageFile);
}

// The footer template's keywords, in the order they are replaced.
constexpr TextView kFooterKeywords[] = {kHeaderKeywords[kHeaderPageId], "PAGEPREV", "PAGENEXT"};

void StartPage(BuildState& state, TextView line) {
    ClosePageWithoutFooter(state, false);
    state.Checks.OpenPageLine = state.LineIndex;
    RegisterPage(state, line);
    const int page = state.CurrentPage;
    // The description and the shared-link lines are made only when the
    // header holds them or the site's sitemap and feed will say them.
    const bool summarised = state.SummarisePages || !state.SiteAddress.empty();
    if (summarised) SummarisePage(state, state.LineIndex);
    const Text language = QuotedLanguage(state);
    const Text description =
        summarised ? QuotedDescription(state.Summaries[static_cast<size_t>(page)].Description)
                   : Text();
    const Text meta = summarised ? PageMetaLines(state, static_cast<size_t>(page)) : Text();
    const bool planned =
        PreparePageTemplate(state, state.HeaderPlan, state.HeaderPath, kHeaderKeywords);
    OpenPage(state, page);
    const Text& title = state.PageTitle[static_cast<size_t>(page)];
    const TextView icon = PageLogo(state, static_cast<size_t>(page));
    NotePicturePattern(state, state.PageName[static_cast<size_t>(page)], kLogoSuffix, icon,
                       PageFileName(page));
    NoteSeveralLogos(state, state.PageName[static_cast<size_t>(page)], kLogoSuffix, icon,
                     PageFileName(page), LineLabel(state.LineIndex));
    const Text titleLine = title + " - " + SiteName + "</tit";
    Text room;
    const Text iconLink = Text("\"img/").append(NameInAddress(icon, room)).append("\"");
    const Text letter = Letter(page);
    const TemplateKeyword keywords[] = {{kHeaderKeywords[kHeaderLanguage], language},
                                        {kHeaderKeywords[kHeaderDescription], description},
                                        {kHeaderKeywords[kHeaderMeta], meta},
                                        {kHeaderKeywords[kHeaderTitleLine], titleLine},
                                        {kHeaderKeywords[kHeaderTitle], title},
                                        {kHeaderKeywords[kHeaderPageId], letter},
                                        {kHeaderKeywords[kHeaderIcon], iconLink}};
    WritePageTemplate(state, state.HeaderPlan, planned, keywords);
}

void EndPage(BuildState& state) {
    const bool planned =
        PreparePageTemplate(state, state.FooterPlan, state.FooterPath, kFooterKeywords);
    const int page = state.CurrentPage;
    const int previous = page == 0 ? state.PageCount + 1 : page;
    const int next = page == state.PageCount ? 1 : page + 2;
    const Text letter = Letter(page);
    const Text previousLink = QuotedPageLink(previous);
    const Text nextLink = QuotedPageLink(next);
    const TemplateKeyword keywords[] = {{kFooterKeywords[0], letter},
                                        {kFooterKeywords[1], previousLink},
                                        {kFooterKeywords[2], nextLink}};
    WritePageTemplate(state, state.FooterPlan, planned, keywords);
    ClosePage(state);
}

void SetSiteDescription(BuildState& state, TextView line) {
    state.SiteDescription = ArgumentOf(line, LineKind::Description);
    if (state.SiteDescription.empty()) {
        state.SiteDescription = "<strong>Welcome to my website!</strong>";
    }
}

// Dispatches one trimmed line; gives the index of the next line to walk.
size_t DispatchLine(BuildState& state, size_t index) {
    const TextView line = TrimView(LineAt(state, index));
    state.LineIndex = index;
    LineKind kind = KindOfLine(line);
    if (IsSiteWideOnly(kind) && state.CurrentPage >= 0) kind = LineKind::FreeText;
    if (kind != LineKind::FreeText) NoteLineMet(state, index, line, kind);
    switch (kind) {
        case LineKind::Website:
            SiteName = ArgumentOf(line, LineKind::Website);
            break;
        case LineKind::Description:
            SetSiteDescription(state, line);
            break;
        case LineKind::SiteAddress:
            SetSiteAddress(state, line);
            break;
        case LineKind::Language:
            SetLanguage(state, line);
            break;
        case LineKind::PageStart:
            StartPage(state, line);
            break;
        case LineKind::Redirect:
            WriteRedirectPage(state, line);
            break;
        case LineKind::IncludedBody:
            WriteIncludedBody(state, line);
            break;
        case LineKind::InlineImages:
            WriteInlineImages(state, line);
            break;
        case LineKind::Screenshots:
            WriteScreenshotGallery(state, line);
            break;
        case LineKind::Download:
            WriteDownloadBlock(state, line);
            break;
        case LineKind::Comment:
            if (state.PageFile.CountsOpen) EndPage(state);
            break;
        case LineKind::Empty:
            break;
        case LineKind::FreeText: {
            const size_t next = WriteParagraph(state, index);
            for (size_t text = index; text < next; ++text)
                NoteParagraphLine(state, index, text, TrimView(LineAt(state, text)));
            return next;
        }
    }
    return index + 1;
}

// Every path of the build, from the script's path in the build's code page.
void DerivePaths(BuildState& state, const Text& scriptPath) {
    state.ProjectFolder = PathFolder(scriptPath);
    state.BaseName = ScriptBaseName(scriptPath);
    state.HeaderPath = TemplatePath(state.ProjectFolder, state.BaseName + Text(kHeaderSuffix));
    state.FooterPath = TemplatePath(state.ProjectFolder, state.BaseName + Text(kFooterSuffix));
    state.DownloadPath = TemplatePath(state.ProjectFolder, state.BaseName + Text(kDownloadSuffix));
    state.PictureFolder = PicturePath(state.ProjectFolder, "");
}

// Notepad's "Unicode" is UTF-16 with its byte-order mark first; built byte
// for byte, such a script gives no page and an empty index.
bool IsUtf16Script(const Text& text) {
    return text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0;
}

// Reads and splits the script. A script that cannot be read, or is not
// text, builds nothing: the folder it names may hold an index.html of the
// user's own, and a binary or UTF-16 file built byte for byte would write
// its garbage over the pages of the site.
bool ReadScript(BuildState& state, const Text& scriptPath) {
    Text content;
    if (!ReadWholeFile(scriptPath, content)) {
        FileIdentity folder;
        AddProblem(state.Problems, FolderIdentity(scriptPath, folder) ? ProblemScriptIsAFolder()
                                                                      : ProblemCannotReadScript());
        return false;
    }
    if (IsUtf16Script(content)) {
        AddProblem(state.Problems, ProblemScriptIsUtf16());
        return false;
    }
    if (const size_t zeroLine = LineOfFirstZeroByte(content); zeroLine != 0) {
        AddProblem(state.Problems, ProblemScriptIsNotText(zeroLine));
        return false;
    }
    SplitScriptLines(std::move(content), state.ScriptText, state.LineStarts);
    return true;
}

// True when a line of the script, trimmed of spaces, begins with
// DONATE+DOWNLOAD: the download template is then needed.
bool UsesDownloadTemplate(const BuildState& state) {
    const Text& text = state.ScriptText;
    const TextView tag = TagOf(LineKind::Download);
    for (size_t at = text.find(tag); at != Text::npos; at = text.find(tag, at + 1)) {
        size_t before = at;
        while (before > 0 && text[before - 1] == ' ')
            --before;
        if (before == 0 || text[before - 1] == '\0') return true;
    }
    return false;
}

// The templates the pages are made of, read before anything is written: a
// script renamed without its templates would otherwise rewrite every page
// without header and footer. False, with a problem per template in this
// order, when one cannot be read; the reads stay in the build's cache.
bool ReadTemplatesFirst(BuildState& state) {
    std::vector<const Text*> paths = {&state.HeaderPath, &state.FooterPath};
    if (UsesDownloadTemplate(state)) paths.push_back(&state.DownloadPath);
    Text& bytes = state.Room.Template;
    for (const Text* path : paths) {
        if (!CachedReadFile(state.Cache, *path, bytes))
            AddProblem(state.Problems, ProblemCannotReadTemplate(PlatformPathText(*path)));
    }
    if (HasProblems(state.Problems)) return false;
    CachedReadFile(state.Cache, state.HeaderPath, bytes);
    NoteDeclaredCharset(state, bytes);
    state.SummarisePages = Contains(bytes, kHeaderKeywords[kHeaderDescription]) ||
                           Contains(bytes, kHeaderKeywords[kHeaderMeta]);
    const TextView suffixes[] = {kHeaderSuffix, kFooterSuffix, kDownloadSuffix};
    for (size_t k = 0; k < paths.size(); ++k) {
        CachedReadFile(state.Cache, *paths[k], bytes);
        NoteFileEncoding(state, LinkedTemplate(state.BaseName + Text(suffixes[k])), bytes);
    }
    return true;
}

// More warnings than the message shows are written, every one, to
// <base>.warnings.txt beside the script (not a file of the site: no page
// links it, and the publish leaves it out); a build whose message shows
// them all removes that file, so that it never tells of an earlier build.
// Gives the file's name for the message, or empty text.
Text WriteWarningsFile(BuildState& state, const Text& scriptPath) {
    const Text path = WarningsFilePath(scriptPath);
    if (state.Warnings.Lines.size() <= kProblemLinesShown) {
        RemoveFile(path);
        return Text();
    }
    Text bytes;
    for (const Text& line : state.Warnings.Lines)
        bytes.append(line).append("\r\n");
    if (!WriteWholeFile(path, bytes)) {
        AddProblem(state.Problems, ProblemCannotWrite(path));
        return Text();
    }
    return Text(NameOfPath(path));
}

Text CompletionMessage(const Text& scriptPath, const BuildState& state, const Text& warningsFile) {
    return scriptPath + "\r\rGenerated " + NumberText(state.PageCount + 1) + " webpages + index" +
           ProblemReport(state.Problems) + WarningReport(state.Warnings, warningsFile);
}

// The build once its script is read, in the code page of names it chose:
// the templates, the pages, the site's files, the warnings file (its path,
// or empty). False when the templates cannot be read: nothing is written.
bool BuildPages(BuildState& state, const Text& buildPath, Text& warningsFile) {
    if (!ReadTemplatesFirst(state)) return false;
    ReadCaptions(state, buildPath);
    MakeSizedCopies(state);
    state.PageCount = CountPageNames(state) - 1;
    // A page names about three files of its own (itself, its logo, its
    // download): room for them at once, not grown step by step.
    state.Checks.Names.reserve(3 * static_cast<size_t>(state.PageCount + 1));
    for (size_t index = 0; index < LineCount(state);) {
        const size_t next = DispatchLine(state, index);
        NoteLinesEncoding(state, index, next);
        index = next;
    }
    FinishLineChecks(state);
    ClosePageWithoutFooter(state, true);
    WriteIndexPage(state);
    WriteSiteMapFiles(state);
    RenewPageScript(state);
    FinishSiteChecks(state);
    warningsFile = WriteWarningsFile(state, buildPath);
    return true;
}

}  // namespace

Text ArgumentOf(TextView line, LineKind kind) {
    const TextView tag = TagOf(kind);
    switch (ArgumentKindOf(kind)) {
        case TagArgument::Rest:
            return RemoveAll(line, tag);
        case TagArgument::AfterColon:
            return RemoveAll(line, Text(tag) + ":");
        case TagArgument::None:
        case TagArgument::Comment:
            break;
    }
    return Text();
}

// Builds one script from start to end and gives the completion message.
// True when nothing failed.
bool BuildScript(const Text& scriptPath, Text& message) {
    BuildState state;
    return BuildScript(scriptPath, message, state);
}

// The same, keeping the finished build's state: the page registry and every
// problem, also those that the message leaves out.
bool BuildScript(const Text& scriptPath, Text& message, BuildState& state,
                 const BuildOptions& options) {
    state = BuildState();
    state.Options = options;
    DerivePaths(state, scriptPath);
    state.LineStarts.assign(1, 0);
    if (!ReadScript(state, scriptPath)) {
        message = scriptPath + ProblemReport(state.Problems);
        return false;
    }
    // A script saved as UTF-8 names its pictures, pages and included files
    // in UTF-8 (Notepad's default): the whole path is then held in UTF-8, the
    // script's own folder too, so that folder and name never mix code pages
    // and the listings come back in the same code page. Any other script is
    // built in the system code page, in which the script's path is given.
    state.Utf8Names = IsUtf8WithHighBytes(state.ScriptText);
    const Text buildPath = state.Utf8Names ? PathInUtf8(scriptPath) : scriptPath;
    if (state.Utf8Names) DerivePaths(state, buildPath);
    UseUtf8Names(state.Utf8Names);
    Text warningsFile;
    const bool built = BuildPages(state, buildPath, warningsFile);
    UseUtf8Names(false);
    if (!built) {
        message = buildPath + ProblemReport(state.Problems);
        return false;
    }
    message = CompletionMessage(buildPath, state, warningsFile);
    return !HasProblems(state.Problems);
}

// Asks for the script to build when none is named yet. Once a script has
// been named or picked, every build of the run builds it again without
// asking.
bool ChooseScriptPath(WindowHandle owner) {
    if (!ScriptPath.empty()) return true;
    const Text chosen = Trim(OpenFileDialog(
        ScriptFileDialog(owner, "Select the script to build website", "TXT", DialogFileMustExist)));
    if (chosen.empty()) return false;
    ScriptPath = chosen;
    return true;
}

bool BuildAndShow(WindowHandle owner, const Text& scriptPath, BuildOutcome* outcome,
                  SiteFiles* site) {
    Text message;
    bool utf8 = false;
    bool complete = false;
    bool warned = false;
    bool listed = false;
    {  // the build's texts are dropped before the message waits for the user
        BuildState state;
        complete = BuildScript(scriptPath, message, state);
        utf8 = state.Utf8Names;
        warned = HasProblems(state.Warnings);
        listed = warned || HasProblems(state.Problems);
        if (site != nullptr) CollectSiteFiles(state, scriptPath, *site);
    }
    if (outcome != nullptr) {
        outcome->MessageInUtf8 = utf8 ? message : PathInUtf8(message);
        outcome->Listed = listed;
    }
    // The message is in the build's code page; the dialogs, the new-project
    // command and the next build start in the system's again.
    UseUtf8Names(utf8);
    // Warnings leave the build complete, and the box still warns of them.
    ShowClosingMessage(owner, message, complete && !warned);
    UseUtf8Names(false);
    return complete;
}

// The build command: a cancelled choice builds nothing and lists nothing.
bool BuildSite(WindowHandle owner) {
    if (!ChooseScriptPath(owner)) return true;
    return BuildAndShow(owner, ScriptPath);
}
