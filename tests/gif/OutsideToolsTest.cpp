// GIFs made by ImageMagick, gifsicle, netpbm and PIL decode to giflib's indices; GIFs we write
// decode to the same pixels in giflib, giftopnm, ImageMagick and PIL, and the checkers find
// nothing to warn of.

#include "GifTestSupport.h"

#include "gif/FrameCodec.h"
#include "gif/GifError.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <random>

using giftest::Indices;

namespace {

// Every PIL step, both the availability check and the commands below, runs through this
// interpreter.
const char* const kPython = "/usr/bin/python3";

bool haveTools(const QStringList& names) {
    for (const QString& name : names) {
        if (!haveProgram(name)) return false;
    }
    return true;
}

// The exit code is zero only if the import succeeds; the import error text is discarded.
bool haveImagingLibrary() {
    int code = 0;
    runShell(QStringLiteral("%1 -c 'import PIL' 2>/dev/null").arg(QLatin1String(kPython)), &code);
    return code == 0;
}

// One GIF produced by an outside tool; tool decides whether the row can run.
struct MadeGif {
    const char* name;
    const char* tool;
    const char* command;  // writes x.gif in the current folder
};

// The sizes are chosen to vary the layout: odd widths, one pixel, several frames, local tables,
// interlacing, a one-bit image, and PIL's choice of a code size larger than its four-entry table
// needs.
const MadeGif kMadeGifs[] = {
    {"1x1", "convert", "convert -size 1x1 xc:red x.gif"},
    {"1021x7 of 256 colours", "convert", "convert -seed 4 -size 1021x7 plasma: -colors 256 x.gif"},
    {"2 colours", "convert", "convert -size 33x17 pattern:checkerboard -colors 2 x.gif"},
    {"16 colours interlaced", "convert", "convert -seed 2 -size 100x50 plasma: -colors 16 -interlace GIF x.gif"},
    {"3 frames", "convert", "convert -delay 10 -size 20x20 xc:red xc:green xc:blue -loop 0 x.gif"},
    {"photograph-like 400x300", "convert", "convert -seed 7 -size 400x300 plasma:fractal -blur 0x1 x.gif"},
    {"local tables", "gifsicle",
     "convert -seed 1 -size 30x20 plasma: -colors 7 a.gif && convert -size 30x20 gradient:yellow-blue -colors 50 b.gif && "
     "gifsicle --no-warnings a.gif b.gif > x.gif"},
    {"gifsicle interlaced 5 colours", "gifsicle", "convert -seed 3 -size 45x33 plasma: y.gif && gifsicle -i --colors 5 y.gif > x.gif"},
    {"netpbm 1 bit", "pamtogif", "pbmmake -g 13 5 | pamtogif > x.gif 2>/dev/null"},
    {"netpbm colours", "pamtogif", "ppmpat -g2 -color rgb:ff/00/00,rgb:00/00/ff 64 48 | pamtogif > x.gif 2>/dev/null"},
    {"PIL code size above the table's bits", "python3",
     "/usr/bin/python3 -c \"from PIL import Image; im=Image.new('P',(7,5)); im.putpalette([0,0,0,255,0,0,0,255,0,0,0,255]); "
     "im.putdata([i % 4 for i in range(35)]); im.save('x.gif')\""},
    {"PIL frames with local tables", "python3",
     "/usr/bin/python3 -c \"from PIL import Image; a=Image.new('RGB',(16,8),(200,10,10)); b=Image.new('RGB',(16,8),(10,10,200)); "
     "b.paste((0,255,0),(4,2,9,6)); a.save('x.gif', save_all=True, append_images=[b], duration=[50,70], loop=0)\""},
};

// A PIL row needs only the imaging library. Any other row needs both its own tool and convert, so
// it is skipped unless both are on the path.
bool toolPresent(const MadeGif& made) {
    if (QLatin1String(made.tool) == QLatin1String("python3")) return haveImagingLibrary();
    return haveTools({QString::fromLatin1(made.tool), QStringLiteral("convert")});
}

// The command runs inside the test folder with the path quoted. A nonzero exit returns an empty
// string, which the caller treats as a failure.
std::string make(const TestFolder& folder, const MadeGif& made) {
    int code = 0;
    runShell(QStringLiteral("cd '%1' && %2").arg(folder.path(), QString::fromLatin1(made.command)), &code);
    if (code != 0) return {};
    return giftest::readBinary(folder.file(QStringLiteral("x.gif")).toStdString());
}

// The first byte of the last frame's data sub-blocks.
std::size_t lastDataAt(std::string_view bytes) {
    gif::Picture picture;
    gif::readGifStream(picture, bytes);
    const std::string& data = *picture.Frames.back()->Image->ImageData;
    // The data is searched for from the end so that the match is the last frame's copy, even when
    // an earlier frame carries identical bytes.
    return bytes.rfind(data);
}

// Pixels of a binary PPM ("P6"), red, green, blue.
std::string ppmPixels(const QByteArray& ppm, int& width, int& height) {
    width = height = 0;
    // Only the first 64 bytes are parsed; simplified turns the newlines into single spaces, so a
    // header such as "P6\n400 300\n255" splits into magic, width, height and maximum.
    const QList<QByteArray> fields = ppm.left(64).simplified().split(' ');
    if (fields.size() < 4 || fields[0] != "P6") return {};
    width = fields[1].toInt();
    height = fields[2].toInt();
    const qsizetype size = static_cast<qsizetype>(width) * height * 3;
    // The pixel bytes are taken from the end of the buffer, width*height*3 of them, so the
    // header's length does not matter.
    return ppm.right(size).toStdString();
}

// The frame's pixels as colours through its table.
std::string colours(const gif::Picture& picture, std::size_t frame, const Indices& indices) {
    std::string rgb;
    const gif::GifColorTable& table = picture.Frames[frame]->Image->ColorMap;
    // Colors is a flat array of three bytes per entry, so index 5 reads bytes 15 to 17.
    for (std::uint8_t index : indices.pixels) rgb.append(reinterpret_cast<const char*>(&table.Colors[static_cast<std::size_t>(index) * 3]), 3);
    return rgb;
}

struct Written {
    const char* name;
    std::string bytes;
};

std::vector<Written> writtenGifs() {
    std::vector<Written> gifs;
    // A single generator serves every image in call order, so each call returns identical bytes;
    // reordering the add calls changes the pictures.
    std::mt19937 random(11);
    auto noise = [&](int width, int height, int colourCount) {
        Indices indices{width, height, {}};
        for (int i = 0; i < width * height; ++i) indices.pixels.push_back(static_cast<std::uint8_t>(random() % static_cast<unsigned>(colourCount)));
        return indices;
    };
    auto palette = [](int count) {
        std::vector<std::uint32_t> colours;
        // Packs three bytes per entry; for i = 1 this gives 57, 254 and 98. The middle byte 255-i
        // differs for each index, so colour comparisons below are as strict as index comparisons.
        for (int i = 0; i < count; ++i) colours.push_back(static_cast<std::uint32_t>((i * 37 + 20) % 256 | (255 - i) << 8 | ((i * 91 + 7) % 256) << 16));
        return colours;
    };
    auto add = [&](const char* name, std::vector<std::pair<Indices, int>> frames, bool interlaced, std::vector<std::uint32_t> delays = {}) {
        gif::Picture picture;
        for (std::size_t number = 0; number < frames.size(); ++number) {
            const auto& [indices, bits] = frames[number];
            picture.Frames.push_back(std::make_unique<gif::Frame>());
            gif::EncodeBmpStream(picture, *picture.Frames.back(), giftest::bmpOfIndices(indices, bits, palette(1 << bits)), {}, interlaced);
            // The delay check below expects 100, 250 and 1000 to appear as 0.10s, 0.25s and 1.00s.
            if (number < delays.size()) picture.Frames.back()->AnimateInterval = delays[number];
        }
        // Several frames get the 89a version and looping with repeat count 0, which gifsicle
        // reports as "loop forever"; a single frame stays 87a.
        picture.Version = frames.size() > 1 ? gif::kGif89a : gif::kGif87a;
        picture.Looping = frames.size() > 1;
        picture.RepeatCount = 0;
        gifs.push_back({name, gif::writeGifStream(picture, false)});
    };
    add("1 bit", {{noise(37, 11, 2), 1}}, false);
    add("1x1", {{noise(1, 1, 256), 8}}, false);
    add("interlaced", {{noise(61, 23, 200), 8}}, true);
    add("512x512 noise", {{noise(512, 512, 256), 8}}, false);
    add("3 frames with delays", {{noise(30, 20, 16), 4}, {noise(30, 20, 256), 8}, {noise(30, 20, 2), 1}}, false, {100, 250, 1000});
    return gifs;
}

}  // namespace

// For each tool-made GIF the test compares against giflib, then re-saves the file, re-splits it,
// truncates it and damages it.
TEST(OutsideToolsTest, madeGifsDecodeAsGiflibDecodesThem) {
    for (const MadeGif& made : kMadeGifs) {
        if (!toolPresent(made)) {
            std::printf("skipped %s: %s is not installed\n", made.name, made.tool);
            continue;
        }
        TestFolder folder;
        const std::string bytes = make(folder, made);
        ASSERT_FALSE(bytes.empty()) << made.name;
        // giflib's indices are the reference; an empty list means giflib read nothing, and the GIF
        // is not compared further.
        const std::vector<Indices> reference = giftest::giflibFrames(bytes);
        ASSERT_FALSE(reference.empty()) << made.name;
        EXPECT_EQ(giftest::ourFrames(bytes), reference) << made.name;

        gif::Picture picture;
        gif::readGifStream(picture, bytes);
        for (const auto& frame : picture.Frames) EXPECT_FALSE(frame->Corrupted) << made.name;
        // Load and save: every frame keeps its data bytes, and giflib reads the same again.
        const std::string saved = gif::writeGifStream(picture, false);
        gif::Picture again;
        gif::readGifStream(again, saved);
        ASSERT_EQ(again.Frames.size(), picture.Frames.size()) << made.name;
        for (std::size_t i = 0; i < picture.Frames.size(); ++i) EXPECT_EQ(*again.Frames[i]->Image->ImageData, *picture.Frames[i]->Image->ImageData) << made.name;
        EXPECT_EQ(giftest::giflibFrames(saved), reference) << made.name;

        // Sub-blocks cut elsewhere decode the same.
        for (auto& frame : again.Frames) frame->Image->ImageData = giftest::resplit(*frame->Image->ImageData, 17);
        EXPECT_EQ(giftest::ourFrames(gif::writeGifStream(again, false)), reference) << made.name;

        // Truncated and damaged copies keep their frames and raise nothing.
        const std::size_t dataAt = lastDataAt(bytes);
        // The cuts fall just inside the last frame's data, three bytes in, halfway to the end, and
        // two bytes short of it; a truncated file must still yield every frame.
        for (const std::size_t cut : {dataAt + 1, dataAt + 3, (dataAt + bytes.size()) / 2, bytes.size() - 2}) {
            if (cut >= bytes.size()) continue;
            const std::vector<Indices> frames = giftest::ourFrames(bytes.substr(0, cut));
            EXPECT_EQ(frames.size(), reference.size()) << made.name << " cut at " << cut;
        }
        std::string damaged = bytes;
        // Every fifth byte from just inside the last frame's data is flipped, stopping two bytes
        // before the end; the frame count must not change.
        for (std::size_t at = dataAt + 2; at < damaged.size() - 2; at += 5) damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        EXPECT_EQ(giftest::ourFrames(damaged).size(), reference.size()) << made.name;
    }
}

// Each tool is looked up once. Each written GIF goes into a fresh folder, and every available
// decoder must produce exactly the RGB bytes of our indices mapped through our colour table.
TEST(OutsideToolsTest, writtenGifsDecodeTheSameEverywhere) {
    const bool imageMagick = haveTools({QStringLiteral("convert"), QStringLiteral("identify")});
    const bool netpbm = haveProgram(QStringLiteral("giftopnm"));
    const bool pil = haveImagingLibrary();
    const bool giftext = haveProgram(QStringLiteral("giftext"));
    const bool gifsicle = haveProgram(QStringLiteral("gifsicle"));
    for (const Written& written : writtenGifs()) {
        TestFolder folder;
        folder.write(QStringLiteral("x.gif"), QByteArray::fromStdString(written.bytes));
        const QString file = folder.file(QStringLiteral("x.gif"));
        gif::Picture picture;
        gif::readGifStream(picture, written.bytes);
        const std::vector<Indices> ours = giftest::ourFrames(written.bytes);
        EXPECT_EQ(giftest::giflibFrames(written.bytes), ours) << written.name;
        for (std::size_t frame = 0; frame < ours.size(); ++frame) {
            const std::string expected = colours(picture, frame, ours[frame]);
            int width = 0;
            int height = 0;
            if (netpbm) {
                // giftopnm numbers images from 1, hence frame + 1, and ppmtoppm turns its output
                // into the PPM that ppmPixels reads.
                const QByteArray ppm = runShell(QStringLiteral("giftopnm --image=%1 '%2' 2>/dev/null | ppmtoppm 2>/dev/null").arg(frame + 1).arg(file));
                EXPECT_EQ(ppmPixels(ppm, width, height), expected) << written.name << " frame " << frame << " in giftopnm";
            }
            if (imageMagick) {
                // ImageMagick's [n] and PIL's seek count frames from 0.
                const QByteArray ppm = runShell(QStringLiteral("convert '%1[%2]' ppm:- 2>/dev/null").arg(file).arg(frame));
                EXPECT_EQ(ppmPixels(ppm, width, height), expected) << written.name << " frame " << frame << " in ImageMagick";
            }
            if (pil) {
                const QByteArray rgb = runShell(QStringLiteral("%1 -c \"import sys; from PIL import Image; im=Image.open(sys.argv[1]); im.seek(%2); "
                                                               "sys.stdout.buffer.write(im.convert('RGB').tobytes())\" '%3'")
                                                    .arg(QLatin1String(kPython))
                                                    .arg(frame)
                                                    .arg(file));
                EXPECT_EQ(rgb.toStdString(), expected) << written.name << " frame " << frame << " in PIL";
            }
        }
        int code = 0;
        if (giftext) {
            runShell(QStringLiteral("giftext '%1' >/dev/null 2>&1").arg(file), &code);
            EXPECT_EQ(code, 0) << written.name << " in giftext";
        }
        if (gifsicle) {
            // The redirection order sends stderr to the captured output and stdout to /dev/null,
            // so only warnings are compared with empty.
            const QByteArray warnings = runShell(QStringLiteral("gifsicle --info '%1' 2>&1 >/dev/null").arg(file), &code);
            EXPECT_EQ(code, 0) << written.name;
            EXPECT_EQ(warnings, QByteArray()) << written.name << " in gifsicle";
        }
        if (imageMagick) {
            const QByteArray warnings = runShell(QStringLiteral("identify '%1' 2>&1 >/dev/null").arg(file), &code);
            EXPECT_EQ(code, 0) << written.name;
            EXPECT_EQ(warnings, QByteArray()) << written.name << " in identify";
        }
    }
}

TEST(OutsideToolsTest, delaysReachTheCheckers) {
    if (!haveProgram(QStringLiteral("gifsicle"))) GTEST_SKIP() << "gifsicle is not installed";
    for (const Written& written : writtenGifs()) {
        // Only this entry has delays; the name must match the string passed to add.
        if (std::string_view(written.name) != "3 frames with delays") continue;
        TestFolder folder;
        folder.write(QStringLiteral("x.gif"), QByteArray::fromStdString(written.bytes));
        const QString info = QString::fromLatin1(runShell(QStringLiteral("gifsicle --info '%1'").arg(folder.file(QStringLiteral("x.gif")))));
        EXPECT_TRUE(info.contains(QStringLiteral("3 images"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("delay 0.10s"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("delay 0.25s"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("delay 1.00s"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("loop forever"))) << info.toStdString();
    }
}
