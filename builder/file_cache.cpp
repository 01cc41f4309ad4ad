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
#include <bit>
#include <cstring>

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

constexpr uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// Eight bytes from `from` on as one big-endian number, 0 after the end.
uint64_t BigEndianBytes(TextView text, size_t from) {
    if (from >= text.size()) return 0;
    uint64_t key = 0;
    std::memcpy(&key, text.data() + from, std::min(kKeyBytes, text.size() - from));
    if constexpr (std::endian::native == std::endian::little) key = __builtin_bswap64(key);
    return key;
}

// The eight bytes with each of "a" to "z" upper-cased, all at once: a byte
// is a small letter when its low seven bits reach "a" but not past "z" and
// its high bit is clear.
uint64_t FoldedBytes(uint64_t bytes) {
    const uint64_t low = bytes & ~kHighBits;
    const uint64_t fromA = low + (0x80 - 'a') * kEveryByte;
    const uint64_t pastZ = low + (0x80 - 'z' - 1) * kEveryByte;
    const uint64_t small = fromA & ~pastZ & ~bytes & kHighBits;
    return bytes - (small >> 2);
}

TextView After(TextView text, size_t count) {
    return count < text.size() ? text.substr(count) : TextView();
}

// The first 16 bytes of a text, upper-cased, as two big-endian numbers;
// they decide almost every comparison of two names.
FoldedPair FoldedPairOf(TextView text) {
    return {FoldedBytes(BigEndianBytes(text, 0)), FoldedBytes(BigEndianBytes(text, kKeyBytes))};
}

// The same for the fixed start of a pattern, its bytes beyond its end
// counting as `pad`: with 0 the lowest pair a name that begins with it can
// have, with 0xFF the highest.
FoldedPair BoundOf(TextView start, unsigned char pad) {
    FoldedPair bound = FoldedPairOf(start);
    if (pad == 0) return bound;
    // Ones in the bytes of each half that lie beyond the start's end.
    auto beyond = [&](size_t from) -> uint64_t {
        if (start.size() <= from) return ~0ULL;
        const size_t inside = start.size() - from;
        return inside >= kKeyBytes ? 0 : ~0ULL >> (8 * inside);
    };
    bound.First |= beyond(0);
    bound.Second |= beyond(kKeyBytes);
    return bound;
}

bool PairBefore(const FoldedPair& a, const FoldedPair& b) {
    return a.First != b.First ? a.First < b.First : a.Second < b.Second;
}

// Where the text's first byte from 0x80 on stands, or npos; eight bytes are
// looked at together.
size_t FirstHighByte(TextView text) {
    size_t k = 0;
    for (; k + kKeyBytes <= text.size(); k += kKeyBytes) {
        uint64_t bytes = 0;
        std::memcpy(&bytes, text.data() + k, kKeyBytes);
        if ((bytes & kHighBits) != 0) break;
    }
    for (; k < text.size(); ++k) {
        if (static_cast<unsigned char>(text[k]) >= 0x80) return k;
    }
    return TextView::npos;
}

// A name's place in the listing's upper-cased order.
struct FoldedEntry {
    FoldedPair Key;
    uint32_t Position;
};

void IndexListing(FolderListing& listing) {
    const NameList& names = listing.Names;
    std::vector<FoldedEntry> keyed(NameCount(names));
    listing.HighBytes.clear();
    for (uint32_t i = 0; i < keyed.size(); ++i) {
        const TextView name = NameAt(names, i);
        keyed[i] = {FoldedPairOf(name), i};
        const size_t high = FirstHighByte(name);
        if (high != TextView::npos) listing.HighBytes.emplace_back(i, static_cast<uint32_t>(high));
    }
    // Names cannot hold a zero byte, so the keys' padding sorts a name
    // before every longer name that begins with it.
    auto before = [&names](const FoldedEntry& a, const FoldedEntry& b) {
        if (a.Key.First != b.Key.First) return a.Key.First < b.Key.First;
        if (a.Key.Second != b.Key.Second) return a.Key.Second < b.Key.Second;
        const int order =
            CompareFolded(After(NameAt(names, a.Position), 2 * kKeyBytes),
                          After(NameAt(names, b.Position), 2 * kKeyBytes), Text::npos);
        return order != 0 ? order < 0 : a.Position < b.Position;
    };
    // A listing in byte order is mostly in this order already (letter case
    // and the bytes between "Z" and "a" aside): checking costs one pass.
    if (!std::is_sorted(keyed.begin(), keyed.end(), before))
        std::sort(keyed.begin(), keyed.end(), before);
    listing.FoldedOrder.resize(keyed.size());
    listing.FoldedKeys.resize(keyed.size());
    for (size_t j = 0; j < keyed.size(); ++j) {
        listing.FoldedKeys[j] = keyed[j].Key;
        listing.FoldedOrder[j] = keyed[j].Position;
    }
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
// whether the name begins with the fixed start. The keys narrow the range to
// the names that share the start's first 8 bytes; the bytes after them, for
// a longer start, narrow it further.
template <typename Visit>
void ForEachCandidate(const FolderListing& listing, TextView start, Visit visit) {
    const NameList& names = listing.Names;
    const std::vector<FoldedPair>& keys = listing.FoldedKeys;
    const auto low = std::lower_bound(keys.begin(), keys.end(), BoundOf(start, 0), PairBefore);
    const auto high = std::upper_bound(low, keys.end(), BoundOf(start, 0xFF), PairBefore);
    const auto order = listing.FoldedOrder.begin();
    auto first = order + (low - keys.begin());
    auto last = order + (high - keys.begin());
    if (start.size() > 2 * kKeyBytes) {
        const TextView rest = start.substr(2 * kKeyBytes);
        auto compareRest = [&](uint32_t i) {
            return CompareFolded(After(NameAt(names, i), 2 * kKeyBytes), rest, rest.size());
        };
        first = std::partition_point(first, last, [&](uint32_t i) { return compareRest(i) < 0; });
        last = std::partition_point(first, last, [&](uint32_t i) { return compareRest(i) == 0; });
    }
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

bool CachedReadFile(FileCache& cache, const Text& path, Text& bytes, uint64_t* serial) {
    if (serial != nullptr) *serial = 0;
    const auto found = cache.Files.find(path);
    if (found != cache.Files.end()) {
        bytes = found->second.Bytes;
        if (serial != nullptr) *serial = found->second.Serial;
        return true;
    }
    CachedFile file;
    if (!ReadFileBytes(path, file.Bytes, &file.Identity)) return false;
    bytes = file.Bytes;
    if (cache.Files.size() < kMaxCachedFiles &&
        cache.FileBytes + file.Bytes.size() <= kMaxCachedBytes) {
        file.Serial = ++cache.LastSerial;
        if (serial != nullptr) *serial = file.Serial;
        cache.FileBytes += file.Bytes.size();
        cache.Files.emplace(path, std::move(file));
    }
    return true;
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

TextView CachedFirstMatch(FileCache& cache, TextView pathPattern) {
    TextView folder;
    TextView pattern;
    SplitPathPattern(pathPattern, folder, pattern);
    return CachedFirstMatch(cache, folder, pattern);
}

std::vector<Text> CachedMatches(FileCache& cache, TextView pathPattern) {
    TextView folder;
    TextView pattern;
    SplitPathPattern(pathPattern, folder, pattern);
    std::vector<TextView> views;
    CachedMatches(cache, folder, pattern, views);
    return std::vector<Text>(views.begin(), views.end());
}
