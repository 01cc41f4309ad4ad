#include "support/file_listing.h"

#include <algorithm>

namespace {

std::vector<Text> MatchesInListingOrder(const Text& pathPattern) {
    const Text folder(FolderOfPath(pathPattern));
    const TextView pattern = NameOfPath(pathPattern);
    std::vector<Text> names;
    std::vector<Text> matches;
    if (!ListFolder(folder, names)) return matches;
    for (Text& name : names) {
        if (MatchesPattern(name, pattern)) matches.push_back(std::move(name));
    }
    return matches;
}

}  // namespace

bool ListFolder(const Text& folder, std::vector<Text>& names, FileIdentity* identity) {
    NameList listed;
    names.clear();
    if (!ListFolderNames(folder, listed, identity)) return false;
    for (size_t i = 0; i < NameCount(listed); ++i)
        names.emplace_back(NameAt(listed, i));
    return true;
}

std::vector<Text> ListFiles(const Text& pathPattern) {
    std::vector<Text> matches = MatchesInListingOrder(pathPattern);
    std::sort(matches.begin(), matches.end());
    return matches;
}

Text FirstFileMatch(const Text& pathPattern) {
    const std::vector<Text> matches = MatchesInListingOrder(pathPattern);
    return matches.empty() ? Text() : matches.front();
}

TextView CachedFirstMatch(FileCache& cache, TextView pathPattern) {
    return CachedFirstMatch(cache, FolderOfPath(pathPattern), NameOfPath(pathPattern));
}

std::vector<Text> CachedMatches(FileCache& cache, TextView pathPattern) {
    std::vector<TextView> views;
    CachedMatches(cache, FolderOfPath(pathPattern), NameOfPath(pathPattern), views);
    return std::vector<Text>(views.begin(), views.end());
}
