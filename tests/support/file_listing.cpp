#include "support/file_listing.h"

#include <algorithm>

namespace {

// The folder part up to and including the last separator, and the rest.
void SplitPattern(const Text& pathPattern, Text& folder, Text& pattern) {
    const size_t cut = pathPattern.find_last_of("\\/");
    folder = cut == Text::npos ? Text() : pathPattern.substr(0, cut + 1);
    pattern = cut == Text::npos ? pathPattern : pathPattern.substr(cut + 1);
}

std::vector<Text> MatchesInListingOrder(const Text& pathPattern) {
    Text folder;
    Text pattern;
    SplitPattern(pathPattern, folder, pattern);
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
