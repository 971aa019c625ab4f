// Paragraph attributes through the control: twips of indents and spacing, bullets and the
// left indent, alignment codes and the right-to-left swap, the six line-spacing rules, tab
// stops, mixed selections, the clamps, and the saved file as LibreOffice reads it.

#include "ControlFixture.h"

#include "support/QtOutsideReaders.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <functional>

using namespace richedit;

namespace {

// "first" covers positions 0 to 4 and the break is at 5, so the cases' caret at 1 is in the first
// paragraph and the caret at 8 is in "second".
const std::string kTwoParagraphs = "{\\rtf1 first\\par second\\par}";

// write uses the setters on the attributes object; check sees both the getters and the raw record
// read back in twips.
struct ParagraphCase {
    const char* name;
    std::function<void(TLgParaAttributes&)> write;
    std::function<void(const TLgParaAttributes&, const ParaFormat&)> check;
};

// Points are stored as twips (times 20): left indent 7 becomes an offset of 140, first indent 9
// becomes startIndent 180, and right indent -3 stays negative as -60. Bullets raise a left indent
// below 10 points to 10, keep 25, and turning them off clears the indent to 0. Setting tab 2 on a
// paragraph with no tabs extends the count to 3, with 50 points stored as 1000 twips. Indexes 32
// and -1 are ignored. Indents, spacing and line spacing are clamped to ±1584 points, that is,
// 31680 twips.
TEST(ParaAttributes, writesSendTheRecordAndReadsGiveTheValueBack) {
    const ParagraphCase cases[] = {
        {"left indent", [](auto& p) { p.setLeftIndent(7); },
         [](auto& p, const ParaFormat& f) {
             EXPECT_EQ(f.offset, 140);
             EXPECT_EQ(p.LeftIndent(), 7);
         }},
        {"first and right indents", [](auto& p) {
             p.setFirstIndent(9);
             p.setRightIndent(-3);
         },
         [](auto& p, const ParaFormat& f) {
             EXPECT_EQ(f.startIndent, 180);
             EXPECT_EQ(f.rightIndent, -60);
         }},
        {"spacing", [](auto& p) {
             p.setSpaceBefore(6);
             p.setSpaceAfter(4);
         },
         [](auto& p, const ParaFormat& f) {
             EXPECT_EQ(f.spaceBefore, 120);
             EXPECT_EQ(p.SpaceAfter(), 4);
         }},
        {"bullets raise a small left indent to 10", [](auto& p) {
             p.setLeftIndent(4);
             p.setNumbering(1);
         },
         [](auto& p, const ParaFormat& f) {
             EXPECT_EQ(p.LeftIndent(), 10);
             EXPECT_EQ(f.numbering, PFN_BULLET);
         }},
        {"bullets keep a wider left indent", [](auto& p) {
             p.setLeftIndent(25);
             p.setNumbering(1);
         },
         [](auto& p, const ParaFormat&) { EXPECT_EQ(p.LeftIndent(), 25); }},
        {"bullets off clear the left indent", [](auto& p) {
             p.setNumbering(1);
             p.setNumbering(0);
         },
         [](auto& p, const ParaFormat& f) {
             EXPECT_EQ(p.LeftIndent(), 0);
             EXPECT_EQ(f.numbering, 0);
         }},
        {"numbers count from 1", [](auto& p) { p.setNumbering(2); },
         [](auto& p, const ParaFormat& f) {
             EXPECT_EQ(p.Numbering(), 2);
             EXPECT_EQ(f.numberingStart, 1);
         }},
        {"centre", [](auto& p) { p.setAlignment(2); },
         [](auto& p, const ParaFormat& f) {
             EXPECT_EQ(f.alignment, PFA_CENTER);
             EXPECT_EQ(p.Alignment(), 2);
         }},
        {"justified", [](auto& p) { p.setAlignment(3); }, [](auto& p, const ParaFormat&) { EXPECT_EQ(p.Alignment(), 3); }},
        {"a tab past the count", [](auto& p) { p.setTab(2, 50); },
         [](auto& p, const ParaFormat& f) {
             EXPECT_EQ(f.tabCount, 3);
             EXPECT_EQ(f.tabs[2].position, 1000);
             EXPECT_EQ(p.Tab(2), 50);
         }},
        {"a tab index outside the record", [](auto& p) {
             p.setTab(32, 50);
             p.setTab(-1, 50);
         },
         [](auto& p, const ParaFormat& f) {
             EXPECT_EQ(f.tabCount, 0);
             EXPECT_EQ(p.Tab(40), 0);
         }},
        {"indents clamped", [](auto& p) {
             p.setFirstIndent(2147483647);
             p.setSpaceBefore(-2147483647);
         },
         [](auto& p, const ParaFormat& f) {
             EXPECT_EQ(f.startIndent, 1584 * 20);
             EXPECT_EQ(f.spaceBefore, -1584 * 20);
         }},
        {"line spacing clamped", [](auto& p) {
             p.setLineSpacingRule(3);
             p.setLineSpacing(2147483647);
         },
         [](auto& p, const ParaFormat& f) { EXPECT_EQ(f.lineSpacing, 1584 * 20); }},
    };
    for (const ParagraphCase& c : cases) {
        SCOPED_TRACE(c.name);
        ControlFixture fixture;
        fixture.load(kTwoParagraphs);
        fixture.control->SetSelection(1, 1, false);
        c.write(fixture.control->Paragraph);
        ParaFormat format;
        fixture.control->Paragraph.GetAttributes(format);
        c.check(fixture.control->Paragraph, format);
        fixture.control->SetSelection(8, 8, false);
        // Each case starts with a fresh control, and this checks that the change reached only the
        // paragraph with the caret.
        EXPECT_EQ(fixture.control->Paragraph.LeftIndent(), 0) << "the second paragraph keeps its format";
    }
}

TEST(ParaAttributes, rightToLeftSwapsLeftAndRight) {
    ControlFixture fixture;
    fixture.load(kTwoParagraphs);
    fixture.control->setLayoutDirection(Qt::RightToLeft);
    fixture.control->SetSelection(0, 0, false);
    // In a right-to-left layout, alignment 0 is stored as PFA_RIGHT, and reading it back gives 1,
    // not the 0 that was written.
    fixture.control->Paragraph.setAlignment(0);
    ParaFormat format;
    fixture.control->Paragraph.GetAttributes(format);
    EXPECT_EQ(format.alignment, PFA_RIGHT);
    EXPECT_EQ(fixture.control->Paragraph.Alignment(), 1);
}

// Each rule keeps its spacing through a save and a load, and RTF carries it as \sl and \slmult.
TEST(ParaAttributes, theSixLineSpacingRulesSurviveSaveAndLoad) {
    const struct {
        int rule;
        int points;
        const char* rtf;  // what the paragraph's RTF holds; empty for single spacing
        int readPoints;
    } cases[] = {
        {0, 0, "", 0}, {1, 0, "\\sl360\\slmult1", 0}, {2, 0, "\\sl480\\slmult1", 0},
        {3, 12, "\\sl240\\slmult0", 12}, {4, 12, "\\sl-240\\slmult0", 12}, {5, 3, "\\sl720\\slmult1", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        ControlFixture fixture;
        fixture.load(kTwoParagraphs);
        fixture.control->SetSelection(0, 0, false);
        fixture.control->Paragraph.setLineSpacingRule(c.rule);
        fixture.control->Paragraph.setLineSpacing(c.points);
        const std::string rtf = fixture.saved();
        // An empty rtf string is used for rule 0, where the saved RTF must have no \sl at all.
        if (*c.rtf) {
            EXPECT_NE(rtf.find(c.rtf), std::string::npos) << rtf;
        } else {
            EXPECT_EQ(rtf.find("\\sl"), std::string::npos) << rtf;
        }
        ControlFixture reloaded;
        reloaded.load(rtf);
        reloaded.control->SetSelection(0, 0, false);
        ParaFormat format;
        reloaded.control->Paragraph.GetAttributes(format);
        EXPECT_EQ(format.lineSpacingRule, c.rule);
        EXPECT_EQ(reloaded.control->Paragraph.LineSpacing(), c.readPoints);
    }
}

TEST(ParaAttributes, aSelectionOverParagraphsThatDifferClearsTheirMaskBits) {
    ControlFixture fixture;
    // The paragraphs differ in indents and right indent but are both centred; \pard resets the
    // second paragraph, so \qc is given again.
    fixture.load("{\\rtf1 \\li200\\fi-100\\qc first\\par\\pard\\li400\\fi-200\\qc\\ri60 second\\par}");
    fixture.selectAll();
    ParaFormat format;
    fixture.control->Paragraph.GetAttributes(format);
    EXPECT_TRUE(format.mask & PFM_ALIGNMENT);
    EXPECT_FALSE(format.mask & PFM_OFFSET);
    EXPECT_FALSE(format.mask & PFM_STARTINDENT);
    EXPECT_FALSE(format.mask & PFM_RIGHTINDENT);
    EXPECT_TRUE(format.mask & PFM_SPACEBEFORE);
    EXPECT_EQ(format.alignment, PFA_CENTER);
    // The first paragraph's lines after the first start 100 twips past its first line (first line
    // at 200-100, the rest at 200); the second's offset is 200. That clears the mask bit, while
    // the first paragraph's value is reported.
    EXPECT_EQ(format.offset, 100);
    fixture.control->Paragraph.setAlignment(1);
    // Position 7 is inside "second", which starts at 6; a setter applied to the mixed selection
    // reaches both paragraphs.
    for (int position : {0, 7}) {
        fixture.control->SetSelection(position, position, false);
        EXPECT_EQ(fixture.control->Paragraph.Alignment(), 1) << position;
    }
}

TEST(ParaAttributes, tabsKeepTheirKindWhileTabReadsThePosition) {
    ControlFixture fixture;
    fixture.load("{\\rtf1 \\tqc\\tx1440\\tqdec\\tldot\\tx2880 a\\tab b\\tab c\\par}");
    fixture.control->SetSelection(0, 0, false);
    // Tab reads the position in points: 1440 twips is 72 and 2880 is 144, whatever the tab's kind.
    EXPECT_EQ(fixture.control->Paragraph.Tab(0), 72);
    EXPECT_EQ(fixture.control->Paragraph.Tab(1), 144);
    fixture.control->Paragraph.setTab(2, 200);
    const std::string rtf = fixture.saved();
    EXPECT_NE(rtf.find("\\tqc\\tx1440"), std::string::npos) << rtf;
    // Saving keeps the decimal tab's dot leader and kind, and writes them in this order.
    EXPECT_NE(rtf.find("\\tldot\\tqdec\\tx2880"), std::string::npos) << rtf;
    // setTab(2, 200) adds a plain tab at 4000 twips, with no kind keyword before it.
    EXPECT_NE(rtf.find("\\tx4000"), std::string::npos) << rtf;
}

TEST(ParaAttributes, savedParagraphsShowInLibreOffice) {
    if (!haveProgram(QStringLiteral("soffice"))) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    ControlFixture fixture;
    fixture.load("{\\rtf1 Centred\\par Indented\\par Bullet\\par}");
    TLgParaAttributes& paragraph = fixture.control->Paragraph;
    fixture.control->SetSelection(0, 0, false);
    paragraph.setAlignment(2);
    // "Indented" starts at 8 and "Bullet" at 17, so 8 and 18 put the caret in the second and third
    // paragraphs.
    fixture.control->SetSelection(8, 8, false);
    paragraph.setFirstIndent(36);
    paragraph.setLeftIndent(-18);
    paragraph.setRightIndent(9);
    paragraph.setSpaceBefore(12);
    fixture.control->SetSelection(18, 18, false);
    paragraph.setNumbering(1);
    TestFolder folder;
    fixture.control->Lines.SaveToFile(folder.file(QStringLiteral("ours.rtf")));
    const QString odt = convertToOdt(folder, QStringLiteral("ours.rtf"));
    ASSERT_FALSE(odt.isEmpty());
    // The paragraph properties are read from content.xml inside the converted .odt.
    const auto paragraphs = odfParagraphs(runShell(QStringLiteral("unzip -p '%1' content.xml").arg(odt)));
    EXPECT_EQ(paragraphOf(paragraphs, "Centred").property("fo:text-align"), "center");
    const OdfParagraph indented = paragraphOf(paragraphs, "Indented");
    // The window's first-line indent from the margin and the offset of the lines after it are
    // RTF's left indent 18 points and first-line indent +18 points.
    EXPECT_EQ(odfTwips(indented.property("fo:margin-left")), 360);
    EXPECT_EQ(odfTwips(indented.property("fo:text-indent")), 360);
    EXPECT_EQ(odfTwips(indented.property("fo:margin-right")), 180);
    // A tolerance of 1 allows for unit rounding in the converted file; 12 points is 240 twips.
    EXPECT_NEAR(odfTwips(indented.property("fo:margin-top")), 240, 1);
    const OdfParagraph bullet = paragraphOf(paragraphs, "Bullet");
    EXPECT_TRUE(bullet.inList);
    // The bullet raised the left indent to 10 points, which appears as a 200-twip margin with a
    // matching 200-twip hanging first line.
    EXPECT_EQ(odfTwips(bullet.property("fo:margin-left")), 200);
    EXPECT_EQ(odfTwips(bullet.property("fo:text-indent")), -200);
}

}  // namespace
