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

}  // namespace

// The instructions paragraph. Fields of the argument count by position: the
// first is the version, the second the upgrade value; their names are only
// removed. None of the forms closes the paragraph.
Text DownloadInstructions(TextView line, const Text& pageName) {
    if (!Contains(line, ":")) return "<p>To download the software click on the following link:";
    const Text argument = RemoveAll(line, "DONATE+DOWNLOAD:");
    const bool hasUpgradeValue = Contains(argument, "/");
    Text version =
        RemoveAll(hasUpgradeValue ? ParseField(argument, "/", 1) : argument, "last-version=");
    Text paragraph = "<p><strong>" + pageName + "</strong>'s most recent version is <strong>" +
                     version + "</strong>. ";
    if (!hasUpgradeValue ||
        UpperCase(RemoveAll(ParseField(argument, "/", 2), "online-upgrade=")) == "NO") {
        return paragraph + "Click on the following link to install it:";
    }
    return paragraph + kAutomaticUpgrade;
}

void WriteDownloadBlock(BuildState& state, TextView line) {
    if (state.CurrentPage < 0) return;
    const Text& name = state.PageName[static_cast<size_t>(state.CurrentPage)];
    Text& block = state.Filled;
    block.clear();  // a template that cannot be read is empty text
    ReadProjectFile(state,
                    state.ProjectFolder + "templates\\" + state.BaseName + ".donate+download.html",
                    block);
    ReplaceAllInPlace(block, " PAGEID", PageLetter(state.CurrentPage), state.Spare);
    ReplaceAllInPlace(block, "PAGENAME", name, state.Spare);
    ReplaceAllInPlace(block, "PAGEZIP", "zip/" + name + ".zip", state.Spare);
    ReplaceAllInPlace(block, "PAGEDOWNLOADINSTRUCTIONS", DownloadInstructions(line, name),
                      state.Spare);
    WriteLine(state.PageFile, block);
}
