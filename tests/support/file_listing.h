// Test support: whole-folder lookups over the platform's listing and
// matching, the answers a build's cached lookups must agree with.
#pragma once

#include <vector>

#include "builder/file_cache.h"
#include "common/platform.h"

// The names of a folder as ListFolderNames gives them.
bool ListFolder(const Text& folder, std::vector<Text>& names, FileIdentity* identity = nullptr);
// All names of the pattern's folder that match its last part, sorted
// ascending by byte value (a name that is the start of another first).
std::vector<Text> ListFiles(const Text& pathPattern);
// The first name that matches, in the order the folder is listed; empty
// text when none does or there is no folder.
Text FirstFileMatch(const Text& pathPattern);
// The same answered from a build's cache (CachedFirstMatch, CachedMatches)
// for a path pattern, split at its last separator.
TextView CachedFirstMatch(FileCache& cache, TextView pathPattern);
std::vector<Text> CachedMatches(FileCache& cache, TextView pathPattern);
