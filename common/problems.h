// common/problems.h -- the problems a command collects and reports once, at
// the end, in its closing message. The wording of every problem is here.
#pragma once

#include <unordered_set>
#include <vector>

#include "common/text.h"

// A closing message shows this many lines of a list, then how many more.
constexpr size_t kProblemLinesShown = 20;

struct ProblemList {
    std::vector<Text> Lines;  // in the order they happened, each once
    std::unordered_set<Text> Seen;
};

Text ProblemCannotReadScript();
Text ProblemScriptIsAFolder();
Text ProblemScriptIsUtf16();
// A zero byte on that line (from 1).
Text ProblemScriptIsNotText(size_t line);
// The path as the program names it; the problem names it as the platform
// is handed it (with "/" on POSIX).
Text ProblemCannotRead(const Text& path);
Text ProblemCannotWrite(const Text& path);
// A header, footer or download template missing when the build starts.
Text ProblemCannotReadTemplate(const Text& path);
Text ProblemCannotCreateFolder(const Text& path);

void AddProblem(ProblemList& problems, const Text& line);
bool HasProblems(const ProblemList& problems);
// Two CRs, "Problems:" and one CR-led line per problem (at most 20, then
// "... and N more"); empty text when there is none.
Text ProblemReport(const ProblemList& problems);
// The same for warnings, under "Warnings:"; when some are left out, the
// last line names the file that holds them all, if it is given.
Text WarningReport(const ProblemList& warnings, TextView fileOfAll = TextView());
