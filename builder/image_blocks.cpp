// builder/image_blocks.cpp -- inline pictures and screenshot galleries,
// listed from the img folder by their names.
#include "builder/build_state.h"

namespace {

// Writes a picture's element up to its end: <img src="img/NAME" alt="",
// the alt text the picture's caption.
void WriteImageStart(BuildState& state, TextView fileName) {
    OutputFile& page = state.PageFile;
    WriteBytes(page, "<img src=\"img/");
    WriteBytes(page, NameInAddress(fileName, state.Room.Spare));
    WriteBytes(page, "\" alt=\"");
    WriteBytes(page, CaptionOf(state, fileName));
    WriteBytes(page, "\"");
}

// The end of a popup's picture line: the caption under the picture, when
// it has one, and the popup's end. The caption is the picture's alt text
// already, so a screen reader is not given it twice.
void WritePopupEnd(BuildState& state, TextView fileName) {
    OutputFile& page = state.PageFile;
    const TextView caption = CaptionOf(state, fileName);
    if (caption.empty()) {
        WriteBytes(page, "></div>\r\n");
        return;
    }
    WriteBytes(page, "><p class=\"photocaption\" aria-hidden=\"true\">");
    WriteBytes(page, caption);
    WriteBytes(page, "</p></div>\r\n");
}

// The popup's smaller copies and the picture itself, each with its width,
// for the browser to choose from: a copy in img/sized/ for a screen on
// which the popup is that narrow. The popup is as wide as the screen less
// its margins (15 pixels each side), at most as wide as the picture.
void WriteSourceSet(BuildState& state, TextView fileName, const PopupPicture& picture) {
    OutputFile& page = state.PageFile;
    const Text width = NumberText(picture.Size.Width);
    WriteBytes(page, " srcset=\"");
    for (int k = 0; k < picture.Copies; ++k) {
        const Text copy = Text(kSizedFolder) + "/" + SizedCopyName(fileName, kSizedWidths[k]);
        WriteBytes(page, "img/");
        WriteBytes(page, NameInAddress(copy, state.Room.Spare));
        WriteBytes(page, " ");
        WriteBytes(page, NumberText(kSizedWidths[k]));
        WriteBytes(page, "w, ");
        NoteListedPicture(state, copy);
    }
    WriteBytes(page, "img/");
    WriteBytes(page, NameInAddress(fileName, state.Room.Spare));
    WriteBytes(page, " ");
    WriteBytes(page, width);
    WriteBytes(page, "w\" sizes=\"(max-width: ");
    WriteBytes(page, NumberText(picture.Size.Width + 30));
    WriteBytes(page, "px) calc(100vw - 30px), ");
    WriteBytes(page, width);
    WriteBytes(page, "px\"");
}

// A popup's picture line. A picture whose size is known is loaded only when
// its popup opens; its size is given as an inline width and aspect ratio,
// which hold against the framework's ".ui-popup > img { width: auto;
// height: auto }", so the popup is sized and centred for the picture before
// it arrives, as when the picture came with the page. Its max-width: 100%
// still fits a wide picture to the screen. The size is that of the file
// that the line links to, img\NAME, which for a label with a folder in it
// is not the one listed; it was read before the walk (MakeSizedCopies),
// with the picture's smaller copies.
void WritePopupImageLine(BuildState& state, TextView fileName) {
    OutputFile& page = state.PageFile;
    PopupPicture picture;
    if (const PopupPicture* found = FindPopupPicture(state, fileName); found != nullptr) {
        picture = *found;
    } else {
        Text& path = state.Room.Paragraph;
        path.assign(state.PictureFolder).append(fileName);
        picture.SizeKnown = ReadPictureSize(path, state.Room.PictureHeader, picture.Size);
    }
    WriteImageStart(state, fileName);
    if (!picture.SizeKnown) {
        WritePopupEnd(state, fileName);
        return;
    }
    const Text width = NumberText(picture.Size.Width);
    WriteBytes(page, " loading=\"lazy\" style=\"width:");
    WriteBytes(page, width);
    WriteBytes(page, "px;aspect-ratio:");
    WriteBytes(page, width);
    WriteBytes(page, "/");
    WriteBytes(page, NumberText(picture.Size.Height));
    WriteBytes(page, "\"");
    if (picture.Copies > 0) WriteSourceSet(state, fileName, picture);
    WritePopupEnd(state, fileName);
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
        WriteImageStart(state, picture);
        WriteBytes(state.PageFile, ">\r\n");
        NoteListedPicture(state, picture);
    }
    NoteWrittenFromListing(state, start);
}

// Writes a gallery: one button per picture inside a paragraph, then one popup
// per picture. Galleries are lettered across the whole build; a gallery with
// no picture writes nothing and takes no letter.
void WriteScreenshotGallery(BuildState& state, TextView line) {
    Text label;
    if (Contains(line, ":")) {
        label = ArgumentOf(line, LineKind::Screenshots);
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
        WritePopupImageLine(state, pictures[k]);
        NoteListedPicture(state, pictures[k]);
    }
    NoteWrittenFromListing(state, start);
    ++state.GalleryCounter;
}
