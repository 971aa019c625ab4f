#pragma once
// BMP streams as the GIF codec passes them: the 14-byte file header, a 40-byte info header,
// the palette of 4-byte entries (blue, green, red, reserved) and the pixel rows, bottom row
// first, each padded to four bytes.

#include "bitmaps/LittleEndian.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gif {

inline constexpr int kFileHeaderSize = 14;
inline constexpr int kInfoHeaderSize = 40;
inline constexpr int kPaletteEntrySize = 4;

// Bytes of one pixel row of `bits` per pixel, padded to four bytes.
inline std::size_t dibRowBytes(int bits, int width) {
    return (static_cast<std::size_t>(bits) * static_cast<std::size_t>(width) + 31) / 32 * 4;
}

// The parts of a BMP stream the codec and the colour reduction read. Only uncompressed
// streams whose pixel rows lie wholly inside the stream are taken.
struct BmpLayout {
    int width = 0;
    int height = 0;  // rows are bottom-up
    int bits = 0;
    std::size_t paletteAt = 0;       // first palette entry
    int paletteEntries = 0;          // entries between the headers and the pixels, at most 2^bits
    std::size_t pixelsAt = 0;        // the file header's pixel offset
    std::size_t rowBytes = 0;
    std::uint32_t importantColors = 0;
};
std::optional<BmpLayout> readBmpLayout(std::string_view bmp);

// A stream of the given size and depth: headers, a zeroed palette of 2^bits entries (none for
// 24 bits) and zeroed pixels. The palette starts at kFileHeaderSize + kInfoHeaderSize.
std::string newBmp(int width, int height, int bits);

// The headers' numbers.
using littleendian::readU16;
using littleendian::readU32;
using littleendian::writeU16;
using littleendian::writeU32;

// Offsets in the headers.
inline constexpr std::size_t kBmpFileSizeAt = 2;
inline constexpr std::size_t kBmpPixelOffsetAt = 10;
inline constexpr std::size_t kBmpWidthAt = kFileHeaderSize + 4;
inline constexpr std::size_t kBmpHeightAt = kFileHeaderSize + 8;
inline constexpr std::size_t kBmpBitsAt = kFileHeaderSize + 14;
inline constexpr std::size_t kBmpCompressionAt = kFileHeaderSize + 16;
inline constexpr std::size_t kBmpImageSizeAt = kFileHeaderSize + 20;
inline constexpr std::size_t kBmpImportantAt = kFileHeaderSize + 36;

}  // namespace gif
