// common/problems.cpp -- collecting and wording problems.
#include "common/problems.h"

#include "common/platform.h"

Text ProblemCannotReadScript() {
    return "cannot read the script";
}
Text ProblemScriptIsAFolder() {
    return ProblemCannotReadScript() + ": it is a folder";
}
Text ProblemScriptIsUtf16() {
    return "the script is UTF-16: save it as UTF-8";
}
Text ProblemScriptIsNotText(size_t line) {
    return "the script is not text (a NUL byte on line " +
           NumberText(static_cast<long long>(line)) + "): save it as UTF-8";
}
Text ProblemCannotRead(const Text& path) {
    return "cannot read " + PlatformPathText(path);
}
Text ProblemCannotWrite(const Text& path) {
    return "cannot write " + PlatformPathText(path);
}
Text ProblemCannotReadTemplate(const Text& path) {
    return ProblemCannotRead(path) + " (templates are named after the script)";
}
Text ProblemCannotCreateFolder(const Text& path) {
    return "cannot create folder " + PlatformPathText(path);
}

void AddProblem(ProblemList& problems, const Text& line) {
    if (problems.Seen.insert(line).second) problems.Lines.push_back(line);
}

bool HasProblems(const ProblemList& problems) {
    return !problems.Lines.empty();
}

namespace {

Text Report(const char* heading, const ProblemList& problems, TextView fileOfAll) {
    if (problems.Lines.empty()) return Text();
    Text report = heading;
    for (size_t i = 0; i < problems.Lines.size() && i < kProblemLinesShown; ++i) {
        report += "\r" + problems.Lines[i];
    }
    if (problems.Lines.size() > kProblemLinesShown) {
        report += "\r... and " +
                  NumberText(static_cast<long long>(problems.Lines.size() - kProblemLinesShown)) +
                  " more";
        if (!fileOfAll.empty()) {
            report += ": all " + NumberText(static_cast<long long>(problems.Lines.size())) +
                      " are in " + Text(fileOfAll);
        }
    }
    return report;
}

}  // namespace

Text ProblemReport(const ProblemList& problems) {
    return Report("\r\rProblems:", problems, TextView());
}

Text WarningReport(const ProblemList& warnings, TextView fileOfAll) {
    return Report("\r\rWarnings:", warnings, fileOfAll);
}
