// The marker a paragraph-format message gives a paragraph: the window's Symbol bullet for a
// new bullet, the paragraph's own for one that is a bullet already, what the message names
// when it names one.

#include "richtext/BulletMarker.h"

#include <gtest/gtest.h>

using namespace richedit;

namespace {

// Builds a message whose mask holds PFM_NUMBERING alone. An empty text or no font means the
// message names no marker text or no font.
ParaFormat numbering(int style, const QString& before = {}, std::optional<rtf::Font> font = std::nullopt, const QString& after = {}) {
    ParaFormat format;
    format.mask = PFM_NUMBERING;
    format.numbering = style;
    format.numberingTextBefore = before;
    format.numberingTextAfter = after;
    format.numberingFont = font;
    return format;
}

// A font other than the window's bullet font, so a marker that was kept can be told apart from one
// that was chosen.
const rtf::Font kWingdings{"Wingdings", 2, 0, 0};
// The text a new bullet gets, paired with windowBulletFont() in the expected formats.
const QString kWindowBullet(QChar(0xB7));

TEST(BulletMarker, aMessageThatMakesABulletGetsAMarkerOnlyWhenItNamesNone) {
    struct Case {
        const char* name;
        ParaFormat message;
        ParaFormat paragraph;
        ParaFormat taken;
        bool choosesMarker;
    };
    ParaFormat alignment;
    alignment.mask = PFM_ALIGNMENT;
    alignment.alignment = PFA_CENTER;
    // The numbering field says bullet, but its mask bit is cleared, so the message must be treated
    // as not touching numbering at all.
    ParaFormat bulletWithoutMask = numbering(PFN_BULLET);
    bulletWithoutMask.mask = PFM_ALIGNMENT;
    const Case cases[] = {
        {"a plain paragraph gets the window's bullet", numbering(PFN_BULLET), numbering(0),
         numbering(PFN_BULLET, kWindowBullet, windowBulletFont()), true},
        {"a numbered paragraph gets the window's bullet", numbering(PFN_BULLET), numbering(2, "(", std::nullopt, ")"),
         numbering(PFN_BULLET, kWindowBullet, windowBulletFont()), true},
        {"a bullet keeps its own marker", numbering(PFN_BULLET), numbering(PFN_BULLET, "\u00A7", kWingdings, "x"),
         numbering(PFN_BULLET, "\u00A7", kWingdings, "x"), true},
        {"a bullet read without a marker keeps none", numbering(PFN_BULLET), numbering(PFN_BULLET), numbering(PFN_BULLET), true},
        {"a named marker stands", numbering(PFN_BULLET, "-"), numbering(PFN_BULLET, "\u00A7", kWingdings),
         numbering(PFN_BULLET, "-"), false},
        {"a named font stands", numbering(PFN_BULLET, {}, kWingdings), numbering(0), numbering(PFN_BULLET, {}, kWingdings), false},
        {"numbers get no bullet", numbering(2), numbering(0), numbering(2), false},
        {"bullets off", numbering(0), numbering(PFN_BULLET, "\u00A7", kWingdings), numbering(0), false},
        {"a message without numbering", alignment, numbering(0), alignment, false},
        {"a bullet outside the mask", bulletWithoutMask, numbering(0), bulletWithoutMask, false},
    };
    // Each case checks two things: the format withBulletMarker produces, and whether
    // makesBulletWithoutMarker flags the message. The flag depends on the message alone. It is set
    // for PFN_BULLET in the mask with no text and no font named, even when the paragraph's own
    // marker is kept or it has none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withBulletMarker(c.message, c.paragraph), c.taken);
        EXPECT_EQ(makesBulletWithoutMarker(c.message), c.choosesMarker);
    }
}

}  // namespace
