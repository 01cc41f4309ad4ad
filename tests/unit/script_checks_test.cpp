// Every line of a script reaches a page or is named with its line number.
// Each row is a small project with one slip and the exact warnings it gets;
// the pages are built as before, and the build stays complete unless the
// slip is also a problem.
#include <gtest/gtest.h>

#include "support/site_build.h"

namespace {

using Lines = std::vector<std::string>;

struct Row {
    const char* slip;
    std::string script;
    Lines warnings;
    std::vector<std::pair<std::string, std::string>> files;  // more files of the project
    bool problem = false;
};

// The warnings in UTF-8, as the expected texts are written.
Lines WarningsInUtf8(const Built& built) {
    Lines lines;
    for (const Text& line : built.State.Warnings.Lines)
        lines.push_back(built.State.Utf8Names ? line : PathInUtf8(line));
    return lines;
}

void CheckRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slip);
        TempFolder folder;
        WriteSiteTemplates(folder, "<title>PAGENAME</title> PAGEID", "PAGEID", "D PAGEID");
        WriteBytesTo(folder.Path / "img" / "site.png", "icon");
        for (const char* name : {"a", "b"})
            WriteBytesTo(folder.Path / "img" / (std::string(name) + "_logo.png"), "logo");
        for (const auto& [name, bytes] : row.files)  // names in UTF-8, as the scripts are
            WriteBytesTo(folder.Path / std::u8string(name.begin(), name.end()), bytes);
        const Built built = BuildSiteScript(folder, row.script);
        EXPECT_EQ(built.Complete, !row.problem) << built.Message;
        EXPECT_EQ(WarningsInUtf8(built), row.warnings);
    }
}

const std::string kRedirectTo1 = "<meta HTTP-EQUIV=\"REFRESH\" content=\"0; url=page1.html\">\r\n";

TEST(ScriptChecks, LinesThatReachNoPage) {
    CheckRows({
        {"a page line that a paragraph takes as text",
         "WEBSITE:S\r\nPAGENAME:a\r\nText\r\nPAGENAME:b ALIAS B\r\n#\r\n",
         {"line 4: PAGENAME:b ALIAS B is text of the paragraph begun on line 3 (no # line before "
          "it)"},
         {},
         false},
        {"another tag a paragraph takes as text",
         "WEBSITE:S\r\nPAGENAME:a\r\nText\r\nGHOST:a.html\r\n#\r\n",
         {"line 4: GHOST:a.html is text of the paragraph begun on line 3 (only a # line or a "
          "picture or download tag ends it)"},
         {},
         false},
        {"text, a page line and text before any page",
         "WEBSITE:S\r\nJust some text\r\nPAGENAME:b\r\nText.\r\n",
         {"line 3: PAGENAME:b is text of the paragraph begun on line 2 (no # line before it)",
          "lines 2\xE2\x80\x93"
          "4 are on no page (no PAGENAME: line before them)",
          "the script makes no page"},
         {},
         false},
        {"an empty script",
         "",
         {"the script makes no page", "the script has no WEBSITE: line: the site has no name"},
         {},
         false},
        {"only comments, one naming a page",
         "# my site\r\n# PAGENAME:later\r\n",
         {"line 2: PAGENAME: in a comment counts a page that is never written (the footers link to "
          "page1.html)",
          "the script makes no page", "the script has no WEBSITE: line: the site has no name"},
         {},
         false},
        {"only its WEBSITE: line", "WEBSITE:S\r\n", {"the script makes no page"}, {}, false},
        {"text between WEBSITE: and the first page, an empty line inside it",
         "WEBSITE:S\r\nWelcome\r\n\r\nto my site\r\n#\r\nPAGENAME:a\r\n#\r\n",
         {"lines 2\xE2\x80\x93"
          "4 are on no page (no PAGENAME: line before them)"},
         {},
         false},
        {"a picture tag before the first page",
         "WEBSITE:S\r\nINLINEIMAGE\r\nPAGENAME:a\r\n#\r\n",
         {"line 2 is on no page (no PAGENAME: line before it)"},
         {},
         false},
        {"a redirect page before the first page",
         "WEBSITE:S\r\nGHOST:r.html\r\nPAGENAME:a\r\n#\r\n",
         {"line 2 is on no page (no PAGENAME: line before it)"},
         {},
         false},
        {"a # line inside a block drops the rest of the block",
         "WEBSITE:S\r\nPAGENAME:a\r\n# note\r\nSCREENSHOT\r\nDONATE+DOWNLOAD\r\n#\r\n",
         {"lines 4\xE2\x80\x93"
          "5 are on no page (the # line on line 3 closed page1.html)"},
         {{"img/a_screenshot1.png", "s"}},
         false},
        {"text after the last # line, a comment between",
         "WEBSITE:S\r\nPAGENAME:a\r\n#\r\n# END OF SCRIPT\r\nThanks\r\n",
         {"line 5 is on no page (the # line on line 3 closed page1.html)"},
         {},
         false},
        {"a redirect page between pages sends to the page before it",
         "WEBSITE:S\r\nPAGENAME:a\r\n#\r\nGHOST:r.html\r\nPAGENAME:b\r\n#\r\n",
         {"line 4: GHOST:r.html stands between pages: it leads to page1.html, the page before it"},
         {},
         false},
        {"PAGENAME: in a comment counts a page never written",
         "WEBSITE:S\r\n# TODO: PAGENAME:Later\r\nPAGENAME:a\r\n#\r\n",
         {"line 2: PAGENAME: in a comment counts a page that is never written (the footers link "
          "to page2.html)"},
         {},
         false},
        {"PAGENAME: inside a text line and twice on a page line",
         "WEBSITE:S\r\nPAGENAME:a PAGENAME:b\r\nsee PAGENAME:x\r\n#\r\n",
         {"line 2: a second PAGENAME: in the line counts a page that is never written (the "
          "footers link to page3.html)",
          "line 3: PAGENAME: inside the line counts a page that is never written (the footers "
          "link to page3.html)"},
         {{"img/a b_logo.png", "logo"}},
         false},
        {"a bubble without its closing bracket",
         "WEBSITE:S\r\nPAGENAME:a (new\r\n#\r\n",
         {"line 2: PAGENAME:a (new has \" (\" and no \")\" after it: no bubble, the title keeps "
          "it"},
         {{"img/a (new_logo.png", "logo"}},
         false},
        {"a space after the colon of a page line",
         "WEBSITE:S\r\nPAGENAME: a\r\n#\r\n",
         {"line 2: PAGENAME: a gives a page name that begins with a space"},
         {{"img/ a_logo.png", "logo"}},
         false},
        {"no WEBSITE: line",
         "PAGENAME:a\r\n#\r\n",
         {"the script has no WEBSITE: line: the site has no name"},
         {},
         false},
        {"WEBSITE: after the first page, then again",
         "PAGENAME:a\r\n#\r\nWEBSITE:S\r\nPAGENAME:b\r\n#\r\nWEBSITE:T\r\n",
         {"line 3: WEBSITE:S comes after the first page: the pages before it are titled without it",
          "line 6: WEBSITE:T renames the site named on line 3"},
         {},
         false},
        {"a second description",
         "WEBSITE:S\r\nDESC:One\r\nDESC:Two\r\nPAGENAME:a\r\n#\r\n",
         {"line 3: DESC:Two replaces the description of line 2"},
         {},
         false},
    });
}

TEST(ScriptChecks, InvisibleCharacters) {
    CheckRows({
        {"a tab before a tag",
         "WEBSITE:S\r\nPAGENAME:a\r\n\tSCREENSHOT\r\n#\r\n",
         {"line 3: a tab before SCREENSHOT makes it text"},
         {},
         false},
        {"tabs and spaces before a page line, in a paragraph",
         "WEBSITE:S\r\nPAGENAME:a\r\nText\r\n\t \tPAGENAME:b\r\n#\r\n",
         {"line 4: a tab before PAGENAME makes it text"},
         {},
         false},
        {"a no-break space before the # line (UTF-8)",
         "WEBSITE:S\r\nPAGENAME:a\r\n\xC2\xA0#\r\n",
         {"line 3: a no-break space before # makes it text",
          "line 2: page1.html has no footer: no # line follows its PAGENAME: line before the "
          "script ends"},
         {},
         false},
        {"a line of a tab alone between pages begins a paragraph",
         "WEBSITE:S\r\nPAGENAME:a\r\n#\r\n\t\r\nPAGENAME:b\r\n#\r\n",
         {"line 4: a tab alone makes the line text, and a paragraph begins there",
          "line 5: PAGENAME:b is text of the paragraph begun on line 4 (no # line before it)",
          "lines 4\xE2\x80\x93"
          "5 are on no page (the # line on line 3 closed page1.html)"},
         {},
         false},
        {"a control character shown in a misspelled tag",
         "WEBSITE:S\r\nPAGENAME:a\r\nINLINEIMAG\tE\r\n#\r\n",
         {"line 3: INLINEIMAG[tab]E is not a tag (did you mean INLINEIMAGE?)"},
         {},
         false},
    });
}

TEST(ScriptChecks, PictureTagsThatFindNothing) {
    CheckRows({
        {"a misspelled label",
         "WEBSITE:S\r\nPAGENAME:a\r\nSCREENSHOT:ab\r\n#\r\n",
         {"line 3: SCREENSHOT:ab finds no picture img/ab_screenshot*.*"},
         {},
         false},
        {"a space after the colon",
         "WEBSITE:S\r\nPAGENAME:a\r\nSCREENSHOT: a\r\n#\r\n",
         {"line 3: SCREENSHOT: a finds no picture img/ a_screenshot*.* (the space after the "
          "colon is in the name)"},
         {{"img/a_screenshot1.png", "s"}},
         false},
        {"the page's own screenshots",
         "WEBSITE:S\r\nPAGENAME:a\r\nSCREENSHOT\r\n#\r\n",
         {"line 3: SCREENSHOT finds no picture img/a_screenshot*.*"},
         {},
         false},
        {"inline pictures",
         "WEBSITE:S\r\nPAGENAME:a\r\nINLINEIMAGE\r\n#\r\n",
         {"line 3: INLINEIMAGE finds no picture img/a_img*.*"},
         {},
         false},
        {"text after a tag that takes none",
         "WEBSITE:S\r\nPAGENAME:a\r\nINLINEIMAGES\r\nSCREENSHOT shots\r\n"
         "DONATE+DOWNLOAD v2\r\n#\r\nPAGENAME:b\r\nDONATE+DOWNLOADS x:y\r\n#\r\n",
         {"line 3: INLINEIMAGES has text after INLINEIMAGE that is not used",
          "line 4: SCREENSHOT shots has text after SCREENSHOT that is not used (a label follows a "
          "colon: SCREENSHOT:label)",
          "line 5: DONATE+DOWNLOAD v2 has text after DONATE+DOWNLOAD that is not used (the fields "
          "follow a colon: DONATE+DOWNLOAD:last-version=...)",
          "line 8: DONATE+DOWNLOADS x:y is shown whole as the version (the colon does not follow "
          "DONATE+DOWNLOAD)"},
         {{"img/a_img1.png", "i"}, {"img/a_screenshot1.png", "s"}},
         false},
        {"pictures found",
         "WEBSITE:S\r\nPAGENAME:a\r\nINLINEIMAGE\r\nSCREENSHOT\r\n#\r\n",
         {},
         {{"img/a_img1.png", "i"}, {"img/A_Screenshot.PNG", "s"}},
         false},
        {"pictures, logo and archive in another letter case of their UTF-8 letters: found, and "
         "the archive's link named, as on Windows",
         "WEBSITE:S\r\nPAGENAME:\xC3\x9C"
         "bersetzer\r\nINLINEIMAGE\r\nSCREENSHOT\r\n"
         "DONATE+DOWNLOAD\r\n#\r\n",
         {"zip/\xC3\x9C"
          "bersetzer.zip is zip/\xC3\xBC"
          "bersetzer.zip on disk: the names must "
          "match on most web hosts"},
         {{"img/\xC3\xBC"
           "bersetzer_img1.png",
           "i"},
          {"img/\xC3\xBC"
           "bersetzer_screenshot1.png",
           "s"},
          {"img/\xC3\xBC"
           "bersetzer_logo.png",
           "l"},
          {"templates/site.donate+download.html", "<a href=\"PAGEZIP\">"},
          {"zip/\xC3\xBC"
           "bersetzer.zip",
           "z"}},
         false},
    });
}

TEST(ScriptChecks, RedirectPages) {
    CheckRows({
        {"left from an earlier build, to a page of this one and beyond",
         "WEBSITE:S\r\nPAGENAME:a ALIAS Tiny\r\nGHOST:new.html\r\n#\r\n",
         {"old.html is a redirect page left from an earlier build: it leads to page1.html, now "
          "Tiny",
          "older.htm is a redirect page left from an earlier build: it leads to page7.html, which "
          "this build does not write"},
         {{"old.html", kRedirectTo1},
          {"older.htm", "<meta HTTP-EQUIV=\"REFRESH\" content=\"0; url=page7.html\">\r\n"},
          {"mine.html", kRedirectTo1 + "<p>more</p>"},
          {"new.html", kRedirectTo1},
          {"templates/r.html", kRedirectTo1}},
         false},
        {"outside the project folder's top level",
         "WEBSITE:S\r\nPAGENAME:a\r\nGHOST:img/r.html\r\n#\r\n",
         {"line 3: GHOST:img/r.html is not in the project folder's top level: its link to "
          "page1.html leads to img/page1.html"},
         {},
         false},
        {"a name with a leading space",
         "WEBSITE:S\r\nPAGENAME:a\r\nGHOST: r.html\r\n#\r\n",
         {"line 3: GHOST: r.html writes a name that begins with a space"},
         {},
         false},
        {"a name without .html, and the index's own name",
         "WEBSITE:S\r\nPAGENAME:a\r\nGHOST:MyProg\r\nGHOST:index.html\r\n#\r\n",
         {"line 3: GHOST:MyProg writes a name that does not end in .html",
          "line 4: GHOST:index.html is replaced by a page of this site"},
         {},
         false},
        {"a name written twice",
         "WEBSITE:S\r\nPAGENAME:a\r\nGHOST:r.html\r\n#\r\nPAGENAME:b\r\nGHOST:r.html\r\n#\r\n",
         {"line 6: GHOST:r.html writes the file of line 3 again"},
         {},
         false},
        {"into a folder that is not there",
         "WEBSITE:S\r\nPAGENAME:a\r\nGHOST:old/x.html\r\n#\r\n",
         {"line 3: GHOST:old/x.html cannot be written: there is no folder old/"},
         {},
         true},
        {"outside the project",
         "WEBSITE:S\r\nPAGENAME:a\r\nGHOST:../x.html\r\n#\r\n",
         {"line 3: GHOST:../x.html cannot be written: the name leads out of the project folder"},
         {},
         true},
        {"over the page being written",
         "WEBSITE:S\r\nPAGENAME:a\r\nGHOST:page1.html\r\n#\r\n",
         {"line 3: GHOST:page1.html cannot be written: it is the page being written"},
         {},
         true},
    });
}

TEST(ScriptChecks, DownloadLinesAndIncludedBodies) {
    CheckRows({
        {"two download blocks in one block",
         "WEBSITE:S\r\nPAGENAME:a\r\nDONATE+DOWNLOAD\r\nText\r\nDONATE+DOWNLOAD:v2\r\n#\r\n"
         "PAGENAME:b\r\nDONATE+DOWNLOAD\r\n#\r\n",
         {"line 5: DONATE+DOWNLOAD is another download block on page1.html (the first is on line "
          "3)"},
         {},
         false},
        {"a misspelled field name",
         "WEBSITE:S\r\nPAGENAME:a\r\nDONATE+DOWNLOAD:last_version=v1.0\r\n#\r\n",
         {"line 3: last_version=v1.0 stands where DONATE+DOWNLOAD takes last-version= (the "
          "fields count by their place)"},
         {},
         false},
        {"fields in each other's place, and a third",
         "WEBSITE:S\r\nPAGENAME:a\r\nDONATE+DOWNLOAD:online-upgrade=NO/last-version=2/x\r\n#\r\n",
         {"line 3: online-upgrade=NO stands where DONATE+DOWNLOAD takes last-version= (the "
          "fields count by their place)",
          "line 3: last-version=2 stands where DONATE+DOWNLOAD takes online-upgrade= (the fields "
          "count by their place)",
          "line 3: x follows the two fields of DONATE+DOWNLOAD and is not used"},
         {},
         false},
        {"fields as they should be, a version with = in it",
         "WEBSITE:S\r\nPAGENAME:a\r\nDONATE+DOWNLOAD: last-version=2.0/online-upgrade=NO\r\n"
         "DONATE+DOWNLOAD:1.0=beta\r\n#\r\n",
         {"line 4: DONATE+DOWNLOAD is another download block on page1.html (the first is on line "
          "3)"},
         {},
         false},
        {"a missing included body",
         "WEBSITE:S\r\nPAGENAME:a\r\nINCLUDE:body.html\r\n#\r\n",
         {"line 3: INCLUDE:body.html finds no file templates/body.html"},
         {},
         true},
        {"an included body outside the project",
         "WEBSITE:S\r\nPAGENAME:a\r\nINCLUDE:../body.html\r\n#\r\n",
         {"line 3: INCLUDE:../body.html cannot be read: the name leads out of the project folder"},
         {{"body.html", "b"}},
         true},
    });
}

}  // namespace
