// common/problems.cpp -- collecting and wording problems.
#include "common/problems.h"

namespace {
constexpr size_t kProblemLinesShown = 20;
}

Text ProblemCannotReadScript() {
    return "cannot read the script";
}
Text ProblemCannotRead(const Text& platformPath) {
    return "cannot read " + platformPath;
}
Text ProblemCannotWrite(const Text& platformPath) {
    return "cannot write " + platformPath;
}
Text ProblemCannotCreateFolder(const Text& platformPath) {
    return "cannot create folder " + platformPath;
}

void AddProblem(ProblemList& problems, const Text& line) {
    if (problems.Seen.insert(line).second) problems.Lines.push_back(line);
}

bool HasProblems(const ProblemList& problems) {
    return !problems.Lines.empty();
}

Text ProblemReport(const ProblemList& problems) {
    if (problems.Lines.empty()) return Text();
    Text report = "\r\rProblems:";
    for (size_t i = 0; i < problems.Lines.size() && i < kProblemLinesShown; ++i) {
        report += "\r" + problems.Lines[i];
    }
    if (problems.Lines.size() > kProblemLinesShown) {
        report += "\r... and " +
                  NumberText(static_cast<long long>(problems.Lines.size() - kProblemLinesShown)) +
                  " more";
    }
    return report;
}
