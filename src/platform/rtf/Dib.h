#pragma once
// Device-independent bitmaps as RTF carries them (\dibitmap, or inside a metafile): the bitmap
// info header, the colour table and the pixel rows, decoded to 32-bit pixels.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace rtf {

// Pictures larger than this are refused before any pixel is allocated.
inline constexpr std::int64_t kMaxPicturePixels = 64LL * 1024 * 1024;

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
};

// Uncompressed 1, 4, 8, 16, 24 and 32-bit DIBs (with bit-field masks) and RLE8/RLE4 ones;
// nothing for anything else or for data too short for its header.
std::optional<Bitmap> decodeDib(std::string_view dib);

}  // namespace rtf
