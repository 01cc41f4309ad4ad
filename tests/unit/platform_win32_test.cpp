// The Windows side only: the resources compiled into pagloom.exe, files held
// unshared, letter case in names, hidden and system files, wildcard
// matching that agrees with the file system's own, and the code page in
// which a build's names reach the file system.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <algorithm>
#include <future>
#include <thread>

#include "builder/build_state.h"
#include "common/output_file.h"
#include "common/platform.h"
#include "support/file_listing.h"
#include "support/temp_project.h"

namespace {

const fs::path kResources = PAGLOOM_RESOURCES_DIR;

void MakeFile(const fs::path& path, const std::string& bytes = "x") {
    HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path.string();
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The UTF-16 text in the code page.
std::string Narrow(const std::wstring& wide, UINT codePage) {
    const int length = static_cast<int>(wide.size());
    const int count =
        WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(std::max(count, 0)), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), length, text.data(), count, nullptr, nullptr);
    return text;
}

void SetAttributes(const fs::path& path, DWORD attributes) {
    ASSERT_TRUE(SetFileAttributesW(path.wstring().c_str(), attributes)) << path.string();
}

uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 4; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The resources of pagloom.exe itself, in language 1033, by type and name,
// hold the files of resources/: a bitmap without its 14-byte file header,
// the icon as one group and its images.
TEST(Win32Resources, PagloomExeCarriesThemAll) {
    HMODULE exe = LoadLibraryExW(fs::path(PAGLOOM_EXE).wstring().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr) << PAGLOOM_EXE;
    const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    ASSERT_EQ(english, 1033);
    auto bytesOf = [&](LPCWSTR type, LPCWSTR name, std::string& bytes) {
        HRSRC found = FindResourceExW(exe, type, name, english);
        if (found == nullptr) return false;
        const void* data = LockResource(LoadResource(exe, found));
        if (data == nullptr) return false;
        bytes.assign(static_cast<const char*>(data), SizeofResource(exe, found));
        return true;
    };
    auto file = [](const char* name) { return ReadBytes(kResources / name); };
    const std::string ico = file("app.ico");
    ASSERT_GE(ico.size(), 6u + 4 * 16);
    ASSERT_EQ(ico[4], 4);  // image count
    // The group: the icon's own directory with each entry's image offset
    // replaced by the image's RT_ICON id, a 16-bit number.
    std::string group = ico.substr(0, 6);
    for (int i = 0; i < 4; ++i) {
        group += ico.substr(6 + 16 * static_cast<size_t>(i), 12);
        group += static_cast<char>(i + 1);
        group += '\0';
    }
    auto image = [&](int i) {
        const size_t entry = 6 + 16 * static_cast<size_t>(i);
        return ico.substr(Le32(ico, entry + 12), Le32(ico, entry + 8));
    };
    const struct {
        LPCWSTR type;
        LPCWSTR name;
        std::string bytes;
    } rows[] = {
        {RT_RCDATA, L"WSCRIPT", file("sample_script.txt")},
        {RT_RCDATA, L"WHEADER", file("header.html")},
        {RT_RCDATA, L"WFOOTER", file("footer.html")},
        {RT_RCDATA, L"WDONDOL", file("donate_download.html")},
        {RT_RCDATA, L"WHELP", file("help.rtf")},
        {RT_RCDATA, L"WANCHOR", file("jquery_anchor.js")},
        {RT_RCDATA, L"WZIPPNG", file("zip.png")},
        {RT_RCDATA, L"WSITEPNG", file("site_icon.png")},
        {RT_BITMAP, L"BTN1", file("btn1.bmp").substr(14)},
        {RT_BITMAP, L"BTN2", file("btn2.bmp").substr(14)},
        {RT_BITMAP, L"BTN3", file("btn3.bmp").substr(14)},
        {RT_GROUP_ICON, L"AICO", group},
        {RT_ICON, MAKEINTRESOURCEW(1), image(0)},
        {RT_ICON, MAKEINTRESOURCEW(2), image(1)},
        {RT_ICON, MAKEINTRESOURCEW(3), image(2)},
        {RT_ICON, MAKEINTRESOURCEW(4), image(3)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(IS_INTRESOURCE(row.name)
                         ? std::to_string(reinterpret_cast<uintptr_t>(row.name))
                         : fs::path(row.name).string());
        std::string bytes;
        ASSERT_TRUE(bytesOf(row.type, row.name, bytes));
        EXPECT_EQ(bytes.size(), row.bytes.size());
        EXPECT_TRUE(bytes == row.bytes);
    }
    // The icon group lists its four images as RT_ICON 1 to 4, 16 to 64 pixels.
    std::string directory;
    ASSERT_TRUE(bytesOf(RT_GROUP_ICON, L"AICO", directory));
    ASSERT_EQ(directory.size(), 6u + 4 * 14);
    EXPECT_EQ(directory[4], 4);  // image count
    for (int i = 0; i < 4; ++i) {
        const auto* entry = reinterpret_cast<const unsigned char*>(directory.data()) + 6 + 14 * i;
        EXPECT_EQ(entry[0], 16 * (i + 1)) << i;             // width
        EXPECT_EQ(entry[12] | entry[13] << 8, i + 1) << i;  // image id
    }
    FreeLibrary(exe);
}

// While the build holds a page open, no other open reaches it: not another
// name of it (letter case differs), not a reader sharing everything.
TEST(Win32Files, HeldPageCannotBeReopened) {
    TempFolder folder;
    WriteBytesTo(folder.Path / "templates" / "site.header.html", "head");
    WriteBytesTo(folder.Path / "templates" / "site.footer.html", "foot");
    WriteBytesTo(folder.Path / "site.build.txt", "PAGENAME:One\r\nGHOST:PAGE1.HTML\r\n#\r\n");
    Text message;
    SiteName.clear();
    EXPECT_FALSE(BuildScript(folder.Text() + "site.build.txt", message));
    EXPECT_EQ(WithoutWarnings(message),
              folder.Text() + "site.build.txt\r\rGenerated 1 webpages + index" +
                  "\r\rProblems:\rcannot write " + folder.Text() + "PAGE1.HTML");
    EXPECT_EQ(ReadBytes(folder.Path / "page1.html"), "head\r\nfoot\r\n");

    OutputFile page;
    ASSERT_TRUE(OpenOutputFile(folder.Text() + "page2.html", page));
    HANDLE reader = CreateFileW((folder.Path / "PAGE2.html").wstring().c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    const DWORD refusal = GetLastError();
    EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(refusal, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    Text bytes = "kept";
    EXPECT_FALSE(ReadFileBytes(folder.Text() + "Page2.HTML", bytes));
    EXPECT_EQ(bytes, "kept");
    EXPECT_TRUE(CloseOutputFile(page));
}

// A file another program holds unshared cannot be read, written or deleted.
TEST(Win32Files, FileHeldByAnotherProgram) {
    TempFolder folder;
    MakeFile(folder.Path / "site.header.html", "held");
    HANDLE other = CreateFileW((folder.Path / "site.header.html").wstring().c_str(), GENERIC_READ,
                               0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    Text bytes = "kept";
    EXPECT_FALSE(ReadFileBytes(folder.Text() + "site.header.html", bytes));
    EXPECT_EQ(bytes, "kept");
    OutputFile file;
    EXPECT_FALSE(OpenOutputFile(folder.Text() + "site.header.html", file));
    EXPECT_FALSE(CloseOutputFile(file));
    EXPECT_FALSE(RemoveFile(folder.Text() + "site.header.html"));
    CloseHandle(other);
    EXPECT_EQ(ReadBytes(folder.Path / "site.header.html"), "held");
}

// A read-only file is read (through the read-only retry where read+write
// access is refused). As the tests run as root, Wine would let a read-only
// page be written; an unwritable page is a folder in the whole builds.
TEST(Win32Files, ReadOnlyFileIsRead) {
    TempFolder folder;
    MakeFile(folder.Path / "site.footer.html", "footer");
    SetAttributes(folder.Path / "site.footer.html", FILE_ATTRIBUTE_READONLY);
    Text bytes;
    EXPECT_TRUE(ReadFileBytes(folder.Text() + "site.footer.html", bytes));
    EXPECT_EQ(bytes, "footer");
    SetAttributes(folder.Path / "site.footer.html", FILE_ATTRIBUTE_NORMAL);
}

// Names are found whatever the letter case of the name on disk: folders,
// templates and pictures.
TEST(Win32Files, LetterCaseOfNames) {
    TempFolder folder;
    fs::create_directories(folder.Path / "IMG");
    fs::create_directories(folder.Path / "TEMPLATES");
    MakeFile(folder.Path / "IMG" / "mysoft1_LOGO.PNG");
    MakeFile(folder.Path / "IMG" / "MYSOFT1_Img2.png");
    MakeFile(folder.Path / "IMG" / "mysoft1_img1.PNG");
    MakeFile(folder.Path / "TEMPLATES" / "SITE.HEADER.HTML", "<img src=PAGEICON>");
    MakeFile(folder.Path / "TEMPLATES" / "Site.Footer.Html", "PAGENEXT");
    EXPECT_EQ(FirstFileMatch(folder.Text() + "img\\MySoft1_logo.*"), "mysoft1_LOGO.PNG");
    EXPECT_EQ(ListFiles(folder.Text() + "img\\MySoft1_img*.*"),
              (std::vector<Text>{"MYSOFT1_Img2.png", "mysoft1_img1.PNG"}));

    WriteBytesTo(folder.Path / "site.build.txt", "PAGENAME:MySoft1\r\nINLINEIMAGE\r\n#\r\n");
    Text message;
    SiteName.clear();
    EXPECT_TRUE(BuildScript(folder.Text() + "site.build.txt", message));
    EXPECT_EQ(ReadBytes(folder.Path / "page1.html"),
              "<img src=\"img/mysoft1_LOGO.PNG\">\r\n"
              "<img src=\"img/MYSOFT1_Img2.png\" alt=\"\">\r\n"
              "<img src=\"img/mysoft1_img1.PNG\" alt=\"\">\r\n"
              "\"page1.html\"\r\n");
}

// Hidden and system files, like folders, are in no listing and never
// deleted.
TEST(Win32Files, HiddenAndSystemFilesLeftAlone) {
    TempFolder folder;
    fs::create_directories(folder.Path / "img" / "a_img4.png");
    for (const char* name : {"a_img1.png", "a_img2.png", "a_img3.png", "a_img5.png"})
        MakeFile(folder.Path / "img" / name);
    SetAttributes(folder.Path / "img" / "a_img2.png", FILE_ATTRIBUTE_HIDDEN);
    SetAttributes(folder.Path / "img" / "a_img3.png", FILE_ATTRIBUTE_SYSTEM);
    const Text img = folder.Text() + "img\\";
    EXPECT_EQ(ListFiles(img + "a_img*.*"), (std::vector<Text>{"a_img1.png", "a_img5.png"}));
    for (const char* pattern : {"a_img2.*", "a_img3.*", "a_img4.*"})
        EXPECT_EQ(FirstFileMatch(img + pattern), "") << pattern;
    std::vector<Text> names;
    ASSERT_TRUE(ListFolder(img, names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<Text>{"a_img1.png", "a_img5.png"}));

    EXPECT_FALSE(RemoveFile(img + "a_img2.png"));
    EXPECT_FALSE(RemoveFile(img + "a_img3.png"));
    EXPECT_FALSE(RemoveFile(img + "a_img4.png"));
    EXPECT_TRUE(RemoveFile(img + "a_img1.png"));
    EXPECT_TRUE(fs::exists(folder.Path / "img" / "a_img2.png"));
    EXPECT_TRUE(fs::exists(folder.Path / "img" / "a_img3.png"));
    EXPECT_TRUE(fs::exists(folder.Path / "img" / "a_img4.png"));
    EXPECT_FALSE(fs::exists(folder.Path / "img" / "a_img1.png"));
    SetAttributes(folder.Path / "img" / "a_img2.png", FILE_ATTRIBUTE_NORMAL);
    SetAttributes(folder.Path / "img" / "a_img3.png", FILE_ATTRIBUTE_NORMAL);
}

// MatchesPattern, which the build's folder cache uses, gives exactly the
// names that FindFirstFileW gives for the patterns of the build: a stem
// and "_logo.*", "_img*.*", "_screenshot*.*" or ".*".
TEST(MatchesPattern, AgreesWithFindFirstFile) {
    TempFolder folder;
    const wchar_t* names[] = {
        L"MySoft1_logo.png",
        L"MySoft1_logo",
        L"MySoft1_logo2.png",
        L"MySoft1_logo.tar.gz",
        L"x_img1.png",
        L"X_IMG10.PNG",
        L"x_img",
        L"x_img_notes.txt",
        L"x_imh1.png",
        L"x_screenshot1.jpg",
        L"x_screenshot",
        L"xx_screenshot1.png",
        L"demo.png",
        L"demo",
        L"demonstration.png",
        L"demo.x.y",
        L" spaced_logo.gif",
        L"My Soft_img1.png",
        L"v1.0_logo",
        L"v1.0_logo.png",
        L"\u00c9t\u00e9_img1.png",
        L"\u00e9t\u00e9_img.png.bak",
    };
    for (const wchar_t* name : names)
        MakeFile(folder.Path / name);
    std::vector<Text> listed;
    ASSERT_TRUE(ListFolder(folder.Text(), listed));
    ASSERT_EQ(listed.size(), std::size(names));
    const char* patterns[] = {
        "MySoft1_logo.*", "mysoft1_LOGO.*",   "x_img*.*",       "X_IMG*.*",    "x_screenshot*.*",
        "demo.*",         " spaced_logo.*",   "My Soft_img*.*", "v1.0_logo.*", "*_logo.*",
        "x_img?.*",       "\xe9T\xc9_img*.*", "_logo.*",        ".*",
    };
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        std::vector<Text> matched;
        for (const Text& name : listed) {
            if (MatchesPattern(name, pattern)) matched.push_back(name);
        }
        std::sort(matched.begin(), matched.end());
        EXPECT_EQ(ListFiles(folder.Text() + pattern), matched);
    }
}

// A script saved as UTF-8 names its files in UTF-8, any other in the system
// code page; the build converts every path with that code page, the
// project folder's own "\u00e9" included, and its message holds the paths so.
// Afterwards names are converted with the system code page again.
TEST(Win32Names, BuildUsesTheScriptsCodePage) {
    if (GetACP() != 1252) GTEST_SKIP() << "needs system code page 1252, not " << GetACP();
    const struct {
        const char* encoding;
        std::string name;     // the page name, as the script's bytes
        std::wstring onDisk;  // the same name on disk
        UINT codePage;        // the build's
    } rows[] = {
        {"UTF-8", "Caf\xc3\xa9", L"Caf\u00e9", CP_UTF8},
        {"code page 1252", "Caf\xe9", L"Caf\u00e9", CP_ACP},
        {"UTF-8 beyond code page 1252", "\xce\xa9mega", L"\u03a9mega", CP_UTF8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.encoding);
        TempFolder temp;
        const fs::path project = temp.Path / L"Caf\u00e9 site";
        fs::create_directories(project / "img");
        fs::create_directories(project / "templates");
        for (const wchar_t* suffix : {L"_logo.png", L"_screenshot1.png", L"_screenshot2.png"})
            MakeFile(project / "img" / (row.onDisk + suffix));
        MakeFile(project / "templates" / "site.header.html", "<img src=PAGEICON>");
        MakeFile(project / "templates" / "site.footer.html", "");
        MakeFile(project / "site.build.txt",
                 "PAGENAME:" + row.name + "\r\nSCREENSHOT\r\nGHOST:" + row.name + ".html\r\n#\r\n");
        const std::string systemFolder = Narrow(project.wstring() + L"\\", CP_ACP);
        const std::string buildFolder = Narrow(project.wstring() + L"\\", row.codePage);

        Text message;
        SiteName.clear();
        EXPECT_TRUE(BuildScript(systemFolder + "site.build.txt", message));
        EXPECT_EQ(WithoutWarnings(message),
                  buildFolder + "site.build.txt\r\rGenerated 1 webpages + index");
        const std::string page = ReadBytes(project / "page1.html");
        EXPECT_EQ(page.substr(0, page.find('\n') + 1),
                  "<img src=\"img/" + row.name + "_logo.png\">\r\n");
        for (const char* shot : {"_screenshot1.png", "_screenshot2.png"}) {
            EXPECT_NE(page.find("<img src=\"img/" + row.name + shot + "\" alt=\"\">"),
                      std::string::npos)
                << shot;
        }
        EXPECT_NE(ReadBytes(project / "index.html")
                      .find("src=\"img/" + row.name + "_logo.png\" alt=\"\" />" + row.name + "<"),
                  std::string::npos);
        EXPECT_TRUE(fs::exists(project / (row.onDisk + L".html")));

        EXPECT_TRUE(PathExists(systemFolder + "site.build.txt"));
        if (row.codePage == CP_UTF8) {
            EXPECT_FALSE(PathExists(buildFolder + "site.build.txt"));
        }
    }
}

// The code page of names is each thread's own: a build of a UTF-8 script on
// another thread (the watcher's) leaves this one's names, the console's
// input among them, in the system code page.
TEST(Win32Names, Utf8NamesHoldForTheirThreadAlone) {
    if (GetACP() != 1252) GTEST_SKIP() << "needs system code page 1252, not " << GetACP();
    const char* utf8 = "Caf\xc3\xa9";
    std::promise<void> set;
    std::promise<void> seen;
    Text other;
    std::thread builder([&] {
        UseUtf8Names(true);
        set.set_value();
        seen.get_future().wait();
        other = TextFromUtf8(utf8, "?");
        UseUtf8Names(false);
    });
    set.get_future().wait();
    EXPECT_EQ(TextFromUtf8(utf8, "?"), "Caf\xe9");
    seen.set_value();
    builder.join();
    EXPECT_EQ(other, utf8);
}

// Only the first 255 characters of a path are looked at.
TEST(PathExists, FirstTwoHundredFiftyFiveCharacters) {
    TempFolder folder;
    const Text base = folder.Text();
    ASSERT_LT(base.size(), 200u);
    const Text name(255 - base.size(), 'n');
    MakeFile(folder.Path / name);
    EXPECT_TRUE(PathExists(base + name));
    EXPECT_TRUE(PathExists(base + name + "\\not\\there"));
    EXPECT_FALSE(PathExists(base + name.substr(1) + "x"));
}

TEST(Win32Folders, ExeFolderHoldsTheProgram) {
    const Text exe = ExeFolder();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.back(), '\\');
    EXPECT_TRUE(PathExists(exe + "pagloom_tests.exe"));
    const Text current = CurrentFolder();
    ASSERT_FALSE(current.empty());
    EXPECT_TRUE(current.back() != '\\' || current.size() == 3);  // "C:\" keeps it
}

// The help document's folders: the program's own, then
// %LOCALAPPDATA%\pagloom\ when that is set.
TEST(Win32Folders, UserDocumentFolders) {
    wchar_t saved[MAX_PATH + 1] = {};
    const DWORD had = GetEnvironmentVariableW(L"LOCALAPPDATA", saved, MAX_PATH);
    SetEnvironmentVariableW(L"LOCALAPPDATA", L"C:\\users\\me\\AppData\\Local");
    EXPECT_EQ(UserDocumentFolders(),
              (std::vector<Text>{ExeFolder(), "C:\\users\\me\\AppData\\Local\\pagloom\\"}));
    SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
    EXPECT_EQ(UserDocumentFolders(), std::vector<Text>{ExeFolder()});
    if (had > 0) SetEnvironmentVariableW(L"LOCALAPPDATA", saved);
}

// A piped line that is UTF-8 with a byte above 127 is read as UTF-8, as a
// script is; other bytes are the system code page's.
TEST(Win32Console, PipedLineOfUtf8) {
    EXPECT_EQ(TextFromPipedLine("\xc3\x9c"
                                "bung/Caf\xc3\xa9"),
              TextFromWide(L"\u00dcbung/Caf\u00e9"));
    EXPECT_EQ(TextFromPipedLine("\xdc"
                                "bung/Caf\xe9"),
              "\xdc"
              "bung/Caf\xe9");
    EXPECT_EQ(TextFromPipedLine("plain/ascii"), "plain/ascii");
    EXPECT_EQ(TextFromPipedLine(""), "");
}

// The publish's client gets each argument as it was, by the C runtime's
// splitting of its command line.
TEST(Win32Processes, CommandLineKeepsEveryArgument) {
    const std::vector<Text> arguments = {"C:\\Windows\\System32\\OpenSSH\\sftp.exe",
                                         "-b",
                                         "-",
                                         "",
                                         "a b",
                                         "say \"hi\"",
                                         "C:\\end\\",
                                         "C:\\a b\\",
                                         "back\\\\\"quote",
                                         "ann@example.org"};
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(WinCommandLineOf(arguments).c_str(), &count);
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(count, static_cast<int>(arguments.size()));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(TextFromWide(split[i]), arguments[static_cast<size_t>(i)]) << i;
    LocalFree(split);
}

// A client on the PATH is found with ".exe" added; the system's own place
// is tried first (SftpClientCandidates).
TEST(Win32Processes, FindsProgramsOnThePath) {
    TempFolder folder;
    MakeFile(folder.Path / "sftp.exe");
    const wchar_t* saved = _wgetenv(L"PATH");
    const std::wstring old = saved != nullptr ? saved : L"";
    _wputenv_s(L"PATH", (L"C:\\nowhere;" + folder.Path.wstring()).c_str());
    Text found;
    EXPECT_TRUE(FindProgram("sftp", found));
    EXPECT_EQ(fs::path(found), folder.Path / "sftp.exe");
    EXPECT_FALSE(FindProgram("ssh-nothing", found));
    _wputenv_s(L"PATH", old.c_str());
}

}  // namespace

#endif  // _WIN32
