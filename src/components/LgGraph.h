#pragma once
// A bitmap of any depth as a BMP stream with a palette, for the GIF encoder: the colour
// reduction of the GIF codec over the platform's bitmaps.

#include "gif/ColorReduction.h"
#include "platform/Graphics.h"

#include <string>

using gif::ColorMappingMethod;

// The bitmap as a BMP stream at `pixelFormat`: its own form when it has that format already
// (unless grey levels are asked for), 1 and 4 bits as the platform reads them, 8 bits by
// `method` from its 24-bit form. Other formats end in the not-implemented stop.
std::string ConvertBitmapToBmpStream(const TBitmap& bitmap, TPixelFormat pixelFormat, ColorMappingMethod method);
// The bitmap's BMP form at the depth of `pixelFormat` (24 bits for the true-colour formats).
std::string ReadBitmapDib(const TBitmap& bitmap, TPixelFormat pixelFormat);
// 2, 16 and 256 for 1-, 4- and 8-bit formats, 0 otherwise.
int ColorsForPixelFormat(TPixelFormat pixelFormat);
