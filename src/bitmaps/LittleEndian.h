#pragma once
// Little-endian numbers, as the DOS and Windows formats store them: bitmap headers, metafile
// and embedded-object records, GIF blocks and ZIP records. Readers and writers in place take
// bytes that are there: callers check the size first.

#include <cstdint>
#include <string>
#include <string_view>

namespace littleendian {

inline std::uint32_t readU16(const unsigned char* bytes) { return bytes[0] | static_cast<std::uint32_t>(bytes[1]) << 8; }
inline std::uint32_t readU32(const unsigned char* bytes) { return readU16(bytes) | readU16(bytes + 2) << 16; }

inline std::uint32_t readU16(std::string_view data, std::size_t at) {
    return readU16(reinterpret_cast<const unsigned char*>(data.data()) + at);
}
inline std::uint32_t readU32(std::string_view data, std::size_t at) {
    return readU32(reinterpret_cast<const unsigned char*>(data.data()) + at);
}

inline void writeU16(std::string& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}
inline void writeU32(std::string& out, std::size_t at, std::uint32_t value) {
    writeU16(out, at, value & 0xFFFF);
    writeU16(out, at + 2, value >> 16);
}

inline void appendU16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}
inline void appendU32(std::string& out, std::uint32_t value) {
    appendU16(out, value & 0xFFFF);
    appendU16(out, value >> 16);
}

}  // namespace littleendian
