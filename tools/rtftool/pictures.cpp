// rtftool pictures FILE DIR: every picture of the file (object pictures included), in document
// order, decoded and written as DIR/picture1.png, picture2.png, ... A picture that cannot be
// decoded is reported and skipped; the exit code is then 1.

#include "Commands.h"
#include "ToolFiles.h"

#include "platform/rtf/Dib.h"
#include "platform/rtf/Metafile.h"
#include "platform/rtf/RtfReader.h"

#include <QBuffer>
#include <QImage>

#include <cstdio>
#include <csetjmp>
#include <optional>

#include <jpeglib.h>

namespace {

struct JpegReader {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump;
};

void failJpeg(j_common_ptr info) { std::longjmp(static_cast<JpegReader*>(info->client_data)->jump, 1); }

// The two halves of a decode, each behind its own setjmp; they keep no local object that a
// jump could leave half made.
bool readJpegHeader(JpegReader& reader, const std::string& data) {
    if (setjmp(reader.jump)) return false;
    jpeg_create_decompress(&reader.info);
    jpeg_mem_src(&reader.info, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&reader.info, TRUE);
    reader.info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&reader.info);
    return true;
}

bool readJpegRows(JpegReader& reader, QImage& image) {
    if (setjmp(reader.jump)) return false;
    jpeg_start_decompress(&reader.info);
    while (reader.info.output_scanline < reader.info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(reader.info.output_scanline));
        jpeg_read_scanlines(&reader.info, &row, 1);
    }
    jpeg_finish_decompress(&reader.info);
    return true;
}

// libjpeg straight, so that no image plugin decides what a JPEG is.
std::optional<QImage> decodeJpeg(const std::string& data) {
    JpegReader reader;
    reader.info.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = failJpeg;
    reader.info.client_data = &reader;
    std::optional<QImage> result;
    if (readJpegHeader(reader, data) &&
        static_cast<std::int64_t>(reader.info.output_width) * reader.info.output_height <= rtf::kMaxPicturePixels) {
        QImage image(static_cast<int>(reader.info.output_width), static_cast<int>(reader.info.output_height), QImage::Format_RGB888);
        if (!image.isNull() && readJpegRows(reader, image)) result = std::move(image);
    }
    jpeg_destroy_decompress(&reader.info);
    return result;
}

std::optional<QImage> fromBitmap(const std::optional<rtf::Bitmap>& bitmap) {
    if (!bitmap) return std::nullopt;
    QImage image(bitmap->width, bitmap->height, QImage::Format_RGB32);
    for (int y = 0; y < bitmap->height; ++y) {
        std::copy_n(bitmap->pixels.data() + static_cast<std::size_t>(y) * bitmap->width, bitmap->width, reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    }
    return image;
}

std::optional<QImage> decodePicture(const rtf::Picture& picture) {
    switch (picture.format) {
    case rtf::PictureFormat::Png: {
        QImage image;
        if (!image.loadFromData(QByteArray::fromStdString(picture.data), "PNG")) return std::nullopt;
        return image;
    }
    case rtf::PictureFormat::Jpeg: return decodeJpeg(picture.data);
    case rtf::PictureFormat::Dib: return fromBitmap(rtf::decodeDib(picture.data));
    case rtf::PictureFormat::Wmf: return fromBitmap(rtf::decodeDib(rtf::dibOfWindowsMetafile(picture.data)));
    case rtf::PictureFormat::Emf: return fromBitmap(rtf::decodeDib(rtf::dibOfEnhancedMetafile(picture.data)));
    case rtf::PictureFormat::Other: return std::nullopt;
    }
    return std::nullopt;
}

int writePictures(const std::vector<std::string>& args) {
    if (args.size() != 2) return 2;
    const rtf::Document document = rtf::readRtf(readInputFile(args[0]));
    int number = 0;
    int result = 0;
    auto write = [&](const rtf::Picture& picture) {
        ++number;
        const auto image = decodePicture(picture);
        if (!image) {
            std::fprintf(stderr, "picture %d: cannot decode it\n", number);
            result = 1;
            return;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image->save(&buffer, "PNG");
        writeOutputFile(args[1] + "/picture" + std::to_string(number) + ".png", png.toStdString());
    };
    for (const rtf::Paragraph& paragraph : document.paragraphs) {
        for (const rtf::Run& run : paragraph.runs) {
            if (const auto* picture = std::get_if<rtf::Picture>(&run.content)) write(*picture);
            if (const auto* object = std::get_if<rtf::Object>(&run.content); object && object->result) write(*object->result);
        }
    }
    return result;
}

const Command command("pictures", "FILE DIR", writePictures);

}  // namespace
