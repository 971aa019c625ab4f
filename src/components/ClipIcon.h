#pragma once
// Icons on the clipboard as pictures: a private clipboard format that holds a TIcon.

#include "platform/Graphics.h"

#include <QString>

// The icon format's fixed private name.
inline const QString kIconClipboardFormat = QStringLiteral("application/x-ledgrove-icon");

// The class library's icon graphic: its pixels, kept on the clipboard as PNG under the icon
// format and as an image beside it.
class TIcon : public TBitmap {
public:
    void LoadFromClipboardFormat(const QMimeData& data) override;
    void SaveToClipboardFormat(QMimeData& data) override;
    const char* ClassName() const override { return "TIcon"; }
};

void initializeClipIcon();
