#include "ControlFixture.h"

#include "components/EditorRules.h"

#include <gtest/gtest.h>

using richedit::ParaFormat;

TEST(Ruler, marksStandWhereTheIndentsPut) {
    struct Case {
        int first, left, right, width;
        int firstMark, leftMark, rightMark;
    };
    const Case cases[] = {
        {0, 0, 0, 640, 2, 2, 626},
        {9, 0, 0, 640, 14, 14, 626},
        {10, 0, 0, 640, 15, 15, 626},
        {10, 20, 3, 640, 15, 42, 622},
        {-9, 18, 0, 500, -10, 14, 486},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(ruler::firstIndentMark(c.first), c.firstMark);
        EXPECT_EQ(ruler::leftIndentMark(c.left, c.first), c.leftMark);
        EXPECT_EQ(ruler::rightIndentMark(c.right, c.width), c.rightMark);
    }
}

TEST(Ruler, draggedMarksGiveIndentsTruncatedTowardZero) {
    struct Case {
        int markLeft, first, width;
        int firstIndent, leftIndent, rightIndent;
    };
    const Case cases[] = {
        // A mark at its resting place reads one point more than it shows: why a click writes nothing.
        {2, 0, 640, 1, 1, 469},
        {14, 0, 640, 10, 10, 460},
        {0, 5, 640, 0, -5, 471},
        {-10, 0, 640, -7, -7, 478},
        {626, 0, 640, 469, 469, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markLeft);
        EXPECT_EQ(ruler::firstIndentAt(c.markLeft, 6), c.firstIndent);
        EXPECT_EQ(ruler::leftIndentAt(c.markLeft, 6, c.first), c.leftIndent);
        EXPECT_EQ(ruler::rightIndentAt(c.markLeft, 6, c.width), c.rightIndent);
    }
}

TEST(EditorStatus, caretPlaceIsRightAlignedInThreePlaces) {
    EXPECT_EQ(caretPositionText(1, 1), "Line:   1   Col:   1");
    EXPECT_EQ(caretPositionText(12, 345), "Line:  12   Col: 345");
    EXPECT_EQ(caretPositionText(1234, 5), "Line: 1234   Col:   5");
}

TEST(ExecuteSelection, schemesOpenAndEverythingElseIsACommandLine) {
    using Kind = SelectionCommand::Kind;
    struct Case {
        QString selected;
        Kind kind;
        QString text;
    };
    const Case cases[] = {
        {"  http://example.org/a b \t\r", Kind::Open, "http://example.org/a b"},
        {"https://example.org", Kind::Open, "https://example.org"},
        {"mailto:someone@example.org", Kind::Open, "mailto:someone@example.org"},
        {"HTTP://example.org", Kind::Start, "HTTP://example.org"},
        {"Mailto:x@y", Kind::Start, "Mailto:x@y"},
        {"\x01 gedit \"/tmp/a b.txt\"\x02", Kind::Start, "gedit \"/tmp/a b.txt\""},
        {"   \t\r  ", Kind::Nothing, ""},
        {"", Kind::Nothing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.toStdString());
        const SelectionCommand command = selectionCommand(c.selected);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.text, c.text);
    }
}

TEST(ParagraphValues, loadReadsWholePointsOfTheCaretsParagraph) {
    ControlFixture fixture;
    fixture.load("{\\rtf1 \\pard\\li410\\ri200\\fi-130\\qr\\sb60\\sa30\\sl-300\\slmult0 a\\par}");
    EXPECT_EQ(readParagraph(fixture.control->Paragraph), (ParagraphValues{6, 10, 14, 1, 3, 1, 15}));
}

TEST(ParagraphValues, plainOkKeepsEveryFieldTheDialogShowsRounded) {
    // Line-spacing rules other than single and at-least, justified text and sub-point twips
    // would all change if every field were written back.
    const std::string cases[] = {
        "{\\rtf1 \\pard\\sl360\\slmult1 a\\par}",
        "{\\rtf1 \\pard\\sl480\\slmult1 a\\par}",
        "{\\rtf1 \\pard\\sl-300\\slmult0 a\\par}",
        "{\\rtf1 \\pard\\qj a\\par}",
        "{\\rtf1 \\pard\\li410\\fi-130\\ri205\\sb65 a\\par}",
    };
    for (const std::string& rtf : cases) {
        SCOPED_TRACE(rtf);
        ControlFixture fixture;
        fixture.load(rtf);
        const std::string before = fixture.saved();
        const ParagraphValues loaded = readParagraph(fixture.control->Paragraph);
        writeChangedParagraph(fixture.control->Paragraph, loaded, loaded);
        EXPECT_EQ(fixture.saved(), before);
    }
}

TEST(ParagraphValues, changedFieldsAreWrittenAsTheDialogSays) {
    struct Case {
        const char* name;
        void (*edit)(ParagraphValues&);
        void (*check)(const ParaFormat&);
    };
    const Case cases[] = {
        {"line spacing 0 is single", [](ParagraphValues& v) { v.lineSpacing = 0; },
         [](const ParaFormat& f) {
             EXPECT_EQ(f.lineSpacingRule, 0);
             EXPECT_EQ(f.lineSpacing, 0);
         }},
        {"line spacing 12 is at least 12 points", [](ParagraphValues& v) { v.lineSpacing = 12; },
         [](const ParaFormat& f) {
             EXPECT_EQ(f.lineSpacingRule, 3);
             EXPECT_EQ(f.lineSpacing, 240);
         }},
        {"right", [](ParagraphValues& v) { v.alignment = 1; }, [](const ParaFormat& f) { EXPECT_EQ(f.alignment, richedit::PFA_RIGHT); }},
        {"center", [](ParagraphValues& v) { v.alignment = 2; }, [](const ParaFormat& f) { EXPECT_EQ(f.alignment, richedit::PFA_CENTER); }},
        {"negative left indent as typed", [](ParagraphValues& v) { v.leftIndent = -15; },
         [](const ParaFormat& f) {
             EXPECT_EQ(f.offset, -300);
             EXPECT_EQ(f.startIndent, 0);
         }},
        {"first line and space before", [](ParagraphValues& v) {
             v.firstIndent = 18;
             v.spaceBefore = 6;
         },
         [](const ParaFormat& f) {
             EXPECT_EQ(f.startIndent, 360);
             EXPECT_EQ(f.spaceBefore, 120);
             EXPECT_EQ(f.lineSpacingRule, 4) << "the untouched spacing stays exact";
             EXPECT_EQ(f.lineSpacing, 300);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlFixture fixture;
        fixture.load("{\\rtf1 \\pard\\sl-300\\slmult0 a\\par}");
        const ParagraphValues loaded = readParagraph(fixture.control->Paragraph);
        ParagraphValues edited = loaded;
        c.edit(edited);
        writeChangedParagraph(fixture.control->Paragraph, loaded, edited);
        c.check(fixture.control->paraFormat());
    }
}

TEST(ParagraphValues, oneChangedFieldLeavesTheOtherParagraphsOfAMixedSelectionAlone) {
    ControlFixture fixture;
    fixture.load("{\\rtf1 \\pard\\li200\\qc a\\par\\pard\\li600\\qr b\\par}");
    fixture.selectAll();
    const ParagraphValues loaded = readParagraph(fixture.control->Paragraph);
    ParagraphValues edited = loaded;
    edited.spaceAfter = 4;
    writeChangedParagraph(fixture.control->Paragraph, loaded, edited);
    for (int line = 0; line < 2; ++line) {
        fixture.control->SetSelection(fixture.control->LineIndex(line), fixture.control->LineIndex(line), false);
        const ParaFormat format = fixture.control->paraFormat();
        EXPECT_EQ(format.spaceAfter, 80);
        EXPECT_EQ(format.alignment, line == 0 ? richedit::PFA_CENTER : richedit::PFA_RIGHT);
    }
}
