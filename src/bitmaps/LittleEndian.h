#pragma once
// Little-endian numbers in picture data (bitmap headers, metafile records). Callers check
// that the bytes are there.

#include <cstdint>
#include <string_view>

namespace rtf {

inline std::uint32_t readU16(std::string_view data, std::size_t at) {
    return static_cast<std::uint8_t>(data[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at + 1])) << 8;
}

inline std::uint32_t readU32(std::string_view data, std::size_t at) { return readU16(data, at) | readU16(data, at + 2) << 16; }

}  // namespace rtf
