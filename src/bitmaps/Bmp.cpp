#include "bitmaps/Bmp.h"

#include <algorithm>

namespace gif {

void putU16(std::string& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

void putU32(std::string& out, std::size_t at, std::uint32_t value) {
    putU16(out, at, value & 0xFFFF);
    putU16(out, at + 2, value >> 16);
}

std::uint32_t getU16(std::string_view data, std::size_t at) {
    return static_cast<std::uint8_t>(data[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at + 1])) << 8;
}

std::uint32_t getU32(std::string_view data, std::size_t at) { return getU16(data, at) | getU16(data, at + 2) << 16; }

std::string newBmp(int width, int height, int bits) {
    const std::size_t paletteBytes = bits <= 8 ? (std::size_t{1} << bits) * kPaletteEntrySize : 0;
    const std::size_t pixelsAt = kFileHeaderSize + kInfoHeaderSize + paletteBytes;
    const std::size_t imageSize = dibRowBytes(bits, width) * static_cast<std::size_t>(height);
    std::string bmp(pixelsAt + imageSize, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    putU32(bmp, kBmpFileSizeAt, static_cast<std::uint32_t>(bmp.size()));
    putU32(bmp, kBmpPixelOffsetAt, static_cast<std::uint32_t>(pixelsAt));
    putU32(bmp, kFileHeaderSize, kInfoHeaderSize);
    putU32(bmp, kBmpWidthAt, static_cast<std::uint32_t>(width));
    putU32(bmp, kBmpHeightAt, static_cast<std::uint32_t>(height));
    putU16(bmp, kFileHeaderSize + 12, 1);  // planes
    putU16(bmp, kBmpBitsAt, static_cast<std::uint32_t>(bits));
    putU32(bmp, kBmpImageSizeAt, static_cast<std::uint32_t>(imageSize));
    return bmp;
}

std::optional<BmpLayout> readBmpLayout(std::string_view bmp) {
    if (bmp.size() < kFileHeaderSize + kInfoHeaderSize || bmp[0] != 'B' || bmp[1] != 'M') return std::nullopt;
    const std::uint32_t infoSize = getU32(bmp, kFileHeaderSize);
    if (infoSize < kInfoHeaderSize || infoSize > bmp.size() - kFileHeaderSize) return std::nullopt;
    if (getU32(bmp, kBmpCompressionAt) != 0) return std::nullopt;
    BmpLayout layout;
    const auto width = static_cast<std::int32_t>(getU32(bmp, kBmpWidthAt));
    const auto height = static_cast<std::int32_t>(getU32(bmp, kBmpHeightAt));
    layout.bits = static_cast<int>(getU16(bmp, kBmpBitsAt));
    // Top-down streams (negative heights) are not ours.
    if (width < 0 || height < 0) return std::nullopt;
    if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8 && layout.bits != 24) return std::nullopt;
    layout.width = width;
    layout.height = height;
    layout.importantColors = getU32(bmp, kBmpImportantAt);
    layout.paletteAt = kFileHeaderSize + infoSize;
    layout.pixelsAt = getU32(bmp, kBmpPixelOffsetAt);
    if (layout.pixelsAt < layout.paletteAt || layout.pixelsAt > bmp.size()) return std::nullopt;
    if (layout.bits <= 8) {
        const std::size_t room = (layout.pixelsAt - layout.paletteAt) / kPaletteEntrySize;
        layout.paletteEntries = static_cast<int>(std::min<std::size_t>(room, std::size_t{1} << layout.bits));
    }
    layout.rowBytes = dibRowBytes(layout.bits, layout.width);
    const std::size_t room = bmp.size() - layout.pixelsAt;
    if (layout.height > 0 && layout.rowBytes > room / static_cast<std::size_t>(layout.height)) return std::nullopt;
    return layout;
}

}  // namespace gif
