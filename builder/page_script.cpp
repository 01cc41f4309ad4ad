// builder/page_script.cpp -- the project's copy of jquery.anchor.js, the
// script that the default templates load beside the pages. A copy that is
// byte for byte one that an earlier version of this program wrote is
// replaced by this version's, so that a site gains the script's mends with
// its next build; a copy the author edited, and a missing one, are left as
// they are (the new-project command writes it).
#include <algorithm>
#include <cstdint>

#include "builder/build_state.h"
#include "common/output_file.h"

namespace {

struct ScriptVersion {
    size_t Length;
    uint64_t Hash;
};

// The copies that earlier versions wrote: their lengths and hashes. A new
// version of resources/jquery_anchor.js adds the one before it here (a
// test knows the hash of the present one).
constexpr ScriptVersion kEarlierVersions[] = {
    {5528, 0x898d7cf040e00416ULL},  {7867, 0x73c60b787b8c6269ULL},  {9061, 0xfdadd68701d80618ULL},
    {12801, 0x5f07e9a7ff73b924ULL}, {13241, 0xee14e30840f63c1cULL}, {13675, 0xc5d436b88a64ad5bULL},
};

bool WrittenByAnEarlierVersion(TextView bytes) {
    for (const ScriptVersion& version : kEarlierVersions) {
        if (bytes.size() == version.Length && PageScriptHash(bytes) == version.Hash) return true;
    }
    return false;
}

}  // namespace

// FNV-1a, 64 bits: enough to know our own files, which nobody forges.
uint64_t PageScriptHash(TextView bytes) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// A copy longer than the longest earlier version is no earlier version:
// only one byte more than that is read.
void RenewPageScript(BuildState& state) {
    size_t longest = 0;
    for (const ScriptVersion& version : kEarlierVersions)
        longest = std::max(longest, version.Length);
    const Text path = state.ProjectFolder + "jquery.anchor.js";
    Text bytes;
    if (!ReadFirstBytes(path, longest + 1, bytes) || !WrittenByAnEarlierVersion(bytes)) return;
    if (!ExtractResource("WANCHOR", path)) AddProblem(state.Problems, ProblemCannotWrite(path));
}
