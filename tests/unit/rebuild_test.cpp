// A rebuild touches only what changed: an output file that already holds
// exactly the bytes of the build keeps its modification time (and on POSIX
// its change time and inode); one whose bytes differ is written, and one
// that is longer is cut, whoever wrote what it held.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "builder/build_state.h"
#include "support/temp_project.h"

namespace {

const char kHeader[] = "<title>PAGENAME</title><body id=top PAGEID>\r\n<ul>";
const char kFooter[] = "</ul><a href=PAGEPREV>Prev</a><a href=PAGENEXT>Next</a>";
const char kDownload[] = "<p id=donate PAGEID>PAGENAME PAGEZIP</p>";

std::string Script(const std::string& secondPageText) {
    return "WEBSITE:Site\r\n"
           "PAGENAME:One\r\nText of one\r\n#\r\n"
           "PAGENAME:Two\r\n" +
           secondPageText +
           "\r\nDONATE+DOWNLOAD\r\n#\r\n"
           "PAGENAME:Three\r\nGHOST:three.html\r\nText of three\r\n#\r\n";
}

const char* const kOutputs[] = {"page1.html", "page2.html", "page3.html", "three.html",
                                "index.html"};

// What a file's stamps say of whether it was written.
struct Stamps {
    fs::file_time_type Modified;
    long long Changed = 0;  // POSIX change time in nanoseconds; 0 elsewhere
    unsigned long long Inode = 0;
    bool operator==(const Stamps&) const = default;
};

Stamps StampsOf(const fs::path& path) {
    Stamps stamps;
    stamps.Modified = fs::last_write_time(path);
#ifndef _WIN32
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        stamps.Changed =
            static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
        stamps.Inode = static_cast<unsigned long long>(info.st_ino);
    }
#endif
    return stamps;
}

struct Project {
    TempFolder Folder;
    Project() {
        WriteBytesTo(Folder.Path / "templates" / "site.header.html", kHeader);
        WriteBytesTo(Folder.Path / "templates" / "site.footer.html", kFooter);
        WriteBytesTo(Folder.Path / "templates" / "site.donate+download.html", kDownload);
    }
    void Build(const std::string& script) {
        WriteBytesTo(Folder.Path / "site.build.txt", script);
        Text message;
        SiteName.clear();
        ASSERT_TRUE(BuildScript(Folder.Text() + "site.build.txt", message)) << message;
    }
    // Every output file dated back to 2001, so that a write shows however
    // coarse the file system's clock; then their stamps.
    std::map<std::string, Stamps> DatedBack() {
        std::map<std::string, Stamps> stamps;
        const auto past =
            fs::last_write_time(Folder.Path / "site.build.txt") - std::chrono::hours(24 * 365 * 25);
        for (const char* name : kOutputs) {
            fs::last_write_time(Folder.Path / name, past);
            stamps[name] = StampsOf(Folder.Path / name);
        }
        return stamps;
    }
    // The outputs whose stamps moved since.
    std::vector<std::string> Touched(const std::map<std::string, Stamps>& before) {
        std::vector<std::string> touched;
        for (const char* name : kOutputs) {
            if (!(StampsOf(Folder.Path / name) == before.at(name))) touched.push_back(name);
        }
        return touched;
    }
};

using Names = std::vector<std::string>;

// What page2.html holds before the rebuild, made from what the first build
// wrote there: as it was, with an old tail after it, or as many other bytes.
std::string AsBuilt(const std::string& built) {
    return built;
}
std::string WithATail(const std::string& built) {
    return built + "an old tail\r\n";
}
std::string OtherBytes(const std::string& built) {
    return std::string(built.size(), 'x');
}

// Each row rebuilds over the first build: the files touched are those that
// changed, and every file then holds exactly a fresh build's bytes.
TEST(Rebuild, TouchesOnlyWhatChanged) {
    const struct {
        const char* change;
        std::string secondPageText;
        std::string (*page2OnDisk)(const std::string& built);
        Names touched;
    } rows[] = {
        {"nothing", "Text of two", AsBuilt, {}},
        {"one page's text, same length", "Text of 2!!", AsBuilt, {"page2.html"}},
        {"one page's text, longer", "Text of two, and more of it", AsBuilt, {"page2.html"}},
        {"the page on disk longer than the build's", "Text of two", WithATail, {"page2.html"}},
        {"the page on disk of the build's length, other bytes",
         "Text of two",
         OtherBytes,
         {"page2.html"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.change);
        Project project;
        project.Build(Script("Text of two"));
        const fs::path page2 = project.Folder.Path / "page2.html";
        WriteBytesTo(page2, row.page2OnDisk(ReadBytes(page2)));
        const auto before = project.DatedBack();
        project.Build(Script(row.secondPageText));
        EXPECT_EQ(project.Touched(before), row.touched);
        Project fresh;
        fresh.Build(Script(row.secondPageText));
        for (const char* name : kOutputs)
            EXPECT_EQ(ReadBytes(project.Folder.Path / name), ReadBytes(fresh.Folder.Path / name))
                << name;
    }
}

// A page whose new text is shorter is cut to it: the rebuilt files are
// byte for byte those of a fresh build.
TEST(Rebuild, ShorterPageIsCutAndEveryFileIsAsFresh) {
    Project rebuilt;
    rebuilt.Build(Script("A long text of the second page, longer than the next one"));
    rebuilt.Build(Script("Short"));
    Project fresh;
    fresh.Build(Script("Short"));
    for (const char* name : kOutputs) {
        EXPECT_EQ(ReadBytes(rebuilt.Folder.Path / name), ReadBytes(fresh.Folder.Path / name))
            << name;
    }
}

// A title that changes changes its page and the index's entry, nothing else.
TEST(Rebuild, NewTitleTouchesItsPageAndTheIndex) {
    Project project;
    project.Build(Script("Text of two"));
    const auto before = project.DatedBack();
    std::string script = Script("Text of two");
    script.replace(script.find("PAGENAME:Two"), 12, "PAGENAME:Tow");
    project.Build(script);
    EXPECT_EQ(project.Touched(before), (Names{"page2.html", "index.html"}));
}

}  // namespace
