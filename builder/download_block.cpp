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

// The text with every occurrence of the pattern removed, as RemoveAll gives
// it: the text itself or its tail when that is all it takes, else built in
// storage.
TextView RemovedFrom(TextView text, TextView pattern, Text& storage) {
    const size_t hit = text.find(pattern);
    if (hit == TextView::npos) return text;
    if (hit == 0 && text.find(pattern, pattern.size()) == TextView::npos) {
        return text.substr(pattern.size());
    }
    storage = RemoveAll(text, pattern);
    return storage;
}

// The n-th field (1 or 2) split at "/", as ParseField gives it.
TextView SlashField(TextView text, int n) {
    const size_t slash = text.find('/');
    if (n == 1) return text.substr(0, slash);
    if (slash == TextView::npos) return TextView();
    const TextView rest = text.substr(slash + 1);
    return rest.substr(0, rest.find('/'));
}

// Puts the instructions paragraph together in the paragraph text.
void MakeDownloadInstructions(TextView line, TextView pageName, Text& paragraph) {
    if (line.find(':') == TextView::npos) {
        paragraph.assign("<p>To download the software click on the following link:");
        return;
    }
    Text removed[3];
    const TextView argument = RemovedFrom(line, "DONATE+DOWNLOAD:", removed[0]);
    const bool hasUpgradeValue = argument.find('/') != TextView::npos;
    const TextView version = RemovedFrom(hasUpgradeValue ? SlashField(argument, 1) : argument,
                                         "last-version=", removed[1]);
    paragraph.assign("<p><strong>")
        .append(pageName)
        .append("</strong>'s most recent version is <strong>")
        .append(version)
        .append("</strong>. ");
    // Upper-casing keeps the length, so only a value of two bytes can be "NO".
    const TextView upgrade =
        hasUpgradeValue ? RemovedFrom(SlashField(argument, 2), "online-upgrade=", removed[2])
                        : TextView();
    if (!hasUpgradeValue || (upgrade.size() == 2 && UpperCase(Text(upgrade)) == "NO")) {
        paragraph.append("Click on the following link to install it:");
        return;
    }
    paragraph.append(kAutomaticUpgrade);
}

}  // namespace

// The instructions paragraph. Fields of the argument count by position: the
// first is the version, the second the upgrade value; their names are only
// removed. None of the forms closes the paragraph.
Text DownloadInstructions(TextView line, const Text& pageName) {
    Text paragraph;
    MakeDownloadInstructions(line, pageName, paragraph);
    return paragraph;
}

void WriteDownloadBlock(BuildState& state, TextView line) {
    if (state.CurrentPage < 0) return;
    const Text& name = state.PageName[static_cast<size_t>(state.CurrentPage)];
    Text& block = state.Filled;
    block.clear();  // a template that cannot be read is empty text
    ReadProjectFile(state, state.DownloadPath, block);
    const Text letter = PageLetter(state.CurrentPage);
    Text& zip = state.Values[0];
    zip.assign("zip/").append(name).append(".zip");
    Text& instructions = state.Values[1];
    MakeDownloadInstructions(line, name, instructions);
    const TemplateKeyword keywords[] = {{" PAGEID", letter},
                                        {"PAGENAME", name},
                                        {"PAGEZIP", zip},
                                        {"PAGEDOWNLOADINSTRUCTIONS", instructions}};
    WriteFilledTemplate(state, block, keywords, state.PageFile);
}
