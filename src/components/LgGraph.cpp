/*
 * Turns bitmaps into BMP streams of a chosen depth for the GIF encoder: 1 and 4 bits through the
 * platform's own conversion, 8 bits through the codec's colour reduction of a 24-bit copy.
 */
#include "components/LgGraph.h"

#include "components/LgUtils.h"

std::string ReadBitmapDib(const TBitmap& bitmap, TPixelFormat pixelFormat) {
    // The conversion works on a copy, so the caller's bitmap keeps its format.
    TBitmap copy(bitmap.Image(), bitmap.PixelFormat());
    // There are no device-dependent bitmaps here: every true-colour format reads as 24 bits.
    copy.SetPixelFormat(pixelFormat == pf1bit || pixelFormat == pf4bit || pixelFormat == pf8bit ? pixelFormat : pf24bit);
    return copy.SaveToBmp();
}

int ColorsForPixelFormat(TPixelFormat pixelFormat) {
    switch (pixelFormat) {
    case pf1bit: return 2;
    case pf4bit: return 16;
    case pf8bit: return 256;
    default: return 0;
    }
}

std::string ConvertBitmapToBmpStream(const TBitmap& bitmap, TPixelFormat pixelFormat, ColorMappingMethod method) {
    if (!bitmap.HandleAllocated()) throw EInvalidGraphic("Bitmap image is not valid");
    if (bitmap.PixelFormat() == pixelFormat && method != ColorMappingMethod::GrayLevels) return bitmap.SaveToBmp();
    switch (pixelFormat) {
    case pf1bit:
    case pf4bit: return ReadBitmapDib(bitmap, pixelFormat);
    // The reduction is asked for 256 colours, the palette size of an 8-bit bitmap.
    case pf8bit: return gif::ReduceTo8Bits(ReadBitmapDib(bitmap, pf24bit), method, ColorsForPixelFormat(pf8bit));
    case pf24bit: return ReadBitmapDib(bitmap, pf24bit);
    default: ShowNotImplemented();
    }
}
