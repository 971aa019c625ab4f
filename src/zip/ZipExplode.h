#pragma once
// Explode: the decoder of imploded data (method 6). Up to three Shannon-Fano trees lead the
// data, each a list of code lengths; the codes are built with Inflate's table builder and read
// with their bits inverted, which turns the canonical code into the one the trees define.
// Matches reach into a 4 KB or 8 KB dictionary.

#include "zip/ZipOldMethods.h"

#include <array>
#include <cstdint>

namespace implode_format {

inline constexpr unsigned LiteralCodes = 256;
inline constexpr unsigned LengthCodes = 64;
inline constexpr unsigned DistanceCodes = 64;
// A tree's description: a byte with its count of bytes less one, then bytes that hold a code
// length less one in the low nibble and how many codes in a row have it, less one, above.
inline constexpr unsigned MaxCodeLength = 16;
inline constexpr unsigned MaxRepeat = 16;
// The shortest match: 3 with a literal tree, else 2. The last length code takes a byte more.
inline constexpr unsigned MinMatchTwoTrees = 2;
inline constexpr unsigned MinMatchThreeTrees = 3;
inline constexpr unsigned LongLengthExtraBits = 8;
// A distance less one sends its low bits raw before the tree code of the high bits.
inline constexpr unsigned SmallDictionaryLowBits = 6;  // 4 KB
inline constexpr unsigned LargeDictionaryLowBits = 7;  // 8 KB
// First-level lookup widths; the distance table grows for entries that are larger.
inline constexpr unsigned LiteralLookupBits = 9;
inline constexpr unsigned LengthLookupBits = 7;
inline constexpr unsigned DistanceLookupBits = 7;
inline constexpr unsigned LargeEntryDistanceLookupBits = 8;
inline constexpr std::uint32_t LargeEntryCompressedSize = 200000;  // larger than this

template <unsigned MinMatch>
inline constexpr std::array<std::uint16_t, LengthCodes> lengthBases = [] {
    std::array<std::uint16_t, LengthCodes> bases{};
    for (unsigned code = 0; code < LengthCodes; ++code) bases[code] = static_cast<std::uint16_t>(code + MinMatch);
    return bases;
}();
inline constexpr std::array<std::uint8_t, LengthCodes> lengthExtraBits = [] {
    std::array<std::uint8_t, LengthCodes> extras{};
    extras[LengthCodes - 1] = LongLengthExtraBits;
    return extras;
}();

}  // namespace implode_format

namespace zip {

// Decodes one imploded entry: `flags` are its general-purpose flags (dictionary and trees),
// the sizes its own. Stops once uncompressedSize bytes are out.
OldMethodResult explode(InflateInput& input, InflateOutput& output, std::uint16_t flags, std::uint64_t compressedSize,
                        std::uint64_t uncompressedSize);

}  // namespace zip
