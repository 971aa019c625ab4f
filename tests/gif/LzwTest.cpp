// The LZW codec on crafted code streams: what it stores, what it tolerates, where it stops.

#include "GifTestSupport.h"

#include "bitmaps/Bmp.h"
#include "gif/FrameCodec.h"

#include <gtest/gtest.h>

#include <random>

using giftest::Indices;
using giftest::packCodes;

namespace {

// Pairs the palette indices read back from the decoded BMP with the Corrupted flag that
// DecodeFrameToDib leaves on the frame it is given.
struct Decoded {
    Indices indices;
    bool corrupted = false;
};

// Builds a bare frame around raw LZW data with a colour map of 2^tableBits entries, so tableBits
// sets the decoded depth; tableBits 2 gives a four-entry map.
Decoded decode(const std::string& data, int width, int height, int tableBits, bool interlaced = false) {
    gif::Frame frame;
    frame.Image->ImageData = data;
    frame.Image->Width = width;
    frame.Image->Height = height;
    frame.Image->BitsPerPixel = static_cast<std::uint8_t>(tableBits);
    frame.Image->ColorMap.Count = 1 << tableBits;
    frame.Interlaced = interlaced;
    const std::string bmp = gif::DecodeFrameToDib(frame);
    return {giftest::indicesOfBmp(bmp), frame.Corrupted};
}

// The fixed seed gives the same pixels on every run, and each value lies in 0..colours-1, so
// colours 2 gives only 0 and 1.
Indices noise(int width, int height, int colours, unsigned seed) {
    std::mt19937 random(seed);
    Indices indices{width, height, {}};
    for (int i = 0; i < width * height; ++i) indices.pixels.push_back(static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours)));
    return indices;
}

// Keeps only the LZW data the encoder stored on the frame; the picture is needed by the call but
// is then dropped.
std::string encode(const Indices& indices, int bits) {
    gif::Picture picture;
    gif::Frame frame;
    gif::EncodeBmpStream(picture, frame, giftest::bmpOfIndices(indices, bits, {}));
    return *frame.Image->ImageData;
}

}  // namespace

TEST(LzwTest, oneBitImageUsesCodeSizeTwoAndDecodesBack) {
    const Indices image = noise(13, 5, 2, 1);
    const std::string data = encode(image, 1);
    // The first data byte is the minimum code size, and GIF allows nothing below 2, so a one-bit
    // image still writes 2.
    EXPECT_EQ(data[0], 2);
    const Decoded back = decode(data, 13, 5, 1);
    EXPECT_EQ(back.indices, image);
    EXPECT_FALSE(back.corrupted);
}

TEST(LzwTest, eachDepthAndSizeDecodesBack) {
    // Each tuple is bits, colours, width, height, and the width is also the seed; widths 1021 and
    // 9 are not multiples of four, so BMP row padding is exercised.
    for (const auto& [bits, colours, width, height] : {std::tuple{4, 16, 1, 1}, {4, 5, 9, 4}, {8, 256, 1021, 7}, {8, 3, 64, 64}, {1, 2, 1, 9}}) {
        const Indices image = noise(width, height, colours, static_cast<unsigned>(width));
        EXPECT_EQ(decode(encode(image, bits), width, height, bits).indices, image) << bits << " bits, " << width << "x" << height;
    }
}

TEST(LzwTest, fourColourFrameDecodesIntoFourBitsWithGreyPaletteFill) {
    gif::Frame frame;
    // Literals 0, 1 and 2 define codes 6 and 7, which brings the table to 8, so literal 3 and the
    // end code are read at four bits.
    frame.Image->ImageData = packCodes(2, {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {5, 4}});
    frame.Image->Width = 4;
    frame.Image->Height = 1;
    frame.Image->BitsPerPixel = 2;
    frame.Image->ColorMap.Count = 4;
    frame.Image->ColorMap.setColor(3, 10, 20, 30);
    const std::string bmp = gif::DecodeFrameToDib(frame);
    const gif::BmpLayout layout = *gif::readBmpLayout(bmp);
    // The two-bit frame is widened to a four-bit BMP with sixteen palette entries.
    EXPECT_EQ(layout.bits, 4);
    EXPECT_EQ(layout.paletteEntries, 16);
    // Palette entries are four bytes each, so entry 3 starts twelve bytes in and must hold the
    // colour set above.
    EXPECT_EQ(bmp.substr(layout.paletteAt + 3 * 4, 4), std::string("\x1E\x14\x0A\x00", 4));
    for (int entry = 4; entry < 16; ++entry) EXPECT_EQ(bmp.substr(layout.paletteAt + static_cast<std::size_t>(entry) * 4, 4), std::string(4, '\x80')) << entry;
    EXPECT_EQ(giftest::indicesOfBmp(bmp).pixels, (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

TEST(LzwTest, craftedStreams) {
    // Codes for a 2-bit code size: clear 4, end 5, the table from 6; 3 bits until code 8 is due.
    struct Case {
        const char* name;
        std::string data;
        int width, height, tableBits;
        std::vector<std::uint8_t> pixels;
        bool corrupted;
    };
    // Trace of "plain": 2 defines 6 as (1,2), 6 outputs 1,2 and defines 7, the table reaches 8, so
    // end is read at four bits; four pixels are written and the fifth stays 0. In the second case
    // 6 is read before it exists and decodes as the previous string plus its own first index,
    // giving 3,3.
    const std::vector<Case> cases = {
        {"plain", packCodes(2, {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 4}}), 5, 1, 2, {1, 2, 1, 2, 0}, false},
        {"repeat of the string being defined", packCodes(2, {{4, 3}, {3, 3}, {6, 3}, {5, 3}}), 3, 1, 2, {3, 3, 3}, false},
        {"no end code: stops with the last row", packCodes(2, {{4, 3}, {0, 3}, {1, 3}, {2, 3}}), 3, 1, 2, {0, 1, 2}, false},
        {"no leading clear", packCodes(2, {{1, 3}, {2, 3}, {5, 3}}), 2, 1, 2, {1, 2}, false},
        {"second clear and end after clear store nothing", packCodes(2, {{4, 3}, {4, 3}, {1, 3}, {4, 3}, {5, 3}}), 3, 1, 2, {1, 0, 0}, false},
        {"end before the last row", packCodes(2, {{4, 3}, {3, 3}, {5, 3}}), 3, 1, 2, {3, 0, 0}, false},
        {"data running out", packCodes(2, {{4, 3}, {2, 3}}), 3, 1, 2, {2, 0, 0}, true},
        {"code past the next free one", packCodes(2, {{4, 3}, {1, 3}, {7, 3}, {2, 3}}), 3, 1, 2, {1, 0, 0}, true},
        {"table code right after a clear", packCodes(2, {{4, 3}, {6, 3}}), 2, 1, 2, {0, 0}, true},
        {"code size 1: at most one pixel", packCodes(1, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 3}}), 4, 1, 2, {1, 0, 0, 0}, true},
        {"code size 12", packCodes(12, {{512, 10}, {1, 10}, {513, 10}}), 2, 1, 8, {1, 0}, true},
        {"literal masked to a one-bit table under code size 8", packCodes(8, {{256, 9}, {3, 9}, {2, 9}, {257, 9}}), 2, 1, 1, {1, 0}, false},
        {"empty data", std::string(), 2, 1, 2, {0, 0}, true},
        {"code-size byte only", std::string("\x02", 1), 2, 1, 2, {0, 0}, true},
    };
    // Pixels that are never reached stay 0. Only the broken streams set corrupted; for example,
    // after a clear and a 1 the next free code is 6, so 7 is refused and only the 1 is kept.
    for (const Case& c : cases) {
        const Decoded decoded = decode(c.data, c.width, c.height, c.tableBits);
        EXPECT_EQ(decoded.indices.pixels, c.pixels) << c.name;
        EXPECT_EQ(decoded.corrupted, c.corrupted) << c.name;
    }
}

TEST(LzwTest, interlacedRowsComeInPassOrder) {
    // Three rows of one pixel: rows 0, 2, 1.
    EXPECT_EQ(decode(packCodes(2, {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {5, 4}}), 1, 3, 2, true).indices.pixels,
              (std::vector<std::uint8_t>{0, 2, 1}));
    int pass = 0;
    std::vector<int> rows;
    // For 11 rows the passes take every eighth row from 0, every eighth from 4, every fourth from
    // 2, then every second from 1; with three rows only 0, 2 and 1 exist, which is the order
    // checked above.
    for (int row = 0; row < 11; row = gif::NextInterlaceRow(row, pass, 11)) rows.push_back(row);
    EXPECT_EQ(rows, (std::vector<int>{0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9}));
    const Indices image = noise(17, 13, 200, 5);
    gif::Picture picture;
    gif::Frame frame;
    // The trailing true asks for interlacing, and the frame records it so that decoding puts the
    // rows back.
    gif::EncodeBmpStream(picture, frame, giftest::bmpOfIndices(image, 8, {}), {}, true);
    EXPECT_TRUE(frame.Interlaced);
    EXPECT_EQ(decode(*frame.Image->ImageData, 17, 13, 8, true).indices, image);
}

TEST(LzwTest, sub_blockSplitsDoNotMatter) {
    const Indices image = noise(300, 20, 256, 9);
    const std::string data = encode(image, 8);
    // Regrouping the same data into sub-blocks of 1 to 255 bytes, the largest a GIF sub-block
    // holds, must not change the pixels.
    for (int size : {1, 2, 7, 254, 255}) EXPECT_EQ(decode(giftest::resplit(data, size), 300, 20, 8).indices, image) << size;
}

TEST(LzwTest, noisePastTheDictionaryClearsAndDecodesBack) {
    // 262144 random pixels fill the 4096-code table many times over, so clears must be emitted,
    // and giflib has to agree on where they fall.
    const Indices image = noise(512, 512, 256, 3);
    const std::string data = encode(image, 8);
    EXPECT_EQ(decode(data, 512, 512, 8).indices, image);
    EXPECT_EQ(giftest::giflibFrames(giftest::GifBytes("87a", 512, 512, 8).image(0, 0, 512, 512, data).trailer().bytes()),
              std::vector<Indices>{image});
}

TEST(LzwTest, progressRunsFromStartToEnd) {
    std::vector<std::pair<gif::ProgressStage, int>> reports;
    const gif::Progress progress = [&](gif::ProgressStage stage, int percent, const std::string&) { reports.emplace_back(stage, percent); };
    const Indices image = noise(64, 64, 256, 2);
    std::string data;
    const std::string bmp = giftest::bmpOfIndices(image, 8, {});
    const gif::BmpLayout layout = *gif::readBmpLayout(bmp);
    // Points the encoder straight at the BMP's pixel rows, using the padded BMP row length as
    // stride.
    gif::PixelArea area{const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(bmp.data()) + layout.pixelsAt), 64, 64, 8, layout.rowBytes};
    gif::EncodeLzwData(data, area, false, progress);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), std::pair(gif::ProgressStage::Starting, 0));
    EXPECT_EQ(reports[reports.size() - 2], std::pair(gif::ProgressStage::Running, 100));
    EXPECT_EQ(reports.back(), std::pair(gif::ProgressStage::Ending, 100));
    reports.clear();
    // A zeroed buffer with the same stride receives the decode.
    std::string pixels(layout.rowBytes * 64, '\0');
    area.pixels = reinterpret_cast<std::uint8_t*>(pixels.data());
    // Decoding returns false for this intact stream and reports progress more often than the
    // encoder.
    EXPECT_FALSE(gif::DecodeLzwData(data, area, false, 8, progress));
    EXPECT_EQ(reports.front(), std::pair(gif::ProgressStage::Starting, 0));
    EXPECT_EQ(reports.back(), std::pair(gif::ProgressStage::Ending, 100));
    EXPECT_GT(reports.size(), 10u);
}
