/*
 * Builds blank BMP streams and reads back the layout of existing ones. newBmp writes the file and
 * info headers into a zero-filled string sized for the palette and the padded rows. readBmpLayout
 * checks the signature, the info header size, the compression and the depth, and checks that every
 * row fits, before it fills a BmpLayout. Any failed check gives nothing.
 */
#include "bitmaps/Bmp.h"

#include <algorithm>

namespace gif {

std::string newBmp(int width, int height, int bits) {
    // The palette has 2^bits entries of 4 bytes, so 8 bits gives 1024 bytes and 24 bits gives
    // none.
    const std::size_t paletteBytes = bits <= 8 ? (std::size_t{1} << bits) * kPaletteEntrySize : 0;
    const std::size_t pixelsAt = kFileHeaderSize + kInfoHeaderSize + paletteBytes;
    // Each row is padded to four bytes. For example, width 3 at 24 bits gives (72 + 31) / 32 * 4 =
    // 12 bytes.
    const std::size_t imageSize = dibRowBytes(bits, width) * static_cast<std::size_t>(height);
    // The zero fill leaves compression, resolution and colour counts at 0, so the stream is
    // uncompressed with a full palette.
    std::string bmp(pixelsAt + imageSize, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    writeU32(bmp, kBmpFileSizeAt, static_cast<std::uint32_t>(bmp.size()));
    writeU32(bmp, kBmpPixelOffsetAt, static_cast<std::uint32_t>(pixelsAt));
    writeU32(bmp, kFileHeaderSize, kInfoHeaderSize);
    writeU32(bmp, kBmpWidthAt, static_cast<std::uint32_t>(width));
    writeU32(bmp, kBmpHeightAt, static_cast<std::uint32_t>(height));
    writeU16(bmp, kFileHeaderSize + 12, 1);  // planes
    writeU16(bmp, kBmpBitsAt, static_cast<std::uint32_t>(bits));
    writeU32(bmp, kBmpImageSizeAt, static_cast<std::uint32_t>(imageSize));
    return bmp;
}

std::optional<BmpLayout> readBmpLayout(std::string_view bmp) {
    // The readers do not check bounds, so all 54 header bytes must be present before any field is
    // read.
    if (bmp.size() < kFileHeaderSize + kInfoHeaderSize || bmp[0] != 'B' || bmp[1] != 'M') return std::nullopt;
    const std::uint32_t infoSize = readU32(bmp, kFileHeaderSize);
    // Info headers longer than 40 bytes are accepted, and the palette then starts after them. The
    // upper bound keeps paletteAt inside the stream.
    if (infoSize < kInfoHeaderSize || infoSize > bmp.size() - kFileHeaderSize) return std::nullopt;
    if (readU32(bmp, kBmpCompressionAt) != 0) return std::nullopt;
    BmpLayout layout;
    const auto width = static_cast<std::int32_t>(readU32(bmp, kBmpWidthAt));
    const auto height = static_cast<std::int32_t>(readU32(bmp, kBmpHeightAt));
    layout.bits = static_cast<int>(readU16(bmp, kBmpBitsAt));
    // Top-down streams (negative heights) are not ours.
    if (width < 0 || height < 0) return std::nullopt;
    if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8 && layout.bits != 24) return std::nullopt;
    layout.width = width;
    layout.height = height;
    layout.importantColors = readU32(bmp, kBmpImportantAt);
    layout.paletteAt = kFileHeaderSize + infoSize;
    layout.pixelsAt = readU32(bmp, kBmpPixelOffsetAt);
    // This ordering keeps the subtraction below from going negative and keeps the pixels inside
    // the stream.
    if (layout.pixelsAt < layout.paletteAt || layout.pixelsAt > bmp.size()) return std::nullopt;
    if (layout.bits <= 8) {
        // The count is capped by the gap before the pixels and by 2^bits. For example, a 40-byte
        // gap at 8 bits gives 10 entries.
        const std::size_t room = (layout.pixelsAt - layout.paletteAt) / kPaletteEntrySize;
        layout.paletteEntries = static_cast<int>(std::min<std::size_t>(room, std::size_t{1} << layout.bits));
    }
    layout.rowBytes = dibRowBytes(layout.bits, layout.width);
    const std::size_t room = bmp.size() - layout.pixelsAt;
    // Dividing the room avoids the overflow that rowBytes * height could hit. A height of 0 passes
    // with no rows.
    if (layout.height > 0 && layout.rowBytes > room / static_cast<std::size_t>(layout.height)) return std::nullopt;
    return layout;
}

}  // namespace gif
