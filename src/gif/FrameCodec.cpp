/*
 * Converts between a GIF frame's LZW data and an indexed BMP stream. Decoding builds a blank BMP
 * whose depth comes from the frame's table bits, copies the table into its palette and LZW-decodes
 * into the pixel rows after the palette. Encoding reads the BMP layout, copies its palette into
 * the frame's table and LZW-encodes its rows. It then derives the frame's bits, makes the table
 * global when the picture has none, and widens the logical screen to cover the frame.
 */
#include "gif/FrameCodec.h"

#include "bitmaps/Bmp.h"
#include "bitmaps/Dib.h"
#include "gif/GifError.h"

#include <algorithm>

namespace gif {

namespace {

// Palette entries the frame's table does not fill.
constexpr std::uint8_t kUnusedPaletteByte = 128;

int dibBitsFor(int tableBits) {
    if (tableBits < 1 || tableBits > 8) throw Error(kWrongColorCount);
    // Table bits map to BMP depths: 1 gives 1, 2 to 4 give 4, 5 to 8 give 8. For example, 3 bits
    // (8 colours) gives a 4-bit BMP with 16 palette entries, of which 8 are filled.
    return tableBits == 1 ? 1 : tableBits <= 4 ? 4 : 8;
}

}  // namespace

std::string DecodeFrameToDib(Frame& frame, const Progress& progress) {
    const TGIFItem& item = *frame.Image;
    const int bits = dibBitsFor(item.BitsPerPixel);
    const int width = std::max(item.Width, 0);
    const int height = std::max(item.Height, 0);
    // The product is taken in 64 bits so that sizes up to 65535 by 65535 cannot overflow int
    // before the limit check.
    if (static_cast<std::int64_t>(width) * height > rtf::kMaxPicturePixels) throw Error(kTooLarge);
    std::string bmp = newBmp(width, height, bits);
    const int entries = 1 << bits;
    const int count = std::clamp(item.ColorMap.Count, 0, entries);
    for (int index = 0; index < entries; ++index) {
        const std::size_t at = kFileHeaderSize + kInfoHeaderSize + static_cast<std::size_t>(index) * kPaletteEntrySize;
        if (index < count) {
            const std::size_t rgb = static_cast<std::size_t>(index) * 3;
            // The GIF table stores red, green, blue, while a BMP palette entry stores blue, green,
            // red, so the bytes are written in reverse.
            bmp[at] = static_cast<char>(item.ColorMap.Colors[rgb + 2]);
            bmp[at + 1] = static_cast<char>(item.ColorMap.Colors[rgb + 1]);
            bmp[at + 2] = static_cast<char>(item.ColorMap.Colors[rgb]);
        } else {
            std::fill_n(bmp.begin() + static_cast<std::ptrdiff_t>(at), kPaletteEntrySize, static_cast<char>(kUnusedPaletteByte));
        }
    }
    if (item.ImageData && width > 0 && height > 0) {
        PixelArea area;
        // Pixels start after both headers and the full palette of 1 << bits entries, including the
        // filled ones.
        area.pixels = reinterpret_cast<std::uint8_t*>(bmp.data()) + kFileHeaderSize + kInfoHeaderSize + static_cast<std::size_t>(entries) * kPaletteEntrySize;
        area.width = width;
        area.height = height;
        area.bits = bits;
        area.rowBytes = dibRowBytes(bits, width);
        // A true result from the decoder means damaged data; the stream is still returned, with
        // only the Corrupted flag set.
        if (DecodeLzwData(*item.ImageData, area, frame.Interlaced, item.BitsPerPixel, progress)) frame.Corrupted = true;
    }
    return bmp;
}

void EncodeBmpStream(Picture& picture, Frame& frame, std::string_view bmp, const Progress& progress, bool interlaced) {
    const std::optional<BmpLayout> layout = readBmpLayout(bmp);
    if (!layout || layout->bits > 8) throw Error(kEncodingError);
    if (static_cast<std::int64_t>(layout->width) * layout->height > rtf::kMaxPicturePixels) throw Error(kTooLarge);
    frame.Interlaced = interlaced;
    TGIFItem& item = *frame.Image;
    item.ColorMap = GifColorTable{};
    // Count follows the BMP depth, capped at 256, and not the number of palette entries the file
    // holds.
    item.ColorMap.Count = std::min(kMaxColors, 1 << layout->bits);
    // A palette shorter than the depth gives its own entries; the rest stay black.
    for (int index = 0; index < layout->paletteEntries; ++index) {
        const std::size_t at = layout->paletteAt + static_cast<std::size_t>(index) * kPaletteEntrySize;
        item.ColorMap.setColor(index, static_cast<std::uint8_t>(bmp[at + 2]), static_cast<std::uint8_t>(bmp[at + 1]),
                               static_cast<std::uint8_t>(bmp[at]));
    }
    PixelArea area;
    area.pixels = const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(bmp.data()) + layout->pixelsAt);
    area.width = layout->width;
    area.height = layout->height;
    area.bits = layout->bits;
    area.rowBytes = layout->rowBytes;
    std::string data;
    EncodeLzwData(data, area, interlaced, progress);
    item.ImageData = std::move(data);
    // This finds the smallest bits with 2^bits at least Count, starting from 1: a Count of 16
    // gives 4, and a Count of 2 stays at 1.
    int bits = 1;
    while ((1 << bits) < item.ColorMap.Count) ++bits;
    item.BitsPerPixel = static_cast<std::uint8_t>(bits);
    // The first frame encoded into a picture with an empty global table supplies that table; each
    // later frame keeps its own as a local table.
    if (picture.Data->ColorMap.Count == 0) {
        picture.Data->ColorMap = item.ColorMap;
        picture.Data->BitsPerPixel = item.BitsPerPixel;
        frame.LocalColors = false;
    } else {
        frame.LocalColors = true;
    }
    item.Width = layout->width;
    item.Height = layout->height;
    // The screen only grows, to the frame's offset plus its size, so earlier frames stay covered.
    picture.ScreenWidth = std::max(picture.ScreenWidth, layout->width + frame.Left);
    picture.ScreenHeight = std::max(picture.ScreenHeight, layout->height + frame.Top);
}

}  // namespace gif
