// rtftool pictures FILE DIR: every picture of the file (object pictures included), in document
// order, decoded and written as DIR/picture1.png, picture2.png, ... A picture that cannot be
// decoded, or that would take the document past its pixel budget, is reported and skipped; the
// exit code is then 1. A PNG that cannot be encoded or written stops the tool with an error.

#include "Commands.h"
#include "ToolFiles.h"

#include "richtext/PictureDecoder.h"
#include "rtf/RtfReader.h"

#include <QBuffer>

#include <cstdio>
#include <stdexcept>

namespace {

int writePictures(const std::vector<std::string>& args) {
    if (args.size() != 2) return 2;
    const QByteArray file = readInputFile(args[0]);
    const rtf::Document document = rtf::readRtf(bytesOf(file));
    rtf::PixelBudget budget;
    int number = 0;
    int result = 0;
    auto write = [&](const rtf::Picture& picture) {
        ++number;
        rtf::Bitmap pixels;
        QImage image;
        switch (decodePicture(picture, budget, pixels, image)) {
        case Decoded::Image: break;
        case Decoded::Failed:
            std::fprintf(stderr, "picture %d: cannot decode it\n", number);
            result = 1;
            return;
        case Decoded::OverBudget:
            std::fprintf(stderr, "picture %d: past the document's %lld decoded pixels, left as data\n", number,
                         static_cast<long long>(rtf::kMaxDocumentPixels));
            result = 1;
            return;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) throw std::runtime_error("picture " + std::to_string(number) + ": cannot encode it as PNG");
        writeOutputFile(args[1] + "/picture" + std::to_string(number) + ".png", png);
    };
    for (std::size_t paragraph = 0; paragraph < document.paragraphCount(); ++paragraph) {
        for (const rtf::Run& run : document.runs(paragraph)) {
            if (const rtf::Picture* picture = document.picture(run)) write(*picture);
            if (const rtf::Object* object = document.object(run); object && object->result) write(*object->result);
        }
    }
    return result;
}

const Command command("pictures", "FILE DIR", writePictures);

}  // namespace
