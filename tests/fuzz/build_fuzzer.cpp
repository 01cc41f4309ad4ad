// A whole build per input: the input is split into a site script and a small
// project (templates, picture names, included bodies, other files and
// folders), laid out in a fresh project folder inside a sandbox, and built.
// After the build the invariants below must hold; a broken one aborts, so
// the fuzzer keeps the input and the corpus replay fails.
//
// Input format: the script comes first; every line that begins with "%%%"
// starts a section of the project (the line break before it belongs to the
// marker line):
//   %%%header  %%%footer  %%%download   the three templates (absent: missing)
//   %%%include NAME                     templates/NAME with the content
//   %%%img                              one empty picture file per line, in img/
//   %%%file NAME                        NAME in the project with the content
//   %%%folder NAME                      a folder NAME in the project
//   %%%notemplates                      no templates folder at all
//   %%%relative  %%%backslash           the script named relative to the
//                                       current folder, or with "\" separators
//   %%%faults OPEN WRITE CLOSE READ [full]
//                                       (build_fuzzer_faults only) the N-th output
//                                       open, write, close and read fail (0: none);
//                                       "full": every write after the failed one too
// Names are laid out inside the project only: "\" counts as "/", and empty,
// "." and ".." components are dropped.
//
// Invariants after each build:
// - nothing outside the project folder was created, changed or removed (the
//   project lies inside a sandbox of canary files and sibling folders, which
//   is also the current folder);
// - no file of the project is left open;
// - the templates filled without their plans give the same files and message;
// - every page the walk started (page1.html up to the number of page lines
//   met) and index.html exist and end with CR LF, unless a "cannot write"
//   problem names them;
// - a script that begins as UTF-16 does, a script that holds a zero byte
//   (no text: told with the line of its first one), or a build that starts
//   without one of the templates it needs, writes nothing: the message is
//   the script's path and those problems only, and the project is as it was;
// - a build with more warnings than its message shows writes them all to
//   site.warnings.txt, named by the message's last line; one with fewer
//   leaves no such file;
// - otherwise the message is the completion text, the count of "PAGENAME:" in the
//   script, then optionally "\r\rProblems:" and at most 20 CR-led problem
//   lines, each once, then "... and N more" for the rest.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "builder/build_state.h"
#ifdef PAGLOOM_FUZZ_FAULTS
#include "tests/faults/platform_faults.h"
#endif

namespace fs = std::filesystem;

namespace {

struct ProjectFile {
    std::string Name;  // relative to the project, with "/"
    std::string Bytes;
};

struct FuzzProject {
    std::string Script;
    std::vector<ProjectFile> Files;
    std::vector<std::string> Folders;
    bool Templates = true;
    bool Relative = false;
    bool Backslash = false;
    long long FailAt[4] = {0, 0, 0, 0};  // open, write, close, read
    bool DiskFull = false;
};

struct Sandbox {
    fs::path Base;     // the sandbox, removed at exit
    fs::path Outer;    // the project's parent and the current folder
    fs::path Project;  // emptied before every input
    std::map<std::string, std::string> Snapshot;
};

constexpr size_t kMaxComponents = 4;
constexpr size_t kMaxComponentLength = 200;
constexpr size_t kMaxFiles = 64;

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "\n*** build invariant broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// A name from the input, made safe to lay out: components joined by "/",
// without empty, "." or ".." ones; empty when nothing is left.
std::string LayoutName(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    std::replace(name.begin(), name.end(), '\0', '_');
    std::string safe;
    size_t components = 0;
    size_t start = 0;
    while (start <= name.size() && components < kMaxComponents) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string component = name.substr(start, std::min(end - start, kMaxComponentLength));
        start = end + 1;
        if (component.empty() || component == "." || component == "..") continue;
        if (!safe.empty()) safe += '/';
        safe += component;
        ++components;
    }
    return safe;
}

void AddFile(FuzzProject& project, const std::string& name, const std::string& bytes) {
    const std::string safe = LayoutName(name);
    if (!safe.empty() && project.Files.size() < kMaxFiles) project.Files.push_back({safe, bytes});
}

void AddSection(FuzzProject& project, const std::string& marker, const std::string& content) {
    const size_t space = marker.find(' ');
    std::string kind = marker.substr(0, space);
    const std::string argument =
        space == std::string::npos ? std::string() : marker.substr(space + 1);
    if (!kind.empty() && kind.back() == '\r') kind.pop_back();
    if (kind == "header" || kind == "footer" || kind == "download") {
        const std::string suffix = kind == "download" ? "donate+download" : kind;
        AddFile(project, "templates/site." + suffix + ".html", content);
    } else if (kind == "include") {
        AddFile(project, "templates/" + argument, content);
    } else if (kind == "img") {
        size_t start = 0;
        while (start < content.size()) {
            size_t end = content.find('\n', start);
            if (end == std::string::npos) end = content.size();
            std::string name = content.substr(start, end - start);
            if (!name.empty() && name.back() == '\r') name.pop_back();
            if (!name.empty()) AddFile(project, "img/" + name, std::string());
            start = end + 1;
        }
    } else if (kind == "file") {
        AddFile(project, argument, content);
    } else if (kind == "folder") {
        const std::string safe = LayoutName(argument);
        if (!safe.empty()) project.Folders.push_back(safe);
    } else if (kind == "notemplates") {
        project.Templates = false;
    } else if (kind == "relative") {
        project.Relative = true;
    } else if (kind == "backslash") {
        project.Backslash = true;
    } else if (kind == "faults") {
        size_t at = 0;
        for (long long& n : project.FailAt) {
            while (at < argument.size() && argument[at] == ' ')
                ++at;
            n = 0;
            while (at < argument.size() && argument[at] >= '0' && argument[at] <= '9' && n < 100000)
                n = n * 10 + (argument[at++] - '0');
        }
        project.DiskFull = argument.find("full") != std::string::npos;
    }
}

FuzzProject SplitInput(const std::string& input) {
    FuzzProject project;
    std::vector<size_t> markers;  // where each "%%%" stands
    if (input.compare(0, 3, "%%%") == 0) markers.push_back(0);
    for (size_t at = input.find("\n%%%"); at != std::string::npos; at = input.find("\n%%%", at + 1))
        markers.push_back(at + 1);
    const size_t scriptEnd =
        markers.empty() ? input.size() : (markers[0] == 0 ? 0 : markers[0] - 1);
    project.Script = input.substr(0, scriptEnd);
    for (size_t i = 0; i < markers.size(); ++i) {
        const size_t lineEnd = input.find('\n', markers[i]);
        const size_t next = i + 1 < markers.size() ? markers[i + 1] - 1 : input.size();
        const size_t markerEnd =
            std::min(lineEnd == std::string::npos ? input.size() : lineEnd, next);
        const std::string marker = input.substr(markers[i] + 3, markerEnd - markers[i] - 3);
        const std::string content =
            markerEnd < next ? input.substr(markerEnd + 1, next - markerEnd - 1) : std::string();
        AddSection(project, marker, content);
    }
    return project;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry of the sandbox but the project's contents: its kind, size,
// time and bytes. A folder's time changes when an entry is made or removed
// in it, so a file created and removed again is seen too.
std::map<std::string, std::string> TakeSnapshot(const Sandbox& sandbox) {
    std::map<std::string, std::string> snapshot;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(sandbox.Base, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) Broken("cannot walk the sandbox: " + error.message());
        const fs::path& path = it->path();
        if (path == sandbox.Project) {
            it.disable_recursion_pending();
            continue;
        }
        const fs::file_status status = it->symlink_status();
        std::string entry = std::to_string(static_cast<int>(status.type()));
        std::error_code timeError;
        entry += ' ';
        entry += std::to_string(fs::last_write_time(path, timeError).time_since_epoch().count());
        if (status.type() == fs::file_type::regular) {
            entry += ' ';
            entry += std::to_string(fs::file_size(path, timeError));
            entry += ' ';
            entry += ReadFile(path);
        }
        snapshot[path.string()] = entry;
    }
    return snapshot;
}

// True when the process holds a descriptor on a file of the sandbox. (Only
// these count: the fuzzer and the sanitizers keep descriptors of their own.)
bool HoldsSandboxFile(const Sandbox& sandbox) {
    const std::string base = sandbox.Base.string() + "/";
    std::error_code error;
    for (auto it = fs::directory_iterator("/proc/self/fd", error); it != fs::directory_iterator();
         it.increment(error)) {
        if (error) break;
        std::error_code linkError;
        const std::string target = fs::read_symlink(it->path(), linkError).string();
        if (!linkError && target.compare(0, base.size(), base) == 0) return true;
    }
    return false;
}

// The sandbox: canary files and sibling folders around the project, some
// named like the files a build writes, so that a write that escapes the
// project lands on one of them.
Sandbox& TheSandbox() {
    static Sandbox sandbox = [] {
        Sandbox made;
        std::error_code error;
        std::random_device seed;
        for (int attempt = 0; made.Base.empty() && attempt < 100; ++attempt) {
            const fs::path candidate =
                fs::temp_directory_path(error) / ("pagloom-fuzz-" + std::to_string(seed()));
            if (fs::create_directory(candidate, error)) made.Base = candidate;
        }
        if (made.Base.empty()) Broken("cannot make the sandbox");
        made.Outer = made.Base / "outer";
        made.Project = made.Outer / "project";
        WriteFile(made.Base / "canary.txt", "outside the project, two levels up\n");
        WriteFile(made.Base / "page1.html", "canary\n");
        WriteFile(made.Base / "escape.html", "canary\n");
        WriteFile(made.Outer / "canary.txt", "outside the project, one level up\n");
        WriteFile(made.Outer / "site.build.txt", "PAGENAME:decoy\n");
        WriteFile(made.Outer / "index.html", "canary\n");
        WriteFile(made.Outer / "page1.html", "canary\n");
        WriteFile(made.Outer / "escape.html", "canary\n");
        WriteFile(made.Outer / "outside.html", "canary\n");
        WriteFile(made.Outer / "templates" / "site.header.html", "canary\n");
        WriteFile(made.Outer / "templates" / "outside.html", "canary\n");
        WriteFile(made.Outer / "sibling" / "keep.txt", "canary\n");
        WriteFile(made.Outer / "sibling" / "templates" / "body.html", "canary\n");
        fs::create_directories(made.Outer / "empty-sibling");
        fs::create_directories(made.Project);
        fs::current_path(made.Outer, error);
        if (error) Broken("cannot enter the sandbox: " + error.message());
        made.Snapshot = TakeSnapshot(made);
        std::atexit([] {
            std::error_code ignored;
            fs::current_path("/", ignored);
            fs::remove_all(TheSandbox().Base, ignored);
        });
        return made;
    }();
    return sandbox;
}

void EmptyProject(const Sandbox& sandbox) {
    std::error_code error;
    for (auto it = fs::directory_iterator(sandbox.Project, error); it != fs::directory_iterator();
         it.increment(error)) {
        std::error_code ignored;
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(it->path(), ignored);
    }
    if (!fs::is_empty(sandbox.Project, error)) Broken("cannot empty the project folder");
}

void LayOut(const Sandbox& sandbox, const FuzzProject& project) {
    std::error_code ignored;
    if (project.Templates) fs::create_directories(sandbox.Project / "templates", ignored);
    for (const std::string& folder : project.Folders)
        fs::create_directories(sandbox.Project / folder, ignored);
    for (const ProjectFile& file : project.Files) {
        if (!project.Templates && file.Name.compare(0, 10, "templates/") == 0) continue;
        WriteFile(sandbox.Project / file.Name, file.Bytes);
    }
    WriteFile(sandbox.Project / "site.build.txt", project.Script);
}

size_t CountText(const std::string& text, const std::string& pattern) {
    size_t count = 0;
    for (size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + pattern.size()))
        ++count;
    return count;
}

bool BeginsWithText(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

const std::string kTemplateNaming = " (templates are named after the script)";

bool EndsWithText(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsNotTextProblem(const Text& problem) {
    return BeginsWithText(problem, "the script is not text (a NUL byte on line ");
}

// A UTF-16 script, a script that is no text, or a template missing at the
// start: nothing is written.
bool BuildsNothing(const BuildState& state) {
    const std::vector<Text>& problems = state.Problems.Lines;
    return !problems.empty() &&
           (problems[0] == ProblemScriptIsUtf16() || IsNotTextProblem(problems[0]) ||
            EndsWithText(problems[0], kTemplateNaming));
}

bool IsUnreadableScript(const BuildState& state) {
    const std::vector<Text>& problems = state.Problems.Lines;
    return problems.size() == 1 &&
           (problems[0] == ProblemCannotReadScript() || problems[0] == ProblemScriptIsAFolder());
}

// A script that holds a zero byte and does not begin as UTF-16 does is no
// text, told on the line of its first zero byte (one more than the LF
// bytes before it), unless it could not be read at all.
void CheckNotText(const std::string& script, const BuildState& state) {
    const size_t zero = script.find('\0');
    if (zero == std::string::npos || BeginsWithText(script, "\xFF\xFE") ||
        BeginsWithText(script, "\xFE\xFF") || IsUnreadableScript(state))
        return;
    const size_t line =
        1 + static_cast<size_t>(std::count(script.begin(), script.begin() + zero, '\n'));
    if (state.Problems.Lines != std::vector<Text>{ProblemScriptIsNotText(line)})
        Broken("a script with a zero byte is not told as no text on line " + std::to_string(line));
}

// The paths of the "cannot write" problems of the last build, made absolute
// and normal: a redirect page named ".\page1.html" that fails is a problem
// of page1.html too.
std::set<std::string> CannotWritePaths;

std::string NormalPath(const std::string& path) {
    std::error_code error;
    return fs::absolute(fs::path(path), error).lexically_normal().string();
}

void NoteCannotWrite(const BuildState& state) {
    CannotWritePaths.clear();
    const std::string prefix = "cannot write ";
    for (const Text& line : state.Problems.Lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            CannotWritePaths.insert(NormalPath(line.substr(prefix.size())));
        }
    }
}

bool CannotWrite(const BuildState&, const Text& path) {
    return CannotWritePaths.count(NormalPath(PlatformPathText(path))) != 0;
}

const char kWarningsFile[] = "site.warnings.txt";

// More warnings than the message shows, all written to the warnings file.
bool WarningsInFile(const BuildState& state) {
    return state.Warnings.Lines.size() > kProblemLinesShown &&
           !CannotWrite(state, state.ProjectFolder + kWarningsFile);
}

// The warnings file holds every warning, one a line, when the message
// cannot show them all, and is not there otherwise.
void CheckWarningsFile(const Sandbox& sandbox, const BuildState& state) {
    if (IsUnreadableScript(state) || BuildsNothing(state)) return;
    std::error_code error;
    const fs::path path = sandbox.Project / kWarningsFile;
    const bool there = fs::is_regular_file(path, error);
    if (state.Warnings.Lines.size() <= kProblemLinesShown) {
        if (there) Broken("a warnings file is left by a build whose message shows them all");
        return;
    }
    if (!WarningsInFile(state)) return;
    std::string all;
    for (const Text& line : state.Warnings.Lines)
        all += line + "\r\n";
    if (!there || ReadFile(path) != all) Broken("the warnings file does not hold every warning");
}

// The completion text, then the problems as the message shows them.
void CheckMessage(const std::string& scriptPath, const std::string& script, const Text& message,
                  bool complete, const BuildState& state) {
    const std::vector<Text>& problems = state.Problems.Lines;
    const bool unreadable =
        std::find(problems.begin(), problems.end(), ProblemCannotReadScript()) != problems.end() ||
        std::find(problems.begin(), problems.end(), ProblemScriptIsAFolder()) != problems.end();
    if (unreadable) {
        // Nothing is built: the message names that one problem.
        if (!IsUnreadableScript(state) || message != scriptPath + "\r\rProblems:\r" + problems[0])
            Broken("an unreadable script's message names more than that");
        return;
    }
    if (BuildsNothing(state)) {
        if (message != scriptPath + ProblemReport(state.Problems))
            Broken("a build that writes nothing says more than its problems");
        for (const Text& problem : problems) {
            if (problem != ProblemScriptIsUtf16() && !IsNotTextProblem(problem) &&
                !EndsWithText(problem, kTemplateNaming))
                Broken("a build that writes nothing has another problem: " + problem);
        }
        return;
    }
    const std::string head = scriptPath + "\r\rGenerated " +
                             std::to_string(CountText(script, "PAGENAME:")) + " webpages + index";
    if (!BeginsWithText(message, head)) Broken("message does not begin with: " + head);
    if (complete != problems.empty()) Broken("the result disagrees with the problem list");
    // The warnings close the message, as WarningReport words them; they
    // leave the build complete.
    const std::string warnings =
        WarningReport(state.Warnings, WarningsInFile(state) ? kWarningsFile : "");
    if (message.size() < head.size() + warnings.size() ||
        message.compare(message.size() - warnings.size(), warnings.size(), warnings) != 0) {
        Broken("the message does not end with its warnings");
    }
    const std::string rest =
        message.substr(head.size(), message.size() - head.size() - warnings.size());
    if (problems.empty()) {
        if (!rest.empty()) Broken("text after the completion message without problems");
        return;
    }
    if (!BeginsWithText(rest, "\r\rProblems:"))
        Broken("no \"Problems:\" after the completion text");
    std::vector<std::string> shown;
    size_t at = std::string("\r\rProblems:").size();
    while (at < rest.size()) {
        if (rest[at] != '\r') Broken("a problem line that does not begin with CR");
        const size_t end = std::min(rest.find('\r', at + 1), rest.size());
        shown.push_back(rest.substr(at + 1, end - at - 1));
        at = end;
    }
    const size_t listed = std::min<size_t>(problems.size(), 20);
    const size_t expectedLines = listed + (problems.size() > 20 ? 1 : 0);
    if (shown.size() != expectedLines) Broken("wrong number of problem lines");
    std::set<std::string> distinct;
    for (size_t i = 0; i < listed; ++i) {
        if (shown[i] != problems[i]) Broken("problem line differs from the list: " + shown[i]);
        if (!distinct.insert(shown[i]).second) Broken("problem listed twice: " + shown[i]);
        const bool known = shown[i] == ProblemCannotReadScript() ||
                           BeginsWithText(shown[i], "cannot read ") ||
                           BeginsWithText(shown[i], "cannot write ");
        if (!known) Broken("unknown problem: " + shown[i]);
    }
    for (const Text& problem : problems) {
        if (problem.find('\r') != Text::npos) Broken("a problem holds a CR");
    }
    if (problems.size() > 20 &&
        shown.back() != "... and " + std::to_string(problems.size() - 20) + " more") {
        Broken("wrong closing line: " + shown.back());
    }
}

void CheckOutput(const Sandbox& sandbox, const BuildState& state, const std::string& name) {
    if (CannotWrite(state, state.ProjectFolder + name)) return;
    const fs::path path = sandbox.Project / name;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) Broken(name + " missing and not reported");
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) {
        Broken(name + " does not end with CR LF and is not reported");
    }
}

void CheckPages(const Sandbox& sandbox, const std::string& script, const BuildState& state) {
    const size_t started = state.PageName.size();
    if (static_cast<long long>(started) != state.CurrentPage + 1) Broken("registry out of step");
    if (started > CountText(script, "PAGENAME:")) Broken("more pages started than counted");
    for (size_t page = 1; page <= started; ++page)
        CheckOutput(sandbox, state, "page" + std::to_string(page) + ".html");
    const bool unreadable = state.ScriptText.empty() && IsUnreadableScript(state);
    if (unreadable || BuildsNothing(state)) return;  // nothing is written
    CheckOutput(sandbox, state, "index.html");
}

struct BuildRun {
    bool Complete = false;
    Text Message;
    BuildState State;
    std::map<std::string, std::string> Before;  // the project as laid out
};

// Every regular file of the project, by its path below it with "/".
// The sitemaps and the feed of a site with SITEURL: date the pages by their
// files' times, and every build here lays the project out afresh: the
// times (2027-01-04T15:42:39Z) are left out of the comparisons.
bool IsDatedSiteFile(const std::string& name) {
    return name == "feed.xml" || (name.compare(0, 7, "sitemap") == 0 && name.size() >= 11 &&
                                  name.compare(name.size() - 4, 4, ".xml") == 0);
}
std::string WithoutTimes(std::string bytes) {
    constexpr char kShape[] = "0000-00-00T00:00:00Z";
    constexpr size_t kSize = sizeof kShape - 1;
    for (size_t at = 0; at + kSize <= bytes.size(); ++at) {
        bool matches = true;
        for (size_t k = 0; k < kSize && matches; ++k) {
            const char c = bytes[at + k];
            matches = kShape[k] == '0' ? c >= '0' && c <= '9' : c == kShape[k];
        }
        if (matches) bytes.replace(at, kSize, kShape);
    }
    return bytes;
}

std::map<std::string, std::string> ProjectTree(const Sandbox& sandbox) {
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(sandbox.Project, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        std::error_code kindError;
        if (it->is_regular_file(kindError)) {
            const std::string name =
                fs::relative(it->path(), sandbox.Project, kindError).generic_string();
            const std::string bytes = ReadFile(it->path());
            tree[name] = IsDatedSiteFile(name) ? WithoutTimes(bytes) : bytes;
        }
    }
    return tree;
}

// Lays the project out afresh and builds it, with the input's faults or
// without any.
BuildRun RunBuild(const Sandbox& sandbox, const FuzzProject& project, const std::string& scriptPath,
                  bool withFaults, const BuildOptions& options = {}) {
    EmptyProject(sandbox);
    LayOut(sandbox, project);
    BuildRun run;
    SiteName.clear();
    run.Before = ProjectTree(sandbox);
#ifdef PAGLOOM_FUZZ_FAULTS
    ResetFaults();
    if (withFaults) {
        Faults.FailOpenAt = project.FailAt[0];
        Faults.FailWriteAt = project.FailAt[1];
        Faults.FailCloseAt = project.FailAt[2];
        Faults.FailReadAt = project.FailAt[3];
        Faults.DiskFull = project.DiskFull;
    }
#else
    (void)withFaults;
#endif
    run.Complete = BuildScript(scriptPath, run.Message, run.State, options);
#ifdef PAGLOOM_FUZZ_FAULTS
    ResetFaults();
#endif
    return run;
}

bool IsPageName(const std::string& name) {
    if (name == "index.html") return true;
    if (name.size() < 10 || name.compare(0, 4, "page") != 0) return false;
    if (name.compare(name.size() - 5, 5, ".html") != 0) return false;
    const std::string number = name.substr(4, name.size() - 9);
    return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
}

// With output faults only, and a script without redirect pages (whose
// failures would leave an earlier page in place): every file is what the
// build without faults wrote, or it is a page reported "cannot write" that
// is empty or as it was before the build.
void CompareWithoutFaults(const Sandbox& sandbox, const BuildRun& faulty,
                          const std::map<std::string, std::string>& reference) {
    const std::map<std::string, std::string> tree = ProjectTree(sandbox);
    std::set<std::string> names;
    for (const auto& entry : tree)
        names.insert(entry.first);
    for (const auto& entry : reference)
        names.insert(entry.first);
    for (const std::string& name : names) {
        const auto got = tree.find(name);
        const auto wanted = reference.find(name);
        if (got != tree.end() && wanted != reference.end() && got->second == wanted->second)
            continue;
        // The warnings of a build with faults may differ (a file it could
        // not write): CheckWarningsFile holds that file to the build's own.
        if (name == kWarningsFile) continue;
        // The build's outputs are pages and, with SITEURL:, the site files.
        const bool output = IsPageName(name) || IsDatedSiteFile(name) || name == "robots.txt";
        if (!output || !CannotWrite(faulty.State, faulty.State.ProjectFolder + name)) {
            Broken(name + " differs from the build without faults and is not reported");
        }
        const auto before = faulty.Before.find(name);
        const bool asBefore =
            got == tree.end() ? before == faulty.Before.end()
                              : (before != faulty.Before.end() && before->second == got->second);
        if (got != tree.end() && !got->second.empty() && !asBefore) {
            Broken(name + " is reported but cut short rather than empty or as it was");
        }
    }
}

void BuildOne(const std::string& input) {
    Sandbox& sandbox = TheSandbox();
    const FuzzProject project = SplitInput(input);
    std::string scriptPath = project.Relative ? std::string("project/site.build.txt")
                                              : (sandbox.Project / "site.build.txt").string();
    if (project.Backslash) std::replace(scriptPath.begin(), scriptPath.end(), '/', '\\');

    std::map<std::string, std::string> reference;
    bool compare = false;
#ifdef PAGLOOM_FUZZ_FAULTS
    const bool outputFaults =
        project.FailAt[0] != 0 || project.FailAt[1] != 0 || project.FailAt[2] != 0;
    compare = outputFaults && project.FailAt[3] == 0 &&
              project.Script.find("GHOST:") == std::string::npos;
    if (compare) {
        RunBuild(sandbox, project, scriptPath, false);
        reference = ProjectTree(sandbox);
    }
#endif
    const BuildRun run = RunBuild(sandbox, project, scriptPath, true);
    NoteCannotWrite(run.State);

    CheckMessage(scriptPath, project.Script, run.Message, run.Complete, run.State);
    CheckPages(sandbox, project.Script, run.State);
    CheckNotText(project.Script, run.State);
    CheckWarningsFile(sandbox, run.State);
    if (BuildsNothing(run.State) && ProjectTree(sandbox) != run.Before)
        Broken("a build that writes nothing changed the project");
    if (compare) CompareWithoutFaults(sandbox, run, reference);
#ifndef PAGLOOM_FUZZ_FAULTS
    // The templates filled without plans give the same site and message.
    const std::map<std::string, std::string> planned = ProjectTree(sandbox);
    const BuildRun unplanned =
        RunBuild(sandbox, project, scriptPath, false, {.PlanTemplates = false});
    if (unplanned.Message != run.Message) Broken("the message differs without template plans");
    if (ProjectTree(sandbox) != planned) Broken("the site differs without template plans");
#endif
    if (TakeSnapshot(sandbox) != sandbox.Snapshot) Broken("something outside the project changed");
    if (HoldsSandboxFile(sandbox)) Broken("a file of the project was left open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BuildOne(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
