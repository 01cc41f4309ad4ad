// The console program as a user drives it: its arguments and the command
// lines it reads, with what it prints on standard output and standard error
// and its exit status.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <sys/wait.h>

#include <cstdlib>

#include "support/temp_project.h"

namespace {

struct Session {
    std::string Out;
    std::string Err;
    int Status = -1;
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the program in the folder with the argument (none when empty) and the
// input lines; the environment is changed by env(1)'s arguments when given.
Session RunConsole(const fs::path& folder, const std::string& argument, const std::string& input,
                   const std::string& program = PAGLOOM_EXE, const std::string& env = "") {
    TempFolder io;
    WriteBytesTo(io.Path / "in", input);
    std::string command = "cd ";
    command += Quoted(folder.string()) + " && ";
    if (!env.empty()) command += "env " + env + ' ';
    command += Quoted(program);
    if (!argument.empty()) command += ' ' + Quoted(argument);
    command += " <" + Quoted((io.Path / "in").string()) + " >" +
               Quoted((io.Path / "out").string()) + " 2>" + Quoted((io.Path / "err").string());
    Session session;
    const int status = std::system(command.c_str());
    session.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    session.Out = ReadBytes(io.Path / "out");
    session.Err = ReadBytes(io.Path / "err");
    return session;
}

// A script that does not exist: the usual "No such file" line, then the
// usage message naming the console program; status 2.
TEST(Console, MissingScriptGivesUsage) {
    TempFolder folder;
    const std::string missing = folder.Text() + "missing.txt";
    const Session session = RunConsole(folder.Path, missing, "");
    EXPECT_EQ(session.Status, 2);
    EXPECT_EQ(session.Out, "");
    EXPECT_EQ(session.Err, "pagloom: " + missing +
                               ": No such file or directory\nIncorrect usage of command line:\n"
                               " - SCRIPT = \"" +
                               missing + "\"\n\nGood usage: \"pagloom MyScript.TXT\"\n");
}

// A line that is no command names the commands once on standard error; an
// empty line says nothing.
TEST(Console, UnknownCommandNamesTheCommands) {
    TempFolder folder;
    const Session session = RunConsole(folder.Path, "", "bulid\n\n  \nq\n");
    EXPECT_EQ(session.Status, 0);
    EXPECT_EQ(session.Out, "");
    EXPECT_EQ(session.Err,
              "pagloom: unknown command; the commands are 1 or help, 2 or new, 3 or build, 4 or "
              "serve, 5 or publish (5 -n: what it would send), q or quit\n");
}

// After a new project, a build takes the script just created without
// asking. A bare name is laid out in the current folder, which the message
// names.
TEST(Console, NewProjectThenBuildTakesItsScript) {
    TempFolder folder;
    const std::string current = fs::canonical(folder.Path).string() + "/";
    const Session session = RunConsole(folder.Path, "", "2\nacme\n3\n");
    EXPECT_EQ(session.Status, 0) << session.Err;
    EXPECT_EQ(session.Out, "Project \"acme\" created in\n" + current +
                               "\nacme.build.txt\n\nGenerated 3 webpages + index\n");
    EXPECT_EQ(session.Err, "");
    for (const char* page : {"page1.html", "page2.html", "page3.html", "index.html"}) {
        EXPECT_TRUE(fs::exists(folder.Path / page)) << page;
    }
    EXPECT_NE(ReadBytes(folder.Path / "index.html").find("src=\"img/acme.png\""),
              std::string::npos);
}

// "4" or "serve" builds the script just created, names the address it
// serves on standard output (a pipe here: the line must be there at once)
// and ends with "q" or the end of input; no rebuild follows for what the
// build itself wrote.
TEST(Console, ServeNamesItsAddressUntilQuit) {
    setenv("PAGLOOM_NO_BROWSER", "1", 1);
    for (const char* input : {"2\nacme\n4\nq\n", "2\nacme\nserve\n"}) {
        SCOPED_TRACE(input);
        TempFolder folder;
        const std::string current = fs::canonical(folder.Path).string() + "/";
        const Session session = RunConsole(folder.Path, "", input);
        EXPECT_EQ(session.Status, 0) << session.Err;
        EXPECT_EQ(session.Err, "");
        const std::string built = "Project \"acme\" created in\n" + current +
                                  "\nacme.build.txt\n\nGenerated 3 webpages + index\n";
        ASSERT_EQ(session.Out.substr(0, built.size()), built);
        // The new project's warnings, then the address, last and once.
        const std::string served = session.Out.substr(built.size());
        const std::string prefix = "Serving http://127.0.0.1:";
        const std::string suffix = "/ (q to stop)\n";
        const size_t line = served.find(prefix);
        ASSERT_NE(line, std::string::npos) << served;
        EXPECT_TRUE(line == 0 || served.compare(0, 11, "\nWarnings:\n") == 0) << served;
        const std::string rest = served.substr(line + prefix.size());
        ASSERT_GT(rest.size(), suffix.size()) << served;
        const std::string port = rest.substr(0, rest.size() - suffix.size());
        EXPECT_EQ(rest.substr(port.size()), suffix);
        EXPECT_EQ(port.find_first_not_of("0123456789"), std::string::npos) << served;
        EXPECT_GE(std::atoi(port.c_str()), 8470);
        EXPECT_TRUE(fs::exists(folder.Path / "index.html"));
    }
}

// A stand-in for xdg-open that ends with the status given, in a folder to
// put first on PATH.
void WriteViewer(const fs::path& folder, int status) {
    WriteBytesTo(folder / "xdg-open", "#!/bin/sh\nexit " + std::to_string(status) + "\n");
    fs::permissions(folder / "xdg-open", fs::perms::owner_all);
}

// The help command writes the document into the user's cache, never beside
// the program (an installed program's folder is the system's), names it,
// and says so when the system's opener fails. A relative XDG_CACHE_HOME is
// no cache folder.
TEST(Console, HelpGoesIntoTheUsersCache) {
    const struct {
        const char* Cache;  // XDG_CACHE_HOME below the test folder, "rel" as it is, or none
        const char* Folder;
        int ViewerStatus;
        const char* Said;
    } rows[] = {
        {nullptr, "home/.cache/pagloom/", 0, ""},
        {"xdg", "xdg/pagloom/", 0, ""},
        {"rel", "home/.cache/pagloom/", 0, ""},
        {nullptr, "home/.cache/pagloom/", 3,
         "\nThe system could not open it: open it with a word processor."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Folder + std::string(" ") + std::to_string(row.ViewerStatus));
        TempFolder folder;
        const std::string root = folder.Text();
        fs::create_directories(folder.Path / "bin");
        const fs::path program = folder.Path / "bin" / "pagloom";
        fs::copy_file(PAGLOOM_EXE, program);
        WriteViewer(folder.Path / "bin", row.ViewerStatus);
        std::string env = "-u XDG_CACHE_HOME PATH=" + Quoted(root + "bin:/usr/bin:/bin") +
                          " HOME=" + Quoted(root + "home");
        if (row.Cache) {
            const std::string cache = row.Cache;
            env += " XDG_CACHE_HOME=" + Quoted(cache == "rel" ? cache : root + cache);
        }
        const Session session = RunConsole(folder.Path, "", "1\n", program.string(), env);
        EXPECT_EQ(session.Status, 0) << session.Err;
        const std::string document = root + row.Folder + "pagloom help.rtf";
        EXPECT_EQ(session.Out, "The help document is " + document + row.Said + "\n");
        EXPECT_EQ(ReadBytes(document).size(), 16581u);
        EXPECT_FALSE(fs::exists(folder.Path / "bin" / "pagloom help.rtf"));
    }
}

// A help document that cannot be written is a problem: named in a message,
// and the status is 1.
TEST(Console, HelpThatCannotBeWrittenIsAProblem) {
    TempFolder folder;
    fs::create_directories(folder.Path / "pagloom" / "pagloom help.rtf");  // in the way
    const Session session =
        RunConsole(folder.Path, "", "1\n", PAGLOOM_EXE, "XDG_CACHE_HOME=" + Quoted(folder.Text()));
    EXPECT_EQ(session.Status, 1);
    EXPECT_EQ(session.Out, "cannot write " + folder.Text() + "pagloom/pagloom help.rtf\n");
}

// What pagloom --help prints.
std::string HelpOf() {
    TempFolder folder;
    return RunConsole(folder.Path, "--help", "").Out;
}

// The help text names what the program does, its synopsis, every command,
// the environment variables, the exit statuses, and where the help document
// (the user's cache) and the manual page are.
TEST(Console, HelpTextNamesCommandsAndVariables) {
    TempFolder folder;
    const Session session = RunConsole(folder.Path, "--help", "", PAGLOOM_EXE,
                                       "-u XDG_CACHE_HOME HOME=" + Quoted(folder.Path.string()));
    EXPECT_EQ(session.Status, 0);
    EXPECT_EQ(session.Err, "");
    const std::string& help = session.Out;
    EXPECT_EQ(help.rfind("pagloom " PAGLOOM_VERSION " builds a static", 0), 0u) << help;
    for (const char* needle :
         {"Usage: pagloom [SCRIPT]\n", "pagloom --version\n", "pagloom --help | -h\n",
          "\n  1, help ", "\n  2, new ", "\n  3, build ", "\n  4, serve ", "\n  5, publish ",
          "\n  q, quit ", "\n  PAGLOOM_NO_BROWSER ", "\n  PAGLOOM_WATCH_POLL ", "Exit status: 0 ",
          "1 when a command listed problems", "2 when the script named does not exist",
          "\"pagloom help.rtf\"", "The manual page: man pagloom.\n"}) {
        EXPECT_NE(help.find(needle), std::string::npos) << needle << "\n" << help;
    }
    EXPECT_NE(help.find("\n  " + folder.Text() + ".cache/pagloom/\n"), std::string::npos) << help;
    EXPECT_EQ(help.find("Incorrect usage"), std::string::npos);
}

// "--version", "--help" and "-h" as the whole argument text print on
// standard output and read no command; a file of that name is a script like
// any other, and any other spelling names a missing script.
TEST(Console, VersionAndHelpUnlessAFileHasThatName) {
    const auto usage = [](const std::string& tail) {
        return "Incorrect usage of command line:\n - SCRIPT = \"" + tail +
               "\"\n\nGood usage: \"pagloom MyScript.TXT\"\n";
    };
    const struct {
        const char* Argument;
        const char* Script;  // a file in the current folder, or none
        std::string Out;
        std::string Err;
        int Status;
    } rows[] = {
        {"--version", nullptr, "pagloom " PAGLOOM_VERSION "\n", "", 0},
        {" --version ", nullptr, "pagloom " PAGLOOM_VERSION "\n", "", 0},
        {"--help", nullptr, HelpOf(), "", 0},
        {"-h", nullptr, HelpOf(), "", 0},
        {"--Version", nullptr, "",
         "pagloom: --Version: No such file or directory\n" + usage("--Version"), 2},
        {"--help me", nullptr, "",
         "pagloom: --help me: No such file or directory\n" + usage("--help me"), 2},
        {"--version", "--version", "--version\n\nGenerated 1 webpages + index\n", "", 0},
        {"-h", "-h", "-h\n\nGenerated 1 webpages + index\n", "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Argument) + (row.Script ? " (a file)" : ""));
        TempFolder folder;
        if (row.Script) {
            const std::string name = row.Script;
            WriteBytesTo(folder.Path / name, "WEBSITE:S\r\nPAGENAME:one\r\n#\r\n");
            for (const char* kind : {".header.html", ".footer.html", ".donate+download.html"})
                WriteBytesTo(folder.Path / "templates" / (name + kind), "");
            // The page's logo and the site icon: a build with nothing to warn of.
            WriteBytesTo(folder.Path / "img" / "one_logo.png", "");
            WriteBytesTo(folder.Path / "img" / (name + ".png"), "");
        }
        const Session session = RunConsole(folder.Path, row.Argument, "");
        EXPECT_EQ(session.Status, row.Status);
        EXPECT_EQ(session.Out, row.Out);
        EXPECT_EQ(session.Err, row.Err);
        EXPECT_EQ(fs::exists(folder.Path / "page1.html"), row.Script != nullptr);
    }
}

}  // namespace

#endif  // !_WIN32
