// giftool frompnm IN.ppm OUT.gif [--colors N] [--interlace]: a binary PPM reduced to at most N
// colours (256 unless given) by the histogram, stored at the smallest depth of 1, 4 or 8 bits
// that holds them, and written as a one-frame GIF.

#include "Commands.h"
#include "GifToolFiles.h"

#include "bitmaps/Bmp.h"
#include "gif/ColorReduction.h"
#include "gif/FrameCodec.h"

#include <sstream>
#include <stdexcept>

namespace {

// The 24-bit BMP stream of a binary PPM of maximum value 255.
std::string bmpOfPpm(const std::string& ppm) {
    std::istringstream in(ppm);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    if (!in || magic != "P6" || maximum != 255 || width < 1 || height < 1 || width > gif::kMaxDimension || height > gif::kMaxDimension)
        throw std::runtime_error("not a binary PPM of 8-bit samples");
    // Skips the single whitespace byte that ends the header, so the pixels start at the position
    // read next.
    in.get();
    const auto at = static_cast<std::size_t>(in.tellg());
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    // The pixels need width*3*height bytes, for example 12 for a 2x2 image; any bytes after them
    // are ignored.
    if (ppm.size() - at < rowBytes * static_cast<std::size_t>(height)) throw std::runtime_error("the PPM's pixels are cut short");
    std::string bmp = gif::newBmp(width, height, 24);
    const gif::BmpLayout layout = *gif::readBmpLayout(bmp);
    for (int row = 0; row < height; ++row) {
        const std::size_t from = at + static_cast<std::size_t>(row) * rowBytes;
        // BMP rows run bottom-up, so PPM row 0 goes to the last BMP row. layout.rowBytes includes
        // the BMP padding to four bytes, so a 2-pixel row takes 6 PPM bytes but 8 BMP bytes.
        const std::size_t to = layout.pixelsAt + static_cast<std::size_t>(height - 1 - row) * layout.rowBytes;
        for (std::size_t x = 0; x < rowBytes; x += 3) {
            // A BMP pixel is blue, green, red and a PPM pixel is red, green, blue, so the first
            // and third bytes swap.
            bmp[to + x] = ppm[from + x + 2];
            bmp[to + x + 1] = ppm[from + x + 1];
            bmp[to + x + 2] = ppm[from + x];
        }
    }
    return bmp;
}

// The 8-bit stream's indices, all below 2^bits, packed at `bits` per pixel.
std::string repack(const std::string& bmp8, int bits) {
    const gif::BmpLayout from = *gif::readBmpLayout(bmp8);
    std::string bmp = gif::newBmp(from.width, from.height, bits);
    const gif::BmpLayout to = *gif::readBmpLayout(bmp);
    // Copies only as many palette entries as the smaller depth holds, taken from the start of the
    // 8-bit palette.
    bmp.replace(to.paletteAt, static_cast<std::size_t>(to.paletteEntries) * gif::kPaletteEntrySize, bmp8, from.paletteAt,
                static_cast<std::size_t>(to.paletteEntries) * gif::kPaletteEntrySize);
    for (int row = 0; row < from.height; ++row) {
        for (int x = 0; x < from.width; ++x) {
            const auto index = static_cast<std::uint8_t>(bmp8[from.pixelsAt + static_cast<std::size_t>(row) * from.rowBytes + static_cast<std::size_t>(x)]);
            // x*bits/8 picks the byte holding the pixel: at 4 bits pixel 5 is in byte 2, at 1 bit
            // pixel 13 is in byte 1.
            char& byte = bmp[to.pixelsAt + static_cast<std::size_t>(row) * to.rowBytes + static_cast<std::size_t>(x * bits / 8)];
            // At 4 bits the even pixel takes the high nibble. At 1 bit pixel 0 takes bit 7, so
            // pixel 13 shifts by 2. Pixels sharing a byte are ORed into it.
            const int shift = bits == 4 ? (x % 2 == 0 ? 4 : 0) : 7 - x % 8;
            byte = static_cast<char>(byte | index << shift);
        }
    }
    return bmp;
}

int fromPnm(const std::vector<std::string>& args) {
    // Returning 2 makes main exit with 2 without printing usage.
    if (args.size() < 2) return 2;
    int colours = 256;
    bool interlaced = false;
    // Options come after the two paths. An unknown option, or --colors with no value, returns 2. A
    // value stoi cannot read throws, which main reports with exit code 1.
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--interlace") {
            interlaced = true;
        } else if (args[i] == "--colors" && i + 1 < args.size()) {
            colours = std::stoi(args[++i]);
            if (colours < 2 || colours > 256) throw std::runtime_error("--colors takes 2 to 256");
        } else {
            return 2;
        }
    }
    std::string bmp = gif::ReduceTo8Bits(bmpOfPpm(readInputFile(args[0])), gif::ColorMappingMethod::Histogram, colours);
    // The reduction gives 8 bits per pixel, and the colour count then picks the depth: 2 colours
    // use 1 bit, 3 to 16 use 4 bits (for example --colors 10), and 17 to 256 stay at 8.
    if (colours <= 2) bmp = repack(bmp, 1);
    else if (colours <= 16) bmp = repack(bmp, 4);
    gif::Picture picture;
    picture.Frames.push_back(std::make_unique<gif::Frame>());
    gif::EncodeBmpStream(picture, *picture.Frames.back(), bmp, {}, interlaced);
    picture.Version = gif::kGif87a;
    writeOutputFile(args[1], gif::writeGifStream(picture, false));
    return 0;
}

// Constructed before main runs, which adds the command to the shared list.
const Command command("frompnm", "IN.ppm OUT.gif [--colors N] [--interlace]", fromPnm);

}  // namespace
