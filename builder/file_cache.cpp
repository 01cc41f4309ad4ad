// builder/file_cache.cpp -- one listing per folder and one read per file for
// the whole build.
//
// A build looks up four or more pictures per page in the same img folder and
// reads the same three templates for every page; listing and reading them
// afresh each time makes a large site cost the square of its size. Here each
// folder is listed once and each file read once, and what the build itself
// writes is taken in:
// - a file opened for writing drops what was read of it (by identity, so that
//   another text naming the same file counts too); while it is open a read of
//   it fails as it would without the cache, and that failure is not kept;
// - a file opened for writing, or created by a read, in a folder that has been
//   listed and whose listing lacks its exact name, makes that listing stale:
//   the folder is listed again before the next lookup, so that the new name
//   takes its place in the order the file system gives.
// Lookups find their candidates by the pattern's fixed start, upper-cased,
// in an index of the names upper-cased the same way, and then match each
// candidate with MatchesPattern: the answers are those of FirstFileMatch
// (the first match in listing order) and ListFiles (all matches in byte
// order).
#include "builder/file_cache.h"

#include <algorithm>

#include "builder/build_state.h"

namespace {

// The cache keeps at most this many files, and this many bytes of them; a
// file beyond either is read afresh each time.
constexpr size_t kMaxCachedFiles = 64;
constexpr size_t kMaxCachedBytes = 8 * 1024 * 1024;

unsigned char FoldedByte(char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - 0x20) : b;
}

// Byte order of the two texts with ASCII letters upper-cased; negative,
// zero or positive. Only the first `limit` bytes of each are compared.
int CompareFolded(TextView a, TextView b, size_t limit) {
    const size_t n = std::min({a.size(), b.size(), limit});
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = FoldedByte(a[i]);
        const unsigned char y = FoldedByte(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    const size_t la = std::min(a.size(), limit);
    const size_t lb = std::min(b.size(), limit);
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

// The bytes that every name a pattern matches begins with, letter case
// aside: the pattern up to its first wildcard, dot or byte from 0x80, after a
// final ".*" has been taken off (such a pattern also matches the name
// without an extension).
TextView FixedStart(TextView pattern) {
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
        pattern.remove_suffix(2);
    }
    size_t n = 0;
    while (n < pattern.size()) {
        const unsigned char b = static_cast<unsigned char>(pattern[n]);
        if (b == '*' || b == '?' || b == '.' || b == '<' || b == '>' || b == '"' || b >= 0x80) {
            break;
        }
        ++n;
    }
    return pattern.substr(0, n);
}

// Splits a path pattern at its last "\" or "/": the folder keeps that
// separator (empty for the current folder), the pattern is what follows.
void SplitPathPattern(const Text& pathPattern, Text& folder, Text& pattern) {
    const size_t last = pathPattern.find_last_of("\\/");
    if (last == Text::npos) {
        folder.clear();
        pattern = pathPattern;
        return;
    }
    folder = pathPattern.substr(0, last + 1);
    pattern = pathPattern.substr(last + 1);
}

void IndexListing(FolderListing& listing) {
    const std::vector<Text>& names = listing.Names;
    listing.FoldedOrder.resize(names.size());
    listing.HighBytes.clear();
    for (uint32_t i = 0; i < names.size(); ++i) {
        listing.FoldedOrder[i] = i;
        for (size_t k = 0; k < names[i].size(); ++k) {
            if (static_cast<unsigned char>(names[i][k]) >= 0x80) {
                listing.HighBytes.emplace_back(i, static_cast<uint32_t>(k));
                break;
            }
        }
    }
    std::sort(listing.FoldedOrder.begin(), listing.FoldedOrder.end(),
              [&names](uint32_t a, uint32_t b) {
                  const int order = CompareFolded(names[a], names[b], Text::npos);
                  return order != 0 ? order < 0 : a < b;
              });
}

void ListInto(const Text& folder, FolderListing& listing) {
    listing = FolderListing();
    listing.Exists = ListFolder(folder, listing.Names, &listing.Identity);
    if (!listing.Exists) listing.Names.clear();
    IndexListing(listing);
}

// The folder's listing, made or made again when needed.
FolderListing& ListingOf(FileCache& cache, const Text& folder) {
    auto found = cache.Listings.find(folder);
    if (found == cache.Listings.end()) {
        found = cache.Listings.emplace(folder, FolderListing()).first;
        ListInto(folder, found->second);
    } else if (found->second.Stale) {
        ListInto(folder, found->second);
    }
    return found->second;
}

// The positions in Names of every name that begins with the fixed start,
// letter case aside, and of every name that holds a byte from 0x80 within
// the fixed start's length.
std::vector<uint32_t> Candidates(const FolderListing& listing, TextView start) {
    const std::vector<Text>& names = listing.Names;
    const auto& order = listing.FoldedOrder;
    const auto first = std::partition_point(order.begin(), order.end(), [&](uint32_t i) {
        return CompareFolded(names[i], start, start.size()) < 0;
    });
    const auto last = std::partition_point(first, order.end(), [&](uint32_t i) {
        return CompareFolded(names[i], start, start.size()) == 0;
    });
    std::vector<uint32_t> candidates(first, last);
    for (const auto& [position, at] : listing.HighBytes) {
        if (at < start.size()) candidates.push_back(position);
    }
    return candidates;
}

bool HoldsName(const FolderListing& listing, TextView name) {
    for (const uint32_t i : Candidates(listing, FixedStart(name))) {
        if (listing.Names[i] == name) return true;
    }
    return false;
}

FileIdentity FolderOf(FileCache& cache, const Text& folder) {
    auto found = cache.Folders.find(folder);
    if (found == cache.Folders.end()) {
        FileIdentity identity;
        if (!FolderIdentity(folder, identity)) identity = FileIdentity();
        found = cache.Folders.emplace(folder, identity).first;
    }
    return found->second;
}

// A file of this path may have just come into being: every listing of its
// folder that lacks its exact name is made stale. When an identity is not
// known the folders are taken to be the same.
void NoteNewName(FileCache& cache, const Text& path) {
    if (cache.Listings.empty()) return;
    const Text folder = PathFolder(path);
    const Text name = PathFileName(path);
    const FileIdentity identity = FolderOf(cache, folder);
    for (auto& [listed, listing] : cache.Listings) {
        if (!listing.Exists || listing.Stale) continue;
        const bool same =
            !identity.Known || !listing.Identity.Known || SameFile(identity, listing.Identity);
        if (same && !HoldsName(listing, name)) listing.Stale = true;
    }
}

}  // namespace

bool CachedReadFile(FileCache& cache, const Text& path, Text& bytes) {
    const auto found = cache.Files.find(path);
    if (found != cache.Files.end()) {
        bytes = found->second.Bytes;
        return true;
    }
    CachedFile file;
    if (!ReadFileBytes(path, file.Bytes, &file.Identity)) return false;
    NoteNewName(cache, path);  // a missing file has been created empty
    bytes = file.Bytes;
    if (cache.Files.size() < kMaxCachedFiles &&
        cache.FileBytes + file.Bytes.size() <= kMaxCachedBytes) {
        cache.FileBytes += file.Bytes.size();
        cache.Files.emplace(path, std::move(file));
    }
    return true;
}

void NoteOutputFile(FileCache& cache, const Text& path, const OutputFile& file, bool opened) {
    if (opened) {
        for (auto entry = cache.Files.begin(); entry != cache.Files.end();) {
            const FileIdentity& read = entry->second.Identity;
            if (!file.Identity.Known || !read.Known || SameFile(file.Identity, read)) {
                cache.FileBytes -= entry->second.Bytes.size();
                entry = cache.Files.erase(entry);
            } else {
                ++entry;
            }
        }
    }
    NoteNewName(cache, path);
}

Text CachedFirstMatch(FileCache& cache, const Text& pathPattern) {
    Text folder;
    Text pattern;
    SplitPathPattern(pathPattern, folder, pattern);
    const FolderListing& listing = ListingOf(cache, folder);
    const std::vector<uint32_t> candidates = Candidates(listing, FixedStart(pattern));
    uint32_t first = UINT32_MAX;
    for (const uint32_t i : candidates) {
        if (i < first && MatchesPattern(listing.Names[i], pattern)) first = i;
    }
    return first == UINT32_MAX ? Text() : listing.Names[first];
}

std::vector<Text> CachedMatches(FileCache& cache, const Text& pathPattern) {
    Text folder;
    Text pattern;
    SplitPathPattern(pathPattern, folder, pattern);
    const FolderListing& listing = ListingOf(cache, folder);
    std::vector<Text> matches;
    for (const uint32_t i : Candidates(listing, FixedStart(pattern))) {
        if (MatchesPattern(listing.Names[i], pattern)) matches.push_back(listing.Names[i]);
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}
