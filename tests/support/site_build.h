// Test support: a project in a temporary folder whose script is
// site.build.txt, built as a whole.
#pragma once

#include <string>

#include "builder/build_state.h"
#include "support/temp_project.h"

// The project's three templates.
void WriteSiteTemplates(const TempFolder& folder, const std::string& header,
                        const std::string& footer, const std::string& download = "D PAGEID");

struct Built {
    bool Complete = false;
    Text Message;
    BuildState State;
};

// Writes the script as site.build.txt and builds it, with no site name left
// from an earlier build.
Built BuildSiteScript(const TempFolder& folder, const std::string& script);

// The message of a build of that many pages, up to its problems.
std::string Completion(const TempFolder& folder, int pages);

// How often the pattern occurs in the text, without overlap.
size_t CountOf(const std::string& text, const std::string& pattern);
