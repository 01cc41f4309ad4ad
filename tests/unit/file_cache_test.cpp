// The build's cache of listings and reads gives the answers of listing and
// reading afresh: lookups against FirstFileMatch and ListFiles over awkward
// names, files the build creates after a listing, and files it overwrites
// after a read.
#include <gtest/gtest.h>

#include <cstdio>

#include "builder/build_state.h"
#include "support/file_listing.h"
#include "support/temp_project.h"

namespace {

// Names that sort differently with and without letter case, that share
// their first 8 bytes or are shorter than 8, that hold bytes from 0x80, and
// that carry no extension.
const char* const kNames[] = {
    "App1_logo.png",
    "app1_logo.PNG",
    "App1_logo",
    "App10_logo.png",
    "App1a_logo.png",
    "App1__logo.png",
    "App1_logo.png.gz",
    "App1_screenshot1.png",
    "App1_screenshot10.png",
    "App1_screenshot1",
    "App1_screenshot2.png",
    "APP1_SCREENSHOT3.PNG",
    "App1_img1.png",
    "App1_img_notes.txt",
    "a",
    "A.png",
    "ab",
    "Z_logo.png",
    "[_logo.png",
    "^_logo.png",
    "_screenshot.png",
    " spaced_logo.png",
    "caf\xc3\xa9_logo.png",
    "CAF\xc3\x89_logo.png",
    "\xff_logo.png",
    "site.png",
    "site",
    "site.build.txt",
    "longname1234567_img1.png",
    "longname1234567_img2.png",
    "longname12345678_img1.png",
};

const char* const kPatterns[] = {
    "App1_logo.*",
    "app1_LOGO.*",
    "App10_logo.*",
    "App1_screenshot*.*",
    "App1_screenshot1*",
    "app1_screenshot10*",
    "App1_screenshot1.*",
    "App1_img*.*",
    "App1*.*",
    "*_logo.*",
    "?pp1_logo.*",
    "App?_logo.*",
    "a.*",
    "A*",
    "ab",
    "Z_logo.*",
    "[_logo.*",
    "_screenshot*.*",
    " spaced_logo.*",
    "caf\xc3\xa9_logo.*",
    "CAF\xc3\xa9_LOGO.*",
    "\xff_logo.*",
    "site.*",
    "longname1234567_img*.*",
    "LONGNAME12345678_img*.*",
    "longname123*.*",
    "*",
    "*.*",
    "missing_logo.*",
    "",
};

void WriteNames(const TempFolder& folder) {
    for (const char* name : kNames)
        WriteBytesTo(folder.Path / "img" / name, "x");
    WriteBytesTo(folder.Path / "img" / ".App1_logo.png", "hidden");
    fs::create_directories(folder.Path / "img" / "App1_logo.dir");
}

TEST(FileCache, LookupsMatchListingAfresh) {
    TempFolder folder;
    WriteNames(folder);
    FileCache cache;
    for (const char* pattern : kPatterns) {
        const Text path = folder.Text() + "img" + NativeSeparator() + pattern;
        SCOPED_TRACE(pattern);
        EXPECT_EQ(CachedFirstMatch(cache, path), FirstFileMatch(path));
        EXPECT_EQ(CachedMatches(cache, path), ListFiles(path));
    }
    EXPECT_EQ(cache.Listings.size(), 1u);
}

// A folder of some 800 names, so that a lookup searches a long index:
// lookups of every kind at the first, last and other names, and before and
// after them all.
TEST(FileCache, LookupsInALargeFolderMatchListingAfresh) {
    TempFolder folder;
    const char* const forms[] = {"Item%d_logo.png",
                                 "item%d_img1.PNG",
                                 "Item%d_screenshot1.png",
                                 "Item%d_screenshot2.png",
                                 "ITEM%d.txt",
                                 "Item%dx_logo.png",
                                 "Item%d",
                                 "Item%d_a_very_long_name_beyond_16.png"};
    for (int i = 0; i < 100; ++i) {
        for (const char* form : forms) {
            char name[64];
            std::snprintf(name, sizeof name, form, i);
            WriteBytesTo(folder.Path / "img" / name, "x");
        }
    }
    FileCache cache;
    const Text img = folder.Text() + "img" + NativeSeparator();
    std::vector<Text> patterns = {"A_logo.*", "Zzz_logo.*", "*_logo.*", "item*"};
    for (int i : {0, 1, 9, 10, 37, 63, 64, 99}) {
        const Text n = std::to_string(i);
        for (const Text& pattern :
             {"Item" + n + "_logo.*", "ITEM" + n + "_IMG*.*", "Item" + n + "_screenshot*.*",
              "Item" + n + "*", "item" + n + ".*", "Item" + n + "_a_very_long_name_beyond_16.*"}) {
            patterns.push_back(pattern);
        }
    }
    for (const Text& pattern : patterns) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(CachedFirstMatch(cache, img + pattern), FirstFileMatch(img + pattern));
        EXPECT_EQ(CachedMatches(cache, img + pattern), ListFiles(img + pattern));
    }
}

TEST(FileCache, MissingFolderListsNothing) {
    TempFolder folder;
    FileCache cache;
    const Text path = folder.Text() + "img" + NativeSeparator() + "x_logo.*";
    EXPECT_EQ(CachedFirstMatch(cache, path), "");
    EXPECT_TRUE(CachedMatches(cache, path).empty());
}

// A file the build writes into a listed folder, also under another text for
// that folder, takes its place among the names.
TEST(FileCache, FileWrittenAfterTheListingIsFound) {
    TempFolder folder;
    WriteBytesTo(folder.Path / "img" / "App1_logo.png", "x");
    FileCache cache;
    const Text img = folder.Text() + "img" + NativeSeparator();
    EXPECT_EQ(CachedFirstMatch(cache, img + "App1_logo.*"), "App1_logo.png");

    const Text written = img + "." + NativeSeparator() + "App1_logo.html";
    OutputFile file;
    const bool opened = OpenOutputFile(written, file);
    NoteOutputFile(cache, written, file, opened);
    WriteLine(file, "redirect");
    EXPECT_TRUE(CloseOutputFile(file));
    EXPECT_EQ(CachedFirstMatch(cache, img + "App1_logo.*"), "App1_logo.html");
    EXPECT_EQ(CachedMatches(cache, img + "App1_logo.*"),
              (std::vector<Text>{"App1_logo.html", "App1_logo.png"}));
}

// A template missing from an existing folder stays missing: the read fails,
// and is tried afresh later, when the file may have been made.
TEST(FileCache, MissingFileIsNotCreatedNorKeptMissing) {
    TempFolder folder;
    WriteBytesTo(folder.Path / "templates" / "other.html", "x");
    FileCache cache;
    const Text templates = folder.Text() + "templates" + NativeSeparator();
    Text bytes = "unchanged";
    EXPECT_FALSE(CachedReadFile(cache, templates + "site.header.html", bytes));
    EXPECT_EQ(bytes, "unchanged");
    EXPECT_EQ(CachedFirstMatch(cache, templates + "site.*"), "");
    WriteBytesTo(folder.Path / "templates" / "site.header.html", "made");
    EXPECT_TRUE(CachedReadFile(cache, templates + "site.header.html", bytes));
    EXPECT_EQ(bytes, "made");
}

// A file the build opens for writing is read afresh afterwards, also when
// the write names it with another text; while it is held open it cannot be
// read, and that failure is not kept.
TEST(FileCache, FileWrittenAfterAReadIsReadAgain) {
    TempFolder folder;
    WriteBytesTo(folder.Path / "templates" / "site.footer.html", "old");
    FileCache cache;
    const Text sep = NativeSeparator();
    const Text path = folder.Text() + "templates" + sep + "site.footer.html";
    Text bytes;
    EXPECT_TRUE(CachedReadFile(cache, path, bytes));
    EXPECT_EQ(bytes, "old");

    const Text other = folder.Text() + "templates" + sep + "." + sep + "site.footer.html";
    OutputFile file;
    const bool opened = OpenOutputFile(other, file);
    ASSERT_TRUE(opened);
    NoteOutputFile(cache, other, file, opened);
    bytes = "kept";
    EXPECT_FALSE(CachedReadFile(cache, path, bytes));
    EXPECT_EQ(bytes, "kept");
    WriteBytes(file, "new");
    EXPECT_TRUE(CloseOutputFile(file));
    EXPECT_TRUE(CachedReadFile(cache, path, bytes));
    EXPECT_EQ(bytes, "new");
}

}  // namespace
