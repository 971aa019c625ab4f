/*
 * Decodes device-independent bitmaps into opaque 32-bit pixels. readHeader parses either a 12-byte
 * core header or an info header of 40 bytes or more, picks the channel masks, reads the colour
 * table and records where the pixels start. decodeDib then passes that Header to decodeRows for
 * uncompressed and bit-field data, or to decodeRunLength for RLE8 and RLE4. dibPixels uses the
 * same header checks to size a picture without decoding it. dibOfBitmapFile strips a file header
 * and closes any gap before the pixels, so the result reads as a packed DIB.
 */
#include "bitmaps/Dib.h"

#include "bitmaps/LittleEndian.h"

#include <algorithm>
#include <bit>

namespace rtf {

using littleendian::readU16;
using littleendian::readU32;

namespace {

// Values of the info header's compression field, read at offset 16.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
// The header's first word is compared with these sizes to choose the core or the info layout.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

// One channel of a bit-field pixel scaled to 8 bits.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask) {
    // A zero mask would make countr_zero return 32 and max be 0, so it yields 0 instead.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t value = (pixel & mask) >> shift;
    const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    // The result is rounded to 0..255. For the 5-bit mask 0x7C00, a value of 31 gives (7905 + 15)
    // / 31 = 255 and a value of 16 gives 132.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(value) * 255 + max / 2) / max);
}

// An opaque pixel of the blue, green and red bytes at `at`.
std::uint32_t opaqueBgr(std::string_view data, std::size_t at) {
    // The bytes are stored blue, green, red, and alpha is forced to 0xFF.
    return 0xFF000000u | static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at + 1])) << 8 | static_cast<std::uint8_t>(data[at]);
}

// pixelOffset counts from the start of the DIB, just past the header, masks and palette.
struct Header {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t masks[3] = {};
    std::vector<std::uint32_t> palette;
    std::size_t pixelOffset = 0;
};

std::optional<Header> readHeader(std::string_view dib) {
    if (dib.size() < 4) return std::nullopt;
    const std::uint32_t size = readU32(dib, 0);
    Header header;
    // Info headers use 4-byte colour entries and core headers use 3-byte ones.
    std::size_t paletteEntry = 4;
    std::uint32_t colorsUsed = 0;
    // A core header has 16-bit dimensions, no compression field and only bottom-up rows.
    if (size == kCoreHeaderSize) {
        if (dib.size() < kCoreHeaderSize) return std::nullopt;
        header.width = static_cast<int>(readU16(dib, 4));
        header.height = static_cast<int>(readU16(dib, 6));
        header.bitCount = static_cast<int>(readU16(dib, 10));
        paletteEntry = 3;
    } else if (size >= kInfoHeaderSize && size <= dib.size()) {
        header.width = static_cast<std::int32_t>(readU32(dib, 4));
        const auto height = static_cast<std::int32_t>(readU32(dib, 8));
        header.topDown = height < 0;
        // INT32_MIN has no positive counterpart, so negating it would overflow.
        if (height == INT32_MIN) return std::nullopt;
        header.height = height < 0 ? -height : height;
        header.bitCount = static_cast<int>(readU16(dib, 14));
        header.compression = readU32(dib, 16);
        colorsUsed = readU32(dib, 32);
    } else {
        return std::nullopt;
    }
    if (header.width <= 0 || header.height <= 0) return std::nullopt;
    // The product is taken in 64 bits. 8192 × 8192 is exactly the limit and passes, while one more
    // row fails.
    if (static_cast<std::int64_t>(header.width) * header.height > kMaxPicturePixels) return std::nullopt;
    std::size_t at = size;
    if (header.compression == kBitFields) {
        // With a 40-byte header the three masks follow it and the palette starts after them.
        // Longer headers hold the masks at offset 40 inside themselves, so `at` stays put.
        const std::size_t masksAt = size == kInfoHeaderSize ? size : kInfoHeaderSize;
        if (masksAt + 12 > dib.size()) return std::nullopt;
        for (int i = 0; i < 3; ++i) header.masks[i] = readU32(dib, masksAt + 4 * i);
        if (size == kInfoHeaderSize) at += 12;
    } else if (header.bitCount == 16) {
        // Without bit fields, 16-bit pixels are read as 5-5-5 and other depths as 8-8-8.
        header.masks[0] = 0x7C00, header.masks[1] = 0x03E0, header.masks[2] = 0x001F;
    } else {
        header.masks[0] = 0xFF0000, header.masks[1] = 0x00FF00, header.masks[2] = 0x0000FF;
    }
    if (header.bitCount <= 8) {
        const std::uint32_t full = 1u << header.bitCount;
        // A colour count of 0, or one above 2^bits, means a full table. For example, 8 bits with
        // 16 colours used reads 16 entries.
        const std::uint32_t count = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
        if (at + static_cast<std::size_t>(count) * paletteEntry > dib.size()) return std::nullopt;
        for (std::uint32_t i = 0; i < count; ++i) header.palette.push_back(opaqueBgr(dib, at + i * paletteEntry));
        at += count * paletteEntry;
    }
    header.pixelOffset = at;
    return header;
}

std::uint32_t paletteColor(const Header& header, std::uint32_t index) {
    return index < header.palette.size() ? header.palette[index] : 0xFF000000u;
}

std::optional<Bitmap> decodeRows(std::string_view dib, const Header& header, Bitmap bitmap) {
    // Rows are padded to four bytes. For example, width 5 at 4 bits gives (20 + 31) / 32 * 4 = 4
    // bytes.
    const std::size_t stride = (static_cast<std::size_t>(header.width) * header.bitCount + 31) / 32 * 4;
    // The whole pixel area is checked once here, so the per-pixel reads below need no checks.
    if (header.pixelOffset + stride * static_cast<std::size_t>(header.height) > dib.size()) return std::nullopt;
    for (int row = 0; row < header.height; ++row) {
        const std::size_t line = header.pixelOffset + stride * static_cast<std::size_t>(row);
        // Bottom-up data fills the last output row first, because output is top row first.
        const int y = header.topDown ? row : header.height - 1 - row;
        std::uint32_t* out = bitmap.pixels.data() + static_cast<std::size_t>(y) * header.width;
        for (int x = 0; x < header.width; ++x) {
            switch (header.bitCount) {
            case 1:
            case 4:
            case 8: {
                const std::size_t bit = static_cast<std::size_t>(x) * header.bitCount;
                const auto byte = static_cast<std::uint8_t>(dib[line + bit / 8]);
                // The leftmost pixel is in the high bits. At 4 bits, x = 1 is bit 4 and shifts by
                // 8 - 4 - 4 = 0, giving the low nibble.
                const std::uint32_t index = (byte >> (8 - header.bitCount - bit % 8)) & ((1u << header.bitCount) - 1);
                out[x] = paletteColor(header, index);
                break;
            }
            case 16:
            case 32: {
                const std::uint32_t pixel = header.bitCount == 16 ? readU16(dib, line + 2 * x) : readU32(dib, line + 4 * x);
                out[x] = 0xFF000000u | channel(pixel, header.masks[0]) << 16 | channel(pixel, header.masks[1]) << 8 | channel(pixel, header.masks[2]);
                break;
            }
            case 24: out[x] = opaqueBgr(dib, line + 3 * static_cast<std::size_t>(x)); break;
            // Any other depth, such as 2 bits, fails at the first pixel.
            default: return std::nullopt;
            }
        }
    }
    return bitmap;
}

// Run-length rows: pairs (count, index), or an escape 0 followed by 0 (end of line),
// 1 (end of bitmap), 2 (move right and up) or n >= 3 literal indices padded to a word.
// Positions count in 64 bits; what falls past the row's end is dropped, and decoding stops at
// the picture's end.
std::optional<Bitmap> decodeRunLength(std::string_view dib, const Header& header, Bitmap bitmap) {
    // At 4 bits, each byte holds two indices, high nibble first.
    const bool four = header.compression == kRle4;
    const auto width = static_cast<std::int64_t>(header.width);
    std::size_t at = header.pixelOffset;
    std::int64_t x = 0;
    std::int64_t row = 0;
    // Pixels first .. first + count - 1 of the row, those that fall inside it.
    auto put = [&](std::int64_t count, auto&& indexAt) {
        // Only pixels still left in the row are drawn, but x still advances by the whole count. A
        // run past the row's end therefore draws nothing.
        const std::int64_t shown = std::clamp<std::int64_t>(width - x, 0, count);
        if (shown > 0) {
            // The loop condition keeps row below height, so y stays in range.
            const std::int64_t y = header.topDown ? row : header.height - 1 - row;
            std::uint32_t* out = bitmap.pixels.data() + static_cast<std::size_t>(y * width + x);
            for (std::int64_t i = 0; i < shown; ++i) out[i] = paletteColor(header, indexAt(i));
        }
        x += count;
    };
    // Each command needs two bytes. Decoding stops at the data's end or after the last row, and
    // unset pixels stay opaque black.
    while (at + 1 < dib.size() && row < header.height) {
        const auto count = static_cast<std::uint8_t>(dib[at]);
        const auto value = static_cast<std::uint8_t>(dib[at + 1]);
        at += 2;
        if (count > 0) {
            // In RLE4, count 5 with value 0x12 gives indices 1, 2, 1, 2, 1.
            put(count, [&](std::int64_t i) -> std::uint32_t { return four ? (i % 2 == 0 ? value >> 4 : value & 15) : value; });
        } else if (value == 0) {
            x = 0, ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            // A delta needs two more bytes, a right step and an up step. If they are missing,
            // decoding stops.
            if (at + 1 >= dib.size()) break;
            x += static_cast<std::uint8_t>(dib[at]);
            row += static_cast<std::uint8_t>(dib[at + 1]);
            at += 2;
        } else {
            // A literal of 5 four-bit indices takes 3 bytes, which the word padding below rounds
            // up to 4.
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            if (at + bytes > dib.size()) break;
            const std::size_t literal = at;
            put(value, [&](std::int64_t i) -> std::uint32_t {
                const auto byte = static_cast<std::uint8_t>(dib[literal + static_cast<std::size_t>(four ? i / 2 : i)]);
                return four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte;
            });
            at += (bytes + 1) / 2 * 2;
        }
    }
    return bitmap;
}

}  // namespace

// The same checks as decoding apply here, including the kMaxPicturePixels limit.
std::optional<std::int64_t> dibPixels(std::string_view dib) {
    const auto header = readHeader(dib);
    if (!header) return std::nullopt;
    return static_cast<std::int64_t>(header->width) * header->height;
}

std::optional<std::string> dibOfBitmapFile(std::string_view file) {
    // BITMAPFILEHEADER: "BM", the file size, two reserved words and the pixels' offset.
    constexpr std::size_t kFileHeaderSize = 14;
    constexpr std::size_t kPixelOffsetAt = 10;
    if (file.size() < kFileHeaderSize || file.substr(0, 2) != "BM") return std::nullopt;
    const std::string_view dib = file.substr(kFileHeaderSize);
    const std::optional<Header> header = readHeader(dib);
    if (!header) return std::nullopt;
    const std::size_t offset = readU32(file, kPixelOffsetAt);
    // An offset of 0 means the pixels follow the headers directly, so the DIB is already packed.
    if (offset == 0) return std::string(dib);
    // The offset must not point into the info header, the masks or the palette.
    if (offset < kFileHeaderSize + header->pixelOffset || offset > file.size()) return std::nullopt;
    // The headers and palette are joined to the pixels, so readHeader's pixelOffset lands on them
    // in the packed result.
    std::string packed(dib.substr(0, header->pixelOffset));
    packed.append(file.substr(offset));
    return packed;
}

std::optional<Bitmap> decodeDib(std::string_view dib) {
    const auto header = readHeader(dib);
    if (!header) return std::nullopt;
    Bitmap bitmap;
    bitmap.width = header->width;
    bitmap.height = header->height;
    // Pixels start as opaque black, which is what RLE skips and early stops leave.
    bitmap.pixels.assign(static_cast<std::size_t>(header->width) * header->height, 0xFF000000u);
    if (header->compression == kRgb || header->compression == kBitFields) return decodeRows(dib, *header, std::move(bitmap));
    // Run-length data is accepted only at its own depth: RLE8 with 8 bits and RLE4 with 4 bits.
    if ((header->compression == kRle8 && header->bitCount == 8) || (header->compression == kRle4 && header->bitCount == 4)) {
        return decodeRunLength(dib, *header, std::move(bitmap));
    }
    return std::nullopt;
}

}  // namespace rtf
