/*
 * Draws a stretched part of a bitmap with the pixels of one colour left out, after filling in
 * default sizes and a default transparent colour. It also stops an unimplemented function with a
 * message and an exception, and flags colours as palette-relative.
 */
#include "components/LgUtils.h"

#include "platform/Dialogs.h"
#include "platform/ExceptionGuard.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

// PaletteColor ORs this flag onto a colour's red, green and blue.
constexpr TColor kPaletteRelative = 0x02000000;

}  // namespace

void BlitTransparentStretched(QPainter& canvas, const QRect& target, const QImage& source, const QRect& sourcePart, TColor transparent) {
    // Only the copied part is keyed, then scaled onto the target.
    canvas.drawImage(target, imageWithColorLeftOut(source.copy(sourcePart), transparent));
}

void StretchBitmapTransparent(QPainter& canvas, TBitmap& bitmap, TColor colour, int X, int Y, int width, int height, int sourceLeft,
                              int sourceTop, int sourceWidth, int sourceHeight) {
    // An empty bitmap draws nothing.
    if (bitmap.GetEmpty()) return;
    if (width < 1) width = bitmap.GetWidth();
    if (height < 1) height = bitmap.GetHeight();
    if (sourceWidth < 1) sourceWidth = bitmap.GetWidth();
    if (sourceHeight < 1) sourceHeight = bitmap.GetHeight();
    const QRect target(X, Y, width, height);
    const QRect sourcePart(sourceLeft, sourceTop, sourceWidth, sourceHeight);
    if (colour == clNone) {
        canvas.drawImage(target, bitmap.Image(), sourcePart);
        return;
    }
    // clDefault takes the colour of the lower-left pixel, at row height - 1.
    if (colour == clDefault) colour = colorOfRgb(bitmap.Image().pixel(0, bitmap.GetHeight() - 1));
    // A monochrome bitmap here holds real colours (a two-colour GIF frame keeps its palette),
    // so it too leaves out the colour asked for, not white.
    BlitTransparentStretched(canvas, target, bitmap.Image(), sourcePart, ColorToRGB(colour));
}

void DrawBitmapTransparent(QPainter& canvas, int X, int Y, const QRect& rect, TBitmap& bitmap, TColor colour) {
    StretchBitmapTransparent(canvas, bitmap, colour, X, Y, rect.width(), rect.height(), rect.left(), rect.top(), rect.width(), rect.height());
}

void ShowNotImplemented() {
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    dialogs().showMessage(QStringLiteral("Function not yet implemented"));
    // After the message, SilentAbort unwinds the caller.
    throw SilentAbort();
}

// The colour is turned into red, green and blue before the flag is added.
TColor PaletteColor(TColor colour) { return ColorToRGB(colour) | kPaletteRelative; }
