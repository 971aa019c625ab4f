// Our GIF LZW codec against giflib on the same frames (a photograph reduced to 256 colours,
// noise, a flat drawing): megapixels per second both ways, the ratios, and the encoded sizes.
// Both decoders read the same stream (giflib's encoding). Then the colour reduction of a
// photograph of 3 and of 12 megapixels: the histogram and the median cut in megapixels per
// second, and whether 4 times the pixels take at most 5 times the time.
// Usage: bench_gif

#include "BenchData.h"
#include "bitmaps/Bmp.h"
#include "gif/ColorReduction.h"
#include "gif/FrameCodec.h"
#include "gif/GifFile.h"
#include "gif/Lzw.h"

#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// A smooth picture with grain, as a 24-bit BMP stream.
std::string photograph(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::string bmp = gif::newBmp(width, height, 24);
    const gif::BmpLayout layout = *gif::readBmpLayout(bmp);
    for (int y = 0; y < height; ++y) {
        char* row = bmp.data() + layout.pixelsAt + static_cast<std::size_t>(y) * layout.rowBytes;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double v = double(y) / height;
            const int grain = int(random() % 9) - 4;
            auto channel = [&](double value) { return static_cast<char>(std::clamp(int(value) + grain, 0, 255)); };
            row[x * 3] = channel(128 + 100 * std::sin(6 * u + 2 * v));
            row[x * 3 + 1] = channel(128 + 110 * std::cos(4 * v - 3 * u * v));
            row[x * 3 + 2] = channel(120 + 120 * std::sin(9 * u * u + 5 * v));
        }
    }
    return bmp;
}

// 8-bit frames as BMP streams.
std::string noise() {
    std::mt19937 random(7);
    std::string bmp = gif::newBmp(kWidth, kHeight, 8);
    const gif::BmpLayout layout = *gif::readBmpLayout(bmp);
    for (std::size_t at = layout.pixelsAt; at < bmp.size(); ++at) bmp[at] = static_cast<char>(random());
    return bmp;
}

std::string drawing() {
    std::mt19937 random(3);
    std::string bmp = gif::newBmp(kWidth, kHeight, 8);
    const gif::BmpLayout layout = *gif::readBmpLayout(bmp);
    for (int shape = 0; shape < 300; ++shape) {
        const int left = int(random() % kWidth), top = int(random() % kHeight);
        const int right = std::min(kWidth, left + int(random() % 300)), bottom = std::min(kHeight, top + int(random() % 200));
        const char colour = static_cast<char>(random() % 12);
        for (int y = top; y < bottom; ++y) std::memset(bmp.data() + layout.pixelsAt + static_cast<std::size_t>(y) * layout.rowBytes + left, colour, static_cast<std::size_t>(right - left));
    }
    return bmp;
}

gif::PixelArea areaOf(std::string& bmp) {
    const gif::BmpLayout layout = *gif::readBmpLayout(bmp);
    return {reinterpret_cast<std::uint8_t*>(bmp.data()) + layout.pixelsAt, layout.width, layout.height, 8, layout.rowBytes};
}

int writeToString(GifFileType* file, const GifByteType* bytes, int count) {
    static_cast<std::string*>(file->UserData)->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    return count;
}

// giflib's whole GIF of the frame, rows top first.
std::string giflibEncode(const gif::PixelArea& area) {
    std::string out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, writeToString, &error);
    ColorMapObject* colours = GifMakeMapObject(256, nullptr);
    EGifPutScreenDesc(file, area.width, area.height, 8, 0, colours);
    EGifPutImageDesc(file, 0, 0, area.width, area.height, false, nullptr);
    for (int row = 0; row < area.height; ++row) EGifPutLine(file, area.pixels + static_cast<std::size_t>(area.height - 1 - row) * area.rowBytes, area.width);
    EGifCloseFile(file, &error);
    GifFreeMapObject(colours);
    return out;
}

struct Source {
    const std::string* bytes;
    std::size_t at = 0;
};

int readFromString(GifFileType* file, GifByteType* into, int count) {
    auto* source = static_cast<Source*>(file->UserData);
    const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(count), source->bytes->size() - source->at);
    std::memcpy(into, source->bytes->data() + source->at, size);
    source->at += size;
    return static_cast<int>(size);
}

bool giflibDecode(const std::string& gifBytes, std::vector<std::uint8_t>& pixels) {
    Source source{&gifBytes};
    int error = 0;
    GifFileType* file = DGifOpen(&source, readFromString, &error);
    GifRecordType type;
    bool good = false;
    while (DGifGetRecordType(file, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
        if (type != IMAGE_DESC_RECORD_TYPE) break;
        DGifGetImageDesc(file);
        pixels.resize(static_cast<std::size_t>(file->Image.Width) * static_cast<std::size_t>(file->Image.Height));
        good = true;
        for (int row = 0; row < file->Image.Height && good; ++row) good = DGifGetLine(file, pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(file->Image.Width), file->Image.Width) == GIF_OK;
        break;
    }
    DGifCloseFile(file, &error);
    return good;
}

// The frame's indices, top row first.
std::vector<std::uint8_t> topDown(const std::string& bmp) {
    const gif::BmpLayout layout = *gif::readBmpLayout(bmp);
    std::vector<std::uint8_t> pixels;
    for (int row = layout.height - 1; row >= 0; --row) {
        const auto* line = reinterpret_cast<const std::uint8_t*>(bmp.data() + layout.pixelsAt + static_cast<std::size_t>(row) * layout.rowBytes);
        pixels.insert(pixels.end(), line, line + layout.width);
    }
    return pixels;
}

// The best of eleven reductions: one lasts a few milliseconds, so three left the ratio to the
// machine's noise. The copy each one consumes is made before the clock starts and pushed out
// of the caches, so that the small picture does not start warm where the large one cannot.
double reductionSeconds(const std::string& bmp, gif::ColorMappingMethod method) {
    static std::vector<char> scratch(std::size_t{128} << 20);
    double best = 1e9;
    for (int run = 0; run < 11; ++run) {
        std::string copy = bmp;
        // Touched line by line: a memset this large streams past the caches and evicts nothing.
        volatile char* line = scratch.data();
        for (std::size_t at = 0; at < scratch.size(); at += 64) line[at] = static_cast<char>(line[at] + run + 1);
        const auto start = std::chrono::steady_clock::now();
        gif::ReduceTo8Bits(std::move(copy), method);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main() {
    int status = 0;
    const double megapixels = double(kWidth) * kHeight / 1e6;
    std::printf("LZW on %dx%d frames (%.2f megapixels)\n", kWidth, kHeight, megapixels);
    std::printf("%-10s %12s %14s %9s %12s %14s %9s %12s %14s\n", "frame", "encode ours", "encode giflib", "ratio", "decode ours",
                "decode giflib", "ratio", "bytes ours", "bytes giflib");
    const std::pair<const char*, std::string> frames[] = {
        {"photograph", gif::ReduceTo8Bits(photograph(kWidth, kHeight, 1), gif::ColorMappingMethod::Histogram)},
        {"noise", noise()},
        {"drawing", drawing()},
    };
    for (auto [name, bmp] : frames) {
        const gif::PixelArea area = areaOf(bmp);
        std::string ours;
        const double oursEncode = bestSeconds([&] {
            ours.clear();
            gif::EncodeLzwData(ours, area, false);
        });
        std::string theirs;
        const double giflibEncodeTime = bestSeconds([&] { theirs = giflibEncode(area); });

        gif::Picture picture;
        gif::readGifStream(picture, theirs);
        std::string decoded;
        const double oursDecode = bestSeconds([&] { decoded = gif::DecodeFrameToDib(*picture.Frames[0]); });
        std::vector<std::uint8_t> reference;
        bool good = true;
        const double giflibDecodeTime = bestSeconds([&] { good = giflibDecode(theirs, reference) && good; });
        if (!good || topDown(decoded) != reference || picture.Frames[0]->Corrupted) {
            std::fprintf(stderr, "%s: our decoder disagrees with giflib\n", name);
            status = 1;
        }
        std::printf("%-10s %10.1f/s %12.1f/s %9.2f %10.1f/s %12.1f/s %9.2f %12zu %14zu\n", name, megapixels / oursEncode,
                    megapixels / giflibEncodeTime, giflibEncodeTime / oursEncode, megapixels / oursDecode, megapixels / giflibDecodeTime,
                    giflibDecodeTime / oursDecode, ours.size(), theirs.size());
    }

    std::printf("\ncolour reduction of a photograph, megapixels per second\n");
    std::printf("%-10s %12s %12s %16s\n", "method", "3 MP", "12 MP", "time 12 / time 3");
    const std::string small = photograph(2000, 1500, 2);
    const std::string large = photograph(4000, 3000, 2);
    for (auto [name, method] : {std::pair{"histogram", gif::ColorMappingMethod::Histogram}, std::pair{"median cut", gif::ColorMappingMethod::MedianCut}}) {
        const double smallTime = reductionSeconds(small, method);
        const double largeTime = reductionSeconds(large, method);
        std::printf("%-10s %10.1f/s %10.1f/s %16.2f%s\n", name, 3.0 / smallTime, 12.0 / largeTime, largeTime / smallTime,
                    largeTime / smallTime <= 5 ? "" : "  (over 5)");
    }
    return status;
}
