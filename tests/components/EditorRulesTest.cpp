/*
 * Checks the editor's plain helpers against fixed cases: ruler marks computed from paragraph
 * indents, and the indents a dragged mark gives back; the caret's status text; what a selected
 * string runs as; and the plain-text save checks, with their question and unattended outcome. The
 * paragraph-dialog cases go through a ControlFixture. RTF is loaded, and readParagraph turns the
 * caret's or selection's paragraph format into whole points. writeChangedParagraph gets both the
 * loaded and the edited values, so it can compare them field by field. Each case is then checked
 * through the control's saved bytes or its paraFormat.
 */
#include "ControlFixture.h"

#include "components/EditorRules.h"

#include <gtest/gtest.h>

using richedit::ParaFormat;

// The cases fit a mark at points × 4/3 pixels, truncated, plus 2: a first indent of 10 gives 13 +
// 2 = 15. The left mark takes left plus first, so (20 + 10) × 4/3 + 2 = 42. The right mark stands
// 14 pixels in from the width, less the right indent's pixels: 640 − 14 − 4 = 622.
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

// Each first indent is markLeft × 3/4 cut toward zero, so −10 gives −7.5 and then −7, not −8. The
// left indent subtracts the first indent: 0 − 5 = −5. The right indents fit (width − 12 −
// markLeft) × 3/4, so a mark at 626 on a width of 640 gives 1.5 and reads 1.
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
    // Each number is padded with spaces to three places, and a wider one such as 1234 is written
    // whole; three spaces separate the two halves.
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
    // Twips are divided by 20 and fractions dropped. \fi-130 and \sa30 give 6.5 and 1.5 points,
    // read as 6 and 1. \li410 with \fi-130 puts the first line at 280 twips, which is 14 points,
    // and the exact \sl-300 reads 15.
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
        // The bytes saved before the call are the yardstick. Rewriting any field, even with its
        // own rounded value, would change a \sl rule, a \qj or a twip count in them.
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
             // 12 points is written as rule 3 with 12 × 20 = 240 twips.
             EXPECT_EQ(f.lineSpacingRule, 3);
             EXPECT_EQ(f.lineSpacing, 240);
         }},
        {"right", [](ParagraphValues& v) { v.alignment = 1; }, [](const ParaFormat& f) { EXPECT_EQ(f.alignment, richedit::PFA_RIGHT); }},
        {"center", [](ParagraphValues& v) { v.alignment = 2; }, [](const ParaFormat& f) { EXPECT_EQ(f.alignment, richedit::PFA_CENTER); }},
        {"negative left indent as typed", [](ParagraphValues& v) { v.leftIndent = -15; },
         [](const ParaFormat& f) {
             // A negative left indent goes into the offset as −15 × 20 = −300, and the first
             // line's start stays 0.
             EXPECT_EQ(f.offset, -300);
             EXPECT_EQ(f.startIndent, 0);
         }},
        {"first line and space before", [](ParagraphValues& v) {
             v.firstIndent = 18;
             v.spaceBefore = 6;
         },
         [](const ParaFormat& f) {
             // 18 and 6 points become 360 and 120 twips.
             EXPECT_EQ(f.startIndent, 360);
             EXPECT_EQ(f.spaceBefore, 120);
             EXPECT_EQ(f.lineSpacingRule, 4) << "the untouched spacing stays exact";
             EXPECT_EQ(f.lineSpacing, 300);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlFixture fixture;
        // Every case starts from exact 15-point spacing, \sl-300\slmult0, so the check on an
        // untouched field can see that this spacing survives.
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
    // Two paragraphs with different indents and alignments are selected together, so the loaded
    // values are mixed. Changing only the space after must give both paragraphs 4 × 20 = 80 twips,
    // while each keeps its own alignment.
    fixture.load("{\\rtf1 \\pard\\li200\\qc a\\par\\pard\\li600\\qr b\\par}");
    fixture.selectAll();
    const ParagraphValues loaded = readParagraph(fixture.control->Paragraph);
    ParagraphValues edited = loaded;
    edited.spaceAfter = 4;
    writeChangedParagraph(fixture.control->Paragraph, loaded, edited);
    for (int line = 0; line < 2; ++line) {
        // LineIndex gives each paragraph's first character, and a caret placed there reads that
        // paragraph alone.
        fixture.control->SetSelection(fixture.control->LineIndex(line), fixture.control->LineIndex(line), false);
        const ParaFormat format = fixture.control->paraFormat();
        EXPECT_EQ(format.spaceAfter, 80);
        EXPECT_EQ(format.alignment, line == 0 ? richedit::PFA_CENTER : richedit::PFA_RIGHT);
    }
}

// plainTextLoss counts pictures and objects up to the embedded number. It lists each character the
// encoding lacks once, in the order first seen. A U+FFFC beyond the embedded count is a literal
// character. A character outside the basic plane is listed as one string, both halves of its
// surrogate pair together. Cyrillic and the euro pass.
TEST(PlainTextSave, whatAPlainTextFileCannotHold) {
    struct Case {
        const char* name;
        QString text;
        int embedded;
        PlainTextLoss loss;
    };
    const Case cases[] = {
        {"Cyrillic and the euro fit", QStringLiteral("Дерево €"), 0, {}},
        {"a letter", QStringLiteral(" CHANGED café"), 0, {0, {"é"}}},
        {"a picture is no character", QStringLiteral("a\uFFFCb"), 1, {1, {}}},
        {"two objects and letters, each letter once", QStringLiteral("\uFFFCé\uFFFCüé"), 2, {2, {"é", "ü"}}},
        {"a literal replacement character is a character", QStringLiteral("a\uFFFCb"), 0, {0, {"\uFFFC"}}},
        {"a picture and a literal one", QStringLiteral("\uFFFCa\uFFFC"), 1, {1, {"\uFFFC"}}},
        {"a character outside the basic plane", QStringLiteral("😀"), 0, {0, {"😀"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plainTextLoss(c.text, c.embedded), c.loss);
        EXPECT_EQ(plainTextLoss(c.text, c.embedded).none(), c.loss.objects == 0 && c.loss.characters.isEmpty());
    }
}

// The question says plainly what is left out and what becomes "?", names an invisible character
// by its code, and says what Cancel does.
TEST(PlainTextSave, theQuestionSaysWhatIsLostAndThatCancelKeepsEverything) {
    // Every question is the head, then the parts joined by "; ", then the tail. One picture or
    // object is worded in the singular and more by their count. A visible character shows its
    // quoted form before its code, while an invisible one such as U+200B shows its code alone.
    const QString head = QStringLiteral("\"/p/N.txt\" is plain text in windows-1251, which cannot hold all of this text: ");
    const QString tail = QStringLiteral(".\nSave anyway? Cancel keeps everything in the editor as it is.");
    QStringList many;
    // Twelve characters, U+4E00 to U+4E0B: ten are named and the last two are counted as "and 2
    // more".
    for (char16_t c = 0x4E00; c < 0x4E0C; ++c) many.append(QString(QChar(c)));
    struct Case {
        const char* name;
        PlainTextLoss loss;
        QString said;
    };
    const Case cases[] = {
        {"one picture", {1, {}}, "the picture or object in the text is left out"},
        {"three objects", {3, {}}, "the 3 pictures and objects in the text are left out"},
        {"a letter", {0, {"é"}}, "these characters are written as \"?\": \"é\" (U+00E9)"},
        {"a picture and letters",
         {1, {"é", "😀"}},
         "the picture or object in the text is left out; these characters are written as \"?\": \"é\" (U+00E9), "
         "\"😀\" (U+1F600)"},
        {"invisible ones by their code", {0, {"\u200B", "\u00A0"}}, "these characters are written as \"?\": U+200B, U+00A0"},
        {"ten named, then how many more", {0, many},
         "these characters are written as \"?\": \"一\" (U+4E00), \"丁\" (U+4E01), \"丂\" (U+4E02), \"七\" (U+4E03), "
         "\"丄\" (U+4E04), \"丅\" (U+4E05), \"丆\" (U+4E06), \"万\" (U+4E07), \"丈\" (U+4E08), \"三\" (U+4E09) and 2 more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plainTextLossQuestion("/p/N.txt", c.loss), head + c.said + tail);
    }
}

// What the save of a program ending with nobody to ask writes: nothing typed is lost.
TEST(PlainTextSave, anUnattendedSaveKeepsInARecoveryFileWhatTheFileCannotHold) {
    // The first value of UnattendedSave is true in just the cases that have a file which may be
    // written. The second is true where typed content would otherwise be lost: non-empty text with
    // no writable file, or a plain-text file that lacks a letter or an object. An emptied note and
    // a new empty text lose nothing.
    struct Case {
        const char* name;
        bool hasFile;
        bool mayWrite;
        bool plainText;
        QString text;
        int embedded;
        UnattendedSave save;
    };
    const Case cases[] = {
        {"a rich-text note", true, true, false, QStringLiteral("café \uFFFC"), 1, {true, false}},
        {"a plain-text note that fits", true, true, true, QStringLiteral("Дерево"), 0, {true, false}},
        {"a plain-text note with a letter it lacks", true, true, true, QStringLiteral("x CHANGED café"), 0, {true, true}},
        {"a plain-text note with a picture", true, true, true, QStringLiteral("x\uFFFC"), 1, {true, true}},
        {"an emptied note", true, true, true, QString(), 0, {true, false}},
        {"a new text", false, false, false, QStringLiteral("typed"), 0, {false, true}},
        {"a new text that is only a picture", false, false, false, QStringLiteral("\uFFFC"), 1, {false, true}},
        {"a new empty text", false, false, false, QString(), 0, {false, false}},
        {"a note of a project only read here", true, false, false, QStringLiteral("typed"), 0, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unattendedSave(c.hasFile, c.mayWrite, c.plainText, c.text, c.embedded), c.save);
    }
}
