#pragma once
// The GIF LZW codec: a frame's stored data (code-size byte, data sub-blocks, terminator) to
// the pixels of a 1-, 4- or 8-bit bitmap and back. Pixels are a DIB area: rows bottom-up,
// `rowBytes` apart; in a 4-bit row the even column is the high nibble, in a 1-bit row the
// leftmost column is bit 7.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace gif {

enum class ProgressStage { Starting, Running, Ending };
// Stage, whole percent, and for an ending by an error its message.
using Progress = std::function<void(ProgressStage, int, const std::string&)>;

struct PixelArea {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bits = 8;  // 1, 4 or 8
    std::size_t rowBytes = 0;
};

// Fills `area` (zeroed by the caller) from `data`; pixel values are masked to
// `bitsPerPixel`, the frame's colour-table bits. Returns true when the data was damaged: a
// code size byte outside 2 to 9, a code past the next free one, or data ending before the
// end code and the last row. The pixels decoded up to the damage stay.
bool DecodeLzwData(std::string_view data, const PixelArea& area, bool interlaced, int bitsPerPixel,
                   const Progress& progress = {});

// Appends the encoded `area` (1, 4 or 8 bits): the code-size byte, sub-blocks of at most 255
// bytes and the terminator.
void EncodeLzwData(std::string& out, const PixelArea& area, bool interlaced, const Progress& progress = {});

// The image row after `row` in interlaced order (rows 0, 8, 16 ..., 4, 12 ..., 2, 6 ...,
// 1, 3 ...); `pass` goes from 0 to 3. Returns `height` or more after the last row.
int NextInterlaceRow(int row, int& pass, int height);

}  // namespace gif
