/*
 * Fills in the window's own bullet marker when a bullet message names no marker, and keeps the
 * marker of a paragraph that is already a bullet.
 */
#include "richtext/BulletMarker.h"

namespace richedit {

rtf::Font windowBulletFont() { return rtf::Font{"Symbol", 2, 0, 0}; }

bool makesBulletWithoutMarker(const ParaFormat& message) {
    // Any marker text or marker font counts as naming a marker, and such a message is used
    // unchanged.
    const bool namesMarker = !message.numberingTextBefore.isEmpty() || !message.numberingTextAfter.isEmpty() || message.numberingFont;
    return message.mask & PFM_NUMBERING && message.numbering == PFN_BULLET && !namesMarker;
}

ParaFormat withBulletMarker(const ParaFormat& message, const ParaFormat& paragraph) {
    if (!makesBulletWithoutMarker(message)) return message;
    ParaFormat format = message;
    if (paragraph.numbering == PFN_BULLET) {
        format.numberingTextBefore = paragraph.numberingTextBefore;
        format.numberingTextAfter = paragraph.numberingTextAfter;
        format.numberingFont = paragraph.numberingFont;
    } else {
        format.numberingTextBefore = QString(QChar(kWindowBulletGlyph));
        format.numberingFont = windowBulletFont();
    }
    return format;
}

}  // namespace richedit
