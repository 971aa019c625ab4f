#pragma once
// A GIF picture as the picture class keeps it, and its reader and writer on bytes. Frames
// keep their LZW data as it stood in the file (code-size byte, sub-blocks, terminator), so a
// picture loaded and saved again keeps every frame's data bytes; a frame is decoded only
// when its pixels are asked for (FrameCodec.h).

#include "gif/GifConst.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gif {

// A colour table: the entry count and 256 red, green, blue triples.
struct GifColorTable {
    std::int32_t Count = 0;
    std::array<std::uint8_t, 3 * kMaxColors> Colors{};

    TColor color(int index) const;
    void setColor(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
};

// One extension block: its kind, its fixed part after the label as read, and its data
// sub-blocks (none for a graphic control block).
struct TExtension {
    std::uint8_t ExtType = GraphicControl;
    std::string ExtRec;
    std::optional<std::vector<std::string>> Data;
};

// Picture-wide data, shared between pictures assigned from one another.
struct TGIFData {
    std::vector<std::string> Comment;
    std::uint8_t AspectRatio = 0;
    std::uint8_t BitsPerPixel = 0;
    std::uint8_t ColorResBits = 0;
    GifColorTable ColorMap;  // the global table; Count 0 when there is none
};

// A frame's encoded data and what describes it, shared between frames assigned from one another.
struct TGIFItem {
    std::optional<std::string> ImageData;
    int Width = 0;
    int Height = 0;
    std::uint8_t PackedFields = 0;
    std::uint8_t BitsPerPixel = 0;
    GifColorTable ColorMap;  // its own table or a copy of the global one
};

class Frame {
public:
    Frame();
    virtual ~Frame() = default;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // A fresh record and the defaults; the extensions stay.
    void NewImage();
    // The frame's size on the logical screen: that of its pixels, 0 x 0 without any.
    virtual int frameWidth() const;
    virtual int frameHeight() const;

    std::shared_ptr<TGIFItem> Image;
    int Left = 0;
    int Top = 0;
    bool Interlaced = false;
    bool Corrupted = false;
    bool Grayscale = false;
    TColor TransparentColor = clNone;
    std::uint32_t AnimateInterval = 0;  // milliseconds
    std::uint8_t DisposalMethod = 0;
    bool LocalColors = false;
    std::vector<TExtension> Extensions;
};

class Picture {
public:
    Picture();
    virtual ~Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // A fresh record, no frames and the defaults; the screen size stays.
    void NewImage();
    // The frames a reader makes; the picture class makes its own.
    virtual std::unique_ptr<Frame> createFrame() { return std::make_unique<Frame>(); }

    std::shared_ptr<TGIFData> Data;
    std::uint8_t Version = kNoVersion;
    std::vector<std::unique_ptr<Frame>> Frames;
    int FrameIndex = -1;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    TColor BackgroundColor = clNone;
    bool Looping = false;
    std::uint16_t RepeatCount = 1;
};

// Replaces the picture's content by the GIF in `bytes`; frames stay encoded. Raises Error or
// ReadError (GifError.h); the picture then holds what was read before the failure.
void readGifStream(Picture& picture, std::string_view bytes);

// The whole picture as a GIF, with its 32-bit little-endian length in front when
// `withLength`. Every frame must hold encoded data (the picture class encodes the missing
// ones first); brings the graphic control blocks up to date.
std::string writeGifStream(Picture& picture, bool withLength);

// b for a count of 2^b (b from 1 to 8); raises 61096 otherwise.
int BitsFromColorCount(int count);
// The first entry of `colour`, -1 for clNone or a colour not in the table.
int FindColorIndex(const GifColorTable& table, TColor colour);
// The frame's graphic control block made to hold its delay, transparency and disposal; empty
// comments dropped; a frame with extensions makes the picture "89a".
void UpdateControlExtension(Picture& picture, Frame& frame);
// The logical screen as large as the frames on it.
void UpdateScreenSize(Picture& picture);

}  // namespace gif
