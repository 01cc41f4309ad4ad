// common/sha256.cpp -- SHA-256 as FIPS 180-4 gives it: 64-byte blocks, the
// message padded with one bit, zeros and its length in bits.
#include "common/sha256.h"

#include <cstdint>

namespace {

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t RotateRight(uint32_t value, int bits) {
    return (value >> bits) | (value << (32 - bits));
}

void CompressBlock(uint32_t state[8], const unsigned char* block) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        w[i] = static_cast<uint32_t>(block[4 * i]) << 24 |
               static_cast<uint32_t>(block[4 * i + 1]) << 16 |
               static_cast<uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
    }
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 =
            RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 =
            RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const uint32_t choice = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
        const uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

}  // namespace

void Sha256Start(Sha256State& state) {
    static constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    for (int i = 0; i < 8; ++i)
        state.Words[i] = kInitial[i];
    state.Filled = 0;
    state.Length = 0;
}

// Whole blocks straight from the bytes; a part block waits in the state.
void Sha256Add(Sha256State& state, TextView bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t at = 0;
    state.Length += bytes.size();
    if (state.Filled > 0) {
        while (at < bytes.size() && state.Filled < 64)
            state.Block[state.Filled++] = data[at++];
        if (state.Filled < 64) return;
        CompressBlock(state.Words, state.Block);
        state.Filled = 0;
    }
    for (; bytes.size() - at >= 64; at += 64)
        CompressBlock(state.Words, data + at);
    while (at < bytes.size())
        state.Block[state.Filled++] = data[at++];
}

// The waiting bytes, the one bit, the zeros and the length fill one or two
// blocks.
Text Sha256Finish(Sha256State& state) {
    unsigned char last[128] = {};
    for (size_t i = 0; i < state.Filled; ++i)
        last[i] = state.Block[i];
    last[state.Filled] = 0x80;
    const size_t lastSize = state.Filled < 56 ? 64 : 128;
    const uint64_t bits = state.Length * 8;
    for (int i = 0; i < 8; ++i)
        last[lastSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    for (size_t at = 0; at < lastSize; at += 64)
        CompressBlock(state.Words, last + at);
    static constexpr char kDigits[] = "0123456789abcdef";
    Text hex;
    for (uint32_t word : state.Words) {
        for (int shift = 28; shift >= 0; shift -= 4)
            hex += kDigits[(word >> shift) & 0xF];
    }
    return hex;
}

Text Sha256Hex(TextView bytes) {
    Sha256State state;
    Sha256Start(state);
    Sha256Add(state, bytes);
    return Sha256Finish(state);
}
