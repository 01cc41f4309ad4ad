// common/sha256.h -- SHA-256 (FIPS 180-4) of a text, for the publish's list
// of the files on the host.
#pragma once

#include <cstdint>

#include "common/text.h"

// The digest as 64 lower-case hexadecimal digits.
Text Sha256Hex(TextView bytes);

// The same digest of bytes given in pieces of any sizes, so that a large
// file is hashed without being held: started, added to piece by piece,
// finished once.
struct Sha256State {
    uint32_t Words[8];
    unsigned char Block[64];
    size_t Filled = 0;    // bytes waiting in Block
    uint64_t Length = 0;  // all bytes added
};
void Sha256Start(Sha256State& state);
void Sha256Add(Sha256State& state, TextView bytes);
Text Sha256Finish(Sha256State& state);
