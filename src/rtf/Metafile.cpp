/*
 * Extracts the DIB from the first bitmap drawing record of a Windows or enhanced metafile. Both
 * functions walk the records by each record's own size field. They return an empty string on a
 * size that is too small or overruns the buffer, on an end record, or when no bitmap record is
 * found. A Windows metafile stores sizes in 16-bit words, and its DIB starts at a fixed offset for
 * each function. In an enhanced metafile the record gives the offsets of the bitmap header and the
 * bits, and the two are joined.
 */
#include "rtf/Metafile.h"

#include "bitmaps/LittleEndian.h"

#include <cstdint>

namespace rtf {

using littleendian::readU16;
using littleendian::readU32;

namespace {

// The u32 a placeable header starts with; when it is present, the ordinary header begins 22 bytes
// in.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableHeaderSize = 22;
constexpr std::size_t kRecordHeaderSize = 6;  // size in 16-bit words, then the function

// Where the DIB starts in each bitmap record, counted from the record's start.
struct BitmapRecord {
    std::uint16_t function;
    std::size_t dibOffset;
};
// The DIB runs from each record's dibOffset to the record's end.
constexpr BitmapRecord kBitmapRecords[] = {
    {0x0F43, kRecordHeaderSize + 22},  // StretchDIB
    {0x0B41, kRecordHeaderSize + 20},  // DIBStretchBlt
    {0x0940, kRecordHeaderSize + 16},  // DIBBitBlt
    {0x0D33, kRecordHeaderSize + 18},  // SetDIBitsToDevice
};

constexpr std::uint32_t kEmfSetDiBitsToDevice = 80;
constexpr std::uint32_t kEmfStretchDiBits = 81;
constexpr std::uint32_t kEmfEof = 14;

}  // namespace

std::string dibOfWindowsMetafile(std::string_view metafile) {
    std::size_t at = 0;
    if (metafile.size() >= 4 && readU32(metafile, 0) == kPlaceableKey) at = kPlaceableHeaderSize;
    // The metafile header needs 18 bytes. Its u16 at offset 2 is the header size in words, e.g. 9
    // skips 18 bytes to the first record.
    if (at + 18 > metafile.size()) return {};
    at += static_cast<std::size_t>(readU16(metafile, at + 2)) * 2;
    while (at + kRecordHeaderSize <= metafile.size()) {
        const std::size_t size = static_cast<std::size_t>(readU32(metafile, at)) * 2;
        const auto function = static_cast<std::uint16_t>(readU16(metafile, at + 4));
        // A size below the 6-byte record header would never advance the walk, so it ends the
        // search. Function 0 also ends it with nothing found.
        if (size < kRecordHeaderSize || at + size > metafile.size() || function == 0) return {};
        for (const BitmapRecord& record : kBitmapRecords) {
            // The record must hold at least one byte past dibOffset. Example: a 100-byte
            // StretchDIB record gives the 72 bytes from offset 28.
            if (record.function == function && size > record.dibOffset) return std::string(metafile.substr(at + record.dibOffset, size - record.dibOffset));
        }
        at += size;
    }
    return {};
}

std::string dibOfEnhancedMetafile(std::string_view metafile) {
    std::size_t at = 0;
    while (at + 8 <= metafile.size()) {
        const std::uint32_t type = readU32(metafile, at);
        const std::size_t size = readU32(metafile, at + 4);
        // Sizes below 8 would stall the walk; type 14 ends the metafile.
        if (size < 8 || at + size > metafile.size() || type == kEmfEof) return {};
        // 64 bytes are needed to read the four offset and size fields at 48 to 63 inside the
        // record.
        if ((type == kEmfStretchDiBits || type == kEmfSetDiBitsToDevice) && size >= 64) {
            const std::size_t headerAt = readU32(metafile, at + 48);
            const std::size_t headerSize = readU32(metafile, at + 52);
            const std::size_t bitsAt = readU32(metafile, at + 56);
            const std::size_t bitsSize = readU32(metafile, at + 60);
            // Offsets count from the record's start. The tests subtract rather than add, so large
            // values cannot wrap; e.g. headerAt 80 with headerSize 40 fits a 200-byte record.
            if (headerAt > size || headerSize > size - headerAt || bitsAt > size || bitsSize > size - bitsAt) return {};
            // The DIB is the bitmap header followed directly by the bits; any bytes between them
            // in the record are dropped.
            std::string dib(metafile.substr(at + headerAt, headerSize));
            dib.append(metafile.substr(at + bitsAt, bitsSize));
            return dib;
        }
        at += size;
    }
    return {};
}

}  // namespace rtf
