// The rich-edit window's messages called directly: find, lines, text ranges and streams of
// a selection, Unicode text and RTF without objects; paragraph measures past an int's range.

#include "richtext/RichEditWindow.h"

#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <cmath>

using namespace richedit;

namespace {

// Raw bytes of the string's UTF-16 code units, two per unit, in the machine's byte order.
std::string utf16(const QString& text) { return std::string(reinterpret_cast<const char*>(text.utf16()), static_cast<std::size_t>(text.size()) * 2); }

TEST(RichEditWindow, findLooksDownOrBackWithWholeWordsAndCase) {
    RichEditWindow window;
    // Offsets in the text: "cat" at 2–5, "category" at 12–20, "Cats" at 24–28; its length is 28.
    window.setWindowText(QStringLiteral("a cat and a category of Cats"));
    const struct {
        const char* name;
        int flags;
        CharRange range;
        const char* text;
        CharRange found;
    } cases[] = {
        {"down from the start", FR_DOWN, {0, -1}, "cat", {2, 5}},
        {"down after the first", FR_DOWN, {3, -1}, "cat", {12, 15}},
        {"whole words skip a longer word", FR_DOWN | FR_WHOLEWORD, {3, -1}, "cat", {-1, -1}},
        {"case", FR_DOWN | FR_MATCHCASE, {0, -1}, "Cat", {24, 27}},
        {"past the end of the range", FR_DOWN, {3, 14}, "cat", {-1, -1}},
        {"back from the end", 0, {28, 0}, "cat", {24, 27}},
        {"back from inside", 0, {20, 0}, "cat", {12, 15}},
        {"nothing", FR_DOWN, {0, -1}, "dog", {-1, -1}},
    };
    // A range of {n, -1} runs to the end. Without FR_DOWN the search runs backward from the first
    // bound to the second and finds the last match before it. From 28 that is "Cats" at 24, and
    // from 20 it is "category" at 12. With whole words, both later "cat"s sit inside longer words
    // and nothing is found. With the range {3, 14}, the match at 12–15 would pass the range's end,
    // so it is refused.
    for (const auto& c : cases) EXPECT_EQ(window.findText(c.flags, c.range, QString::fromLatin1(c.text)), c.found) << c.name;
}

TEST(RichEditWindow, linesAreParagraphsCountedAsTheWindowCountsThem) {
    RichEditWindow window;
    window.setWindowText(QStringLiteral("one\rtwo\vstill two\rthree"));
    EXPECT_EQ(window.lineCount(), 3);
    EXPECT_EQ(window.lineIndex(1), 4);
    EXPECT_EQ(window.lineIndex(3), -1);
    EXPECT_EQ(window.lineLength(5), 13);
    EXPECT_EQ(window.line(1), QStringLiteral("two\vstill two\r"));
    EXPECT_EQ(window.line(2), QStringLiteral("three"));
    EXPECT_EQ(window.lineFromChar(17), 1);
    EXPECT_EQ(window.lineFromChar(18), 2);
    EXPECT_EQ(window.textRange(2, 6), QStringLiteral("e\rtw"));
    EXPECT_EQ(window.textLength(), 23);
}

TEST(RichEditWindow, aSelectionStreamsOutAsTheParagraphsItTouches) {
    RichEditWindow window;
    ASSERT_TRUE(window.streamIn(SF_RTF, "{\\rtf1 ab\\par cd\\par}"));
    window.setSelection({1, 4});
    // Selected paragraph ends stream out as \r\n: the selection 1–4 is "b\rc", written as
    // "b\r\nc".
    EXPECT_EQ(window.streamOut(SF_TEXT | SFF_SELECTION), "b\r\nc");
    window.setSelection({0, 3});
    EXPECT_EQ(window.streamOut(SF_TEXT | SFF_SELECTION), "ab\r\n");
    window.setSelection({3, 3});
    // Inserted at 3, the start of "cd". The pasted text's last paragraph has no \par, so "Y" joins
    // the paragraph it lands in.
    ASSERT_TRUE(window.streamIn(SF_RTF | SFF_SELECTION, "{\\rtf1 {\\b X}\\par Y}"));
    EXPECT_EQ(window.streamOut(SF_TEXT), "ab\r\nX\r\nYcd\r\n");
    EXPECT_TRUE(window.isModified());
}

TEST(RichEditWindow, unicodeTextStreamsInAndOutAsUtf16) {
    RichEditWindow window;
    const QString text = QStringLiteral("Ж and 中文\r\nline");
    ASSERT_TRUE(window.streamIn(SF_TEXT | SF_UNICODE, utf16(text)));
    EXPECT_EQ(window.lineCount(), 2);
    EXPECT_EQ(window.streamOut(SF_TEXT | SF_UNICODE), utf16(text));
    // Plain text streams out one byte per character. Ж has a byte there; each Chinese character
    // has none and becomes '?'.
    EXPECT_EQ(window.streamOut(SF_TEXT), "\xc6 and ??\r\nline");
}

TEST(RichEditWindow, rtfWithoutObjectsLeavesPicturesOut) {
    RichEditWindow window;
    ASSERT_TRUE(window.streamIn(SF_RTF, "{\\rtf1 a{\\pict\\dibitmap0 00}b\\par}"));
    EXPECT_NE(window.streamOut(SF_RTF).find("\\pict"), std::string::npos);
    // SF_RTFNOOBJS drops the picture group that plain SF_RTF writes.
    EXPECT_EQ(window.streamOut(SF_RTFNOOBJS).find("\\pict"), std::string::npos);
}

TEST(RichEditWindow, refusedRtfChangesNothing) {
    RichEditWindow window;
    window.setWindowText(QStringLiteral("kept"));
    // Input that is not RTF is refused, and the text already there stays as it was.
    EXPECT_FALSE(window.streamIn(SF_RTF, "not rtf"));
    EXPECT_EQ(window.textRange(0, -1), QStringLiteral("kept"));
}

// Whatever a file gives for a paragraph's indents, spacing, tabs or list start is drawn within
// a page, and a note nobody changed is saved with the numbers it had.
TEST(RichEditWindow, extremeParagraphMeasuresAreDrawnWithinAPageAndResavedAsRead) {
    const struct {
        const char* name;
        std::string measures;  // as the writer puts them
    } cases[] = {
        {"least indents", "\\fi-2147483648\\li-2147483648"},
        {"greatest indents", "\\fi2147483647\\li2147483647"},
        {"least first indent", "\\fi-2147483648"},
        {"greatest right indent and spaces", "\\ri2147483647\\sb2147483647\\sa2147483647"},
        {"least exact spacing", "\\sl-2147483648\\slmult0"},
        {"greatest multiple spacing", "\\sl2147483647\\slmult1"},
        {"least multiple spacing", "\\sl-2147483648\\slmult1"},
        {"farthest tab", "\\tx2147483647"},
        {"list from the greatest start", "{\\*\\pn\\pnlvlbody\\pndec\\pnstart2147483647\\pnindent0}\\fi0"},
    };
    // Bound in pixels for every drawn measure, whatever the file gave: the cases use the int
    // limits 2147483647 and -2147483648.
    const double farthest = 1.0e5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RichEditWindow window;
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Two paragraphs with the same measures, so both the first paragraph and a later one are
        // checked.
        const std::string note = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard" + c.measures + " one\\par\\pard" + c.measures + " two\\par}";
        ASSERT_TRUE(window.streamIn(SF_RTF, note));
        // grab() paints the window, so the measures are drawn at least once before they are read
        // back.
        window.grab();
        for (QTextBlock block = window.document()->begin(); block.isValid(); block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();
            for (const double drawn : {format.leftMargin(), format.textIndent(), format.rightMargin(), format.topMargin(), format.bottomMargin(),
                                       format.lineHeight()}) {
                EXPECT_LE(std::abs(drawn), farthest);
            }
            for (const QTextOption::Tab& tab : format.tabPositions()) EXPECT_LE(std::abs(tab.position), farthest);
        }
        EXPECT_EQ(window.textRange(0, -1), QStringLiteral("one\rtwo\r"));
        const std::string saved = window.streamOut(SF_RTF);
        // In the list case the start value is written inside the numbering group, so only it is
        // looked for.
        if (std::string(c.name).starts_with("list")) {
            EXPECT_NE(saved.find("\\pnstart2147483647"), std::string::npos) << saved;
        } else {
            // Every other case must come back right after \pard, spelled and ordered as it was
            // read, for both paragraphs.
            EXPECT_NE(saved.find("\\pard" + c.measures + " one\\par\r\ntwo\\par"), std::string::npos) << saved;
        }
        ASSERT_TRUE(window.streamIn(SF_RTF, saved));
        // Reading the saved text and saving again must give the same bytes.
        EXPECT_EQ(window.streamOut(SF_RTF), saved);
    }
}

}  // namespace
