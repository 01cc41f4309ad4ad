// builder/file_cache.h -- what one build keeps of the folders it lists and
// the files it reads, so that the img folder is listed once and each
// template is read once, however many pages there are. Every file the build
// itself writes or creates is taken in, so that the results stay exactly
// those of listing and reading afresh each time.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "common/output_file.h"
#include "common/platform.h"

// One folder as ListFolderNames gave it, with an index for prefix lookups.
struct FolderListing {
    bool Exists = false;
    // A file appeared that the listing may not hold: list again before use.
    bool Stale = false;
    uint64_t Number = 0;  // which listing of the build this is, from 1
    FileIdentity Identity;
    NameList Names;  // in the order in which the file system lists them
    // The names' bytes with ASCII letters upper-cased, each name where it
    // stands in Names, and the positions in Names ascending by those names.
    Text FoldedBytes;
    std::vector<uint32_t> FoldedOrder;
    // Positions of the names that hold a byte from 0x80 on, with where it
    // stands: such names are tried against every pattern whose fixed start
    // reaches that far, whatever the index says, since the platform's
    // letter case may fold such a character to an ASCII one.
    std::vector<std::pair<uint32_t, uint32_t>> HighBytes;
};

// One file as ReadFileBytes gave it.
struct CachedFile {
    Text Bytes;
    FileIdentity Identity;
    uint64_t Number = 0;  // which file the cache took in, from 1: a file read again has a new one
};

struct FileCache {
    std::map<Text, FolderListing, std::less<>> Listings;  // by folder, as the pattern names it
    std::map<Text, FileIdentity, std::less<>> Folders;    // each folder written into
    std::map<Text, CachedFile> Files;                     // by path, as the build names it
    size_t FileBytes = 0;
    uint64_t LastListing = 0;
    uint64_t LastFile = 0;
};

// Reads the whole file, from the cache when it was read before in this
// build. False, with the text unchanged, when the file cannot be opened.
bool CachedReadFile(FileCache& cache, const Text& path, Text& bytes);
// The file as the cache holds it, without a copy and without a read: null
// when the cache does not hold it. Valid until the cache next changes.
const CachedFile* FindCachedFile(const FileCache& cache, const Text& path);
// Takes in a file that the build has just tried to open for writing: when
// it was opened the cache drops what it read of that file; and a listing of its folder that may
// lack its name is listed again before its next use.
void NoteOutputFile(FileCache& cache, const Text& path, const OutputFile& file, bool opened);
// FirstFileMatch and ListFiles, answered from one listing per folder, for
// a pattern in a folder (which ends with its separator, or is empty for the
// current folder). The views are names held by the listing: they stay
// valid until the next lookup in that folder.
TextView CachedFirstMatch(FileCache& cache, TextView folder, TextView pattern);
void CachedMatches(FileCache& cache, TextView folder, TextView pattern,
                   std::vector<TextView>& matches);
// The number of the folder's listing that a lookup would use now (listed
// again first when it must be): the same number, the same names in the
// same order.
uint64_t CurrentListing(FileCache& cache, TextView folder);
