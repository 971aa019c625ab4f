/*
 * Decodes a picture to a QImage according to its format. PNG and JPEG read their size first, fail
 * above kMaxPicturePixels, and charge the size to the budget before decoding any pixels. DIB data,
 * and the bitmaps taken out of WMF and EMF data, have their pixel count charged from the header
 * before the codec's decodeDib runs. A size or decode that fails gives Failed, a budget that
 * refuses gives OverBudget, and the Other format is never decoded.
 */
#include "richtext/PictureDecoder.h"

#include "rtf/Metafile.h"

#include <QBuffer>
#include <QImageReader>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// Holds libjpeg's state together with the jump buffer its error handler returns to; client_data
// points back at this struct.
struct JpegReader {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump;
};

// Takes the place of libjpeg's default exit on error: control jumps back to the active setjmp in
// readJpegHeader or readJpegRows, which then returns false.
void failJpeg(j_common_ptr info) { std::longjmp(static_cast<JpegReader*>(info->client_data)->jump, 1); }

// The two halves of a decode, each behind its own setjmp; they keep no local object that a
// jump could leave half made.
bool readJpegHeader(JpegReader& reader, const std::string& data) {
    // setjmp returns nonzero when failJpeg jumps back, so a libjpeg error in any of the steps
    // below ends here with false.
    if (setjmp(reader.jump)) return false;
    jpeg_create_decompress(&reader.info);
    jpeg_mem_src(&reader.info, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&reader.info, TRUE);
    // RGB output gives three bytes per pixel, which matches the rows of a Format_RGB888 image.
    reader.info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&reader.info);
    return true;
}

bool readJpegRows(JpegReader& reader, QImage& image) {
    if (setjmp(reader.jump)) return false;
    jpeg_start_decompress(&reader.info);
    while (reader.info.output_scanline < reader.info.output_height) {
        // Each scanline is decoded straight into the image's own row, with no buffer in between.
        JSAMPROW row = image.scanLine(static_cast<int>(reader.info.output_scanline));
        jpeg_read_scanlines(&reader.info, &row, 1);
    }
    jpeg_finish_decompress(&reader.info);
    return true;
}

Decoded decodeJpeg(const std::string& data, rtf::PixelBudget& budget, QImage& image) {
    JpegReader reader;
    // The error manager and its handler are in place before any libjpeg call, so no error reaches
    // the default exit.
    reader.info.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = failJpeg;
    reader.info.client_data = &reader;
    Decoded result = Decoded::Failed;
    if (readJpegHeader(reader, data)) {
        // The product is 64-bit because 70000 by 70000 would overflow an int. A picture above the
        // cap fails without charging the budget.
        const auto pixels = static_cast<std::int64_t>(reader.info.output_width) * reader.info.output_height;
        if (pixels > rtf::kMaxPicturePixels) {
            result = Decoded::Failed;
        } else if (!budget.take(pixels)) {
            result = Decoded::OverBudget;
        } else {
            image = QImage(static_cast<int>(reader.info.output_width), static_cast<int>(reader.info.output_height), QImage::Format_RGB888);
            // Once charged, the budget stays charged when Qt cannot make the image or when reading
            // the rows fails.
            if (!image.isNull() && readJpegRows(reader, image)) result = Decoded::Image;
        }
    }
    // Runs on every path, including after a jump out of either half.
    jpeg_destroy_decompress(&reader.info);
    return result;
}

// A DIB as an image over the bitmap's own pixels (no second copy of a large picture); Qt may
// still refuse a size the pixel cap lets through.
Decoded decodeDib(const std::string& dib, rtf::PixelBudget& budget, rtf::Bitmap& pixels, QImage& image) {
    // The pixel count comes from the header alone, so the budget is charged before any pixel is
    // decoded. A header that cannot be read gives Failed.
    const auto size = rtf::dibPixels(dib);
    if (!size) return Decoded::Failed;
    if (!budget.take(*size)) return Decoded::OverBudget;
    auto bitmap = rtf::decodeDib(dib);
    if (!bitmap) return Decoded::Failed;
    pixels = std::move(*bitmap);
    // The QImage borrows the bitmap's buffer with a stride of four bytes per pixel. Format_RGB32
    // ignores the alpha byte of the 0xAARRGGBB pixels.
    image = QImage(reinterpret_cast<uchar*>(pixels.pixels.data()), pixels.width, pixels.height,
                   static_cast<qsizetype>(pixels.width) * 4, QImage::Format_RGB32);
    return image.isNull() ? Decoded::Failed : Decoded::Image;
}

Decoded decodePng(const std::string& data, rtf::PixelBudget& budget, QImage& image) {
    QByteArray bytes = QByteArray::fromStdString(data);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "PNG");
    // QImageReader::size reads only the header; an invalid size means the data is not a readable
    // PNG.
    const QSize size = reader.size();
    if (!size.isValid()) return Decoded::Failed;
    const auto pixels = static_cast<std::int64_t>(size.width()) * size.height();
    if (pixels > rtf::kMaxPicturePixels) return Decoded::Failed;
    if (!budget.take(pixels)) return Decoded::OverBudget;
    return reader.read(&image) ? Decoded::Image : Decoded::Failed;
}

}  // namespace

Decoded decodePicture(const rtf::Picture& picture, rtf::PixelBudget& budget, rtf::Bitmap& pixels, QImage& image) {
    switch (picture.format) {
    case rtf::PictureFormat::Png: return decodePng(picture.data, budget, image);
    case rtf::PictureFormat::Jpeg: return decodeJpeg(picture.data, budget, image);
    case rtf::PictureFormat::Dib: return decodeDib(picture.data, budget, pixels, image);
    // WMF and EMF data show only the DIB that the codec takes out of them.
    case rtf::PictureFormat::Wmf: return decodeDib(rtf::dibOfWindowsMetafile(picture.data), budget, pixels, image);
    case rtf::PictureFormat::Emf: return decodeDib(rtf::dibOfEnhancedMetafile(picture.data), budget, pixels, image);
    case rtf::PictureFormat::Other: return Decoded::Failed;
    }
    // Reached only for a format value outside the enum's cases.
    return Decoded::Failed;
}
