#pragma once
// A frame's encoded data to an indexed BMP stream and back.

#include "gif/GifFile.h"
#include "gif/Lzw.h"

#include <string>
#include <string_view>

namespace gif {

// The frame's pixels as a 1-, 4- or 8-bit BMP stream (by its colour-table bits) with its
// colour table as palette; marks the frame Corrupted when its data is damaged. Raises 61096
// for a frame without a valid table, and for more pixels than a picture may have.
std::string DecodeFrameToDib(Frame& frame, const Progress& progress = {});

// Encodes a 1-, 4- or 8-bit BMP stream into the frame (61093 for any other), takes its
// palette as the frame's table and the global one when the picture has none yet. The picture
// class writes frames plainly; `interlaced` serves the command-line tool.
void EncodeBmpStream(Picture& picture, Frame& frame, std::string_view bmp, const Progress& progress = {}, bool interlaced = false);

}  // namespace gif
