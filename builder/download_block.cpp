// builder/download_block.cpp -- the download block: the project's download
// template filled for the current page, with a short paragraph on how to
// download, shaped by the tag's arguments.
#include "builder/build_state.h"

namespace {

constexpr char kAutomaticUpgrade[] =
    "If a new version is released and your computer is connected "
    "to internet, then the program will automatically propose you to upgrade at startup. In one "
    "click the new version will be pushed to you!<br>"
    "If you are a new user, or you want to upgrade manually, click on the following link:";

// The instructions paragraph. Fields of the argument count by position: the
// first is the version, the second the upgrade value; their names are only
// removed. None of the forms closes the paragraph.
Text DownloadInstructions(TextView line, const Text& pageName) {
    if (!Contains(line, ":")) return "<p>To download the software click on the following link:";
    const Text argument = ArgumentOf(line, LineKind::Download);
    Text paragraph = "<p><strong>" + pageName + "</strong>'s most recent version is <strong>" +
                     RemoveAll(ParseField(argument, "/", 1), "last-version=") + "</strong>. ";
    const bool upgradesOnline =
        Contains(argument, "/") &&
        UpperCase(RemoveAll(ParseField(argument, "/", 2), "online-upgrade=")) != "NO";
    paragraph += upgradesOnline ? kAutomaticUpgrade : "Click on the following link to install it:";
    return paragraph;
}

}  // namespace

void WriteDownloadBlock(BuildState& state, TextView line) {
    if (state.CurrentPage < 0) return;
    NoteDownloadLine(state, line);
    const Text& name = state.PageName[static_cast<size_t>(state.CurrentPage)];
    constexpr TextView kKeywords[] = {kHeaderKeywords[kHeaderPageId], kHeaderKeywords[kHeaderTitle],
                                      "PAGEZIP", "PAGEDOWNLOADINSTRUCTIONS"};
    const bool planned =
        PreparePageTemplate(state, state.DownloadPlan, state.DownloadPath, kKeywords);
    const Text letter = Letter(state.CurrentPage);
    Text room;
    const Text zip = Text("zip/").append(NameInAddress(name, room)).append(".zip");
    const Text instructions = DownloadInstructions(line, name);
    const TemplateKeyword keywords[] = {{kKeywords[0], letter},
                                        {kKeywords[1], name},
                                        {kKeywords[2], zip},
                                        {kKeywords[3], instructions}};
    WritePageTemplate(state, state.DownloadPlan, planned, keywords);
}
