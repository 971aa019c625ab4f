#pragma once
// Colour reduction: a 24-bit BMP stream to an 8-bit one with a palette of at most 256
// colours, by one of six methods. The 8-bit pixels are written over the 24-bit rows in
// place, so no second pixel buffer is needed.

#include <array>
#include <cstdint>
#include <string>

namespace gif {

enum class ColorMappingMethod : std::uint8_t {
    Histogram = 0,        // the most frequent exact colours, precision dropped until they fit
    MedianCut = 1,        // boxes of a 4-bit-per-channel cube split at their median
    Fixed784 = 2,         // 7 red x 8 green x 4 blue levels
    Fixed666 = 3,         // 6 levels per channel
    ChannelRotation = 4,  // each pixel shows one channel, in turn
    GrayLevels = 5,
};

// The levels of a fixed palette and, per channel value, the nearest level (the lower on a tie).
struct LevelTable {
    int levels = 0;
    std::array<std::uint8_t, 8> values{};
    std::array<std::uint8_t, 256> nearest{};
};
struct LevelTables {
    LevelTable four, six, seven, eight;
};
// Built once, on first use.
const LevelTables& BuildLevelTables();

// `bmp` holds a 24-bit BMP stream (file header, info header, bottom-up rows); returns the
// 8-bit stream. The histogram chooses at most `paletteSize` colours (2 to 256). Raises
// std::invalid_argument for anything else.
std::string ReduceTo8Bits(std::string bmp, ColorMappingMethod method, int paletteSize = 256);

}  // namespace gif
