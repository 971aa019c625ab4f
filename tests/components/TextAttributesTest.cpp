// Character attributes through the control: what a write sends in twips and effects, what a
// read gives back, the three scopes, mixed selections, the clamps, and the saved file as
// unrtf and LibreOffice read it.

#include "ControlFixture.h"

#include "support/QtOutsideReaders.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <functional>

using namespace richedit;

namespace {

// Three characters in Arial; \fs counts half points, so \fs20 is 10 points.
const std::string kAbc = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\\f0\\fs20 abc\\par}";

// write changes the attributes through their setters; check receives the same object and the
// record read back after the write.
struct AttributeCase {
    const char* name;
    std::function<void(TLgTextAttributes&)> write;
    std::function<void(const TLgTextAttributes&, const CharFormat&)> check;
};

// Sizes travel in twips, 20 per point, so 11 points is 220, and they are clamped to 1 to 1638
// points. clWindowText and clDefault both set the automatic-colour effect and read back as
// clWindowText, while red reads back as the COLORREF 0x0000FF, with red in the low byte. Pitch set
// alone is not kept but arrives with a whole font. Assign of a bold 12-point font sends weight 700
// and height 240 in one record.
TEST(TextAttributes, writesSendTheRecordAndReadsGiveTheValueBack) {
    const AttributeCase cases[] = {
        {"size in twips", [](auto& a) { a.setSize(11); },
         [](auto& a, const CharFormat& f) {
             EXPECT_EQ(f.height, 220);
             EXPECT_EQ(a.Size(), 11);
         }},
        {"size clamped above", [](auto& a) { a.setSize(2147483647); }, [](auto& a, const CharFormat& f) { EXPECT_EQ(f.height, 1638 * 20); }},
        {"size clamped below", [](auto& a) { a.setSize(-5); }, [](auto& a, const CharFormat& f) { EXPECT_EQ(f.height, 20); }},
        {"automatic colour", [](auto& a) { a.setColor(clWindowText); },
         [](auto& a, const CharFormat& f) {
             EXPECT_TRUE(f.effects & CFE_AUTOCOLOR);
             EXPECT_EQ(a.Color(), clWindowText);
         }},
        {"default colour is automatic", [](auto& a) { a.setColor(clDefault); }, [](auto& a, const CharFormat&) { EXPECT_EQ(a.Color(), clWindowText); }},
        {"red", [](auto& a) { a.setColor(clRed); },
         [](auto& a, const CharFormat& f) {
             EXPECT_FALSE(f.effects & CFE_AUTOCOLOR);
             EXPECT_EQ(a.Color(), 0x0000FFu);
         }},
        {"bold and italic", [](auto& a) { a.setStyle(fsBold | fsItalic); },
         [](auto& a, const CharFormat& f) {
             EXPECT_EQ(f.effects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT), CFE_BOLD | CFE_ITALIC);
             EXPECT_EQ(a.Style(), fsBold | fsItalic);
         }},
        {"empty style clears all four", [](auto& a) {
             a.setStyle(fsBold | fsItalic | fsUnderline | fsStrikeOut);
             a.setStyle(0);
         },
         [](auto& a, const CharFormat&) { EXPECT_EQ(a.Style(), 0u); }},
        {"charset", [](auto& a) { a.setCharset(204); }, [](auto& a, const CharFormat& f) { EXPECT_EQ(f.charset, 204); }},
        {"pitch alone changes nothing", [](auto& a) { a.setPitch(fpFixed); }, [](auto& a, const CharFormat&) { EXPECT_EQ(a.Pitch(), fpDefault); }},
        {"pitch travels with a font", [](auto& a) { a.Assign(TFont{QStringLiteral("Courier New"), 10, 0, clWindowText, 0, fpFixed}); },
         [](auto& a, const CharFormat&) { EXPECT_EQ(a.Pitch(), fpFixed); }},
        {"protected", [](auto& a) { a.setProtected(true); }, [](auto& a, const CharFormat& f) { EXPECT_TRUE(f.effects & CFE_PROTECTED); }},
        {"hidden", [](auto& a) { a.setHidden(true); }, [](auto& a, const CharFormat&) { EXPECT_TRUE(a.Hidden()); }},
        {"disabled", [](auto& a) { a.setDisabled(true); }, [](auto& a, const CharFormat&) { EXPECT_TRUE(a.Disabled()); }},
        {"a long face name stays whole", [](auto& a) { a.setName(QStringLiteral("A Face Name Longer Than Thirty-Two Bytes")); },
         [](auto& a, const CharFormat&) { EXPECT_EQ(a.Name(), QStringLiteral("A Face Name Longer Than Thirty-Two Bytes")); }},
        {"a font in one message", [](auto& a) { a.Assign(TFont{QStringLiteral("Arial"), 12, fsBold, clWindowText, 204, fpDefault}); },
         [](auto& a, const CharFormat& f) {
             EXPECT_EQ(a.Style(), fsBold);
             EXPECT_EQ(f.height, 240);
             EXPECT_EQ(a.Name(), QStringLiteral("Arial"));
             EXPECT_TRUE(f.effects & CFE_AUTOCOLOR);
             EXPECT_EQ(f.weight, 700);
         }},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh control, so no write carries over into the next case.
        ControlFixture fixture;
        fixture.load(kAbc);
        fixture.selectAll();
        c.write(fixture.control->SelAttributes);
        CharFormat format;
        fixture.control->SelAttributes.GetAttributes(format);
        // A uniform selection is read whole, so every mask bit is set.
        EXPECT_EQ(format.mask, CFM_ALL);
        c.check(fixture.control->SelAttributes, format);
    }
}

// \fs21 is 10.5 points and is stored exactly as 210 twips, while Size gives whole points, 10.
TEST(TextAttributes, tenAndAHalfPointsReadAsTen) {
    ControlFixture fixture;
    fixture.load("{\\rtf1 \\fs21 abc}");
    fixture.selectAll();
    EXPECT_EQ(fixture.control->SelAttributes.Size(), 10);
    CharFormat format;
    fixture.control->SelAttributes.GetAttributes(format);
    EXPECT_EQ(format.height, 210);
}

// The control's font becomes its default attributes, a font given in pixels too: new text
// takes its size, counted at 96 pixels an inch, not a fallback.
TEST(TextAttributes, theControlsFontInPointsOrPixelsIsTheDefault) {
    // 10.8 points rounds to 11. A point is 1/72 inch, so 16 pixels is 12 points and 18 pixels is
    // 13.5, which reads as 14.
    struct Case {
        const char* name;
        std::function<void(QFont&)> size;
        int points;
    };
    const Case cases[] = {
        {"9 points", [](QFont& f) { f.setPointSize(9); }, 9},
        {"10.8 points", [](QFont& f) { f.setPointSizeF(10.8); }, 11},
        {"16 pixels", [](QFont& f) { f.setPixelSize(16); }, 12},
        {"18 pixels", [](QFont& f) { f.setPixelSize(18); }, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font(QStringLiteral("Arial"));
        c.size(font);
        // fontOf converts the QFont alone; the control must then give typed text the same size.
        EXPECT_EQ(fontOf(font).Size, c.points);
        ControlFixture fixture;
        fixture.control->setFont(font);
        // Clear empties the text so that the typed word takes its attributes from the font.
        fixture.control->Clear();
        QTest::keyClicks(fixture.control.get(), QStringLiteral("new"));
        fixture.selectAll();
        EXPECT_EQ(fixture.control->SelAttributes.Size(), c.points);
        EXPECT_EQ(fixture.control->SelAttributes.Name(), QStringLiteral("Arial"));
    }
}

// Bold covers ab but not c or d, c is 14 points, and d is in Courier New, so those three mask bits
// drop while the values come from a. Italic and colour agree across all four characters and keep
// their mask bits.
TEST(TextAttributes, aMixedSelectionReadsItsFirstCharacterAndClearsWhatDiffers) {
    ControlFixture fixture;
    fixture.load("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\f0\\fs20{\\b ab}{\\fs28 c}{\\f1 d}\\par}");
    fixture.selectAll();
    CharFormat format;
    fixture.control->SelAttributes.GetAttributes(format);
    EXPECT_TRUE(format.effects & CFE_BOLD);
    EXPECT_EQ(format.height, 200);
    EXPECT_EQ(format.faceName, QStringLiteral("Arial"));
    EXPECT_FALSE(format.mask & CFM_BOLD);
    EXPECT_FALSE(format.mask & CFM_SIZE);
    EXPECT_FALSE(format.mask & CFM_FACE);
    EXPECT_TRUE(format.mask & CFM_ITALIC);
    EXPECT_TRUE(format.mask & CFM_COLOR);
}

TEST(TextAttributes, selectionScopeChangesOnlyTheSelectedText) {
    ControlFixture fixture;
    fixture.load(kAbc);
    // Only b, the middle character, is selected, so a and c must stay unprotected.
    fixture.control->SetSelection(1, 2, false);
    fixture.control->SelAttributes.setProtected(true);
    const std::pair<int, bool> expected[] = {{0, false}, {1, true}, {2, false}};
    for (const auto& [position, isProtected] : expected) {
        fixture.control->SetSelection(position, position + 1, false);
        EXPECT_EQ(fixture.control->SelAttributes.Protected(), isProtected) << position;
    }
}

// DefAttributes has no text to hold the values yet; the size reads back at once, and both values
// apply to characters typed afterwards.
TEST(TextAttributes, defaultScopeAppliesToTheTextTypedLater) {
    ControlFixture fixture;
    fixture.control->DefAttributes.setProtected(true);
    fixture.control->DefAttributes.setSize(15);
    EXPECT_EQ(fixture.control->DefAttributes.Size(), 15);
    QTest::keyClicks(fixture.control.get(), QStringLiteral("abc"));
    fixture.selectAll();
    EXPECT_TRUE(fixture.control->SelAttributes.Protected());
    EXPECT_EQ(fixture.control->SelAttributes.Size(), 15);
}

// An empty selection at 2 sits inside hello, so the word scope bolds 0 to 5 and leaves world, 6 to
// 11, plain.
TEST(TextAttributes, wordScopeChangesTheWordAroundTheCaret) {
    ControlFixture fixture;
    fixture.load("{\\rtf1 hello world}");
    fixture.control->SetSelection(2, 2, false);
    fixture.control->WordAttributes.setStyle(fsBold);
    fixture.control->SetSelection(0, 5, false);
    EXPECT_EQ(fixture.control->SelAttributes.Style(), fsBold);
    fixture.control->SetSelection(6, 11, false);
    EXPECT_EQ(fixture.control->SelAttributes.Style(), 0u);
}

// The first two characters are bold italic at \fs28, which is 14 points. The default scope takes
// the whole record and hands it to a TFont, with automatic colour given as clWindowText.
TEST(TextAttributes, assigningOneObjectToAnotherCopiesTheRecord) {
    ControlFixture fixture;
    fixture.load("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs28{\\b\\i ab}cd}");
    fixture.control->SetSelection(0, 2, false);
    fixture.control->DefAttributes.Assign(fixture.control->SelAttributes);
    TFont font;
    fixture.control->DefAttributes.AssignTo(font);
    EXPECT_EQ(font.Style, fsBold | fsItalic);
    EXPECT_EQ(font.Size, 14);
    EXPECT_EQ(font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(font.Color, clWindowText);
}

// The saved file, read by programs nobody here wrote, shows the attributes set through the
// control.
TEST(TextAttributes, savedAttributesShowInUnrtfAndLibreOffice) {
    // Each outside reader is used only if it is installed; with neither there is nothing to check.
    const bool haveUnrtf = haveProgram(QStringLiteral("unrtf"));
    const bool haveOffice = haveProgram(QStringLiteral("soffice"));
    if (!haveUnrtf && !haveOffice) GTEST_SKIP() << "neither unrtf nor LibreOffice is installed";
    ControlFixture fixture;
    fixture.load("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0\\fs20 bold italic under large red\\par}");
    TLgRichEdit& control = *fixture.control;
    auto word = [&](int start, int end, const std::function<void(TLgTextAttributes&)>& set) {
        control.SetSelection(start, end, false);
        set(control.SelAttributes);
    };
    // Offsets in the text, ends exclusive: bold is 0 to 4, italic 5 to 11, under 12 to 17, large
    // 18 to 23 and red 24 to 27.
    word(0, 4, [](auto& a) { a.setStyle(fsBold); });
    word(5, 11, [](auto& a) { a.setStyle(fsItalic); });
    word(12, 17, [](auto& a) { a.setStyle(fsUnderline); });
    word(18, 23, [](auto& a) { a.setSize(16); });
    word(24, 27, [](auto& a) { a.setColor(clRed); });
    TestFolder folder;
    control.Lines.SaveToFile(folder.file(QStringLiteral("ours.rtf")));
    // unrtf turns the file into HTML, and each word must sit inside the tag or style its attribute
    // maps to.
    if (haveUnrtf) {
        const QString html = unrtfHtml(folder.file(QStringLiteral("ours.rtf")));
        EXPECT_TRUE(html.contains(QStringLiteral("<b>bold</b>"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("<i>italic</i>"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("<u>under</u>"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("font-size:16pt\">large"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("color=\"#ff0000\">red"))) << html.toStdString();
    }
    if (haveOffice) {
        // The file is converted to ODT, a zip archive, and content.xml is read from it to find
        // each attribute as a text property.
        const QString odt = convertToOdt(folder, QStringLiteral("ours.rtf"));
        ASSERT_FALSE(odt.isEmpty());
        const QString content = QString::fromUtf8(runShell(QStringLiteral("unzip -p '%1' content.xml").arg(odt)));
        for (const char* property : {"fo:font-weight=\"bold\"", "fo:font-style=\"italic\"", "style:text-underline-style=\"solid\"",
                                     "fo:font-size=\"16pt\"", "fo:color=\"#ff0000\""}) {
            EXPECT_TRUE(content.contains(QLatin1String(property))) << property;
        }
    }
}

// Highlighting and capitals from another writer's file survive a load and a save, and
// LibreOffice reads them back from ours.
TEST(TextAttributes, highlightAndCapitalsSurviveASave) {
    ControlFixture fixture;
    // \highlight1 picks colour-table entry 1, yellow. The text runs plain from 0 to 5 and marked
    // from 6 to 11, with a space at 12 and shout from 13 to 17.
    fixture.load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green255\\blue0;}\\f0 plain "
                 "{\\highlight1 marked} {\\caps shout}\\par}");
    TLgRichEdit& control = *fixture.control;
    auto format = [&](int at) {
        control.SetSelection(at, at + 1, false);
        CharFormat read;
        control.SelAttributes.GetAttributes(read);
        return read;
    };
    // The first save is kept. Each pass checks the current load and then reloads that save, so the
    // second pass checks text read back from the control's own file.
    const std::string saved = fixture.saved();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_TRUE(format(0).effects & CFE_AUTOBACKCOLOR);
        EXPECT_FALSE(format(0).effects & CFE_ALLCAPS);
        EXPECT_FALSE(format(6).effects & CFE_AUTOBACKCOLOR);
        EXPECT_EQ(format(6).backColor, 0x00FFFFu);  // COLORREF of yellow
        EXPECT_TRUE(format(13).effects & CFE_ALLCAPS);
        // Capitals are an effect only; the stored text stays lowercase.
        EXPECT_EQ(control.GetTextRange(13, 18), QStringLiteral("shout"));
        fixture.load(saved);
    }
    // Saving the reloaded text gives the same bytes, so the round trip is stable.
    EXPECT_EQ(fixture.saved(), saved);
    if (!haveProgram(QStringLiteral("soffice"))) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    TestFolder folder;
    folder.write(QStringLiteral("ours.rtf"), QByteArray::fromStdString(saved));
    const QString odt = convertToOdt(folder, QStringLiteral("ours.rtf"));
    ASSERT_FALSE(odt.isEmpty());
    const QString content = QString::fromUtf8(runShell(QStringLiteral("unzip -p '%1' content.xml").arg(odt)));
    EXPECT_TRUE(content.contains(QLatin1String("fo:background-color=\"#ffff00\""))) << content.toStdString();
    EXPECT_TRUE(content.contains(QLatin1String("fo:text-transform=\"uppercase\""))) << content.toStdString();
}

}  // namespace
