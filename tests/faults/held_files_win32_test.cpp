// Builds while another process holds a project file open and shares it with
// nobody (pagloom_hold_file.exe, started for each case): a template so held
// is a "cannot read" problem and its pages are still written; a page or the
// index so held is a "cannot write" problem, keeps the other program's bytes,
// and the rest of the site is written.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include "builder/build_state.h"
#include "support/temp_project.h"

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

void WriteProject(const TempFolder& folder) {
    WriteBytesTo(folder.Path / "templates" / "site.header.html", "<b id=x PAGEID>\r\nlast");
    WriteBytesTo(folder.Path / "templates" / "site.footer.html", "PAGEPREV PAGENEXT");
    WriteBytesTo(folder.Path / "site.build.txt",
                 "PAGENAME:one\r\ntext one\r\n#\r\nPAGENAME:two\r\ntext two\r\n#\r\n");
}

std::string Head(const TempFolder& folder) {
    return folder.Text() + "site.build.txt\r\rGenerated 2 webpages + index";
}

TEST(HeldByAnotherProcess, TemplateIsACannotReadProblem) {
    TempFolder folder;
    WriteProject(folder);
    OtherProcess other;
    ASSERT_TRUE(HoldInAnotherProcess(folder.Path / "templates" / "site.header.html", other));
    Text message;
    SiteName.clear();
    const bool complete = BuildScript(folder.Text() + "site.build.txt", message);
    Release(other);
    EXPECT_FALSE(complete);
    EXPECT_EQ(message, Head(folder) + "\r\rProblems:\rcannot read " + folder.Text() +
                           "templates\\site.header.html");
    EXPECT_EQ(ReadBytes(folder.Path / "page1.html"),
              "\r\n<p>text one</p>\r\n\"page2.html\" \"page2.html\"\r\n");
    EXPECT_EQ(ReadBytes(folder.Path / "templates" / "site.header.html"), "<b id=x PAGEID>\r\nlast");
}

TEST(HeldByAnotherProcess, PageIsACannotWriteProblem) {
    TempFolder folder;
    WriteProject(folder);
    WriteBytesTo(folder.Path / "page1.html", "the other program's page");
    OtherProcess other;
    ASSERT_TRUE(HoldInAnotherProcess(folder.Path / "page1.html", other));
    Text message;
    SiteName.clear();
    const bool complete = BuildScript(folder.Text() + "site.build.txt", message);
    Release(other);
    EXPECT_FALSE(complete);
    EXPECT_EQ(message,
              Head(folder) + "\r\rProblems:\rcannot write " + folder.Text() + "page1.html");
    EXPECT_EQ(ReadBytes(folder.Path / "page1.html"), "the other program's page");
    EXPECT_EQ(ReadBytes(folder.Path / "page2.html"),
              "<b id=xb>\r\nlast\r\n<p>text two</p>\r\n\"page1.html\" \"page1.html\"\r\n");
    EXPECT_NE(ReadBytes(folder.Path / "index.html").find("page2.html"), std::string::npos);
}

TEST(HeldByAnotherProcess, IndexIsACannotWriteProblem) {
    TempFolder folder;
    WriteProject(folder);
    OtherProcess other;
    ASSERT_TRUE(HoldInAnotherProcess(folder.Path / "index.html", other));
    Text message;
    SiteName.clear();
    const bool complete = BuildScript(folder.Text() + "site.build.txt", message);
    Release(other);
    EXPECT_FALSE(complete);
    EXPECT_EQ(message,
              Head(folder) + "\r\rProblems:\rcannot write " + folder.Text() + "index.html");
    EXPECT_EQ(ReadBytes(folder.Path / "index.html"), "");
    EXPECT_EQ(ReadBytes(folder.Path / "page1.html"),
              "<b id=xa>\r\nlast\r\n<p>text one</p>\r\n\"page2.html\" \"page2.html\"\r\n");
}

}  // namespace

#endif  // _WIN32
