// The platform layer: wildcard matching, listing order and exclusions, output
// files, the "not shared" rule and a page the program cannot write whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "common/output_file.h"
#include "common/platform.h"
#include "support/file_listing.h"
#include "support/temp_project.h"

namespace {

// The rows fix how a final ".*" works: it matches a dot and whatever follows, or nothing when the
// name ends there. So "demo.*" takes "demo" and "demo.png", but not "demonstration.png", where an
// "n" stands in place of the dot. A "*" may match nothing, which is why "x_img*.*" takes "x_img".
TEST(MatchesPattern, Rows) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } rows[] = {
        {"MySoft1_logo.png", "MySoft1_logo.*", true},
        {"mysoft1_LOGO.PNG", "MySoft1_logo.*", true},  // letter case ignored
        {"v1.0_logo", "v1.0_logo.*", true},            // final ".*" without extension
        {"MySoft1_logo", "MySoft1_logo.*", true},
        {"MySoft1_logo2.png", "MySoft1_logo.*", false},
        {"x_img1.png", "x_img*.*", true},
        {"x_img", "x_img*.*", true},
        {"x_img_notes.txt", "x_img*.*", true},
        {"x_imh1.png", "x_img*.*", false},
        {"ab", "a?", true},
        {"a", "a?", false},
        {"demo", "demo.*", true},
        {"demo.png", "demo.*", true},
        {"demonstration.png", "demo.*", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*c", false},  // no blow-up
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " ~ " + row.pattern);
        EXPECT_EQ(MatchesPattern(row.name, row.pattern), row.matches);
    }
}

// UTF-8 names fold their letter case as the Windows file system folds it:
// every character that has a simple upper-case form, on both builds.
TEST(MatchesPattern, Utf8NamesInEveryLetterCase) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } rows[] = {
        {"\xC3\xBC"
         "bersetzer_screenshot1.png",
         "\xC3\x9C"
         "bersetzer_screenshot*.*",
         true},
        {"\xC3\x89T\xC3\x89_logo.PNG", "\xC3\xA9t\xC3\xA9_logo.*", true},  // ÉTÉ, été
        {"\xCE\xB1\xCE\xB2\xCE\xB3_img1.png", "\xCE\x91\xCE\x92\xCE\x93_img*.*", true},  // αβγ, ΑΒΓ
        {"\xD0\xBF\xD1\x80\xD0\xB8.png", "\xD0\x9F\xD0\xA0\xD0\x98.*", true},  // при, ПРИ
        {"\xC3\xA9"
         "1.png",
         "?1.png", true},  // "?" is one character, not one byte
        {"Stra\xC3\x9F"
         "e.png",
         "STRASSE.*", false},  // ß has no simple upper-case form
        {"\xC3\xBC"
         "ber.png",
         "uber.*", false},
    };
    UseUtf8Names(true);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " ~ " + row.pattern);
        EXPECT_EQ(MatchesPattern(row.name, row.pattern), row.matches);
    }
    UseUtf8Names(false);
}

// Expected order by byte: 'X' (0x58) comes before 'x' (0x78), a name before its own extensions,
// and '.' (0x2E) before '0' (0x30), so "x_img1.png" precedes "x_img10.png", and both precede
// "x_img2.png".
TEST(ListFiles, SortedByByteValueWithExclusions) {
    TempFolder folder;
    for (const char* name : {"x_img2.png", "x_img10.png", "x_img1.png", "X_img3.png", "x_img1"}) {
        WriteBytesTo(folder.Path / "img" / name, "p");
    }
    // Its name fits the pattern, so only its being a folder keeps it out of the result.
    fs::create_directories(folder.Path / "img" / "x_img4.png");  // a folder
    WriteBytesTo(folder.Path / "img" / ".x_img5.png", "hidden");
    const std::vector<Text> names = ListFiles(folder.Text() + "img\\x_img*.*");
    const std::vector<Text> expected = {"X_img3.png", "x_img1", "x_img1.png", "x_img10.png",
                                        "x_img2.png"};
#ifndef _WIN32
    EXPECT_EQ(names, expected);
    // The first match is the first in sorted order, hence the capital X although the pattern has a
    // small one.
    EXPECT_EQ(FirstFileMatch(folder.Text() + "img\\x_img*.*"), "X_img3.png");
#else
    // Here only the number of names is compared, not their order.
    EXPECT_EQ(names.size(), expected.size());
#endif
    // A missing folder gives an empty list, and a pattern without a match gives an empty name;
    // neither needs separate error handling.
    EXPECT_TRUE(ListFiles(folder.Text() + "nofolder\\x*.*").empty());
    EXPECT_EQ(FirstFileMatch(folder.Text() + "img\\nothing*.*"), "");
}

#ifndef _WIN32
// Many names that share long starts, differ only after 16 bytes or in their
// last byte, hold bytes from 0x80 on or are prefixes of others: the listing
// is in exactly the order of sorting the names by byte value.
TEST(ListFolder, ManyNamesInByteOrder) {
    TempFolder folder;
    // No part starts with a dot or holds a slash, and the longest has 16 bytes, so five parts make
    // a plain file name of at most 80 bytes.
    const std::vector<std::string> parts = {"App",
                                            "app",
                                            "1",
                                            "10",
                                            "_",
                                            "_screenshot",
                                            "\xe9",
                                            "\xff",
                                            "Z",
                                            "x.png",
                                            "0123456789abcdef"};
    // The fixed seed gives the same names on every run, so a failure can be repeated.
    unsigned seed = 7;
    // Advances the seed, wrapping modulo 2^32, and returns its bits 16 to 30, a number from 0 to
    // 32767. From seed 7 the first result is 19564; 19564 % 5 is 4, so the first name has five
    // parts.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    std::vector<Text> expected;
    for (int i = 0; i < 1500; ++i) {
        std::string name;
        for (unsigned k = 0, count = 1 + next() % 5; k < count; ++k)
            name += parts[next() % parts.size()];
        // A repeated name would be one file on disk but two entries in the expected list.
        if (std::find(expected.begin(), expected.end(), name) != expected.end()) continue;
        WriteBytesTo(folder.Path / name, "");
        expected.push_back(name);
    }
    // String comparison takes bytes as unsigned, so 0xE9 and 0xFF sort after all ASCII even where
    // char is signed.
    std::sort(expected.begin(), expected.end());
    std::vector<Text> listed;
    ASSERT_TRUE(ListFolder(folder.Text(), listed));
    // The listing is compared as it came, unsorted by the test, so its own order is what is
    // checked.
    EXPECT_EQ(listed, expected);
}
#endif

TEST(OutputFile, EndsWithExactlyTheBytesWritten) {
    TempFolder folder;
    const fs::path page = folder.Path / "page1.html";
    // The old content is longer than the new; without truncation on opening, its tail would remain
    // after the 8 bytes written below.
    WriteBytesTo(page, std::string(5000, 'x'));
    OutputFile file;
    ASSERT_TRUE(OpenOutputFile(folder.Text() + "page1.html", file));
    WriteLine(file, "short");
    WriteBytes(file, "!");
    EXPECT_TRUE(CloseOutputFile(file));
    EXPECT_EQ(ReadBytes(page), "short\r\n!");
    EXPECT_TRUE(CloseOutputFile(file));  // closing a closed file does nothing
}

TEST(OutputFile, HeldFileIsNotShared) {
    TempFolder folder;
    OutputFile page;
    ASSERT_TRUE(OpenOutputFile(folder.Text() + "page1.html", page));
    WriteLine(page, "page");
    // The same file under another name cannot be opened again, for writing
    // or reading, and is left as it is.
    OutputFile second;
    // The extra "." folder makes the path text differ, so comparing path strings would not be
    // enough to refuse it.
    EXPECT_FALSE(OpenOutputFile(folder.Text() + "." + NativeSeparator() + "page1.html", second));
    // Writing to a file that failed to open is harmless: the text is dropped, and closing reports
    // the failure.
    WriteLine(second, "redirect");
    EXPECT_FALSE(CloseOutputFile(second));
    // Preset so that a failed read which cleared or changed the buffer would show.
    Text bytes = "kept";
    EXPECT_FALSE(ReadFileBytes(folder.Text() + "page1.html", bytes));
    EXPECT_EQ(bytes, "kept");
    EXPECT_TRUE(CloseOutputFile(page));
    EXPECT_EQ(ReadBytes(folder.Path / "page1.html"), "page\r\n");
    // Closing ends the hold, so the same read now succeeds.
    EXPECT_TRUE(ReadFileBytes(folder.Text() + "page1.html", bytes));
}

TEST(OutputFile, RefusedNamesCountAsOpen) {
    TempFolder folder;
    fs::create_directories(folder.Path / "adir");
    for (const std::string name : {"a*b.html", "a?b.html", "adir", "nofolder/x.html"}) {
        SCOPED_TRACE(name);
        OutputFile file;
        EXPECT_FALSE(OpenOutputFile(folder.Text() + name, file));
        EXPECT_TRUE(file.CountsOpen);
        WriteLine(file, "lost");
        EXPECT_FALSE(CloseOutputFile(file));
        EXPECT_FALSE(file.CountsOpen);
    }
    Text bytes;
    EXPECT_FALSE(ReadFileBytes(folder.Text() + "a*b.html", bytes));
    EXPECT_FALSE(fs::exists(folder.Path / "a*b.html"));
}

#ifndef _WIN32
// Under a file-size limit the large pages cannot be written: each is a
// "cannot write" problem and is left empty, never looking complete, whether
// it is new (page1.html) or held an old page (page2.html); the small index
// is written whole.
TEST(OutputFile, PageWhoseWriteFailsIsEmptyAndReported) {
    TempFolder folder;
    WriteBytesTo(folder.Path / "templates" / "site.header.html", Text(64 * 1024, 'h'));
    WriteBytesTo(folder.Path / "templates" / "site.footer.html", "");
    WriteBytesTo(folder.Path / "site.build.txt", "PAGENAME:a\r\n#\r\nPAGENAME:b\r\n#\r\n");
    WriteBytesTo(folder.Path / "page2.html", "an old page that must not survive\r\n");
    WriteBytesTo(folder.Path / "index.html", Text(100, 'i'));
    const Text command = "cd '" + folder.Path.string() +
                         "' && sh -c 'trap \"\" XFSZ; ulimit -f 16; exec \"$0\" site.build.txt' '" +
                         PAGLOOM_EXE + "' </dev/null >message.out 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0);
    EXPECT_EQ(ReadBytes(folder.Path / "page1.html"), "");
    EXPECT_EQ(ReadBytes(folder.Path / "page2.html"), "");
    const Text out = ReadBytes(folder.Path / "message.out");
    EXPECT_NE(out.find("Problems:\ncannot write page1.html\ncannot write page2.html\n"), Text::npos)
        << out;
    EXPECT_EQ(out.find("cannot write index.html"), Text::npos) << out;
    const Text index = ReadBytes(folder.Path / "index.html");
    EXPECT_EQ(index.substr(0, 2), "\r\n");  // the header holds no CR LF: nothing of it is kept
    EXPECT_EQ(index.substr(index.size() - 4), "\r\n\r\n");
}
#endif

TEST(ReadFirstBytes, AtMostTheCountFromTheStart) {
    TempFolder folder;
    WriteBytesTo(folder.Path / "shot.png", std::string("\x89PNG\0rest", 9));
    MakeFolder(folder.Text() + "img");
    const struct {
        const char* Name;
        size_t Count;
        bool Read;
        std::string Bytes;
    } rows[] = {
        {"shot.png", 4, true, "\x89PNG"},
        {"shot.png", 100, true, std::string("\x89PNG\0rest", 9)},
        {"shot.png", 0, true, ""},
        {"missing.png", 4, false, ""},
        {"img", 4, false, ""},
        {"sh*.png", 4, false, ""},
    };
    for (const auto& row : rows) {
        Text bytes = "before";
        EXPECT_EQ(ReadFirstBytes(folder.Text() + row.Name, row.Count, bytes), row.Read) << row.Name;
        EXPECT_EQ(bytes, row.Bytes) << row.Name << " " << row.Count;
    }
    EXPECT_FALSE(fs::exists(folder.Path / "missing.png"));
}

TEST(PathExists, FilesFoldersAndWildcards) {
    TempFolder folder;
    WriteBytesTo(folder.Path / "MyScript.TXT", "x");
    EXPECT_TRUE(PathExists(folder.Text() + "MyScript.TXT"));
    EXPECT_TRUE(PathExists(folder.Path.string()));
    // This pattern would match the file above, but a path with wildcards is never taken as
    // existing.
    EXPECT_FALSE(PathExists(folder.Text() + "My*.TXT"));
    EXPECT_FALSE(PathExists(folder.Text() + "MyScript.TX?"));
    EXPECT_FALSE(PathExists(folder.Text() + "missing.txt"));
    EXPECT_FALSE(PathExists(""));
}

TEST(Folders, MakeAndRemove) {
    TempFolder folder;
    EXPECT_TRUE(MakeFolder(folder.Text() + "img"));
    EXPECT_TRUE(MakeFolder(folder.Text() + "img"));  // exists already
    WriteBytesTo(folder.Path / "zip", "a file in the way");
    EXPECT_FALSE(MakeFolder(folder.Text() + "zip"));
    // Only the last folder of a path is made; a missing parent is a failure.
    EXPECT_FALSE(MakeFolder(folder.Text() + "no" + NativeSeparator() + "parent"));
    EXPECT_TRUE(RemoveFile(folder.Text() + "zip"));
    EXPECT_FALSE(fs::exists(folder.Path / "zip"));
    EXPECT_FALSE(RemoveFile(folder.Text() + "zip"));  // no longer there
    EXPECT_FALSE(RemoveFile(folder.Text() + "img"));  // folders are never deleted
    EXPECT_TRUE(fs::exists(folder.Path / "img"));
}

TEST(Folders, ExeAndCurrent) {
    const Text exe = ExeFolder();
    ASSERT_FALSE(exe.empty());
    // The trailing separator lets callers append a file name directly.
    EXPECT_EQ(exe.back(), NativeSeparator()[0]);
    EXPECT_FALSE(CurrentFolder().empty());
}

}  // namespace
