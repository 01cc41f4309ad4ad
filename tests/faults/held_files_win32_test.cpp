// Builds while another process holds a project file open and shares it with
// nobody (pagloom_hold_file.exe, started for each case): a template so held
// when the build starts is a "cannot read" problem and nothing is written; a page or the
// index so held is a "cannot write" problem, keeps the other program's bytes,
// and the rest of the site is written.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include "builder/build_state.h"
#include "support/temp_project.h"

using namespace std::string_literals;

namespace {

// The other process, holding its file until Release.
struct OtherProcess {
    PROCESS_INFORMATION Info{};
    bool Started = false;
};

bool HoldInAnotherProcess(const fs::path& file, OtherProcess& other) {
    const fs::path ready = file.parent_path() / (file.filename().wstring() + L".held");
    std::wstring command = L"\"" + fs::path(PAGLOOM_HOLD_FILE_EXE).wstring() + L"\" \"" +
                           file.wstring() + L"\" \"" + ready.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &other.Info)) {
        return false;
    }
    other.Started = true;
    for (int poll = 0; poll < 400; ++poll) {  // 20 s at most
        if (GetFileAttributesW(ready.wstring().c_str()) != INVALID_FILE_ATTRIBUTES) {
            DeleteFileW(ready.wstring().c_str());
            return true;
        }
        if (WaitForSingleObject(other.Info.hProcess, 50) == WAIT_OBJECT_0) return false;
    }
    return false;
}

void Release(OtherProcess& other) {
    if (!other.Started) return;
    TerminateProcess(other.Info.hProcess, 0);
    WaitForSingleObject(other.Info.hProcess, 10000);
    CloseHandle(other.Info.hThread);
    CloseHandle(other.Info.hProcess);
    other.Started = false;
}

const char kHeader[] = "<b id=x PAGEID>\r\nlast";

void WriteProject(const TempFolder& folder) {
    WriteBytesTo(folder.Path / "templates" / "site.header.html", kHeader);
    WriteBytesTo(folder.Path / "templates" / "site.footer.html", "PAGEPREV PAGENEXT");
    WriteBytesTo(folder.Path / "site.build.txt",
                 "PAGENAME:one\r\ntext one\r\n#\r\nPAGENAME:two\r\ntext two\r\n#\r\n");
}

// A template, a page or the index held by the other process: the build ends
// with that one problem and the held file keeps the other program's bytes.
// A held template writes nothing; otherwise every other page is written, and
// so is the index when it is not the held file.
TEST(HeldByAnotherProcess, HeldFileIsTheOneProblem) {
    const struct {
        const char* held;   // relative to the project
        std::string bytes;  // the other program's, written before it holds them
        const char* problem;
        bool headerHeld;
    } rows[] = {
        {"templates\\site.header.html", kHeader, "cannot read ", true},
        {"page1.html", "the other program's page", "cannot write ", false},
        {"index.html", "the other program's index", "cannot write ", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.held);
        TempFolder folder;
        WriteProject(folder);
        const fs::path held = folder.Path / row.held;
        WriteBytesTo(held, row.bytes);
        OtherProcess other;
        ASSERT_TRUE(HoldInAnotherProcess(held, other));
        Text message;
        SiteName.clear();
        const bool complete = BuildScript(folder.Text() + "site.build.txt", message);
        Release(other);
        EXPECT_FALSE(complete);
        EXPECT_EQ(ReadBytes(held), row.bytes);
        if (row.headerHeld) {
            EXPECT_EQ(message, folder.Text() + "site.build.txt\r\rProblems:\r" + row.problem +
                                   folder.Text() + row.held +
                                   " (templates are named after the script)");
            for (const char* name : {"page1.html", "page2.html", "index.html"})
                EXPECT_FALSE(fs::exists(folder.Path / name)) << name;
            continue;
        }
        EXPECT_EQ(WithoutWarnings(message),
                  folder.Text() + "site.build.txt\r\rGenerated 2 webpages + index" +
                      "\r\rProblems:\r" + row.problem + folder.Text() + row.held);
        const std::map<std::string, std::string> pages = {
            {"page1.html",
             "<b id=xa>\r\nlast\r\n<p>text one</p>\r\n\"page2.html\" \"page2.html\"\r\n"s},
            {"page2.html",
             "<b id=xb>\r\nlast\r\n<p>text two</p>\r\n\"page1.html\" \"page1.html\"\r\n"s},
        };
        for (const auto& [name, bytes] : pages) {
            if (name != row.held) {
                EXPECT_EQ(ReadBytes(folder.Path / name), bytes) << name;
            }
        }
        if (std::string(row.held) != "index.html") {
            EXPECT_NE(ReadBytes(folder.Path / "index.html").find("page2.html"), std::string::npos);
        }
    }
}

}  // namespace

#endif  // _WIN32
