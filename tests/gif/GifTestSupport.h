#pragma once
// Helpers of the GIF codec's tests: GIF files built field by field, pixels as indices, and
// what giflib (linked here as the reference, never into the program) reads from the same bytes.

#include "gif/GifFile.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace giftest {

// A frame's colour indices, top row first.
struct Indices {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    bool operator==(const Indices&) const = default;
};

// Every frame of the GIF decoded by us, and by giflib's DGifSlurp (nothing when it fails).
std::vector<Indices> ourFrames(std::string_view gif);
std::vector<Indices> giflibFrames(std::string_view gif);
// The indices of one decoded BMP stream (1, 4 or 8 bits).
Indices indicesOfBmp(std::string_view bmp);
// An 8-bit (or 1- or 4-bit) BMP stream of the indices with a palette of `colors` entries.
std::string bmpOfIndices(const Indices& indices, int bits, const std::vector<std::uint32_t>& colors);

// Codes of `size` bits packed least significant bit first, as data sub-blocks of `blockSize`
// bytes after the code-size byte, with the terminator.
std::string packCodes(int codeSizeByte, const std::vector<std::pair<int, int>>& codes, int blockSize = 255);
// The same LZW data with its sub-blocks cut at `blockSize` bytes.
std::string resplit(std::string_view data, int blockSize);

// A GIF written field by field.
class GifBytes {
public:
    // Header and logical screen descriptor; `globalBits` 0 for no global table, whose entries
    // are grey levels 0, 1, 2 ... unless given.
    GifBytes(std::string_view version, int width, int height, int globalBits, std::vector<std::uint32_t> colors = {});
    GifBytes& raw(std::string_view bytes);
    GifBytes& control(int delay, int transparentIndex = -1, int disposal = 0);
    GifBytes& comment(std::initializer_list<std::string_view> lines);
    GifBytes& loop(int count, std::string_view identifier = "NETSCAPE2.0");
    GifBytes& plainText();
    GifBytes& image(int left, int top, int width, int height, std::string_view data, int localBits = 0, bool interlaced = false);
    GifBytes& trailer();
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

std::string u16(int value);
std::string readBinary(const std::string& path);

}  // namespace giftest
