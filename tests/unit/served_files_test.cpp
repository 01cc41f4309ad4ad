// The live preview's server, apart from the HTTP: which file a request path
// names and which it refuses, content types, the reload script's place in a
// page, the overlay and the events. Built for Windows as well, where the
// refused forms are the ones that would escape.
#include <gtest/gtest.h>

#include "common/platform.h"
#include "serve/served_files.h"
#include "support/serve_probe.h"
#include "support/temp_project.h"

namespace {

TEST(ServedFilePath, NamesFilesOfTheFolder) {
    const struct {
        const char* request;
        const char* file;
    } rows[] = {
        {"/", "P/index.html"},
        {"/index.html", "P/index.html"},
        {"/img/", "P/img/index.html"},
        {"/img/MySoft1_logo.png", "P/img/MySoft1_logo.png"},
        {"/zip/My Soft.zip", "P/zip/My Soft.zip"},
        {"/.well-known/x", "P/.well-known/x"},
        {"/caf\xC3\xA9.html", "P/caf\xC3\xA9.html"},
        {"/a..b.html", "P/a..b.html"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.request);
        Text file;
        ASSERT_TRUE(ServedFilePath("P/", row.request, file));
        EXPECT_EQ(file, row.file);
    }
}

// Every form that could leave the folder or reach what is no file of it,
// as the decoded path the server is given.
TEST(ServedFilePath, RefusesWaysOut) {
    const std::string rows[] = {
        "",
        "index.html",  // not absolute
        "/..",
        "/../outside.txt",
        "/img/../../outside.txt",
        "/./index.html",
        "/.../outside.txt",  // Windows reads "..." as ".."
        "/. ./outside.txt",
        "/index.html.",  // Windows drops the dot and serves index.html
        "/index.html ",
        "/img//logo.png",
        "/..\\outside.txt",
        "/img\\..\\..\\outside.txt",
        "/C:/Windows/win.ini",
        "/c:\\boot.ini",
        "/Z:",
        "/index.html::$DATA",
        "/NUL",
        "/nul.html",
        "/img/COM1",
        "/lpt9.txt",
        "/CON .txt",
        "/aux",
        "/CONOUT$",
        "/com\xC2\xB9.txt",
        std::string("/index.html\0.txt", 16),
        std::string("/\0", 2),
        "/a\x01.html",
        "/a*.html",
        "/a?.html",
        "/a\"b",
        "/a<b",
        "/a>b",
        "/a|b",
    };
    for (const std::string& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row));
        Text file = "unchanged";
        EXPECT_FALSE(ServedFilePath("P/", row, file));
        EXPECT_EQ(file, "unchanged");
    }
}

// A file is served from the folder only, read whole; a link that leads out
// of it is refused even though its name is fine.
TEST(ReadServedFile, ServesFilesInsideOnly) {
    TempFolder folder;
    const fs::path project = folder.Path / "project";
    WriteBytesTo(project / "index.html", "<p>index</p>");
    WriteBytesTo(project / "img" / "a.png", std::string("\x89PNG\0\r\n", 7));
    WriteBytesTo(folder.Path / "outside.txt", "secret");
    fs::create_directories(project / "sub");
    const Text served = project.string() + "/";
    Text real;
    ASSERT_TRUE(RealPathOf(served, real));
    real += real.find('\\') != Text::npos ? "\\" : "/";
    Text bytes;
    ASSERT_TRUE(ReadServedFile(served, real, "/", bytes));
    EXPECT_EQ(bytes, "<p>index</p>");
    ASSERT_TRUE(ReadServedFile(served, real, "/img/a.png", bytes));
    EXPECT_EQ(bytes, std::string("\x89PNG\0\r\n", 7));
    bytes = "unchanged";
    EXPECT_FALSE(ReadServedFile(served, real, "/sub", bytes));  // a folder
    EXPECT_FALSE(ReadServedFile(served, real, "/missing.html", bytes));
    EXPECT_FALSE(ReadServedFile(served, real, "/../outside.txt", bytes));
    EXPECT_EQ(bytes, "unchanged");
#ifndef _WIN32
    fs::create_symlink(folder.Path / "outside.txt", project / "link.txt");
    fs::create_directory_symlink(folder.Path, project / "up");
    fs::create_symlink(project / "index.html", project / "inside.html");
    EXPECT_FALSE(ReadServedFile(served, real, "/link.txt", bytes));
    EXPECT_FALSE(ReadServedFile(served, real, "/up/outside.txt", bytes));
    EXPECT_EQ(bytes, "unchanged");
    ASSERT_TRUE(ReadServedFile(served, real, "/inside.html", bytes));
    EXPECT_EQ(bytes, "<p>index</p>");
    // A folder beside the project whose name begins with the project's.
    WriteBytesTo(folder.Path / "project2" / "x.txt", "beside");
    fs::create_symlink(folder.Path / "project2" / "x.txt", project / "beside.txt");
    EXPECT_FALSE(ReadServedFile(served, real, "/beside.txt", bytes));
#endif
}

// A rebound DNS name reaches 127.0.0.1 with its own name in Host.
TEST(IsPreviewHost, OwnNamesWithOwnPortOrNone) {
    const struct {
        const char* host;
        bool own;
    } rows[] = {
        {"127.0.0.1", true},
        {"127.0.0.1:8470", true},
        {"localhost", true},
        {"LOCALHOST:8470", true},
        {"[::1]", true},
        {"[::1]:8470", true},
        {"", false},
        {"127.0.0.1:8471", false},
        {"127.0.0.1:", false},
        {"127.0.0.1:08470", false},
        {"localhost.", false},
        {"evil.example", false},
        {"evil.example:8470", false},
        {"127.0.0.1.evil.example", false},
        {"localhost:8470@x", false},
        {"[::1]8470", false},
        {"127.0.0.2", false},
        {"0.0.0.0", false},
        {"::1", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.host);
        EXPECT_EQ(IsPreviewHost(row.host, 8470), row.own);
    }
}

TEST(IsOwnPageRequest, RefusesOtherSites) {
    const struct {
        const char* fetchSite;
        const char* origin;
        bool own;
    } rows[] = {
        {"", "", true},
        {"same-origin", "", true},
        {"none", "", true},
        {"same-origin", "http://127.0.0.1:8470", true},
        {"", "http://localhost:8470", true},
        {"", "http://[::1]:8470", true},
        {"cross-site", "", false},
        {"same-site", "", false},
        {"cross-site", "http://127.0.0.1:8470", false},
        {"", "http://evil.example", false},
        {"", "http://127.0.0.1:8471", false},
        {"", "http://127.0.0.1", false},
        {"", "https://127.0.0.1:8470", false},
        {"", "null", false},
        {"", "http://:8470", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fetchSite) + " " + row.origin);
        EXPECT_EQ(IsOwnPageRequest(row.fetchSite, row.origin, 8470), row.own);
    }
}

TEST(ContentTypeOf, ByExtension) {
    const struct {
        const char* path;
        const char* type;
    } rows[] = {
        {"P/index.html", "text/html; charset=utf-8"},
        {"P/PAGE1.HTML", "text/html; charset=utf-8"},
        {"P/old.htm", "text/html; charset=utf-8"},
        {"P/jquery.anchor.js", "text/javascript; charset=utf-8"},
        {"P/a.css", "text/css; charset=utf-8"},
        {"P/img/a.png", "image/png"},
        {"P/img/a.PNG", "image/png"},
        {"P/img/a.jpg", "image/jpeg"},
        {"P/img/a.jpeg", "image/jpeg"},
        {"P/img/a.gif", "image/gif"},
        {"P/favicon.ico", "image/x-icon"},
        {"P/img/a.svg", "image/svg+xml"},
        {"P/img/a.webp", "image/webp"},
        {"P/zip/a.zip", "application/zip"},
        {"P/readme.txt", "text/plain; charset=utf-8"},
        {"P/robots.txt", "text/plain; charset=utf-8"},
        {"P/sitemap.xml", "application/xml"},
        {"P/sitemap12.XML", "application/xml"},
        {"P/feed.xml", "application/atom+xml"},
        {"P/a.exe", "application/octet-stream"},
        {"P/Makefile", "application/octet-stream"},
        {"P/v1.0/README", "application/octet-stream"},  // the dot of a folder
        {"P/a.html.bak", "application/octet-stream"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(ContentTypeOf(row.path), row.type);
    }
    EXPECT_TRUE(IsPagePath("P/index.HTML"));
}

// A page's own declaration of its charset, as a browser finds it in its
// first 1024 bytes, goes into the type, so that both say the same.
TEST(ContentTypeOf, PagesKeepTheirDeclaredCharset) {
    const std::string late = std::string(1100, ' ') + "<meta charset=\"windows-1252\">";
    const struct {
        const char* path;
        std::string first;
        const char* type;
    } rows[] = {
        {"P/a.html", "<meta charset=\"windows-1252\">", "text/html; charset=windows-1252"},
        {"P/a.html", "<META CHARSET=ISO-8859-1>", "text/html; charset=ISO-8859-1"},
        {"P/a.html", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
         "text/html; charset=utf-8"},
        {"P/a.html", "<p>none</p>", "text/html; charset=utf-8"},
        {"P/a.html", late, "text/html; charset=utf-8"},
        {"P/a.html", "<meta charset=\"\">", "text/html; charset=utf-8"},
        {"P/a.css", "@charset \"windows-1252\";", "text/css; charset=utf-8"},
        {"P/a.png", "charset=x", "image/png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first.substr(0, 60));
        EXPECT_EQ(ContentTypeOf(row.path, row.first), row.type);
    }
    EXPECT_FALSE(IsPagePath("P/index.html.txt"));
}

TEST(WithReloadScript, BeforeTheLastBodyEnd) {
    const Text tag = ReloadScriptTag(7);
    EXPECT_EQ(tag, "<script src=\"/.pagloom/reload.js\" data-build=\"7\"></script>");
    const struct {
        const char* page;
        Text served;
    } rows[] = {
        {"<body>a</body>\r\n</html>\r\n", "<body>a" + tag + "</body>\r\n</html>\r\n"},
        {"<BODY>a</BODY >", "<BODY>a" + tag + "</BODY >"},
        // "</body>" inside a script of the page comes before the real one.
        {"<script>w('</body>')</script></body>", "<script>w('</body>')</script>" + tag + "</body>"},
        {"no end", "no end" + tag},
        {"", tag},
        {"</bod", "</bod" + tag},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        EXPECT_EQ(WithReloadScript(row.page, 7), row.served);
    }
}

// The overlay shows a message that lists problems or warnings, each CR a
// line break, and nothing for a clean build, whatever its message holds.
TEST(OverlayText, ProblemsAndWarningsOnly) {
    const struct {
        const char* message;
        bool listed;
        const char* overlay;
    } rows[] = {
        {"site.build.txt\r\rGenerated 3 webpages + index", false, ""},
        {"C:\\Problems: x\\site.txt\r\rGenerated 1 webpages + index", false, ""},
        {"x\rProblems:\r\rGenerated 1 webpages + index", false, ""},
        {"s.txt\r\rGenerated 3 webpages + index\r\rProblems:\rcannot read "
         "templates/s.header.html",
         true,
         "s.txt\n\nGenerated 3 webpages + index\n\nProblems:\ncannot read "
         "templates/s.header.html"},
        {"s.txt\r\rGenerated 1 webpages + index\r\rWarnings:\rw", true,
         "s.txt\n\nGenerated 1 webpages + index\n\nWarnings:\nw"},
        {"s.txt\r\rProblems:\rcannot read the script", true,
         "s.txt\n\nProblems:\ncannot read the script"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(OverlayText({row.message, row.listed}), row.overlay);
    }
}

TEST(BuildEvent, NumberThenOverlayLines) {
    EXPECT_EQ(BuildEvent(3, ""), "event: build\ndata: 3\n\n");
    EXPECT_EQ(BuildEvent(12, "s.txt\n\nProblems:\nx"),
              "event: build\ndata: 12\ndata: s.txt\ndata: \ndata: Problems:\ndata: x\n\n");
}

}  // namespace
