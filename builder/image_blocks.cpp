// builder/image_blocks.cpp -- inline pictures and screenshot galleries,
// listed from the img folder by their names.
#include "builder/build_state.h"

namespace {

std::vector<Text> PicturesOf(BuildState& state, const Text& stem, const char* suffix) {
    return ListPictures(state, state.ProjectFolder + "img\\" + stem + suffix);
}

Text ImageLine(const Text& fileName, const char* after) {
    return "<img src=\"img/" + fileName + "\" alt=\"\">" + after;
}

}  // namespace

// Writes every picture <PageName>_img*.* of the current page, one line each.
void WriteInlineImages(BuildState& state, TextView) {
    if (state.CurrentPage < 0) return;
    const Text& name = state.PageName[static_cast<size_t>(state.CurrentPage)];
    for (const Text& picture : PicturesOf(state, name, "_img*.*")) {
        WriteLine(state.PageFile, ImageLine(picture, ""));
    }
}

// Writes a gallery: one button per picture inside a paragraph, then one popup
// per picture. Galleries are lettered across the whole build; a gallery with
// no picture writes nothing and takes no letter.
void WriteScreenshotGallery(BuildState& state, TextView line) {
    Text label;
    if (Contains(line, ":")) {
        label = RemoveAll(line, "SCREENSHOT:");
    } else if (state.CurrentPage >= 0) {
        label = state.PageName[static_cast<size_t>(state.CurrentPage)];
    } else {
        return;
    }
    const std::vector<Text> pictures = PicturesOf(state, label, "_screenshot*.*");
    if (pictures.empty()) return;
    const Text letter = Letter(state.GalleryCounter);
    const bool numbered = pictures.size() > 1;
    auto idOf = [&](size_t k) { return letter + (numbered ? NumberText(long(k + 1)) : Text()); };
    OutputFile& page = state.PageFile;
    WriteLine(page, "<p>");
    for (size_t k = 0; k < pictures.size(); ++k) {
        WriteLine(page, "<a href=\"#screenshot" + idOf(k) +
                            "\" data-rel=\"popup\" data-role=\"button\" data-icon=\"arrow-r\" "
                            "data-mini=\"true\" data-inline=\"true\" data-position-to=\"window\">");
        WriteLine(page,
                  "Screenshot" + (numbered ? " " + NumberText(long(k + 1)) : Text()) + "</a>");
    }
    WriteLine(page, "</p>");
    for (size_t k = 0; k < pictures.size(); ++k) {
        WriteLine(page, "<div id=\"screenshot" + idOf(k) +
                            "\" data-role=\"popup\" class=\"photopopup\" data-overlay-theme=\"a\" "
                            "data-corners=\"false\" data-icon=\"delete\" data-theme=\"none\">");
        WriteLine(page, ImageLine(pictures[k], "</div>"));
    }
    ++state.GalleryCounter;
}
