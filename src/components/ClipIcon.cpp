/*
 * Lets TIcon travel on the clipboard as PNG under the private icon format. It also registers that
 * format so that TPicture can create a TIcon for it.
 */
#include "components/ClipIcon.h"

#include <QBuffer>
#include <QMimeData>

void TIcon::LoadFromClipboardFormat(const QMimeData& data) {
    QImage image;
    // Missing or non-PNG data throws.
    if (!image.loadFromData(data.data(kIconClipboardFormat), "PNG")) throw EInvalidGraphic("Icon image is not valid");
    SetImage(std::move(image));
}

void TIcon::SaveToClipboardFormat(QMimeData& data) {
    // An empty icon puts nothing on the clipboard.
    if (GetEmpty()) return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    Image().save(&buffer, "PNG");
    data.setData(kIconClipboardFormat, png);
    // A plain image is added beside the PNG.
    data.setImageData(Image());
}

void initializeClipIcon() {
    TPicture::RegisterClipboardFormat(kIconClipboardFormat, "TIcon", [] { return std::make_unique<TIcon>(); });
}
