/*
 * Draws 32-pixel icons with a centred caption beneath them and encodes such images as PNG pictures
 * for rich text. Icons come from the current icon theme by name; when no name resolves, a
 * folded-page image is drawn instead. fileIcon takes its names from the MIME type guessed by
 * extension, and classIcon uses fixed package names. iconPicture records the image's size in
 * pixels and in twips.
 */
#include "platform/ObjectIcons.h"

#include "richtext/RichTextFormats.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kIconSize = 32;
constexpr int kLabelWidth = 96;

// A page with a folded corner, drawn when the theme has no icon.
QImage plainPage(QColor fold) {
    QImage page(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.moveTo(6, 2);
    outline.lineTo(20, 2);
    outline.lineTo(27, 9);
    outline.lineTo(27, 30);
    outline.lineTo(6, 30);
    outline.closeSubpath();
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(outline);
    painter.setBrush(fold);
    painter.drawPolygon(QPolygonF({QPointF(20, 2), QPointF(20, 9), QPointF(27, 9)}));
    return page;
}

// Names are tried in order; an empty or unknown name gives a null icon and is skipped.
QImage themeIcon(const QStringList& names, QColor fold) {
    for (const QString& name : names) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) return icon.pixmap(kIconSize, kIconSize).toImage();
    }
    return plainPage(fold);
}

QImage labelled(const QImage& icon, const QString& label) {
    QFont font;
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    // Labels wider than 96 pixels lose their middle to an ellipsis.
    const QString shown = metrics.elidedText(label, Qt::ElideMiddle, kLabelWidth);
    // The image is at least icon-wide, with 4 pixels spare beside the text.
    const int width = std::max(kIconSize, metrics.horizontalAdvance(shown) + 4);
    // The height is the icon plus one text line plus 2 pixels: 1 above the text and 1 below.
    QImage image(width, kIconSize + metrics.height() + 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The icon is centred rather than drawn at 0, because the theme may return a pixmap narrower
    // than asked.
    painter.drawImage((width - icon.width()) / 2, 0, icon);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, kIconSize + 1, width, metrics.height()), Qt::AlignHCenter, shown);
    return image;
}

}  // namespace

QImage fileIcon(const QString& fileName, const QString& label) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return labelled(themeIcon({type.iconName(), type.genericIconName(), QStringLiteral("text-x-generic")}, QColor(200, 200, 200)), label);
}

QImage classIcon(const QString& label) {
    return labelled(themeIcon({QStringLiteral("package-x-generic"), QStringLiteral("application-x-archive")}, QColor(230, 190, 90)), label);
}

rtf::Picture iconPicture(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Converting to RGB32 drops the alpha channel, so the PNG is opaque.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG");
    rtf::Picture picture;
    picture.format = rtf::PictureFormat::Png;
    picture.data = png.toStdString();
    picture.width = image.width();
    picture.height = image.height();
    // The goal size is the pixel size times kTwipsPerPixel, rounded to the nearest integer.
    picture.goalWidth = static_cast<int>(std::lround(image.width() * richedit::kTwipsPerPixel));
    picture.goalHeight = static_cast<int>(std::lround(image.height() * richedit::kTwipsPerPixel));
    return picture;
}
