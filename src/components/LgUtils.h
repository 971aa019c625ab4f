#pragma once
// Drawing helpers of the picture components: a bitmap drawn with one colour left out, the
// not-implemented stop, and the palette-relative colour.

#include "platform/Graphics.h"

class QPainter;
class QRect;

// The part `rect` of `bitmap` at (X, Y), unscaled, without the pixels of `colour`.
void DrawBitmapTransparent(QPainter& canvas, int X, int Y, const QRect& rect, TBitmap& bitmap, TColor colour);
// The general form: a width or height below 1 takes the bitmap's; a source width or height
// below 1 takes the whole bitmap. clNone draws plainly; clDefault is the lower-left pixel's
// colour.
void StretchBitmapTransparent(QPainter& canvas, TBitmap& bitmap, TColor colour, int X, int Y, int width, int height, int sourceLeft,
                              int sourceTop, int sourceWidth, int sourceHeight);
// The masked copy behind both: the source part stretched onto the target, its pixels of
// `transparent` leaving the target as it was.
void BlitTransparentStretched(QPainter& canvas, const QRect& target, const QImage& source, const QRect& sourcePart, TColor transparent);

// The cursor back to the default, "Function not yet implemented", then the silent abort.
[[noreturn]] void ShowNotImplemented();

// The colour as red, green and blue with the palette-relative flag.
TColor PaletteColor(TColor colour);
