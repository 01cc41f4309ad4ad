// The site's address and language and the keywords PAGELANG, PAGEDESC and
// PAGEMETA: a page's description as its first paragraph or included body
// gives it, cut at a word, and the shared-link lines with every text
// escaped for its place.
#include <gtest/gtest.h>

#include "support/site_build.h"

using namespace std::string_literals;

namespace {

struct DescriptionRow {
    std::string html;
    bool utf8;
    std::string expected;
};

const std::string kWords159 = [] {
    std::string text;
    while (text.size() < 150)
        text += "word ";
    return text + "abcdefghi";  // 159 bytes
}();

const DescriptionRow kDescriptionRows[] = {
    {"", false, ""},
    {"  Two\t\r\nlines  ", false, "Two lines"},
    // Inline tags join the words around them; others part them.
    {"<strong>Tiny</strong>Clock<br>shows<li>time", false, "TinyClock shows time"},
    // Entities stay; a "<" that begins no tag is text.
    {"a &amp; b < c &nbsp;", false, "a &amp; b < c &nbsp;"},
    {"<!-- note -->x<script>var a = '<p>';</script> y", false, "x y"},
    {"<p class=\"a\"", false, "<p class=\"a\""},  // a tag never closed is text
    // 160 characters stay whole; 161 are cut at a word, with "...".
    {kWords159 + "x", false, kWords159 + "x"},
    {kWords159 + "xy", false, kWords159.substr(0, 149) + "..."},
    {std::string(200, 'a'), false, std::string(157, 'a') + "..."},
    {std::string(154, 'a') + "&amp;xxxx", false, std::string(154, 'a') + "..."},
    // In UTF-8 a character is a code point: 160 "é" are 320 bytes, whole.
    {[] {
         std::string text;
         for (int k = 0; k < 160; ++k)
             text += "\xc3\xa9";
         return text;
     }(),
     true,
     [] {
         std::string text;
         for (int k = 0; k < 160; ++k)
             text += "\xc3\xa9";
         return text;
     }()},
    {[] {
         std::string text;
         for (int k = 0; k < 161; ++k)
             text += "\xc3\xa9";
         return text;
     }(),
     true,
     [] {
         std::string text;
         for (int k = 0; k < 157; ++k)
             text += "\xc3\xa9";
         return text + "...";
     }()},
};

TEST(PageMeta, DescriptionText) {
    for (const DescriptionRow& row : kDescriptionRows) {
        SCOPED_TRACE(row.html);
        EXPECT_EQ(DescriptionText(row.html, row.utf8), row.expected);
    }
}

TEST(PageMeta, EscapesForEachPlace) {
    EXPECT_EQ(AttributeText("a\"b<c>&amp;'"), "a&quot;b&lt;c&gt;&amp;'");
    EXPECT_EQ(XmlText("a&amp;<b>\"\x01\xff"), "a&amp;amp;&lt;b&gt;&quot;\xef\xbf\xbd");
    EXPECT_EQ(JsonText("\"\\</script>&amp;&#233;&#x41;&bogus;'\n"),
              "\\\"\\\\\\u003c/script\\u003e\\u0026\xc3\xa9"
              "A\\u0026bogus;\\u0027\\u000a");
    // An absolute address holds no byte above 127, space, quote or angle bracket.
    BuildState state;
    state.SiteAddress = "https://example.com/";
    EXPECT_EQ(SiteAddressOf(state,
                            "img/Cl\xc3\xb6"
                            "ck a\"<'>.png"),
              "https://example.com/img/Cl%C3%B6ck%20a%22%3C%27%3E.png");
}

// The header is "<html lang=PAGELANG><meta content=PAGEDESC>", the
// shared-link lines and a last line; each row's page1.html up to that.
struct PageRow {
    const char* what;
    std::string script;
    std::string expected;
    std::string warning;  // a warning the message holds, or empty
};

const std::string kHeader = "<html lang=PAGELANG><meta content=PAGEDESC>\r\nPAGEMETA\r\nlast";

const PageRow kPageRows[] = {
    {"no SITEURL: no shared-link lines, the language en",
     "WEBSITE:Tools\r\nPAGENAME:Clock\r\nShows the time.\r\n#\r\n",
     "<html lang=\"en\"><meta content=\"Shows the time.\">\r\n\r\n", ""},
    {"a bad SITEURL: is a warning and is not used",
     "WEBSITE:Tools\r\nSITEURL:ftp://example.com/\r\nPAGENAME:Clock\r\nShows.\r\n#\r\n",
     "<html lang=\"en\"><meta content=\"Shows.\">\r\n\r\n",
     "line 2: SITEURL:ftp://example.com/ is no http:// or https:// address: the site has none"},
    {"a bad LANGUAGE: is a warning and keeps en",
     "WEBSITE:Tools\r\nLANGUAGE:en_US\r\nPAGENAME:Clock\r\nShows.\r\n#\r\n",
     "<html lang=\"en\"><meta content=\"Shows.\">\r\n\r\n",
     "line 2: LANGUAGE:en_US is no language tag such as fr or pt-BR: the pages are in en"},
    {"after the first PAGENAME: the tags are page text",
     "WEBSITE:Tools\r\nPAGENAME:Clock\r\nSITEURL:https://example.com/\r\nLANGUAGE:fr\r\n#\r\n",
     "<html lang=\"en\"><meta content=\"SITEURL:https://example.com/ LANGUAGE:fr\">\r\n\r\n", ""},
    {"a page with no paragraph: its title and the site's name",
     "WEBSITE:Tools\r\nPAGENAME:Clock\r\n#\r\n",
     "<html lang=\"en\"><meta content=\"Clock - Tools\">\r\n\r\n", ""},
    {"an included body: its first paragraph",
     "WEBSITE:Tools\r\nPAGENAME:Clock\r\nINCLUDE:body.html\r\nLater text.\r\n#\r\n",
     "<html lang=\"en\"><meta content=\"First paragraph\">\r\n\r\n", ""},
    {"texts with <>&\"' and non-ASCII, a version, a logo, the address's \"/\" added",
     "WEBSITE:Tom & \"Jerry's\" <b>t\xc3\xb6ols</b>\r\n"
     "SITEURL:https://example.com/tools\r\n"
     "LANGUAGE:pt-BR\r\n"
     "PAGENAME:Clock ALIAS Cl\xc3\xb6\x63k & \"Co\"\r\n"
     "a < b & \"q\" 'x' &amp; \xc3\xbc\r\n"
     "DONATE+DOWNLOAD:last-version=1.4 <em>beta/online-upgrade=NO\r\n"
     "#\r\n",
     "<html lang=\"pt-BR\"><meta content=\"a &lt; b & &quot;q&quot; 'x' &amp; \xc3\xbc\">\r\n"
     "<link rel=\"canonical\" href=\"https://example.com/tools/page1.html\">\r\n"
     "\t<meta property=\"og:type\" content=\"website\">\r\n"
     "\t<meta property=\"og:site_name\" content=\"Tom & &quot;Jerry's&quot; t\xc3\xb6ols\">\r\n"
     "\t<meta property=\"og:title\" content=\"Cl\xc3\xb6\x63k & &quot;Co&quot;\">\r\n"
     "\t<meta property=\"og:description\" content=\"a &lt; b & &quot;q&quot; 'x' &amp; "
     "\xc3\xbc\">\r\n"
     "\t<meta property=\"og:url\" content=\"https://example.com/tools/page1.html\">\r\n"
     "\t<meta property=\"og:image\" "
     "content=\"https://example.com/tools/img/Clock_logo.png\">\r\n"
     "\t<meta name=\"twitter:card\" content=\"summary\">\r\n"
     "\t<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Tom & &quot;Jerry's&quot; "
     "t\xc3\xb6ols\" href=\"https://example.com/tools/feed.xml\">\r\n"
     "\t<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\","
     "\"@type\":\"SoftwareApplication\",\"name\":\"Cl\xc3\xb6\x63k \\u0026 \\\"Co\\\"\","
     "\"description\":\"a \\u003c b \\u0026 \\\"q\\\" \\u0027x\\u0027 \\u0026 \xc3\xbc\","
     "\"url\":\"https://example.com/tools/page1.html\","
     "\"image\":\"https://example.com/tools/img/Clock_logo.png\","
     "\"softwareVersion\":\"1.4 beta\","
     "\"downloadUrl\":\"https://example.com/tools/zip/Clock.zip\","
     "\"isAccessibleForFree\":true}</script>\r\n",
     ""},
    {"no version, a screenshot: the large card and the screenshot's picture",
     "WEBSITE:Tools\r\nSITEURL:http://example.com/\r\nPAGENAME:Clock\r\nSCREENSHOT\r\n"
     "DONATE+DOWNLOAD\r\n#\r\n",
     "<html lang=\"en\"><meta content=\"Clock - Tools\">\r\n"
     "<link rel=\"canonical\" href=\"http://example.com/page1.html\">\r\n"
     "\t<meta property=\"og:type\" content=\"website\">\r\n"
     "\t<meta property=\"og:site_name\" content=\"Tools\">\r\n"
     "\t<meta property=\"og:title\" content=\"Clock\">\r\n"
     "\t<meta property=\"og:description\" content=\"Clock - Tools\">\r\n"
     "\t<meta property=\"og:url\" content=\"http://example.com/page1.html\">\r\n"
     "\t<meta property=\"og:image\" content=\"http://example.com/img/Clock_screenshot1.png\">\r\n"
     "\t<meta name=\"twitter:card\" content=\"summary_large_image\">\r\n"
     "\t<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Tools\" "
     "href=\"http://example.com/feed.xml\">\r\n"
     "\t<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\","
     "\"@type\":\"SoftwareApplication\",\"name\":\"Clock\",\"description\":\"Clock - Tools\","
     "\"url\":\"http://example.com/page1.html\","
     "\"image\":\"http://example.com/img/Clock_screenshot1.png\","
     "\"downloadUrl\":\"http://example.com/zip/Clock.zip\","
     "\"isAccessibleForFree\":true}</script>\r\n",
     ""},
};

TEST(PageMeta, PagesWithTheNewTagsAndKeywords) {
    for (const PageRow& row : kPageRows) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        WriteSiteTemplates(folder, kHeader, "F");
        WriteBytesTo(folder.Path / "templates" / "body.html",
                     "<h2>Head</h2>\r\n<p>First <em>para</em>graph</p><p>second</p>");
        WriteBytesTo(folder.Path / "img" / "Clock_logo.png", "");
        WriteBytesTo(folder.Path / "img" / "Clock_screenshot1.png", "");
        WriteBytesTo(folder.Path / "img" / "Clock_screenshot2.png", "");
        const Built built = BuildSiteScript(folder, row.script);
        const std::string page = ReadBytes(folder.Path / "page1.html");
        const size_t end = page.find("last\r\n");
        ASSERT_NE(end, std::string::npos) << page;
        EXPECT_EQ(page.substr(0, end), row.expected);
        if (!row.warning.empty()) {
            EXPECT_NE(built.Message.find(row.warning), std::string::npos) << built.Message;
        }
        const bool addressed = row.expected.find("canonical") != std::string::npos;
        EXPECT_EQ(fs::exists(folder.Path / "sitemap.xml"), addressed) << built.Message;
        EXPECT_EQ(fs::exists(folder.Path / "feed.xml"), addressed);
        EXPECT_EQ(fs::exists(folder.Path / "robots.txt"), addressed);
    }
}

}  // namespace

namespace {

const std::string kSiteScript =
    "WEBSITE:Tools\r\nSITEURL:https://example.com/\r\n"
    "PAGENAME:One\r\nFirst.\r\n#\r\nPAGENAME:Two\r\nSecond.\r\n#\r\nPAGENAME:Three\r\nThird.\r\n#"
    "\r\n";

// A page that a rebuild leaves untouched keeps its date in the sitemap and
// the feed; one whose bytes change gets the new one.
TEST(SiteMap, KeepsTheDateOfAnUntouchedPage) {
    TempFolder folder;
    WriteSiteTemplates(folder, "<html lang=PAGELANG>\r\nlast", "F");
    BuildSiteScript(folder, kSiteScript);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    for (const char* page : {"page1.html", "page2.html"})
        fs::last_write_time(folder.Path / page, old);
    std::string script = kSiteScript;
    script.replace(script.find("Second."), 7, "Second, changed.");
    const Built built = BuildSiteScript(folder, script);
    long long oldSeconds = 0;
    long long newSeconds = 0;
    ASSERT_TRUE(FileChangeTime(folder.Text() + "page1.html", oldSeconds));
    ASSERT_TRUE(FileChangeTime(folder.Text() + "page2.html", newSeconds));
    EXPECT_LT(oldSeconds + 24 * 3600 * 300, newSeconds) << built.Message;
    const std::string sitemap = ReadBytes(folder.Path / "sitemap.xml");
    const std::string feed = ReadBytes(folder.Path / "feed.xml");
    const auto dateOf = [](const std::string& text, const std::string& after) {
        return text.substr(text.find(after) + after.size(), 20);
    };
    const std::string page1Date = dateOf(sitemap, "page1.html</loc><lastmod>");
    const std::string page2Date = dateOf(sitemap, "page2.html</loc><lastmod>");
    EXPECT_NE(page1Date, page2Date);
    EXPECT_NE(feed.find("<updated>" + page1Date + "</updated>"), std::string::npos) << feed;
    EXPECT_NE(feed.find("<updated>" + page2Date + "</updated>"), std::string::npos) << feed;
    EXPECT_LT(page1Date, page2Date);
}

// Past the addresses one sitemap may hold, sitemap.xml is an index of
// numbered sitemaps; a numbered one that a smaller site no longer needs is
// left from an earlier build.
TEST(SiteMap, BecomesAnIndexOfNumberedFiles) {
    TempFolder folder;
    WriteSiteTemplates(folder, "H", "F");
    SitemapAddressesPerFile = 2;
    BuildSiteScript(folder, kSiteScript);
    SitemapAddressesPerFile = 50000;
    const std::string index = ReadBytes(folder.Path / "sitemap.xml");
    EXPECT_NE(index.find("<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"),
              std::string::npos);
    EXPECT_EQ(CountOf(index, "<sitemap><loc>https://example.com/sitemap"), 2u);
    EXPECT_EQ(CountOf(ReadBytes(folder.Path / "sitemap1.xml"), "<url>"), 2u);
    EXPECT_EQ(CountOf(ReadBytes(folder.Path / "sitemap2.xml"), "<url>"), 2u);
    EXPECT_NE(ReadBytes(folder.Path / "sitemap2.xml").find("/page3.html</loc>"), std::string::npos);
    const Built again = BuildSiteScript(folder, kSiteScript);
    EXPECT_EQ(CountOf(ReadBytes(folder.Path / "sitemap.xml"), "<url>"), 4u);
    EXPECT_NE(again.Message.find("\rsitemap1.xml is left from an earlier build\r"),
              std::string::npos)
        << again.Message;
    EXPECT_NE(again.Message.find("\rsitemap2.xml is left from an earlier build"),
              std::string::npos);
}

}  // namespace
