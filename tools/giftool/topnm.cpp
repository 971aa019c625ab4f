// giftool topnm FILE N OUT.ppm: the pixels of frame N (from 0) as a binary PPM, through the
// GIF picture class as the program shows them.

#include "Commands.h"
#include "GifToolFiles.h"

#include "components/LgGIF.h"
#include "gif/GifError.h"

#include <stdexcept>

namespace {

int toPnm(const std::vector<std::string>& args) {
    if (args.size() != 3) return 2;
    TGIFImage picture;
    const std::string bytes = readInputFile(args[0]);
    // The reader takes no bytes as an empty picture; for the tool an empty file is no GIF.
    if (bytes.empty()) throw std::runtime_error(gif::kUnknownVersion);
    picture.ReadGifStream(bytes, true);
    const int number = std::stoi(args[1]);
    if (number < 0 || number >= picture.FrameCount()) throw std::runtime_error("the picture has " + std::to_string(picture.FrameCount()) + " frames");
    const QImage image = picture.Frame(number).GetBitmap()->Image().convertToFormat(QImage::Format_RGB888);
    std::string ppm = "P6\n" + std::to_string(image.width()) + " " + std::to_string(image.height()) + "\n255\n";
    for (int y = 0; y < image.height(); ++y) ppm.append(reinterpret_cast<const char*>(image.constScanLine(y)), static_cast<std::size_t>(image.width()) * 3);
    writeOutputFile(args[2], ppm);
    return 0;
}

const Command command("topnm", "FILE N OUT.ppm", toPnm);

}  // namespace
