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
void SplitPathPattern(TextView pathPattern, TextView& folder, TextView& pattern) {
    size_t cut = pathPattern.size();
    while (cut > 0 && pathPattern[cut - 1] != '\\' && pathPattern[cut - 1] != '/')
        --cut;
    folder = pathPattern.substr(0, cut);
    pattern = pathPattern.substr(cut);
}

constexpr size_t kKeyBytes = 8;

// The first 8 bytes of the text upper-cased, as one big-endian number; the
// bytes beyond its end count as `pad`.
uint64_t FoldedKey(TextView text, unsigned char pad) {
    uint64_t key = 0;
    for (size_t i = 0; i < kKeyBytes; ++i)
        key = (key << 8) | (i < text.size() ? FoldedByte(text[i]) : pad);
    return key;
}

TextView After(TextView text, size_t count) {
    return count < text.size() ? text.substr(count) : TextView();
}

// A name's place in the listing's upper-cased order: its first 16 bytes,
// upper-cased, as two numbers, which decide almost every comparison.
struct FoldedEntry {
    uint64_t First;
    uint64_t Second;
    uint32_t Position;
};

void IndexListing(FolderListing& listing) {
    const std::vector<Text>& names = listing.Names;
    std::vector<FoldedEntry> keyed(names.size());
    listing.HighBytes.clear();
    for (uint32_t i = 0; i < names.size(); ++i) {
        keyed[i] = {FoldedKey(names[i], 0), FoldedKey(After(names[i], kKeyBytes), 0), i};
        for (size_t k = 0; k < names[i].size(); ++k) {
            if (static_cast<unsigned char>(names[i][k]) >= 0x80) {
                listing.HighBytes.emplace_back(i, static_cast<uint32_t>(k));
                break;
            }
        }
    }
    // Names cannot hold a zero byte, so the keys' padding sorts a name
    // before every longer name that begins with it.
    auto before = [&names](const FoldedEntry& a, const FoldedEntry& b) {
        if (a.First != b.First) return a.First < b.First;
        if (a.Second != b.Second) return a.Second < b.Second;
        const int order = CompareFolded(After(names[a.Position], 2 * kKeyBytes),
                                        After(names[b.Position], 2 * kKeyBytes), Text::npos);
        return order != 0 ? order < 0 : a.Position < b.Position;
    };
    // A listing in byte order is mostly in this order already (letter case
    // and the bytes between "Z" and "a" aside): checking costs one pass.
    if (!std::is_sorted(keyed.begin(), keyed.end(), before))
        std::sort(keyed.begin(), keyed.end(), before);
    listing.FoldedOrder.resize(keyed.size());
    listing.FoldedKeys.resize(keyed.size());
    for (size_t j = 0; j < keyed.size(); ++j) {
        listing.FoldedKeys[j] = keyed[j].First;
        listing.FoldedOrder[j] = keyed[j].Position;
    }
}

void ListInto(TextView folder, FolderListing& listing) {
    listing = FolderListing();
    listing.Exists = ListFolder(Text(folder), listing.Names, &listing.Identity);
    if (!listing.Exists) listing.Names.clear();
    IndexListing(listing);
}

// The folder's listing, made or made again when needed.
FolderListing& ListingOf(FileCache& cache, TextView folder) {
    auto found = cache.Listings.find(folder);
    if (found == cache.Listings.end()) {
        found = cache.Listings.emplace(Text(folder), FolderListing()).first;
        ListInto(folder, found->second);
    } else if (found->second.Stale) {
        ListInto(folder, found->second);
    }
    return found->second;
}

// Calls visit with the position in Names of every name that begins with
// the fixed start, letter case aside, and of every name that holds a byte
// from 0x80 within the fixed start's length. The keys narrow the range to
// the names that share the start's first 8 bytes; the bytes after them, for
// a longer start, narrow it further.
template <typename Visit>
void ForEachCandidate(const FolderListing& listing, TextView start, Visit visit) {
    const std::vector<Text>& names = listing.Names;
    const std::vector<uint64_t>& keys = listing.FoldedKeys;
    const auto order = listing.FoldedOrder.begin();
    auto first =
        order + (std::lower_bound(keys.begin(), keys.end(), FoldedKey(start, 0)) - keys.begin());
    auto last = order + (std::upper_bound(keys.begin() + (first - order), keys.end(),
                                          FoldedKey(start, 0xFF)) -
                         keys.begin());
    if (start.size() > kKeyBytes) {
        const TextView rest = start.substr(kKeyBytes);
        auto compareRest = [&](uint32_t i) {
            return CompareFolded(After(names[i], kKeyBytes), rest, rest.size());
        };
        first = std::partition_point(first, last, [&](uint32_t i) { return compareRest(i) < 0; });
        last = std::partition_point(first, last, [&](uint32_t i) { return compareRest(i) == 0; });
    }
    for (auto at = first; at != last; ++at)
        visit(*at);
    for (const auto& [position, at] : listing.HighBytes) {
        if (at < start.size()) visit(position);
    }
}

bool HoldsName(const FolderListing& listing, TextView name) {
    bool held = false;
    ForEachCandidate(listing, FixedStart(name),
                     [&](uint32_t i) { held = held || listing.Names[i] == name; });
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
    TextView folder;
    TextView name;
    SplitPathPattern(path, folder, name);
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
    TextView folder;
    TextView pattern;
    SplitPathPattern(pathPattern, folder, pattern);
    const FolderListing& listing = ListingOf(cache, folder);
    uint32_t first = UINT32_MAX;
    ForEachCandidate(listing, FixedStart(pattern), [&](uint32_t i) {
        if (i < first && MatchesPattern(listing.Names[i], pattern)) first = i;
    });
    return first == UINT32_MAX ? Text() : listing.Names[first];
}

std::vector<Text> CachedMatches(FileCache& cache, const Text& pathPattern) {
    TextView folder;
    TextView pattern;
    SplitPathPattern(pathPattern, folder, pattern);
    const FolderListing& listing = ListingOf(cache, folder);
    std::vector<Text> matches;
    ForEachCandidate(listing, FixedStart(pattern), [&](uint32_t i) {
        if (MatchesPattern(listing.Names[i], pattern)) matches.push_back(listing.Names[i]);
    });
    std::sort(matches.begin(), matches.end());
    return matches;
}
