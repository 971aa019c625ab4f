/*
 * Connects the GIF codec's frames and pictures to the class library's graphic interface. A
 * TGIFImage holds its frames and a current FrameIndex. Each TGIFFrame keeps its encoded image data
 * and, once asked, a decoded TBitmap, so a read decodes at most the current frame and a write
 * first encodes, in EncodeMissingFrames, only the frames whose data is empty. Frames report
 * changes of size to their owner through UpdateScreenSize, and codec exceptions reach callers as
 * EInvalidGraphicOperation. The stream, data and clipboard forms differ in whether a 32-bit
 * little-endian length comes before the GIF bytes.
 */
#include "components/LgGIF.h"

#include "components/LgGraph.h"
#include "components/LgUtils.h"
#include "gif/FrameCodec.h"
#include "gif/GifError.h"

#include <QBuffer>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace {

// The codec's errors reach callers as the class library's invalid-graphic-operation error.
template <class Work>
auto asGraphicError(Work work) {
    // Returns whatever work returns, so the same wrapper serves calls with and without a result;
    // exceptions of other types pass through unchanged.
    try {
        return work();
    } catch (const gif::Error& error) {
        throw EInvalidGraphicOperation(error.what());
    } catch (const gif::ReadError& error) {
        throw EInvalidGraphicOperation(error.what());
    }
}

// Little-endian, byte 0 lowest: the bytes 10 00 00 00 (hex) give 16. The caller makes sure there
// are at least four bytes.
std::uint32_t lengthPrefix(const QByteArray& bytes) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << (8 * i);
    return length;
}

// A view of the array's bytes without a copy; it is valid only while bytes lives and is unchanged.
std::string_view viewOf(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

}  // namespace

// --- TGIFFrame

TBitmap* TGIFFrame::GetBitmap() {
    // A cached bitmap with pixels is reused; an empty one is replaced and decoding is tried again.
    if (bitmap_ && !bitmap_->GetEmpty()) return bitmap_.get();
    bitmap_ = std::make_unique<TBitmap>();
    // A frame without data, or with a width or height of 0, gets an empty bitmap rather than an
    // error.
    if (Image->ImageData && Image->Width > 0 && Image->Height > 0) {
        const std::string bmp = asGraphicError([&] { return gif::DecodeFrameToDib(*this, owner_->progressReporter()); });
        bitmap_->LoadFromBmp(bmp);
        // Only monochrome bitmaps keep their depth; the others show as true colour.
        if (!bitmap_->Monochrome()) bitmap_->SetPixelFormat(pfDevice);
    }
    return bitmap_.get();
}

// A decoded or assigned bitmap's size wins over the image header, since a frame filled from
// another graphic holds its pixels in the bitmap; a frame with neither has width 0.
int TGIFFrame::frameWidth() const {
    if (bitmap_ && !bitmap_->GetEmpty()) return bitmap_->GetWidth();
    return Image->ImageData ? Image->Width : 0;
}

int TGIFFrame::frameHeight() const {
    if (bitmap_ && !bitmap_->GetEmpty()) return bitmap_->GetHeight();
    return Image->ImageData ? Image->Height : 0;
}

void TGIFFrame::Assign(const TGIFFrame& source) {
    if (&source != this) {
        Image = source.Image;
        // A frame taken from another picture cannot rely on this picture's global colour map, so
        // its colours become local; within one picture the source's choice stands.
        LocalColors = source.owner_ == owner_ ? source.LocalColors : true;
        Left = source.Left;
        Top = source.Top;
        Interlaced = source.Interlaced;
        // A source bitmap that has been decoded is copied, so this frame needs no decode of its
        // own.
        if (source.bitmap_) {
            bitmap_ = std::make_unique<TBitmap>();
            bitmap_->Assign(source.bitmap_.get());
        }
        TransparentColor = source.TransparentColor;
        AnimateInterval = source.AnimateInterval;
        DisposalMethod = source.DisposalMethod;
        Grayscale = source.Grayscale;
        Corrupted = source.Corrupted;
        // Of the source's extension blocks only the last comment block carries over here, and only
        // when it has lines.
        const auto comment = std::find_if(source.Extensions.rbegin(), source.Extensions.rend(),
                                          [](const TExtension& extension) { return extension.ExtType == gif::Comment; });
        if (comment != source.Extensions.rend() && comment->Data && !comment->Data->empty()) SetComment(*comment->Data);
    }
    // This runs even when the source is this frame, so the owner's screen size is recomputed in
    // every case.
    owner_->UpdateScreenSize();
}

void TGIFFrame::Assign(const TGraphic* source) {
    // The const_cast lets the method call GetEmpty, GetWidth and Draw, which are not const in the
    // graphic interface.
    auto* graphic = const_cast<TGraphic*>(source);
    if (auto* picture = dynamic_cast<TGIFImage*>(graphic)) {
        if (picture->Frames.empty()) {
            // A GIF picture without frames clears this frame through the null branch below.
            Assign(nullptr);
        } else {
            // A negative FrameIndex takes the first frame.
            Assign(picture->Frame(std::max(picture->FrameIndex, 0)));
        }
        return;
    }
    if (!graphic || graphic->GetEmpty()) {
        NewImage();
        bitmap_.reset();
        owner_->UpdateScreenSize();
        return;
    }
    NewImage();
    bitmap_ = std::make_unique<TBitmap>();
    try {
        bitmap_->Assign(graphic);
    } catch (const EInvalidGraphic&) {
        // A graphic the bitmap cannot take draws itself onto a magenta ground of its size.
        QImage canvas(graphic->GetWidth(), graphic->GetHeight(), QImage::Format_RGB32);
        canvas.fill(QColor(255, 0, 255));
        QPainter painter(&canvas);
        graphic->Draw(painter, canvas.rect());
        painter.end();
        bitmap_->SetImage(std::move(canvas));
    }
    // A transparent bitmap gives its own transparent colour; for any other transparent graphic the
    // bitmap colour nearest magenta is taken, the ground used above when such a graphic is drawn.
    if (graphic->GetTransparent()) {
        const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
        TransparentColor = bitmap ? bitmap->TransparentColor() : bitmap_->NearestColor(0xFF00FF);
    }
    owner_->UpdateScreenSize();
}

// A GIF destination becomes a one-frame picture of this frame; any other graphic takes the decoded
// bitmap, and a bitmap destination also gets the frame's transparent colour mapped to its nearest
// colour.
void TGIFFrame::AssignTo(TGraphic& dest) {
    if (auto* picture = dynamic_cast<TGIFImage*>(&dest)) {
        picture->Assign(*this);
        return;
    }
    dest.Assign(GetBitmap());
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest); bitmap && TransparentColor != clNone) {
        bitmap->SetTransparentColor(bitmap->NearestColor(TransparentColor));
        bitmap->SetTransparent(true);
    }
}

void TGIFFrame::DrawFrame(QPainter& canvas, const QRect& rect, bool transparent) {
    TBitmap& bitmap = *GetBitmap();
    // Transparency needs both a transparent colour and the caller's request; otherwise the bitmap
    // is drawn opaque, stretched to rect, and an empty bitmap draws nothing.
    if (TransparentColor != clNone && transparent) {
        StretchBitmapTransparent(canvas, bitmap, TransparentColor, rect.left(), rect.top(), rect.width(), rect.height(), 0, 0, 0, 0);
    } else if (!bitmap.GetEmpty()) {
        canvas.drawImage(rect, bitmap.Image());
    }
}

std::vector<std::string>& TGIFFrame::Comment() {
    // Searching from the end makes the last comment block the one returned; without one, an empty
    // comment block is appended.
    auto comment = std::find_if(Extensions.rbegin(), Extensions.rend(), [](const TExtension& extension) { return extension.ExtType == gif::Comment; });
    TExtension* extension = nullptr;
    if (comment == Extensions.rend()) {
        Extensions.push_back(TExtension{gif::Comment, {}, {}});
        extension = &Extensions.back();
    } else {
        extension = &*comment;
    }
    // A found block may have no data yet; it gets an empty list so that callers can always write
    // through the reference.
    if (!extension->Data) extension->Data.emplace();
    return *extension->Data;
}

void TGIFFrame::UpdateControlExtension() { gif::UpdateControlExtension(*owner_, *this); }

void TGIFFrame::EncodeFrameFromBitmap() {
    // A frame has to have a bitmap with pixels to be encoded from it.
    if (!bitmap_ || bitmap_->GetEmpty()) throw EInvalidGraphicOperation(gif::kNoData);
    const TPixelFormat format = bitmap_->PixelFormat();
    // 1-, 4- and 8-bit bitmaps fit a GIF's 256 colours and are encoded without any reduction.
    if (format == pf1bit || format == pf4bit || format == pf8bit) {
        EncodeBmpStream(bitmap_->SaveToBmp());
        return;
    }
    // Deeper bitmaps are reduced to 8 bits: by grey levels for a grayscale frame, otherwise by the
    // default histogram method.
    const ColorMappingMethod method = Grayscale ? ColorMappingMethod::GrayLevels : DefaultColorReduction;
    const std::string bmp = ConvertBitmapToBmpStream(*bitmap_, pf8bit, method);
    if (method == ColorMappingMethod::GrayLevels) Grayscale = true;
    EncodeBmpStream(bmp);
}

void TGIFFrame::EncodeBmpStream(std::string_view bmp) {
    asGraphicError([&] { gif::EncodeBmpStream(*owner_, *this, bmp, owner_->progressReporter()); });
}

// --- TGIFImage

TGIFImage::TGIFImage() { SetTransparent(true); }

gif::Progress TGIFImage::progressReporter() {
    // Maps the codec's stage to the library's and passes percent and message on; the lambda holds
    // this, so it must not outlive the picture.
    return [this](gif::ProgressStage stage, int percent, const std::string& message) {
        const TProgressStage ours = stage == gif::ProgressStage::Starting ? psStarting : stage == gif::ProgressStage::Running ? psRunning : psEnding;
        Progress(ours, percent, QString::fromStdString(message));
    };
}

int TGIFImage::AddFrame(const TGraphic* graphic) {
    // The new frame goes at the end, becomes current, then takes the graphic's pixels.
    Frames.push_back(std::make_unique<TGIFFrame>(this));
    FrameIndex = FrameCount() - 1;
    Frame(FrameIndex).Assign(graphic);
    // A picture starts as 87a and becomes 89a once it has more than one frame, since animation
    // needs the 89a extensions.
    if (Version == gif::kNoVersion) Version = gif::kGif87a;
    if (Frames.size() > 1) Version = gif::kGif89a;
    return FrameIndex;
}

// null empties the picture; another GIF picture copies its data and every frame; a bitmap becomes
// the only frame; anything else is left to the base class.
void TGIFImage::Assign(const TGraphic* source) {
    if (!source) {
        NewImage();
        Changed();
        return;
    }
    if (const auto* picture = dynamic_cast<const TGIFImage*>(source)) {
        if (picture == this) return;
        // Data is a shared pointer, so both pictures hold the same data object afterwards, which
        // is what Equals compares.
        Data = picture->Data;
        Version = picture->Version;
        BackgroundColor = picture->BackgroundColor;
        RepeatCount = picture->RepeatCount;
        Looping = picture->Looping;
        Frames.clear();
        for (const auto& frame : picture->Frames) {
            // Each frame is created with this picture as owner and added before it is filled.
            auto copy = std::make_unique<TGIFFrame>(this);
            Frames.push_back(std::move(copy));
            TGIFFrame& added = Frame(FrameCount() - 1);
            added.Assign(static_cast<const TGIFFrame&>(*frame));
            // LocalColors is copied after Assign, which would otherwise force it true for a frame
            // of another owner.
            added.LocalColors = frame->LocalColors;
        }
        // The source's screen size replaces what the frames' UpdateScreenSize calls computed
        // during the loop.
        ScreenWidth = picture->ScreenWidth;
        ScreenHeight = picture->ScreenHeight;
        FrameIndex = picture->FrameIndex;
        Changed();
        return;
    }
    if (dynamic_cast<const TBitmap*>(source)) {
        NewImage();
        AddFrame(source);
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

void TGIFImage::Assign(const TGIFFrame& source) {
    // The global colour map and its settings come from the frame's owner, so a frame that uses
    // global colours keeps its colours in the new one-frame picture.
    const std::shared_ptr<TGIFData> from = source.Owner()->Data;
    NewImage();
    Data->AspectRatio = from->AspectRatio;
    Data->BitsPerPixel = from->BitsPerPixel;
    Data->ColorResBits = from->ColorResBits;
    Data->ColorMap = from->ColorMap;
    Frames.push_back(std::make_unique<TGIFFrame>(this));
    FrameIndex = FrameCount() - 1;
    Frame(FrameIndex).Assign(source);
    if (Version == gif::kNoVersion) Version = gif::kGif87a;
    Changed();
}

// A GIF destination copies the whole picture, an empty picture clears the destination, otherwise
// the current frame is given, or with FrameIndex below 0 the bitmap from GetBitmap; the const_cast
// is needed because GetEmpty and Frame are not const.
void TGIFImage::AssignTo(TGraphic& dest) const {
    auto* self = const_cast<TGIFImage*>(this);
    if (dynamic_cast<TGIFImage*>(&dest)) {
        dest.Assign(this);
    } else if (self->GetEmpty()) {
        dest.Assign(nullptr);
    } else if (FrameIndex >= 0) {
        self->Frame(FrameIndex).AssignTo(dest);
    } else {
        dest.Assign(self->GetBitmap());
    }
}

TBitmap* TGIFImage::GetBitmap() {
    // Without frames an empty bitmap is assigned, which adds one empty frame and makes it current,
    // so a bitmap can always be returned.
    if (Frames.empty()) {
        FrameIndex = 0;
        const TBitmap empty;
        Assign(&empty);
        return Frame(0).GetBitmap();
    }
    // An out-of-range FrameIndex falls back to frame 0.
    return Frame(FrameIndex >= 0 && FrameIndex < FrameCount() ? FrameIndex : 0).GetBitmap();
}

QList<QRgb> TGIFImage::GetPalette() {
    if (Frames.empty()) return {};
    // GetBitmap may decode the current frame before its colour table is read.
    return GetBitmap()->Image().colorTable();
}

void TGIFImage::Draw(QPainter& canvas, const QRect& rect) {
    // An index out of range draws nothing; the base class's Transparent flag, not this class's
    // GetTransparent, decides whether the frame's transparent colour is honoured.
    if (FrameIndex >= 0 && FrameIndex < FrameCount()) Frame(FrameIndex).DrawFrame(canvas, rect, TGraphic::GetTransparent());
}

bool TGIFImage::Equals(const TGraphic* graphic) {
    const auto* picture = dynamic_cast<const TGIFImage*>(graphic);
    // A pointer comparison of the shared data objects, not of bytes: pictures are equal when one
    // was assigned from the other.
    return picture && picture->Data == Data;
}

bool TGIFImage::GetEmpty() {
    // Only the current frame, or frame 0 when the index is out of range, is looked at: it counts
    // as filled when it has a bitmap object or non-empty encoded data.
    if (Frames.empty()) return true;
    TGIFFrame& frame = Frame(FrameIndex >= 0 && FrameIndex < FrameCount() ? FrameIndex : 0);
    if (frame.HasBitmap()) return false;
    return !frame.Image->ImageData || frame.Image->ImageData->empty();
}

int TGIFImage::GetWidth() {
    // The size comes from the decoded bitmap, so asking for it may decode the current frame.
    if (GetEmpty() || FrameIndex < 0 || FrameIndex >= FrameCount()) return 0;
    return Frame(FrameIndex).GetBitmap()->GetWidth();
}

int TGIFImage::GetHeight() {
    if (GetEmpty() || FrameIndex < 0 || FrameIndex >= FrameCount()) return 0;
    return Frame(FrameIndex).GetBitmap()->GetHeight();
}

void TGIFImage::SetWidth(int) { throw EInvalidGraphicOperation(gif::kCannotResize); }
void TGIFImage::SetHeight(int) { throw EInvalidGraphicOperation(gif::kCannotResize); }

bool TGIFImage::GetTransparent() {
    // True only when the picture's Transparent flag, set by the constructor, is on and at least
    // one frame has a transparent colour; no frames gives false.
    return TGraphic::GetTransparent() &&
           std::any_of(Frames.begin(), Frames.end(), [](const auto& frame) { return frame->TransparentColor != clNone; });
}

void TGIFImage::ReadGifStream(std::string_view bytes, bool decodeFirst) {
    asGraphicError([&] { gif::readGifStream(*this, bytes); });
    // With decodeFirst the current frame is decoded at once, so a picture whose frame cannot be
    // decoded fails here and not at its first drawing.
    if (!Frames.empty() && decodeFirst) {
        try {
            Frame(FrameIndex).GetBitmap();
        } catch (...) {
            // On failure the first frame is removed and the error passed on; any remaining frames
            // stay, the current index becomes 0, or -1 when nothing is left, and Changed is not
            // called.
            Frames.erase(Frames.begin());
            FrameIndex = Frames.empty() ? -1 : 0;
            throw;
        }
    }
    Changed();
}

std::string TGIFImage::WriteGifStream(bool withLength) {
    if (Frames.empty()) throw EInvalidGraphicOperation(gif::kNoData);
    // Frames filled only as bitmaps are encoded first, since the codec writes encoded data.
    EncodeMissingFrames();
    return asGraphicError([&] { return gif::writeGifStream(*this, withLength); });
}

void TGIFImage::EncodeMissingFrames() {
    for (int index = 0; index < FrameCount(); ++index) {
        TGIFFrame& frame = Frame(index);
        if (!frame.Image->ImageData || frame.Image->ImageData->empty()) {
            // An empty data block is dropped so that the frame is encoded from no data at all.
            frame.Image->ImageData.reset();
            frame.EncodeFrameFromBitmap();
        }
        // Every frame's control extension is brought up to date, not only the ones just encoded,
        // so edited delays, transparency and disposal reach the output.
        frame.UpdateControlExtension();
    }
}

void TGIFImage::LoadFromStream(QIODevice& stream) {
    const QByteArray bytes = stream.readAll();
    ReadGifStream(viewOf(bytes), true);
}

void TGIFImage::SaveToStream(QIODevice& stream) {
    const std::string bytes = WriteGifStream(false);
    stream.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void TGIFImage::ReadData(QIODevice& stream) {
    // The data form: a 4-byte little-endian length, then that many GIF bytes.
    const QByteArray prefix = stream.read(4);
    if (prefix.size() < 4) throw EInvalidGraphicOperation(gif::kStreamReadError);
    const std::uint32_t length = lengthPrefix(prefix);
    // Checked before anything is allocated for it.
    if (length > static_cast<std::uint64_t>(stream.bytesAvailable())) throw EInvalidGraphicOperation(gif::kStreamReadError);
    const QByteArray bytes = stream.read(length);
    ReadGifStream(viewOf(bytes), true);
}

void TGIFImage::WriteData(QIODevice& stream) {
    const std::string bytes = WriteGifStream(true);
    stream.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void TGIFImage::LoadFromClipboardFormat(const QMimeData& data) {
    // Without the GIF format, the clipboard's bitmap becomes a one-frame picture.
    if (!data.hasFormat(kGifClipboardFormat)) {
        TBitmap bitmap;
        bitmap.LoadFromClipboardFormat(data);
        Assign(&bitmap);
        return;
    }
    const QByteArray block = data.data(kGifClipboardFormat);
    // The length must fit in what follows the prefix: a 10-byte block allows a length of at most
    // 6.
    if (block.size() < 4 || lengthPrefix(block) > static_cast<std::uint64_t>(block.size() - 4)) throw EInvalidGraphicOperation(gif::kStreamReadError);
    // Frames are not decoded here; frame 0 takes the clipboard's own image below when there is
    // one.
    ReadGifStream(viewOf(block).substr(4, lengthPrefix(block)), false);
    if (Frames.empty()) return;
    FrameIndex = 0;
    // Frame 0 shows the clipboard's image instead of a decode of its GIF data.
    if (data.hasImage()) Frame(0).GetBitmap()->LoadFromClipboardFormat(data);
}

// A picture without frames has nothing to give: it is an error, not an empty clipboard.
void TGIFImage::SaveToClipboardFormat(QMimeData& data) {
    if (Frames.empty()) throw EInvalidGraphicOperation(gif::kNoData);
    // The bitmap form goes first; the GIF form is added only when every frame already has encoded
    // data, so that nothing has to be encoded here.
    Frame(0).GetBitmap()->SaveToClipboardFormat(data);
    const bool encoded = std::all_of(Frames.begin(), Frames.end(), [](const auto& frame) {
        return frame->Image->ImageData && !frame->Image->ImageData->empty();
    });
    if (!encoded) return;
    const std::string bytes = WriteGifStream(true);
    data.setData(kGifClipboardFormat, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void initializeLgGIF() {
    // Both registrations share one factory that makes an empty TGIFImage.
    const auto factory = [] { return std::make_unique<TGIFImage>(); };
    TPicture::RegisterFileFormat(QStringLiteral("gif"), QString::fromLatin1(gif::kDescription), "TGIFImage", factory);
    TPicture::RegisterClipboardFormat(kGifClipboardFormat, "TGIFImage", factory);
}
