#pragma once
// Unreduce: the decoder of reduced data (methods 2 to 5, compression factors 1 to 4). Each
// byte is sent raw or as an index into the follower set of the byte before it; the bytes then
// hold literals and, after the byte 144, matches in a 16 KB window.

#include "zip/ZipOldMethods.h"

#include <array>
#include <cstdint>

namespace reduce_format {

inline constexpr unsigned FollowerCountBits = 6;
// The largest follower set: an index takes at most 5 bits.
inline constexpr unsigned MaxFollowers = 32;
inline constexpr std::uint8_t DLE = 144;  // starts a match; followed by 0 it is itself
inline constexpr unsigned MinMatch = 3;
inline constexpr unsigned WindowSize = 16384;
inline constexpr unsigned MinFactor = 1;
inline constexpr unsigned MaxFactor = 4;
// Per factor 1 to 4: the low bits of the byte after DLE that hold the length (all ones: a
// further byte adds to it), and where its high bits, the distance's high byte, begin.
inline constexpr std::array<std::uint8_t, MaxFactor> LengthMask = {0x7F, 0x3F, 0x1F, 0x0F};
inline constexpr std::array<std::uint8_t, MaxFactor> DistanceShift = {7, 6, 5, 4};

// The bits of an index into a follower set of `count` bytes (1 to MaxFollowers).
inline constexpr unsigned indexBits(unsigned count) {
    unsigned bits = 1;
    while ((1u << bits) < count) ++bits;
    return bits;
}

// A factor's length takes the low 8 - factor bits of the byte after DLE, the distance's high
// byte the others.
constexpr bool factorsSplitTheByte() {
    for (unsigned factor = MinFactor; factor <= MaxFactor; ++factor)
        if (LengthMask[factor - 1] != (1u << (8 - factor)) - 1 || DistanceShift[factor - 1] != 8 - factor) return false;
    return true;
}
static_assert(factorsSplitTheByte());
static_assert(indexBits(MaxFollowers) == 5 && MaxFollowers < 1u << FollowerCountBits);

}  // namespace reduce_format

namespace zip {

// Decodes one reduced entry with a factor of 1 to 4. Stops once uncompressedSize bytes are out.
OldMethodResult unreduce(InflateInput& input, InflateOutput& output, unsigned factor, std::uint64_t uncompressedSize);

}  // namespace zip
