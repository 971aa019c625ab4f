// The GIF picture class: loading through the picture loader, the clipboard, assignment,
// writing frames built from bitmaps, and the errors it raises.

#include "components/ComponentUnits.h"
#include "components/LgGIF.h"
#include "gif/GifError.h"
#include "support/TestFolders.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Every test in this fixture is skipped when ImageMagick's convert cannot be found, including
// tests that never call make, because SetUp runs before each one; each test gets its own
// TestFolder.
class GifImageTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the component units are set up before any
    // picture is loaded.
    static void SetUpTestSuite() { initializeComponentUnits(); }

    // The arguments go into the command unquoted so that one string can carry several convert
    // options, while the output path is single-quoted; every call writes to the same x.gif, so a
    // second call replaces the first file.
    QString make(const QString& arguments) {
        const QString file = folder.file(QStringLiteral("x.gif"));
        int code = -1;
        runShell(QStringLiteral("convert %1 '%2'").arg(arguments, file), &code);
        // EXPECT rather than ASSERT, so a failed convert is reported with its arguments and the
        // test still goes on to show what the loader did with whatever file was left.
        EXPECT_EQ(code, 0) << arguments.toStdString();
        return file;
    }
    void SetUp() override {
        if (!haveProgram(QStringLiteral("convert"))) GTEST_SKIP() << "ImageMagick is not installed";
    }

    TestFolder folder;
};

// Red rises with x, green with y, and blue is (x*y) mod 256, giving many distinct colours; integer
// division keeps each channel below 255, e.g. width 9 at x=8 gives 8*255/9 = 226.
QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * y) % 256));
    }
    return image;
}

// Serialises through SaveToStream into memory and returns the raw bytes; anything SaveToStream
// throws propagates to the caller, which the error test relies on.
std::string written(TGIFImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.SaveToStream(buffer);
    return bytes.toStdString();
}

// Turns a thrown std::exception into its message so tests can compare text; "no error" makes a
// missing throw show up as a string mismatch, and exceptions not derived from std::exception still
// escape.
std::string messageOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace

TEST_F(GifImageTest, threeFramesLoadWithTheFirstDecoded) {
    // -delay 20 is in hundredths of a second and applies to all three frames, so each frame's
    // AnimateInterval should read 200 milliseconds.
    const QString file = make(QStringLiteral("-delay 20 -size 23x11 xc:red -size 30x12 xc:green xc:blue"));
    TPicture picture;
    picture.LoadFromFile(file);
    auto* gif = dynamic_cast<TGIFImage*>(picture.Graphic());
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->FrameCount(), 3);
    EXPECT_EQ(gif->FrameIndex, 0);
    // Only the first frame is decoded on load; the other two have no bitmap until asked for.
    EXPECT_TRUE(gif->Frame(0).HasBitmap());
    EXPECT_FALSE(gif->Frame(1).HasBitmap());
    EXPECT_FALSE(gif->Frame(2).HasBitmap());
    // The width comes from the first frame's 23, not from the second frame's 30.
    EXPECT_EQ(gif->GetWidth(), 23);
    EXPECT_EQ(gif->Frame(1).AnimateInterval, 200u);
    EXPECT_EQ(TPicture::FileFormatDescription(QStringLiteral("GIF")), QStringLiteral("CompuServe GIF Image"));
}

TEST_F(GifImageTest, loaderGivesTheFirstFramesPixels) {
    // A fixed seed makes the plasma repeatable, and -colors 50 keeps it within one GIF palette, so
    // the loader and ImageMagick must agree on every pixel.
    const QString file = make(QStringLiteral("-seed 3 -size 37x21 plasma: -colors 50 -size 37x21 xc:white"));
    const QImage image = loadPictureFile(file).convertToFormat(QImage::Format_RGB888);
    const QByteArray reference = runShell(QStringLiteral("convert '%1[0]' -depth 8 rgb:-").arg(file));
    ASSERT_EQ(image.width(), 37);
    QByteArray pixels;
    // RGB888 scanlines are padded to four bytes (37*3 = 111 becomes 112), so only the first 111
    // bytes of each row are copied to match the packed reference.
    for (int y = 0; y < image.height(); ++y) pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), 37 * 3);
    EXPECT_EQ(pixels, reference);
}

TEST_F(GifImageTest, clipboardTakesTheFirstFrameBesideTheGif) {
    const QString file = make(QStringLiteral("-delay 20 -size 8x6 xc:red xc:green"));
    TPicture picture;
    picture.LoadFromFile(file);
    ClipboardAssign(picture.Graphic());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).pixel(3, 3), qRgb(255, 0, 0));
    const QByteArray block = data->data(kGifClipboardFormat);
    ASSERT_GE(block.size(), 10);
    // The clipboard block starts with a four-byte little-endian length; the last byte is widened
    // to quint32 before the 24-bit shift so it cannot reach int's sign bit. For example, a length
    // of 300 is stored as 0x2C 0x01 0x00 0x00.
    const quint32 length = quint8(block[0]) | quint8(block[1]) << 8 | quint8(block[2]) << 16 | quint32(quint8(block[3])) << 24;
    EXPECT_EQ(length, quint32(block.size() - 4));
    EXPECT_TRUE(block.mid(4).startsWith("GIF89a"));

    TPicture pasted;
    pasted.LoadFromClipboardFormat(*data);
    auto* gif = dynamic_cast<TGIFImage*>(pasted.Graphic());
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->FrameCount(), 2);
    // ImageMagick's green is (0,128,0), and reading it needs frame 1 to be decoded from the pasted
    // data.
    EXPECT_EQ(gif->Frame(1).GetBitmap()->Image().pixel(0, 0), qRgb(0, 128, 0));
}

TEST_F(GifImageTest, pictureOfABitmapGoesToTheClipboardAsABitmapOnly) {
    const TBitmap bitmap(gradient(9, 7));
    TGIFImage gif;
    // A picture built from a bitmap holds no GIF stream, so the clipboard gets only the image.
    gif.Assign(&bitmap);
    ClipboardAssign(&gif);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(data->hasImage());
    EXPECT_FALSE(data->hasFormat(kGifClipboardFormat));
    // An empty picture has nothing to give: an error, and the clipboard keeps the bitmap.
    TGIFImage empty;
    EXPECT_EQ(messageOf([&] { ClipboardAssign(&empty); }), "No GIF Data to write");
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
}

TEST_F(GifImageTest, trueColourBitmapIsReducedAndWritten) {
    // 256 colours: all kept exactly.
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y) {
        // x%16*16 and y%16*16 each take 16 values and blue is fixed, so there are exactly 256
        // colours; they fit one global map without reduction, and the round trip must give
        // identical pixels.
        for (int x = 0; x < 40; ++x) image.setPixel(x, y, qRgb(x % 16 * 16, y % 16 * 16, 77));
    }
    const TBitmap bitmap(image);
    TGIFImage gif;
    gif.Assign(&bitmap);
    std::string bytes = written(gif);
    // A single frame with no animation data is written as GIF87a; once a second frame with a delay
    // is added, the file becomes GIF89a.
    EXPECT_EQ(bytes.substr(0, 6), "GIF87a");
    EXPECT_EQ(gif.Data->ColorMap.Count, 256);
    EXPECT_FALSE(gif.Frame(0).LocalColors);
    TGIFImage back;
    back.ReadGifStream(bytes, true);
    const QImage decoded = back.GetBitmap()->Image();
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), image);

    const TBitmap second(gradient(20, 10).mirrored());
    // The mirrored gradient's colours differ from the first frame's map, so this frame needs its
    // own local colour table.
    gif.AddFrame(&second);
    gif.Frame(1).AnimateInterval = 150;
    bytes = written(gif);
    EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
    EXPECT_TRUE(gif.Frame(1).LocalColors);
    // This is a graphic control extension (introducer 0x21, label 0xF9, block size 4, no flags)
    // whose little-endian delay is 15 hundredths, that is, the 150 milliseconds set above.
    EXPECT_NE(bytes.find(std::string("\x21\xF9\x04\x00\x0F\x00", 6)), std::string::npos);
}

TEST_F(GifImageTest, greyscaleFrameUsesGreyLevels) {
    const TBitmap bitmap(gradient(16, 16));
    TGIFImage gif;
    gif.Assign(&bitmap);
    gif.Frame(0).Grayscale = true;
    written(gif);
    EXPECT_TRUE(gif.Frame(0).Grayscale);
    // With Grayscale set, writing builds a grey ramp in the map: index 200 holds level 200, that
    // is, 0xC8 in each channel.
    EXPECT_EQ(gif.Data->ColorMap.color(200), 0xC8C8C8u);
}

TEST_F(GifImageTest, equalsFollowsTheSharedRecord) {
    const QString file = make(QStringLiteral("-size 5x5 xc:red"));
    TGIFImage a;
    a.LoadFromFile(file);
    TGIFImage b;
    // Assign shares the first picture's record, so Equals holds and both give the same frame
    // image; loading the same file again into b gives it a record of its own, and Equals fails.
    b.Assign(&a);
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_EQ(a.Frame(0).Image, b.Frame(0).Image);
    b.LoadFromFile(file);
    EXPECT_FALSE(a.Equals(&b));
    TGIFImage c;
    // Assigning one frame gives a one-frame GIF87a picture that keeps the source's colour map.
    c.Assign(a.Frame(0));
    EXPECT_EQ(c.FrameCount(), 1);
    EXPECT_EQ(c.Version, gif::kGif87a);
    EXPECT_EQ(c.Data->ColorMap.color(0), a.Data->ColorMap.color(0));
}

TEST_F(GifImageTest, errors) {
    TGIFImage gif;
    EXPECT_EQ(messageOf([&] { gif.SetWidth(10); }), "Cannot change the Size of a GIF image");
    EXPECT_EQ(messageOf([&] { gif.SetHeight(10); }), "Cannot change the Size of a GIF image");
    EXPECT_EQ(messageOf([&] { written(gif); }), "No GIF Data to write");
    // The header carries a version other than 87a or 89a, and loading must fail with
    // EInvalidGraphic.
    folder.write(QStringLiteral("bad.gif"), "GIF89b and more");
    EXPECT_EQ(messageOf([&] { gif.LoadFromFile(folder.file(QStringLiteral("bad.gif"))); }), "Unknown GIF version");
    EXPECT_THROW(gif.LoadFromFile(folder.file(QStringLiteral("bad.gif"))), EInvalidGraphic);
    // A component stream whose length runs past its bytes.
    QByteArray stream("\xFF\xFF\xFF\x7FGIF89a", 10);
    QBuffer buffer(&stream);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(messageOf([&] { gif.ReadData(buffer); }), "Stream read error");
}

// Cutting the last 40 bytes damages the second frame's data but keeps both frame headers, so both
// frames are still counted.
TEST_F(GifImageTest, damagedFileKeepsItsFrames) {
    const QString file = make(QStringLiteral("-seed 2 -size 60x40 plasma: -size 60x40 plasma:"));
    const std::optional<QByteArray> bytes = folder.read(QStringLiteral("x.gif"));
    folder.write(QStringLiteral("cut.gif"), bytes->left(bytes->size() - 40));
    TGIFImage gif;
    gif.LoadFromFile(folder.file(QStringLiteral("cut.gif")));
    EXPECT_EQ(gif.FrameCount(), 2);
    // The returned bitmap is discarded; the call is made so the lazy frame is decoded, after which
    // Corrupted can be checked.
    gif.Frame(1).GetBitmap();
    EXPECT_TRUE(gif.Frame(1).Corrupted);
    EXPECT_FALSE(gif.Frame(0).Corrupted);
}

TEST_F(GifImageTest, componentStreamKeepsTheLengthPrefix) {
    const QString file = make(QStringLiteral("-size 6x4 xc:blue"));
    TGIFImage gif;
    gif.LoadFromFile(file);
    QByteArray stream;
    QBuffer out(&stream);
    out.open(QIODevice::WriteOnly);
    // WriteData puts a four-byte length in front of the same bytes that SaveToStream writes.
    gif.WriteData(out);
    out.close();
    const std::string plain = written(gif);
    EXPECT_EQ(stream.mid(4).toStdString(), plain);
    // Only the low byte of the prefix is compared, which is enough while this one-colour 6x4 file
    // stays under 256 bytes.
    EXPECT_EQ(quint8(stream[0]), plain.size());
    // The trailing bytes check that ReadData takes exactly the length from the prefix and leaves
    // the rest of the stream unread.
    stream.append("after");
    QBuffer in(&stream);
    in.open(QIODevice::ReadOnly);
    TGIFImage back;
    back.ReadData(in);
    EXPECT_EQ(back.GetWidth(), 6);
    EXPECT_EQ(in.readAll(), "after");
}

TEST_F(GifImageTest, progressRunsFromStartToEndWhileDecoding) {
    const QString file = make(QStringLiteral("-seed 1 -size 200x100 plasma:"));
    TGIFImage gif;
    std::vector<std::pair<TProgressStage, int>> reports;
    gif.OnProgress = [&](TGraphic&, TProgressStage stage, int percent, const QString&) { reports.emplace_back(stage, percent); };
    gif.LoadFromFile(file);
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front(), std::pair(psStarting, 0));
    EXPECT_EQ(reports.back(), std::pair(psEnding, 100));
}

TEST_F(GifImageTest, transparentFrameDrawsWithoutItsColour) {
    // Red is made the transparent colour, so every pixel except the blue point at (1,1) should
    // draw with zero alpha.
    const QString file = make(QStringLiteral("-size 4x4 xc:red -fill blue -draw 'point 1,1' -transparent red"));
    TGIFImage gif;
    gif.LoadFromFile(file);
    EXPECT_TRUE(gif.GetTransparent());
    const QImage image = gif.toImage();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));
    TBitmap bitmap;
    // AssignTo must carry the transparency flag over to the bitmap along with the pixels.
    gif.AssignTo(bitmap);
    EXPECT_TRUE(bitmap.GetTransparent());
    EXPECT_EQ(bitmap.Image().pixel(1, 1), qRgb(0, 0, 255));
}

TEST_F(GifImageTest, pictureChoosesItsGraphicByExtension) {
    make(QStringLiteral("-size 3x2 xc:red"));
    // Extension matching ignores case, so the upper-case .GIF copy still gets a TGIFImage.
    ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("x.gif")), folder.file(QStringLiteral("UPPER.GIF"))));
    runShell(QStringLiteral("convert -size 3x2 xc:red BMP3:'%1'").arg(folder.file(QStringLiteral("x.bmp"))));
    // The bytes are never read: the unknown extension is rejected first, and the picture keeps the
    // bitmap from the previous load.
    folder.write(QStringLiteral("x.png"), "not read");
    TPicture picture;
    picture.LoadFromFile(folder.file(QStringLiteral("UPPER.GIF")));
    EXPECT_STREQ(picture.Graphic()->ClassName(), "TGIFImage");
    picture.LoadFromFile(folder.file(QStringLiteral("x.bmp")));
    EXPECT_STREQ(picture.Graphic()->ClassName(), "TBitmap");
    EXPECT_EQ(picture.Graphic()->GetWidth(), 3);
    EXPECT_EQ(messageOf([&] { picture.LoadFromFile(folder.file(QStringLiteral("x.png"))); }), "Unknown picture file extension (.png)");
    EXPECT_STREQ(picture.Graphic()->ClassName(), "TBitmap");
}
