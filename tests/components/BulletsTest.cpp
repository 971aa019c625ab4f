// Bullets written the Windows way, in a symbol font, show as the shape their glyph stands
// for and are written back with the bytes they were read with.

#include "ControlFixture.h"
#include "richtext/RichTextFormats.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace richedit;

namespace {

std::optional<rtf::Font> font(const char* name, int charset) { return rtf::Font{name, charset, 0, 0}; }

TEST(Bullets, aSymbolFontsGlyphShowsAsItsUnicodeShape) {
    struct Case {
        QString text;
        std::optional<rtf::Font> font;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("\u00B7"), font("Symbol", 2), QStringLiteral("\u2022")},
        {QStringLiteral("\u00B7"), font("Symbol", 0), QStringLiteral("\u2022")},
        {QStringLiteral("\uF0B7"), font("Symbol", 2), QStringLiteral("\u2022")},
        {QStringLiteral("\u00A8"), font("Symbol", 2), QStringLiteral("\u2666")},
        {QStringLiteral("\u00A7"), font("Wingdings", 2), QStringLiteral("\u25AA")},
        {QStringLiteral("\u00D8"), font("Wingdings", 2), QStringLiteral("\u27A2")},
        {QStringLiteral("x"), font("Symbol", 2), QStringLiteral("\u2022")},
        {QStringLiteral("o"), font("Courier New", 0), QStringLiteral("o")},
        {QStringLiteral("-"), std::nullopt, QStringLiteral("-")},
        {QString(), std::nullopt, QStringLiteral("\u2022")},
        {QStringLiteral("too long"), std::nullopt, QStringLiteral("\u2022")},
    };
    for (const Case& c : cases) EXPECT_EQ(shownBullet(c.text, c.font), c.shown) << c.text.toStdString();
}

// The window's own bullet: a Symbol font without a charset and the glyph 0xB7.
const std::string kWindowsBullet =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
    "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li720\\f0\\fs24 text\\par}";

TEST(Bullets, aWindowsBulletIsDrawnAndWrittenBackWithItsByte) {
    ControlFixture fixture;
    fixture.load(kWindowsBullet);
    TLgRichEdit& control = *fixture.control;
    control.SetSelection(0, 0, false);
    ParaFormat paragraph;
    control.Paragraph.GetAttributes(paragraph);
    ASSERT_EQ(paragraph.numbering, PFN_BULLET);
    // Something dark stands in the hanging indent before the first line's text.
    const QImage shown = control.viewport()->grab().toImage();
    const QRect first = control.cursorRect(QTextCursor(control.document()));
    int dark = 0;
    for (int y = first.top(); y <= first.bottom(); ++y) {
        for (int x = 0; x < first.left() - 2; ++x) dark += qGray(shown.pixel(x, y)) < 128;
    }
    EXPECT_GT(dark, 4);
    EXPECT_NE(fixture.saved().find("{\\pntxtb \\'b7}"), std::string::npos) << fixture.saved();
}

}  // namespace
