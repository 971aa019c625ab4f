#pragma once
// Device-independent bitmaps as RTF carries them (\dibitmap, or inside a metafile): the bitmap
// info header, the colour table and the pixel rows, decoded to 32-bit pixels.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rtf {

// Pictures larger than this are refused before any pixel is allocated.
inline constexpr std::int64_t kMaxPicturePixels = 64LL * 1024 * 1024;
// A document decodes at most this many pixels of pictures in all, so that a small file of
// many huge picture headers cannot take minutes and gigabytes; the rest stay as data.
inline constexpr std::int64_t kMaxDocumentPixels = 256LL * 1024 * 1024;

// What a document may still decode.
class PixelBudget {
public:
    // Takes `pixels` when they fit in what is left; false, taking nothing, when they do not.
    bool take(std::int64_t pixels) {
        if (pixels < 0 || pixels > left_) return false;
        left_ -= pixels;
        return true;
    }

private:
    std::int64_t left_ = kMaxDocumentPixels;
};

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
};

// The pixels a DIB's header asks for; nothing when the header is not whole or not one of ours.
std::optional<std::int64_t> dibPixels(std::string_view dib);

// The DIB of a bitmap file: its info header, masks and colour table, then the pixels from the
// offset its file header gives (writers may leave a gap before them); nothing when the file is
// not a bitmap or its offset lies inside its headers or past its end (0 means right after them).
std::optional<std::string> dibOfBitmapFile(std::string_view file);

// Uncompressed 1, 4, 8, 16, 24 and 32-bit DIBs (with bit-field masks) and RLE8/RLE4 ones;
// nothing for anything else or for data too short for its header.
std::optional<Bitmap> decodeDib(std::string_view dib);

}  // namespace rtf
