#pragma once
// The class library's graphics as the picture components use them: the graphic base class,
// bitmaps on QImage with their pixel formats and monochrome flag, the picture with its
// registrations by file extension and by clipboard format, and putting a graphic on the
// clipboard.

#include "platform/Colors.h"
#include "platform/PictureLoader.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QIODevice;
class QMimeData;
class QPainter;
class QRect;


TColor colorOfRgb(QRgb rgb);
QRgb rgbOfColor(TColor colour);
// The colour as red, green and blue; there are no system colours here, so only the flags go.
TColor ColorToRGB(TColor colour);

// The class library's error for what a graphic cannot do; the picture units raise it with
// their own texts.
class EInvalidGraphicOperation : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TProgressStage { psStarting, psRunning, psEnding };

class TGraphic {
public:
    using ChangeEvent = std::function<void(TGraphic&)>;
    using ProgressEvent = std::function<void(TGraphic&, TProgressStage, int percent, const QString& message)>;

    virtual ~TGraphic() = default;

    // `source` null is "none". The base class refuses what it does not know.
    virtual void Assign(const TGraphic* source);
    virtual void AssignTo(TGraphic& dest) const;
    virtual void Draw(QPainter& canvas, const QRect& rect) = 0;
    // The base class: the same class and the same saved bytes.
    virtual bool Equals(const TGraphic* graphic);
    virtual bool GetEmpty() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual bool GetTransparent() { return transparent_; }
    virtual void SetTransparent(bool transparent);
    virtual void LoadFromStream(QIODevice& stream) = 0;
    virtual void SaveToStream(QIODevice& stream) = 0;
    // Component streaming of a picture property: the base class saves and loads plainly.
    virtual void ReadData(QIODevice& stream) { LoadFromStream(stream); }
    virtual void WriteData(QIODevice& stream) { SaveToStream(stream); }
    // The clipboard's data as this graphic; `data` is what the clipboard holds.
    virtual void LoadFromClipboardFormat(const QMimeData& data) = 0;
    // Puts this graphic's formats into `data`, which the clipboard then takes.
    virtual void SaveToClipboardFormat(QMimeData& data) = 0;
    virtual const char* ClassName() const = 0;

    void LoadFromFile(const QString& fileName);
    // Replaces the file only when the whole graphic is written.
    void SaveToFile(const QString& fileName);
    // The graphic drawn on an image of its size (transparent where it is).
    QImage toImage();

    ChangeEvent OnChange;
    ProgressEvent OnProgress;

protected:
    virtual void Changed();
    void Progress(TProgressStage stage, int percent, const QString& message = {});
    [[noreturn]] void refuseAssignment(const TGraphic* source) const;

private:
    bool transparent_ = false;
};

class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    explicit TBitmap(QImage image, TPixelFormat format = pfDevice);

    const QImage& Image() const { return image_; }
    void SetImage(QImage image, TPixelFormat format = pfDevice);
    // Whether the bitmap holds pixels at all (the class library's handle).
    bool HandleAllocated() const { return !image_.isNull(); }
    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels: 1, 4 and 8 bits hold palette indices, the others true colour.
    void SetPixelFormat(TPixelFormat format);
    bool Monochrome() const { return monochrome_; }
    void SetMonochrome(bool monochrome);
    // clDefault stands for the lower-left pixel's colour.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor colour) { transparentColor_ = colour; }
    // The nearest colour the bitmap can show; without a palette the colour itself.
    TColor NearestColor(TColor colour) const;

    // The bitmap as a BMP stream at its pixel format (24 bits for the true-colour ones).
    std::string SaveToBmp() const;
    // A BMP stream's pixels (their colours decoded by the DIB decoder), keeping a 1-, 4- or
    // 8-bit bitmap's palette and depth. Raises EInvalidGraphic for anything it cannot read.
    void LoadFromBmp(std::string_view bmp);

    void Assign(const TGraphic* source) override;
    void Draw(QPainter& canvas, const QRect& rect) override;
    bool GetEmpty() override { return image_.isNull() || image_.width() == 0 || image_.height() == 0; }
    int GetWidth() override { return image_.width(); }
    int GetHeight() override { return image_.height(); }
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void LoadFromClipboardFormat(const QMimeData& data) override;
    void SaveToClipboardFormat(QMimeData& data) override;
    const char* ClassName() const override { return "TBitmap"; }

private:
    QImage image_;
    TPixelFormat format_ = pfDevice;
    bool monochrome_ = false;
    TColor transparentColor_ = clDefault;
};

// A graphic of any registered kind, chosen by a file's extension or the clipboard's formats.
class TPicture {
public:
    using Factory = std::function<std::unique_ptr<TGraphic>()>;

    // Registrations of the picture units, made from one call at start-up.
    static void RegisterFileFormat(const QString& extension, const QString& description, const char* className, Factory factory);
    static void RegisterClipboardFormat(const QString& mimeType, const char* className, Factory factory);
    static void UnregisterGraphicClass(const char* className);
    // The factory registered for the extension (without its dot, any case), or none.
    static Factory FileFormat(const QString& extension);
    static QString FileFormatDescription(const QString& extension);

    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }
    // A registered extension's graphic first; then "bmp", "jpg" and "jpeg" as a bitmap.
    void LoadFromFile(const QString& fileName);
    // The first registered clipboard format the data holds, else a bitmap of its image.
    void LoadFromClipboardFormat(const QMimeData& data);

private:
    std::unique_ptr<TGraphic> graphic_;
};

// The class library's clipboard assignment: the clipboard takes what the graphic puts there,
// in place of what it held; a graphic that raises an error leaves it unchanged.
void ClipboardAssign(TGraphic* graphic);

// The image with every pixel of `colour` made transparent: the masked copy that transparent
// drawing stands on.
QImage imageWithColorLeftOut(const QImage& image, TColor colour);
