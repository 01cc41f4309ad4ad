// builder/image_blocks.cpp -- inline pictures and screenshot galleries,
// listed from the img folder by their names.
#include "builder/build_state.h"

namespace {

// Writes one picture line: <img src="img/NAME" alt=""> and what follows it
// (the line's end included).
void WriteImageLine(BuildState& state, TextView fileName, TextView afterAndEnd) {
    OutputFile& page = state.PageFile;
    WriteBytes(page, "<img src=\"img/");
    WriteBytes(page, NameInAddress(fileName, state.Room.Spare));
    WriteBytes(page, "\" alt=\"\">");
    WriteBytes(page, afterAndEnd);
}

}  // namespace

// Writes every picture <PageName>_img*.* of the current page, one line each.
void WriteInlineImages(BuildState& state, TextView line) {
    if (state.CurrentPage < 0) return;
    const Text& name = state.PageName[static_cast<size_t>(state.CurrentPage)];
    const size_t start = state.PageFile.PendingUsed;
    const std::vector<TextView>& pictures = ListPictures(state, name, "_img*.*");
    if (pictures.empty()) NoteNoPicture(state, line, name, "_img*.*");
    for (const TextView picture : pictures) {
        WriteImageLine(state, picture, "\r\n");
    }
    NoteWrittenFromListing(state, start);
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
    const std::vector<TextView>& pictures = ListPictures(state, label, "_screenshot*.*");
    if (pictures.empty()) {
        NoteNoPicture(state, line, label, "_screenshot*.*");
        return;
    }
    // The lines are written in pieces, straight into the page's buffer; a
    // piece may end one line and begin the next.
    const Text letter = Letter(state.GalleryCounter);
    const bool numbered = pictures.size() > 1;
    OutputFile& page = state.PageFile;
    const size_t start = page.PendingUsed;
    WriteBytes(page, "<p>\r\n");
    for (size_t k = 0; k < pictures.size(); ++k) {
        const Text number = numbered ? NumberText(long(k + 1)) : Text();
        WriteBytes(page, "<a href=\"#screenshot");
        WriteBytes(page, letter);
        WriteBytes(page, number);
        WriteBytes(page,
                   "\" data-rel=\"popup\" data-role=\"button\" data-icon=\"arrow-r\" "
                   "data-mini=\"true\" data-inline=\"true\" data-position-to=\"window\">\r\n"
                   "Screenshot");
        if (numbered) {
            WriteBytes(page, " ");
            WriteBytes(page, number);
        }
        WriteBytes(page, "</a>\r\n");
    }
    WriteBytes(page, "</p>\r\n");
    for (size_t k = 0; k < pictures.size(); ++k) {
        WriteBytes(page, "<div id=\"screenshot");
        WriteBytes(page, letter);
        if (numbered) WriteBytes(page, NumberText(long(k + 1)));
        WriteBytes(page,
                   "\" data-role=\"popup\" class=\"photopopup\" data-overlay-theme=\"a\" "
                   "data-corners=\"false\" data-icon=\"delete\" data-theme=\"none\">\r\n");
        WriteImageLine(state, pictures[k], "</div>\r\n");
    }
    NoteWrittenFromListing(state, start);
    ++state.GalleryCounter;
}
