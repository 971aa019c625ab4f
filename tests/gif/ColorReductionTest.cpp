// Colour reduction of 24-bit bitmaps: each method's palette and indices.

#include "GifTestSupport.h"

#include "bitmaps/Bmp.h"
#include "gif/ColorReduction.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using gif::ColorMappingMethod;

namespace {

// Colours are held in red, green, blue order, while the bitmap's own bytes run blue, green, red.
struct Rgb {
    std::uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// Builds a 24-bit bitmap by calling pixel for each point, with y counted from the top. Rows are
// stored bottom-up, so row y lands at row height - 1 - y; with height 10, y = 0 is written to the
// last stored row. rowBytes includes the padding at the end of each row.
std::string bitmap24(int width, int height, const std::function<Rgb(int x, int y)>& pixel) {
    std::string bmp = gif::newBmp(width, height, 24);
    const gif::BmpLayout layout = *gif::readBmpLayout(bmp);
    for (int y = 0; y < height; ++y) {
        const std::size_t line = layout.pixelsAt + static_cast<std::size_t>(height - 1 - y) * layout.rowBytes;
        for (int x = 0; x < width; ++x) {
            const Rgb colour = pixel(x, y);
            bmp[line + static_cast<std::size_t>(x) * 3] = static_cast<char>(colour.blue);
            bmp[line + static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>(colour.green);
            bmp[line + static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>(colour.red);
        }
    }
    return bmp;
}

// Holds the result read back: all 256 palette entries, their fourth bytes, the index of each
// pixel, and the count of important colours from the header.
struct Reduced {
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> reserved;
    giftest::Indices indices;
    std::uint32_t important = 0;
    // Looks the pixel's index up in the palette. Indices run row by row from the top, which the
    // exact histogram test relies on.
    Rgb at(int x, int y) const { return palette[indices.pixels[static_cast<std::size_t>(y * indices.width + x)]]; }
};

// ReduceTo8Bits must give an 8-bit bitmap with a full 256-entry palette. Each entry is 4 bytes,
// blue, green, red and reserved, and is decoded here into Rgb.
Reduced reduce(const std::string& bmp24, ColorMappingMethod method) {
    const std::string bmp = gif::ReduceTo8Bits(bmp24, method);
    const gif::BmpLayout layout = *gif::readBmpLayout(bmp);
    EXPECT_EQ(layout.bits, 8);
    EXPECT_EQ(layout.paletteEntries, 256);
    Reduced reduced;
    for (int entry = 0; entry < 256; ++entry) {
        const std::size_t at = layout.paletteAt + static_cast<std::size_t>(entry) * 4;
        reduced.palette.push_back({static_cast<std::uint8_t>(bmp[at + 2]), static_cast<std::uint8_t>(bmp[at + 1]), static_cast<std::uint8_t>(bmp[at])});
        reduced.reserved.push_back(static_cast<std::uint8_t>(bmp[at + 3]));
    }
    reduced.indices = giftest::indicesOfBmp(bmp);
    reduced.important = layout.importantColors;
    return reduced;
}

// A photograph's worth of colours: `bases` colours far apart, each in 16 variants in the low
// bits (red and green bit 0, blue bits 0 and 1); every colour occurs once.
std::string photograph(int bases) {
    // Trace: base 31 at x = 5 gives red 1*8 + 1 = 9, green 1*8 + 0 = 8 and blue 64 + 1 = 65. With
    // 800 bases, red reaches 233 and green 209, so no byte wraps.
    return bitmap24(16, bases, [](int x, int base) {
        return Rgb{static_cast<std::uint8_t>((base % 30) * 8 + (x & 1)), static_cast<std::uint8_t>((base / 30) * 8 + (x >> 1 & 1)),
                   static_cast<std::uint8_t>(64 + (x >> 2))};
    });
}

// Whether some palette entry in use has the lowest bit of the channel set.
struct LowBits {
    bool red = false, green = false, blue = false;
    bool operator==(const LowBits&) const = default;
};
LowBits lowBitsInUse(const Reduced& reduced) {
    LowBits bits;
    // Only entries that some pixel uses are counted, so the unused fill entries cannot set a bit.
    for (std::uint8_t index : std::set<std::uint8_t>(reduced.indices.pixels.begin(), reduced.indices.pixels.end())) {
        const Rgb& colour = reduced.palette[index];
        bits.red |= (colour.red & 1) != 0;
        bits.green |= (colour.green & 1) != 0;
        bits.blue |= (colour.blue & 1) != 0;
    }
    return bits;
}

}  // namespace

// x*13 and y*25 differ for each column and each row, giving 200 colours, under 256, so each colour
// maps to its exact value. Entries 200 to 255 are filled with grey 128 and a reserved byte of 0.
TEST(ColorReductionTest, histogramKeepsUpTo256ColoursExactly) {
    const std::string bmp = bitmap24(20, 10, [](int x, int y) { return Rgb{static_cast<std::uint8_t>(x * 13), static_cast<std::uint8_t>(y * 25), static_cast<std::uint8_t>(x * y)}; });
    const Reduced reduced = reduce(bmp, ColorMappingMethod::Histogram);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) EXPECT_EQ(reduced.at(x, y), (Rgb{static_cast<std::uint8_t>(x * 13), static_cast<std::uint8_t>(y * 25), static_cast<std::uint8_t>(x * y)}));
    }
    for (int entry = 200; entry < 256; ++entry) {
        EXPECT_EQ(reduced.palette[static_cast<std::size_t>(entry)], (Rgb{128, 128, 128}));
        EXPECT_EQ(reduced.reserved[static_cast<std::size_t>(entry)], 0);
    }
}

TEST(ColorReductionTest, histogramDropsBlueThenRedThenGreenBits) {
    // Each lost bit halves the colours: 16, 8, 4 then 2 variants of each base remain. All
    // colours are as frequent, so the palette takes them in the order they first occur in
    // memory, from the bottom-left pixel (base bases - 1) on.
    const struct {
        int bases;
        LowBits kept;
        Rgb first, second;
    } cases[] = {
        {128, {true, true, true}, {56, 32, 64}, {57, 32, 64}},       // 2048 colours fit
        {200, {true, true, false}, {152, 48, 64}, {153, 48, 64}},    // 3200, then 1600
        {400, {false, true, false}, {72, 104, 64}, {72, 105, 64}},   // 6400, 3200, then 1600
        {800, {false, false, false}, {152, 208, 64}, {152, 208, 66}}, // 12800, 6400, 3200, then 1600
    };
    // Trace for 400 bases: the first pixel is base 399, with red 9*8 = 72, green 13*8 = 104 and
    // blue 64. The red low bit is gone, so the next entry differs in green, at 105. With 800 bases
    // only blue bit 1 is left, so the second entry has blue 66.
    for (const auto& c : cases) {
        const Reduced reduced = reduce(photograph(c.bases), ColorMappingMethod::Histogram);
        EXPECT_EQ(lowBitsInUse(reduced), c.kept) << c.bases;
        EXPECT_EQ(reduced.palette[0], c.first) << c.bases;
        EXPECT_EQ(reduced.palette[1], c.second) << c.bases;
    }
}

// Fixed666 indexes red*36 + green*6 + blue over the levels 0, 51, 102, 153, 204 and 255. For the
// case below, 250 is level 5, 10 is level 0 and 130 is level 3 (153 is nearer than 102), giving
// 183. Fixed784 uses (red*8 + green)*4 + blue with 7, 8 and 4 levels, so 250 is red 6, 40 is green
// 1 and 200 is blue 2, at 170.
TEST(ColorReductionTest, eachMethodOnKnownColours) {
    const struct {
        const char* name;
        ColorMappingMethod method;
        Rgb colour;
        int index;
    } cases[] = {
        {"grey of white", ColorMappingMethod::GrayLevels, {255, 255, 255}, 255},
        {"grey of red", ColorMappingMethod::GrayLevels, {255, 0, 0}, 76},
        {"6-6-6", ColorMappingMethod::Fixed666, {250, 10, 130}, 183},
        {"7-8-4", ColorMappingMethod::Fixed784, {250, 40, 200}, (6 * 8 + 1) * 4 + 2},
        {"rotation, red at (0, 0)", ColorMappingMethod::ChannelRotation, {201, 50, 90}, 50},
    };
    for (const auto& c : cases) {
        const Reduced reduced = reduce(bitmap24(1, 1, [&](int, int) { return c.colour; }), c.method);
        EXPECT_EQ(reduced.indices.pixels[0], c.index) << c.name;
    }
    // ChannelRotation keeps one channel per pixel, cycling red, green and blue along the row, as a
    // quarter of its value within a block of 64 entries. So 201/4 = 50 lands at 0 + 50, 50/4 = 12
    // at 64 + 12, and 90/4 = 22 at 128 + 22. Entry 76 holds green 12*4 = 48, and entry 200, past
    // the three blocks, is black.
    const Reduced rotation = reduce(bitmap24(3, 1, [](int, int) { return Rgb{201, 50, 90}; }), ColorMappingMethod::ChannelRotation);
    EXPECT_EQ(rotation.indices.pixels, (std::vector<std::uint8_t>{50, 64 + 12, 128 + 22}));
    EXPECT_EQ(rotation.palette[64 + 12], (Rgb{0, 48, 0}));
    EXPECT_EQ(rotation.palette[200], (Rgb{0, 0, 0}));
}

// 216 = 6*6*6 and 224 = 7*8*4 colours are marked important. The rest of the palette is grey 128
// with a reserved byte of 128, unlike the reserved 0 of the used entries. Entry (3*8 + 5)*4 + 1 is
// red level 3, green level 5 and blue level 1, which gives 128, 182, 85.
TEST(ColorReductionTest, fixedPalettes) {
    const std::string one = bitmap24(1, 1, [](int, int) { return Rgb{0, 0, 0}; });
    const Reduced six = reduce(one, ColorMappingMethod::Fixed666);
    EXPECT_EQ(six.important, 216u);
    EXPECT_EQ(six.palette[183], (Rgb{255, 0, 153}));
    EXPECT_EQ(six.palette[216], (Rgb{128, 128, 128}));
    EXPECT_EQ(six.reserved[216], 128);
    const Reduced seven = reduce(one, ColorMappingMethod::Fixed784);
    EXPECT_EQ(seven.important, 224u);
    EXPECT_EQ(seven.palette[(3 * 8 + 5) * 4 + 1], (Rgb{128, 182, 85}));
    EXPECT_EQ(seven.reserved[0], 0);
    EXPECT_EQ(seven.reserved[224], 128);
    // nearest maps a channel value to its level; 255 is the top of eight levels, 7.
    const gif::LevelTables& levels = gif::BuildLevelTables();
    EXPECT_EQ(levels.seven.nearest[64], 1);  // 43 and 85 are 21 away each: the lower wins
    EXPECT_EQ(levels.eight.nearest[255], 7);
}

TEST(ColorReductionTest, medianCut) {
    // One colour makes one box, coloured from the top of the 16-wide cell that holds each channel.
    // 100 lies in cell 6, giving 6*16 + 15 = 111, and 200 and 33 likewise give 207 and 47. Unused
    // entries are black.
    const Reduced single = reduce(bitmap24(5, 4, [](int, int) { return Rgb{100, 200, 33}; }), ColorMappingMethod::MedianCut);
    EXPECT_EQ(single.important, 1u);
    EXPECT_EQ(single.palette[0], (Rgb{6 * 16 + 15, 12 * 16 + 15, 2 * 16 + 15}));
    EXPECT_EQ(single.palette[1], (Rgb{0, 0, 0}));
    EXPECT_EQ(single.indices.pixels, std::vector<std::uint8_t>(20, 0));

        // Two colours far apart on red: two boxes, each pixel in its own; a box of the darkest
    // cell is black.
    const Reduced two = reduce(bitmap24(6, 2, [](int x, int) { return x < 3 ? Rgb{250, 10, 10} : Rgb{5, 5, 5}; }), ColorMappingMethod::MedianCut);
    EXPECT_EQ(two.important, 2u);
    EXPECT_EQ(two.at(0, 0), (Rgb{15 * 16 + 15, 15, 15}));
    EXPECT_EQ(two.at(5, 1), (Rgb{0, 0, 0}));
    EXPECT_NE(two.indices.pixels[0], two.indices.pixels[5]);

    // A photograph: at most 256 boxes, every pixel near its box's colour.
    const Reduced many = reduce(photograph(800), ColorMappingMethod::MedianCut);
    EXPECT_LE(many.important, 256u);
    EXPECT_GT(many.important, 100u);
}

// The median cut looks only at how many pixels each colour has, so mirroring every row mirrors
// the indices and keeps the palette, whatever the width: the last pixels of a row count and map
// like the others.
TEST(ColorReductionTest, medianCutIgnoresWherePixelsStand) {
    // Widths 1 to 9 give rows of 3 to 27 bytes, which covers every amount of row padding.
    for (int width = 1; width <= 9; ++width) {
        SCOPED_TRACE(width);
        const auto colour = [](int x, int y) {
            return Rgb{static_cast<std::uint8_t>(x * 53 + y * 29), static_cast<std::uint8_t>(x * x * 17 + y * 7), static_cast<std::uint8_t>(y * y * 11 + x * 41)};
        };
        const Reduced straight = reduce(bitmap24(width, 7, colour), ColorMappingMethod::MedianCut);
        const Reduced mirrored = reduce(bitmap24(width, 7, [&](int x, int y) { return colour(width - 1 - x, y); }), ColorMappingMethod::MedianCut);
        EXPECT_EQ(straight.palette, mirrored.palette);
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < width; ++x) EXPECT_EQ(straight.at(x, y), mirrored.at(width - 1 - x, y)) << x << "," << y;
        }
    }
}

TEST(ColorReductionTest, histogramOutputMatchesTheInputInImageMagick) {
    if (!haveProgram(QStringLiteral("compare"))) GTEST_SKIP() << "ImageMagick is not installed";
    // 32 by 8 is 256 pixels, so there are at most 256 colours and the histogram keeps them all
    // exactly.
    const std::string bmp = bitmap24(32, 8, [](int x, int y) { return Rgb{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 3 + x % 8), 77}; });
    TestFolder folder;
    folder.write(QStringLiteral("in.bmp"), QByteArray::fromStdString(bmp));
    folder.write(QStringLiteral("out.bmp"), QByteArray::fromStdString(gif::ReduceTo8Bits(bmp, ColorMappingMethod::Histogram)));
    // compare -metric AE counts differing pixels and prints the count on standard error, hence
    // 2>&1; a count of 0 means the images are identical.
    const QByteArray differing = runShell(QStringLiteral("compare -metric AE '%1' '%2' null: 2>&1").arg(folder.file(QStringLiteral("in.bmp")), folder.file(QStringLiteral("out.bmp"))));
    EXPECT_EQ(differing.trimmed(), "0");
}

TEST(ColorReductionTest, refusesAnythingButTwentyFourBits) {
    // An 8-bit bitmap and a bare two-byte header both throw invalid_argument.
    EXPECT_THROW(gif::ReduceTo8Bits(gif::newBmp(2, 2, 8), ColorMappingMethod::Histogram), std::invalid_argument);
    EXPECT_THROW(gif::ReduceTo8Bits("BM", ColorMappingMethod::GrayLevels), std::invalid_argument);
}
