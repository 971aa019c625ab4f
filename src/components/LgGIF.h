#pragma once
// GIF pictures as a graphic of the class library: a list of frames, each with its own
// bitmap (decoded when first asked for), position, delay, transparency, disposal and
// extension blocks, over the GIF codec. Registered for the extension "gif" and the clipboard
// format "GIF Image" (a 32-bit length, then the GIF).

#include "gif/ColorReduction.h"
#include "gif/GifFile.h"
#include "gif/Lzw.h"
#include "platform/Graphics.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QRect;
class TGIFImage;

using gif::TExtension;
using gif::TGIFData;
using gif::TGIFItem;

// Qt's name for the registered Windows format "GIF Image".
inline const QString kGifClipboardFormat = QStringLiteral("application/x-qt-windows-mime;value=\"GIF Image\"");

// Damaged frames are kept and decoded as far as their data goes; nothing changes these.
inline constexpr bool TolerantDecoding = true;
inline constexpr gif::ColorMappingMethod DefaultColorReduction = gif::ColorMappingMethod::Histogram;

class TGIFFrame : public gif::Frame {
public:
    explicit TGIFFrame(TGIFImage* owner) : owner_(owner) {}

    TGIFImage* Owner() const { return owner_; }
    // The frame's bitmap, decoded from its data on the first request; it belongs to the frame.
    TBitmap* GetBitmap();
    bool HasBitmap() const { return bitmap_ != nullptr; }

    // nullptr is "none"; a GIF picture gives its current frame; any other graphic its pixels.
    void Assign(const TGraphic* source);
    void Assign(const TGIFFrame& source);
    void AssignTo(TGraphic& dest);
    void DrawFrame(QPainter& canvas, const QRect& rect, bool transparent);

    // The lines of the frame's last comment block, made when there is none.
    std::vector<std::string>& Comment();
    void SetComment(const std::vector<std::string>& lines) { Comment() = lines; }

    void UpdateControlExtension();
    // Encoded data from the bitmap: 1, 4 and 8 bits as they are, deeper ones reduced.
    void EncodeFrameFromBitmap();
    void EncodeBmpStream(std::string_view bmp);

    int frameWidth() const override;
    int frameHeight() const override;

private:
    TGIFImage* owner_;
    std::unique_ptr<TBitmap> bitmap_;
};

class TGIFImage : public TGraphic, public gif::Picture {
public:
    TGIFImage();

    std::unique_ptr<gif::Frame> createFrame() override { return std::make_unique<TGIFFrame>(this); }
    TGIFFrame& Frame(int index) { return static_cast<TGIFFrame&>(*Frames[static_cast<std::size_t>(index)]); }
    int FrameCount() const { return static_cast<int>(Frames.size()); }

    // A new frame of the graphic, made current; returns its index.
    int AddFrame(const TGraphic* graphic);
    void Assign(const TGraphic* source) override;
    void Assign(const TGIFFrame& source);
    void AssignTo(TGraphic& dest) const override;
    TBitmap* GetBitmap();
    // The current frame's bitmap's colour table; none without frames.
    QList<QRgb> GetPalette();

    void Draw(QPainter& canvas, const QRect& rect) override;
    bool Equals(const TGraphic* graphic) override;
    bool GetEmpty() override;
    int GetWidth() override;
    int GetHeight() override;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    bool GetTransparent() override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void ReadData(QIODevice& stream) override;
    void WriteData(QIODevice& stream) override;
    void LoadFromClipboardFormat(const QMimeData& data) override;
    void SaveToClipboardFormat(QMimeData& data) override;
    const char* ClassName() const override { return "TGIFImage"; }

    void ReadGifStream(std::string_view bytes, bool decodeFirst);
    std::string WriteGifStream(bool withLength);
    void UpdateScreenSize() { gif::UpdateScreenSize(*this); }
    void EncodeMissingFrames();

private:
    friend class TGIFFrame;
    gif::Progress progressReporter();
};

// Registers "gif" (61100 "CompuServe GIF Image") and "GIF Image" with the picture class.
void initializeLgGIF();
