#pragma once
// Pictures as RTF carries them, decoded for showing: PNG through Qt's PNG reader, JPEG through
// libjpeg straight (no image plugin decides what a JPEG is), DIBs and the bitmaps inside
// metafiles by the codec. Sizes are read first and taken from the document's pixel budget.

#include "bitmaps/Dib.h"
#include "rtf/RtfDocument.h"

#include <QImage>

enum class Decoded { Image, Failed, OverBudget };

// `pixels` holds a decoded bitmap's memory while `image` shows it.
Decoded decodePicture(const rtf::Picture& picture, rtf::PixelBudget& budget, rtf::Bitmap& pixels, QImage& image);
