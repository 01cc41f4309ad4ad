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
#include <numeric>

namespace {

// The cache keeps at most this many files, and this many bytes of them; a
// file beyond either is read afresh each time.
constexpr size_t kMaxCachedFiles = 64;
constexpr size_t kMaxCachedBytes = 8 * 1024 * 1024;

// The text with each of "a" to "z" upper-cased.
Text AsciiUpperCased(TextView text) {
    Text folded(text);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
    return folded;
}

// The bytes at which a pattern's fixed start ends: the wildcards, the dot,
// and every byte from 0x80.
struct StopBytes {
    bool Stops[256] = {};
    constexpr StopBytes() {
        for (unsigned char b : TextView("*?.<>\""))
            Stops[b] = true;
        for (int b = 0x80; b < 256; ++b)
            Stops[b] = true;
    }
};
constexpr StopBytes kStopBytes;

// The bytes that every name a pattern matches begins with, letter case
// aside: the pattern up to its first wildcard, dot or byte from 0x80, after a
// final ".*" has been taken off (such a pattern also matches the name
// without an extension).
TextView FixedStart(TextView pattern) {
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
        pattern.remove_suffix(2);
    }
    size_t n = 0;
    while (n < pattern.size() && !kStopBytes.Stops[static_cast<unsigned char>(pattern[n])])
        ++n;
    return pattern.substr(0, n);
}

// Name i of the listing with its ASCII letters upper-cased.
TextView FoldedName(const FolderListing& listing, size_t i) {
    const size_t begin = i == 0 ? 0 : listing.Names.Ends[i - 1];
    return TextView(listing.FoldedBytes).substr(begin, listing.Names.Ends[i] - begin);
}

void IndexListing(FolderListing& listing) {
    const NameList& names = listing.Names;
    listing.FoldedBytes = AsciiUpperCased(names.Bytes);
    listing.HighBytes.clear();
    for (uint32_t i = 0; i < NameCount(names); ++i) {
        const TextView name = NameAt(names, i);
        const auto high = std::find_if(
            name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        if (high != name.end()) {
            listing.HighBytes.emplace_back(i, static_cast<uint32_t>(high - name.begin()));
        }
    }
    listing.FoldedOrder.resize(NameCount(names));
    std::iota(listing.FoldedOrder.begin(), listing.FoldedOrder.end(), 0u);
    auto before = [&listing](uint32_t a, uint32_t b) {
        const int order = FoldedName(listing, a).compare(FoldedName(listing, b));
        return order != 0 ? order < 0 : a < b;
    };
    // A listing in byte order is mostly in this order already (letter case
    // and the bytes between "Z" and "a" aside): checking costs one pass.
    if (!std::is_sorted(listing.FoldedOrder.begin(), listing.FoldedOrder.end(), before))
        std::sort(listing.FoldedOrder.begin(), listing.FoldedOrder.end(), before);
}

void ListInto(FileCache& cache, TextView folder, FolderListing& listing) {
    listing = FolderListing();
    listing.Number = ++cache.LastListing;
    listing.Exists = ListFolderNames(Text(folder), listing.Names, &listing.Identity);
    if (!listing.Exists) listing.Names = NameList();
    IndexListing(listing);
}

// The folder's listing, made or made again when needed.
FolderListing& ListingOf(FileCache& cache, TextView folder) {
    auto found = cache.Listings.find(folder);
    if (found == cache.Listings.end()) {
        found = cache.Listings.emplace(Text(folder), FolderListing()).first;
        ListInto(cache, folder, found->second);
    } else if (found->second.Stale) {
        ListInto(cache, folder, found->second);
    }
    return found->second;
}

// Calls visit with the position in Names of every name that begins with
// the fixed start, letter case aside, and of every name that holds a byte
// from 0x80 within the fixed start's length; the second argument tells
// whether the name begins with the fixed start. The names that begin with
// it lie together in the upper-cased order.
template <typename Visit>
void ForEachCandidate(const FolderListing& listing, TextView start, Visit visit) {
    const Text folded = AsciiUpperCased(start);
    auto comparedToStart = [&](uint32_t i) {
        return FoldedName(listing, i).substr(0, folded.size()).compare(folded);
    };
    const auto first = std::partition_point(listing.FoldedOrder.begin(), listing.FoldedOrder.end(),
                                            [&](uint32_t i) { return comparedToStart(i) < 0; });
    const auto last = std::find_if(first, listing.FoldedOrder.end(),
                                   [&](uint32_t i) { return comparedToStart(i) != 0; });
    for (auto at = first; at != last; ++at)
        visit(*at, true);
    for (const auto& [position, at] : listing.HighBytes) {
        if (at < start.size()) visit(position, false);
    }
}

// MatchesPattern for a candidate. A name that begins with the pattern's
// fixed start, letter case aside, matches exactly when the rest of it
// matches the rest of the pattern: the fixed start holds no wildcard and
// no byte from 0x80, so it is matched byte by byte either way.
bool CandidateMatches(TextView name, TextView pattern, size_t fixed, bool sharesStart) {
    if (!sharesStart) return MatchesPattern(name, pattern);
    return MatchesPattern(name.substr(fixed), pattern.substr(fixed));
}

bool HoldsName(const FolderListing& listing, TextView name) {
    bool held = false;
    ForEachCandidate(listing, FixedStart(name),
                     [&](uint32_t i, bool) { held = held || NameAt(listing.Names, i) == name; });
    return held;
}

FileIdentity FolderOf(FileCache& cache, TextView folder) {
    auto found = cache.Folders.find(folder);
    if (found == cache.Folders.end()) {
        FileIdentity identity;
        if (!FolderIdentity(Text(folder), identity)) identity = FileIdentity();
        found = cache.Folders.emplace(Text(folder), identity).first;
    }
    return found->second;
}

// A file of this path may have just come into being: every listing of its
// folder that lacks its exact name is made stale. When an identity is not
// known the folders are taken to be the same.
void NoteNewName(FileCache& cache, const Text& path) {
    if (cache.Listings.empty()) return;
    const TextView folder = FolderOfPath(path);
    const TextView name = NameOfPath(path);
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
    bytes = file.Bytes;
    if (cache.Files.size() < kMaxCachedFiles &&
        cache.FileBytes + file.Bytes.size() <= kMaxCachedBytes) {
        cache.FileBytes += file.Bytes.size();
        file.Number = ++cache.LastFile;
        cache.Files.emplace(path, std::move(file));
    }
    return true;
}

const CachedFile* FindCachedFile(const FileCache& cache, const Text& path) {
    const auto found = cache.Files.find(path);
    return found == cache.Files.end() ? nullptr : &found->second;
}

void NoteOutputFile(FileCache& cache, const Text& path, const OutputFile& file, bool opened) {
    if (opened) {
        for (auto entry = cache.Files.begin(); entry != cache.Files.end();) {
            const FileIdentity& read = entry->second.Identity;
            if (!file.File.Identity.Known || !read.Known || SameFile(file.File.Identity, read)) {
                cache.FileBytes -= entry->second.Bytes.size();
                entry = cache.Files.erase(entry);
            } else {
                ++entry;
            }
        }
    }
    NoteNewName(cache, path);
}

TextView CachedFirstMatch(FileCache& cache, TextView folder, TextView pattern) {
    const FolderListing& listing = ListingOf(cache, folder);
    const size_t fixed = FixedStart(pattern).size();
    uint32_t first = UINT32_MAX;
    ForEachCandidate(listing, pattern.substr(0, fixed), [&](uint32_t i, bool sharesStart) {
        if (i < first && CandidateMatches(NameAt(listing.Names, i), pattern, fixed, sharesStart))
            first = i;
    });
    return first == UINT32_MAX ? TextView() : NameAt(listing.Names, first);
}

void CachedMatches(FileCache& cache, TextView folder, TextView pattern,
                   std::vector<TextView>& matches) {
    const FolderListing& listing = ListingOf(cache, folder);
    const size_t fixed = FixedStart(pattern).size();
    matches.clear();
    ForEachCandidate(listing, pattern.substr(0, fixed), [&](uint32_t i, bool sharesStart) {
        if (CandidateMatches(NameAt(listing.Names, i), pattern, fixed, sharesStart)) {
            matches.push_back(NameAt(listing.Names, i));
        }
    });
    if (!std::is_sorted(matches.begin(), matches.end())) std::sort(matches.begin(), matches.end());
}

uint64_t CurrentListing(FileCache& cache, TextView folder) {
    return ListingOf(cache, folder).Number;
}
