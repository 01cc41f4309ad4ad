// builder/index_page.cpp -- index.html: the header and footer templates
// filled for the whole site and cut at fixed markers, the site description,
// and a list view with one entry per page.
#include <iterator>

#include "builder/build_state.h"

namespace {

// The header filled for the site, cut after its last CR: the template's
// last line (the page's download button) is dropped.
Text IndexHeader(BuildState& state) {
    Text header;
    ReadProjectFile(state, state.HeaderPath, header);
    const Text siteIcon(FirstPictureMatch(state, state.BaseName, kSiteIconSuffix));
    NotePicturePattern(state, state.BaseName, kSiteIconSuffix, siteIcon, kIndexFileName);
    NoteSeveralLogos(state, state.BaseName, kSiteIconSuffix, siteIcon, kIndexFileName, "");
    const Text description = IndexDescription(state);
    Text room;
    const Text values[] = {QuotedLanguage(state),
                           QuotedDescription(description),
                           IndexMetaLines(state, description, siteIcon),
                           SiteName + "</tit",
                           SiteName,
                           SiteName,
                           "\"img/" + Text(NameInAddress(siteIcon, room)) + "\""};
    static_assert(std::size(values) == std::size(kHeaderKeywords));
    for (size_t k = 0; k < std::size(values); ++k)
        header = ReplaceAll(header, kHeaderKeywords[k], values[k]);
    return Left(header, FindLast(header, "\r\n"));
}

// Where the footer goes on after its navigation block, in a footer without
// "<h4>" (the default since it holds no heading): the first element after
// the block's closing "</div>"; 0 when there is none.
int AfterNavigationBlock(const Text& footer, int marker) {
    const int close = Find(marker, footer, "</div>");
    if (close == 0) return 0;
    const size_t next = footer.find_first_not_of(" \t\r\n", static_cast<size_t>(close) + 5);
    return next == Text::npos ? 0 : static_cast<int>(next) + 1;
}

// The footer without its navigation block: the text before the first
// controlgroup marker, then the text from the first "<h4>" on, or, in a
// footer without "<h4>", from the first element after the block. A footer
// without the marker is kept whole.
Text IndexFooter(BuildState& state) {
    Text footer;
    ReadProjectFile(state, state.FooterPath, footer);
    const int p = Find(1, footer, "<div data-role=\"controlgroup");
    if (p == 0) return footer;
    const int n = static_cast<int>(footer.size());
    int q = Find(1, footer, "<h4>");
    if (q == 0) q = AfterNavigationBlock(footer, p);
    return Left(footer, p - 1) + Right(footer, n - q + 1);
}

// The entries' links are noted and their bytes handed over every this many
// bytes: the index of a large site is never held whole.
constexpr size_t kSettledSize = 64 * 1024;

// Writes the list entry of one page, in pieces straight into the buffer.
void WriteEntryLine(BuildState& state, OutputFile& index, size_t page) {
    const TextView icon = PageLogo(state, page);
    NotePicturePattern(state, state.PageName[page], kLogoSuffix, icon, kIndexFileName);
    WriteBytes(index, Repeat(3, '\t'));
    WriteBytes(index, "<li><a href=\"");
    WriteBytes(index, PageFileName(static_cast<long long>(page)));
    WriteBytes(index, "\"  data-transition=\"slide\"><img class=\"ui-li-icon\" src=\"img/");
    WriteBytes(index, NameInAddress(icon, state.Room.Spare));
    WriteBytes(index, "\" alt=\"");
    WriteBytes(index, CaptionOf(state, icon));
    WriteBytes(index, "\" />");
    WriteBytes(index, state.PageTitle[page]);
    if (!state.PageBalloon[page].empty()) {
        WriteBytes(index, "<span class=\"ui-li-count ui-btn-up-c ui-btn-corner-all\">");
        WriteBytes(index, state.PageBalloon[page]);
        WriteBytes(index, "</span>");
    }
    WriteLine(index, "</a></li>");
}

}  // namespace

void WriteIndexPage(BuildState& state) {
    const Text header = IndexHeader(state);
    OutputFile index;
    OpenBuildOutput(state, state.ProjectFolder + Text(kIndexFileName),
                    {.Name = kIndexFileName, .HeldUntilClose = true, .RedirectLine = {}}, index);
    WriteLine(index, header);
    WriteLine(index, Repeat(2, '\t') + "<p>" + state.SiteDescription + "</p>");
    WriteLine(index, Repeat(2, '\t') + "<ul data-role=\"listview\" data-inset=\"true\">");
    WriteLine(index, Repeat(3, '\t') +
                         "<li data-role=\"list-divider\">Please choose a category below:</li>");
    for (size_t page = 0; page < state.PageName.size(); ++page) {
        WriteEntryLine(state, index, page);
        if (index.PendingUsed >= kSettledSize) NoteSettledAddresses(state, kIndexFileName, index);
    }
    WriteLine(index, Repeat(2, '\t') + "</ul>");
    WriteLine(index, IndexFooter(state));
    NoteAddressesOfPage(state, kIndexFileName, GatheredBytes(index), false);
    CloseBuildOutput(state, index);
    state.IndexChanged = index.ChangeTime;
}
