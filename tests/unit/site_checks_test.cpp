// The warnings of a build: what a visitor would find broken on the site and
// what the script most likely did not mean. They change nothing else: a
// build with warnings and no problems is complete.
#include <gtest/gtest.h>

#include "support/site_build.h"

using namespace std::string_literals;

namespace {

using Lines = std::vector<std::string>;

// A project whose templates refer to nothing: only what a case adds shows.
void WritePlainTemplates(const TempFolder& folder) {
    WriteSiteTemplates(folder, "<title>PAGENAME</title> PAGEID", "PAGEID", "D PAGEID");
    WriteBytesTo(folder.Path / "img" / "site.png", "icon");
}

Lines WarningsOf(const TempFolder& folder, const std::string& script) {
    const Built built = BuildSiteScript(folder, script);
    EXPECT_TRUE(built.Complete) << built.Message;
    return built.State.Warnings.Lines;
}

TEST(SiteChecks, ScriptSlips) {
    const struct {
        const char* slip;
        std::string script;
        Lines warnings;
    } rows[] = {
        {"none", "WEBSITE:S\r\nPAGENAME:a\r\nGHOST:a.html\r\nSome TEXT here\r\n#\r\n", {}},
        {"a misspelled tag written as text, with its line",
         "WEBSITE:S\r\nPAGENAME:a\r\nSCRENSHOT\r\n#\r\n",
         {"line 3: SCRENSHOT is not a tag (did you mean SCREENSHOT?)"}},
        {"two edits from a long tag, one from a short one",
         "WEBSITE:S\r\nPAGENAME:a\r\nINLNEIMAGS\r\nGHOTS:x\r\nGOST:x\r\n#\r\n",
         {"line 3: INLNEIMAGS is not a tag (did you mean INLINEIMAGE?)",
          "line 5: GOST is not a tag (did you mean GHOST?)"}},
        {"a tag in another letter case, on each line a paragraph takes",
         "WEBSITE:S\r\nPAGENAME:a\r\ntext\r\nWebsite:S\r\nDesc: x\r\n#\r\n",
         {"line 4: Website is not a tag (did you mean WEBSITE?)",
          "line 5: Desc is not a tag (did you mean DESC?)"}},
        {"the site-wide tags misspelled, which makes them text",
         "WEBSITE:S\r\nPAGENAME:a\r\nSITURL:https://example.com/\r\n#\r\nPAGENAME:b\r\n"
         "LANGAUGE:fr\r\n#\r\nPAGENAME:c\r\nsiteurl:x\r\n#\r\n",
         {"line 3: SITURL is not a tag (did you mean SITEURL?)",
          "line 6: LANGAUGE is not a tag (did you mean LANGUAGE?)",
          "line 9: siteurl is not a tag (did you mean SITEURL?)"}},
        {"a block without its # line, before the next page and at the end",
         "WEBSITE:S\r\nPAGENAME:a\r\nPAGENAME:b\r\n#\r\n\r\nPAGENAME:c\r\n",
         {"line 2: page1.html has no footer: no # line follows its PAGENAME: line before the next "
          "page",
          "line 6: page3.html has no footer: no # line follows its PAGENAME: line before the "
          "script ends"}},
        {"two logos of one page, and two site icons",
         "WEBSITE:S\r\nPAGENAME:b\r\n#\r\nPAGENAME:a\r\n#\r\n",
         {"line 4: img/a_logo.png and img/a_logo.svg both match img/a_logo.*: page2.html uses "
          "img/a_logo.png",
          "img/site.png, img/site.svg and img/site.webp all match img/site.*: index.html uses "
          "img/site.png"}},
        {"a redirect page over a page, and a page over a redirect page",
         "WEBSITE:S\r\nPAGENAME:a\r\n#\r\nPAGENAME:b\r\nGHOST:page1.html\r\nGHOST:page3.html\r\n"
         "#\r\nPAGENAME:c\r\n#\r\n",
         {"line 5: GHOST:page1.html replaces a page of this site",
          "line 6: GHOST:page3.html is replaced by a page of this site"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.slip);
        TempFolder folder;
        WritePlainTemplates(folder);
        for (const char* name : {"a", "b", "c"})
            WriteBytesTo(folder.Path / "img" / (std::string(name) + "_logo.png"), "logo");
        if (Contains(row.slip, "two logos")) {
#ifdef _WIN32
            continue;  // the first match is the file system's first, which varies under Wine
#endif
            for (const char* name : {"a_logo.svg", "site.webp", "site.svg"})
                WriteBytesTo(folder.Path / "img" / name, "logo");
        }
        EXPECT_EQ(WarningsOf(folder, row.script), row.warnings);
    }
}

// A page name holding "#" or "%" links its archive escaped, as a picture's
// name is: the link leads to the archive, and the check finds it there.
TEST(SiteChecks, DownloadLinkOfANameThatAnAddressWouldCut) {
    TempFolder folder;
    WriteSiteTemplates(folder, " PAGEID", " PAGEID", "<a href=\"PAGEZIP\">PAGENAME</a>");
    WriteBytesTo(folder.Path / "img" / "site.png", "icon");
    const struct {
        const char* name;
        bool archive;
        const char* link;
    } pages[] = {
        {"Disk Peek #1 100%", true,
         "<a href=\"zip/Disk Peek %231 100%25.zip\">Disk Peek #1 100%</a>"},
        {"Disk Peek #2", false, "<a href=\"zip/Disk Peek %232.zip\">Disk Peek #2</a>"},
        {"Plain", true, "<a href=\"zip/Plain.zip\">Plain</a>"},
    };
    std::string script = "WEBSITE:S\r\n";
    for (const auto& page : pages) {
        WriteBytesTo(folder.Path / "img" / (std::string(page.name) + "_logo.png"), "logo");
        if (page.archive)
            WriteBytesTo(folder.Path / "zip" / (std::string(page.name) + ".zip"), "zip");
        script += "PAGENAME:" + std::string(page.name) + "\r\nDONATE+DOWNLOAD\r\n#\r\n";
    }
    EXPECT_EQ(WarningsOf(folder, script), Lines{"missing zip/Disk Peek #2.zip (page2.html)"});
    for (size_t k = 0; k < std::size(pages); ++k) {
        SCOPED_TRACE(pages[k].name);
        const std::string letter(1, static_cast<char>('a' + k));
        EXPECT_EQ(ReadBytes(folder.Path / ("page" + std::to_string(k + 1) + ".html")),
                  letter + "\r\n" + pages[k].link + "\r\n" + letter + "\r\n");
    }
}

// A script saved as UTF-16, a script that is no text (a NUL byte: UTF-16
// or UTF-32 without a byte-order mark, a program), or a build without a
// template it needs, writes nothing at all: the message names the script
// and those problems only.
TEST(SiteChecks, WritesNothingWithoutItsTemplates) {
    const std::string header = "templates/site.header.html";
    const std::string footer = "templates/site.footer.html";
    const std::string download = "templates/site.donate+download.html";
    const std::string page = "PAGENAME:a\r\ntext\r\n#\r\n";
    const struct {
        const char* slip;
        std::string script;
        std::vector<std::string> missing;
        Lines problems;  // the files named relative to the project
    } rows[] = {
        {"UTF-16, little end first",
         "\xFF\xFEP\0A\0G\0E\0",
         {},
         {"the script is UTF-16: save it as UTF-8"}},
        {"UTF-16, big end first", "\xFE\xFF\0P\0A", {}, {"the script is UTF-16: save it as UTF-8"}},
        {"UTF-16 without its byte-order mark",
         "P\0A\0G\0E\0N\0A\0M\0E\0:\0a\0\r\0\n\0#\0\r\0\n\0"s,
         {},
         {"the script is not text (a NUL byte on line 1): save it as UTF-8"}},
        {"UTF-32, big end first",
         "\0\0\0P\0\0\0A"s,
         {},
         {"the script is not text (a NUL byte on line 1): save it as UTF-8"}},
        {"a program",
         "\x7F"
         "ELF\x02\x01\x01\0\0\0\n\0"s,
         {},
         {"the script is not text (a NUL byte on line 1): save it as UTF-8"}},
        {"one NUL byte on line 3, after CR LF, CR and LF line ends",
         "PAGENAME:a\r\ntext\rmore\nzero\0byte\r\n#\n"s,
         {},
         {"the script is not text (a NUL byte on line 3): save it as UTF-8"}},
        {"no header", page, {header}, {header}},
        {"no footer", page, {footer}, {footer}},
        {"no download template, for an indented tag",
         "PAGENAME:a\r\n  DONATE+DOWNLOAD:v1\r\n#\r\n",
         {download},
         {download}},
        {"all three, in this order",
         "DONATE+DOWNLOAD\r\n" + page,
         {download, footer, header},
         {header, footer, download}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.slip);
        TempFolder folder;
        WritePlainTemplates(folder);
        WriteBytesTo(folder.Path / "index.html", "my own index");
        for (const std::string& name : row.missing)
            fs::remove(folder.Path / name);
        const Built built = BuildSiteScript(folder, row.script);
        std::string expected = folder.Text() + "site.build.txt\r\rProblems:";
        for (const std::string& problem : row.problems) {
            expected += problem.compare(0, 10, "templates/") != 0
                            ? "\r" + problem
                            : "\rcannot read " +
                                  PlatformPathText(folder.Text() + "templates" + NativeSeparator() +
                                                   problem.substr(10)) +
                                  " (templates are named after the script)";
        }
        EXPECT_FALSE(built.Complete);
        EXPECT_EQ(built.Message, expected);
        EXPECT_FALSE(fs::exists(folder.Path / "page1.html"));
        EXPECT_EQ(ReadBytes(folder.Path / "index.html"), "my own index");
    }
    // Without a download tag at the start of a line that template is not needed.
    TempFolder folder;
    WritePlainTemplates(folder);
    fs::remove(folder.Path / download);
    WriteBytesTo(folder.Path / "img" / "a_logo.png", "logo");
    EXPECT_EQ(WarningsOf(folder,
                         "WEBSITE:S\r\nPAGENAME:a\r\nsee DONATE+DOWNLOAD\r\n#DONATE+DOWNLOAD\r\n"),
              Lines{});
}

// Bytes that are not UTF-8 when the header declares UTF-8: the script line,
// or the template or included body by its name and line.
TEST(SiteChecks, NotUtf8WhereThePagesDeclareIt) {
    const struct {
        const char* slip;
        std::string header;
        std::string script;
        std::string footer;
        Lines warnings;
    } rows[] = {
        {"a Latin-1 letter in the script",
         "<meta charset=\"utf-8\">PAGEID",
         "WEBSITE:S\r\nPAGENAME:a\r\n\r\nA Caf\xE9 au lait\r\n#\r\n",
         "",
         {"line 4: not UTF-8 (byte E9 after \"Caf\"): save the script as UTF-8"}},
        {"one first on its line, another in a tag line",
         "<meta http-equiv=Content-Type content='text/html; CHARSET=UTF-8'>",
         "WEBSITE:S\r\nPAGENAME:\xE9t\xE9\r\n\xA0x\r\n#\r\n",
         "",
         {"line 2: not UTF-8 (byte E9 after \"PAGENAME:\"): save the script as UTF-8",
          "line 3: not UTF-8 (byte A0 first): save the script as UTF-8"}},
        {"a Latin-1 footer",
         "<meta charset=utf-8>",
         "WEBSITE:S\r\nPAGENAME:a\r\n#\r\n",
         "x\r\n\xA9 me",
         {"templates/site.footer.html is not UTF-8 (byte A9 on line 2): save it as UTF-8"}},
        {"an included body",
         "<meta charset=utf-8>",
         "WEBSITE:S\r\nPAGENAME:a\r\nINCLUDE:b.html\r\n#\r\n",
         "",
         {"templates/b.html is not UTF-8 (byte E9 on line 1): save it as UTF-8"}},
        {"UTF-8 throughout",
         "<meta charset=utf-8>",
         "WEBSITE:S\r\nPAGENAME:Caf\xC3\xA9\r\n#\r\n",
         "\xE2\x80\xA6",
         {}},
        {"pages that declare another charset",
         "<meta charset=windows-1252>",
         "WEBSITE:S\r\nPAGENAME:Caf\xE9\r\n#\r\n",
         "\xA9",
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.slip);
        TempFolder folder;
        WriteSiteTemplates(folder, row.header, row.footer);
        WriteBytesTo(folder.Path / "templates" / "b.html", "Caf\xE9");
        WriteBytesTo(folder.Path / "img" / "site.png", "icon");
        for (const char* name : {"a", "\xE9t\xE9", "Caf\xE9", "Caf\xC3\xA9"})
            WriteBytesTo(folder.Path / "img" / (std::string(name) + "_logo.png"), "logo");
        EXPECT_EQ(WarningsOf(folder, row.script), row.warnings);
    }
}

// The files pages link to, whatever put the address there, looked for in
// the project once the build is done; addresses that are no file of the
// project are passed over.
TEST(SiteChecks, MissingLinkedFiles) {
    TempFolder folder;
    WriteSiteTemplates(folder, "<img src=PAGEICON> <script src='jquery.anchor.js'></script>",
                       "<div data-role=\"controlgroup\"><a href=PAGENEXT>Next</a></div>"
                       "<h4><link href=\"style.css?v=2\"></h4>",
                       "<a href=\"PAGEZIP\">zip</a>");
    WriteBytesTo(folder.Path / "img" / "site.png", "icon");
    WriteBytesTo(folder.Path / "img" / "a_logo.png", "logo");
    WriteBytesTo(folder.Path / "img" / "my picture.png", "picture");
    WriteBytesTo(folder.Path / "zip" / "a.zip", "archive");
    WriteBytesTo(folder.Path / "style.css", "css");
    const std::string script =
        "WEBSITE:S\r\nPAGENAME:a\r\nDONATE+DOWNLOAD\r\n"
        "See <a href=\"https://example.com/x.png\">this</a>, <a href=mailto:me@x>me</a>,"
        " <a href=\"#top\">top</a>, <a href=\"/abs.html\">abs</a>, <a href='//cdn/x.js'>cdn</a>,"
        " <img src=\"img/my%20picture.png\"> <img SRC = \"img/gone.png#x\"> and"
        " <img srcset=\"img/my%20picture.png 1x,img/wide.png  2x, img/sized/x.480.webp 480w\">"
        " <a href=\"b.html\">b</a>\r\n#\r\n"
        "PAGENAME:b\r\nGHOST:b.html\r\nDONATE+DOWNLOAD\r\n#\r\n";
    const Lines expected = {
        "missing jquery.anchor.js (page1.html and 1 more)",
        "missing img/gone.png (page1.html)",
        "missing img/wide.png (page1.html)",
        "missing img/sized/x.480.webp (page1.html)",
        "missing img/b_logo.* (page2.html and 1 more)",
        "missing zip/b.zip (page2.html)",
    };
    EXPECT_EQ(WarningsOf(folder, script), expected);
}

// A linked file that the project holds only in another letter case: found
// on Windows, a broken link on most web hosts. Pictures found by their
// pattern are linked by their real names and are not concerned.
TEST(SiteChecks, LinkedFileInAnotherLetterCase) {
    const struct {
        const char* slip;
        const char* onDisk;
        std::string script;
        Lines warnings;
    } rows[] = {
        {"an archive",
         "zip/tinyclock.ZIP",
         "WEBSITE:S\r\nPAGENAME:TinyClock\r\nDONATE+DOWNLOAD\r\n#\r\n",
         {"zip/TinyClock.zip is zip/tinyclock.ZIP on disk: the names must match on most web "
          "hosts"}},
        {"a picture linked by the script",
         "img/Tools.PNG",
         "WEBSITE:S\r\nPAGENAME:TinyClock\r\n<img src=\"img/tools.png\">\r\n#\r\n",
         {"img/tools.png is img/Tools.PNG on disk: the names must match on most web hosts"}},
        {"a page of the build",
         "zip/TinyClock.zip",
         "WEBSITE:S\r\nPAGENAME:TinyClock\r\n<a href=\"Page1.html#top\">top</a>\r\n#\r\n",
         {"Page1.html is page1.html on disk: the names must match on most web hosts"}},
        {"a logo found by its pattern",
         "img/TINYCLOCK_LOGO.PNG",
         "WEBSITE:S\r\nPAGENAME:TinyClock\r\n#\r\n",
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.slip);
        TempFolder folder;
        WriteSiteTemplates(folder, "<img src=PAGEICON>", "PAGEID", "<a href=\"PAGEZIP\">zip</a>");
        WriteBytesTo(folder.Path / "img" / "site.png", "icon");
        const bool logo = std::string(row.onDisk) == "img/TINYCLOCK_LOGO.PNG";
        if (!logo) WriteBytesTo(folder.Path / "img" / "TinyClock_logo.png", "logo");
        WriteBytesTo(folder.Path / row.onDisk, "file");
        EXPECT_EQ(WarningsOf(folder, row.script), row.warnings);
    }
}

// Picture names with "#", "?", "%" or '"' are percent-encoded in the
// addresses the build writes, every other byte as it is; the link check
// decodes them and finds the pictures.
TEST(SiteChecks, PictureNamesThatWouldBreakTheirAddress) {
    std::vector<std::pair<std::string, std::string>> rows = {
        {"a_img #2.png", "img/a_img %232.png"},
        {"a_img 100%25.png", "img/a_img 100%2525.png"},
        {"a_img caf\xC3\xA9&x.png", "img/a_img caf\xC3\xA9&x.png"},
    };
#ifndef _WIN32  // names Windows does not allow
    rows.push_back({"a_img why?.png", "img/a_img why%3F.png"});
    rows.push_back({"a_img \"q\".png", "img/a_img %22q%22.png"});
#endif
    TempFolder folder;
    WriteSiteTemplates(folder, "<img src=PAGEICON>\r\nlast", "PAGEID", "D PAGEID");
    WriteBytesTo(folder.Path / "img" / "site.%.png", "icon");
    WriteBytesTo(folder.Path / "img" / "a_logo.#1.png", "logo");
    WriteBytesTo(folder.Path / "img" / "a_screenshot%.png", "shot");
    for (const auto& [name, address] : rows)
        WriteBytesTo(folder.Path / "img" / name, "picture");
    EXPECT_EQ(WarningsOf(folder, "WEBSITE:S\r\nPAGENAME:a\r\nINLINEIMAGE\r\nSCREENSHOT\r\n#\r\n"),
              Lines{});
    const std::string page = ReadBytes(folder.Path / "page1.html");
    EXPECT_EQ(page.substr(0, page.find('\r')), "<img src=\"img/a_logo.%231.png\">");
    for (const auto& [name, address] : rows) {
        EXPECT_NE(page.find("<img src=\"" + address + "\" alt=\"\">\r\n"), std::string::npos)
            << address;
    }
    EXPECT_NE(page.find("<img src=\"img/a_screenshot%25.png\" alt=\"\"></div>"), std::string::npos);
    const std::string index = ReadBytes(folder.Path / "index.html");
    EXPECT_NE(index.find("src=\"img/a_logo.%231.png\" alt=\"\" />"), std::string::npos);
    EXPECT_NE(index.find("<img src=\"img/site.%25.png\">"), std::string::npos);
}

// A page above the build's last one, whatever it holds, is named and kept.
TEST(SiteChecks, PagesLeftFromAnEarlierBuild) {
    TempFolder folder;
    WritePlainTemplates(folder);
    WriteBytesTo(folder.Path / "img" / "a_logo.png", "logo");
    for (const char* name :
         {"page1.html", "page3.html", "page12.html", "page03.html", "pagex.html"})
        WriteBytesTo(folder.Path / name, "old");
    EXPECT_EQ(WarningsOf(folder, "WEBSITE:S\r\nPAGENAME:a\r\n#\r\n"),
              (Lines{"page3.html is left from an earlier build",
                     "page12.html is left from an earlier build"}));
    EXPECT_TRUE(fs::exists(folder.Path / "page12.html"));
}

// The message lists them after the problems, at most 20 and then a count.
TEST(SiteChecks, MessageListsThemAfterTheProblems) {
    TempFolder folder;
    WritePlainTemplates(folder);
    // The redirect line's own warnings come first: it cannot be written,
    // and it stands before the first page.
    std::string script = "WEBSITE:S\r\nGHOST:../out.html\r\n";
    for (int i = 0; i < 25; ++i)
        script += "PAGENAME:p" + std::to_string(i) + "\r\n#\r\n";
    const Built built = BuildSiteScript(folder, script);
    EXPECT_FALSE(built.Complete);
    const std::string problems = "\r\rProblems:\rcannot write " +
                                 PlatformPathText(folder.Text() + "../out.html") + "\r\rWarnings:";
    const size_t at = built.Message.find("\r\rProblems:");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(built.Message.substr(at, problems.size()), problems);
    EXPECT_EQ(CountOf(built.Message, "\rmissing img/p"), 18u);
    const std::string last = "\r... and 7 more: all 27 are in site.warnings.txt";
    EXPECT_EQ(built.Message.substr(built.Message.size() - last.size()), last);
}

// More warnings than the message shows are all in <base>.warnings.txt, one
// a line, named by the message's last line; a build whose message shows
// them all removes an earlier one. The publish never sends it.
TEST(SiteChecks, EveryWarningInAFileWhenTheMessageCannotShowThemAll) {
    const struct {
        int pagesWithoutLogo;
        const char* lastLine;  // of the message
    } rows[] = {
        {0, "Generated 21 webpages + index"},
        {20, "\rmissing img/p20_logo.* (page20.html and 1 more)"},
        {21, "\r... and 1 more: all 21 are in site.warnings.txt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pagesWithoutLogo);
        TempFolder folder;
        WritePlainTemplates(folder);
        WriteBytesTo(folder.Path / "site.warnings.txt", "from an earlier build");
        std::string script = "WEBSITE:S\r\n";
        std::string all;
        for (int page = 1; page <= 21; ++page) {
            const std::string name = "p" + std::to_string(page);
            script += "PAGENAME:" + name + "\r\n#\r\n";
            if (page > row.pagesWithoutLogo) {
                WriteBytesTo(folder.Path / "img" / (name + "_logo.png"), "logo");
            } else {
                all += "missing img/" + name + "_logo.* (page" + std::to_string(page) +
                       ".html and 1 more)\r\n";
            }
        }
        Built built = BuildSiteScript(folder, script);
        EXPECT_TRUE(built.Complete);
        const std::string last = row.lastLine;
        EXPECT_EQ(built.Message.substr(built.Message.size() - last.size()), last);
        const bool listed = row.pagesWithoutLogo > 20;
        EXPECT_EQ(fs::exists(folder.Path / "site.warnings.txt"), listed);
        if (listed) {
            EXPECT_EQ(ReadBytes(folder.Path / "site.warnings.txt"), all);
        }
        SiteFiles site;
        CollectSiteFiles(built.State, folder.Text() + "site.build.txt", site);
        EXPECT_EQ(std::count(site.Names.begin(), site.Names.end(), "site.warnings.txt"), 0);
    }
}

}  // namespace
