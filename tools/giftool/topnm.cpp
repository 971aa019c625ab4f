// giftool topnm FILE N OUT.ppm: the pixels of frame N (from 0) as a binary PPM.

#include "Commands.h"
#include "GifToolFiles.h"

#include "components/gif/Bmp.h"
#include "components/gif/FrameCodec.h"
#include "rtf/Dib.h"

#include <stdexcept>

namespace {

int toPnm(const std::vector<std::string>& args) {
    if (args.size() != 3) return 2;
    gif::Picture picture;
    readGifFile(args[0], picture);
    const std::size_t number = std::stoul(args[1]);
    if (number >= picture.Frames.size()) throw std::runtime_error("the picture has " + std::to_string(picture.Frames.size()) + " frames");
    const std::string bmp = gif::DecodeFrameToDib(*picture.Frames[number]);
    const std::optional<rtf::Bitmap> pixels = rtf::decodeDib(std::string_view(bmp).substr(gif::kFileHeaderSize));
    if (!pixels) throw std::runtime_error("frame " + args[1] + " has no pixels");
    std::string ppm = "P6\n" + std::to_string(pixels->width) + " " + std::to_string(pixels->height) + "\n255\n";
    for (std::uint32_t pixel : pixels->pixels) {
        ppm.push_back(static_cast<char>(pixel >> 16 & 0xFF));
        ppm.push_back(static_cast<char>(pixel >> 8 & 0xFF));
        ppm.push_back(static_cast<char>(pixel & 0xFF));
    }
    writeOutputFile(args[2], ppm);
    return 0;
}

const Command command("topnm", "FILE N OUT.ppm", toPnm);

}  // namespace
