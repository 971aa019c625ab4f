// The small helpers of the picture components: transparent drawing, the not-implemented stop,
// the cursors, the icon clipboard format and the bitmaps' BMP forms for the GIF encoder.

#include "components/ClipIcon.h"
#include "components/ComponentUnits.h"
#include "components/LgConst.h"
#include "components/LgGraph.h"
#include "components/LgUtils.h"
#include "platform/ExceptionGuard.h"
#include "platform/Screen.h"
#include "support/Fakes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Red with a blue dot; the lower-left pixel green.
TBitmap sample() {
    // Four by three pixels, so each colour keeps its own cells once stretched two to one: red
    // everywhere, blue at (1, 1), and green at (0, 2), the bottom-left pixel that clDefault picks.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    image.setPixel(1, 1, qRgb(0, 0, 255));
    image.setPixel(0, 2, qRgb(0, 255, 0));
    return TBitmap(image);
}

// Stretches the whole 4x3 bitmap onto an 8x6 white canvas, so each source pixel becomes a 2x2
// block and a colour left out shows as white. For example, canvas (2, 2) comes from source (1, 1),
// the blue dot.
QImage drawn(TBitmap& bitmap, TColor colour) {
    QImage canvas(8, 6, QImage::Format_RGB32);
    canvas.fill(qRgb(255, 255, 255));
    QPainter painter(&canvas);
    StretchBitmapTransparent(painter, bitmap, colour, 0, 0, 8, 6, 0, 0, 0, 0);
    painter.end();
    return canvas;
}

}  // namespace

TEST(ComponentHelpersTest, transparentDrawingLeavesTheColourOut) {
    TBitmap bitmap = sample();
    const QImage plain = drawn(bitmap, clNone);
    EXPECT_EQ(plain.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(plain.pixel(2, 2), qRgb(0, 0, 255));
    // TColor keeps red in its low byte, so 0x0000FF is red: the red ground turns white while the
    // blue dot stays.
    const QImage withoutRed = drawn(bitmap, 0x0000FF);
    EXPECT_EQ(withoutRed.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(withoutRed.pixel(2, 2), qRgb(0, 0, 255));
    // clDefault: the lower-left pixel's colour goes everywhere.
    const QImage withoutGreen = drawn(bitmap, clDefault);
    // Canvas (0, 5) lies in the block drawn from the green bottom-left pixel, which turns white,
    // while red at (7, 0) stays.
    EXPECT_EQ(withoutGreen.pixel(0, 5), qRgb(255, 255, 255));
    EXPECT_EQ(withoutGreen.pixel(7, 0), qRgb(255, 0, 0));
    // Unscaled, a part of the bitmap.
    QImage canvas(4, 4, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 0, 0));
    QPainter painter(&canvas);
    // Unscaled, the 2x2 source rectangle at (1, 1) lands at (2, 2). The blue dot arrives there.
    // The red at source (2, 1) is left out, so canvas (3, 2) stays black, and (1, 1) lies outside
    // the drawing.
    DrawBitmapTransparent(painter, 2, 2, QRect(1, 1, 2, 2), bitmap, 0x0000FF);
    painter.end();
    EXPECT_EQ(canvas.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(3, 2), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(0, 0, 0));
}

TEST(ComponentHelpersTest, notImplementedStopRestoresTheCursorAndAborts) {
    FakeDialogs dialogs;
    // Two nested wait cursors are pushed, so the stop must pop every override, not just one, for
    // overrideCursor to come back null.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EXPECT_THROW(ShowNotImplemented(), SilentAbort);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Function not yet implemented")});
    // PaletteColor sets the top byte to 0x02 over the low three bytes, and clNone ends up as
    // 0x02FFFFFF.
    EXPECT_EQ(PaletteColor(0x123456), 0x02123456u);
    EXPECT_EQ(PaletteColor(clNone), 0x02FFFFFFu);
}

TEST(ComponentHelpersTest, startUpAddsCursorsAndTheIconFormat) {
    initializeComponentUnits();
    // The two cursor ids registered at start-up are bitmap cursors with an image; id 1 is not one
    // of them and gives the arrow.
    for (int id : {kHandCursor, kDragCursor}) {
        EXPECT_EQ(screenCursor(id).shape(), Qt::BitmapCursor) << id;
        EXPECT_FALSE(screenCursor(id).pixmap().isNull()) << id;
    }
    EXPECT_EQ(screenCursor(1).shape(), Qt::ArrowCursor);
    TIcon icon;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    icon.SetImage(image);
    // An icon put on the clipboard is read back through the picture's clipboard loader as a TIcon
    // with its pixels intact.
    ClipboardAssign(&icon);
    TPicture picture;
    picture.LoadFromClipboardFormat(*QGuiApplication::clipboard()->mimeData());
    ASSERT_NE(dynamic_cast<TIcon*>(picture.Graphic()), nullptr);
    EXPECT_EQ(dynamic_cast<TIcon*>(picture.Graphic())->Image().pixel(5, 5), qRgb(10, 20, 30));
}

TEST(ComponentHelpersTest, bitmapsAsBmpStreams) {
    EXPECT_EQ(ColorsForPixelFormat(pf1bit), 2);
    EXPECT_EQ(ColorsForPixelFormat(pf4bit), 16);
    EXPECT_EQ(ColorsForPixelFormat(pf8bit), 256);
    EXPECT_EQ(ColorsForPixelFormat(pf24bit), 0);

    // An 8-bit bitmap with method 0 comes back as its own BMP form; grey levels reduce it.
    TBitmap indexed = sample();
    indexed.SetPixelFormat(pf8bit);
    // With the histogram method, an 8-bit source asked for at 8 bits comes back byte for byte as
    // SaveToBmp writes it. Grey levels turn the red pixel (0, 0) into 76, red's weight in the
    // usual luminance sum: 0.299 × 255 ≈ 76.
    EXPECT_EQ(ConvertBitmapToBmpStream(indexed, pf8bit, ColorMappingMethod::Histogram), indexed.SaveToBmp());
    const std::string grey = ConvertBitmapToBmpStream(indexed, pf8bit, ColorMappingMethod::GrayLevels);
    TBitmap back;
    back.LoadFromBmp(grey);
    EXPECT_EQ(back.PixelFormat(), pf8bit);
    EXPECT_EQ(back.Image().pixel(0, 0), qRgb(76, 76, 76));

    // A true-colour bitmap reads at 24 bits and reduces to its exact colours.
    const TBitmap colours = sample();
    // The sample holds three colours, far fewer than 256, so the 8-bit reduction keeps each pixel
    // exactly.
    const std::string reduced = ConvertBitmapToBmpStream(colours, pf8bit, ColorMappingMethod::Histogram);
    back.LoadFromBmp(reduced);
    EXPECT_EQ(back.Image().convertToFormat(QImage::Format_RGB32), colours.Image());
    // Bytes 28 and 29 are where a BMP file with its 14-byte file header keeps the bit count. 0x18
    // is 24, even though pf32bit was asked for.
    EXPECT_EQ(ReadBitmapDib(colours, pf32bit).substr(28, 2), std::string("\x18\x00", 2));

    FakeDialogs dialogs;
    // pf16bit is refused with one message and a silent abort, while an empty bitmap throws
    // EInvalidGraphic instead.
    EXPECT_THROW(ConvertBitmapToBmpStream(colours, pf16bit, ColorMappingMethod::Histogram), SilentAbort);
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_THROW(ConvertBitmapToBmpStream(TBitmap(), pf8bit, ColorMappingMethod::Histogram), EInvalidGraphic);
}

TEST(ComponentHelpersTest, bitmapKeepsItsPaletteThroughItsBmpForm) {
    QImage image(5, 2, QImage::Format_Indexed8);
    // Entries 2 and 3 are the same grey, so the round trip must keep index 2 as written rather
    // than any entry of that colour. A width of 5 also gives rows that need padding at both 4 and
    // 8 bits.
    image.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50), qRgb(9, 9, 9), qRgb(9, 9, 9)});
    image.fill(1);
    image.setPixel(4, 1, 2);
    for (TPixelFormat format : {pf4bit, pf8bit}) {
        TBitmap bitmap(image, format);
        const std::string bmp = bitmap.SaveToBmp();
        TBitmap back;
        back.LoadFromBmp(bmp);
        EXPECT_EQ(back.PixelFormat(), format);
        EXPECT_EQ(back.Image().pixel(0, 0), qRgb(200, 100, 50));
        EXPECT_EQ(back.Image().pixelIndex(4, 1), 2);
        // Saving what was loaded gives the very same bytes, palette and padding included.
        EXPECT_EQ(back.SaveToBmp(), bmp);
    }
    EXPECT_THROW(TBitmap().LoadFromBmp("BM short"), EInvalidGraphic);
}
