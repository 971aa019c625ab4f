/*
 * Loads an image file chosen by its lower-case extension. A graphic class registered for that
 * extension reads the file itself. Otherwise bmp, jpg and jpeg files are read whole, wrapped as an
 * rtf::Picture and run through the RTF picture decoder. Every failure throws EInvalidGraphic.
 */
#include "platform/PictureLoader.h"

#include "platform/Graphics.h"
#include "richtext/PictureDecoder.h"
#include "textfiles/Files.h"

#include <QFileInfo>

QImage loadPictureFile(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix().toLower();
    // Registered formats are checked first, so a unit registered for "bmp" takes over from the
    // built-in path.
    if (const TPicture::Factory factory = TPicture::FileFormat(extension)) {
        std::unique_ptr<TGraphic> graphic = factory();
        graphic->LoadFromFile(fileName);
        return graphic->toImage();
    }
    rtf::Picture picture;
    if (extension == QLatin1String("bmp")) {
        picture.format = rtf::PictureFormat::Dib;
    } else if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) {
        picture.format = rtf::PictureFormat::Jpeg;
    } else {
        // A file with no extension reports "(.)".
        throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(extension).toStdString());
    }
    const std::optional<QByteArray> bytes = textfiles::readWholeFile(fileName);
    if (!bytes) throw EInvalidGraphic(QStringLiteral("Cannot open file \"%1\"").arg(fileName).toStdString());
    if (picture.format == rtf::PictureFormat::Dib) {
        // The bitmap file's headers are stripped down to the DIB the decoder takes; no result
        // means the headers do not hold.
        std::optional<std::string> dib = rtf::dibOfBitmapFile(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
        if (!dib) throw EInvalidGraphic("Bitmap image is not valid");
        picture.data = std::move(*dib);
    } else {
        picture.data = bytes->toStdString();
    }
    // A fresh budget for each call, so every file gets the full limits.
    rtf::PixelBudget budget;
    rtf::Bitmap pixels;
    QImage image;
    if (decodePicture(picture, budget, pixels, image) != Decoded::Image)
        throw EInvalidGraphic(picture.format == rtf::PictureFormat::Dib ? "Bitmap image is not valid" : "JPEG image is not valid");
    // A bitmap's image shows the decoder's pixels, which go at the end of this call.
    return image.copy();
}
