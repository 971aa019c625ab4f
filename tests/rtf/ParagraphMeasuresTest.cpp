/*
 * Tests the conversions between the paragraph measures RTF carries and a record of int fields.
 * Indents and line spacing read from RTF become a record whose values are clamped to int, with the
 * exact RTF numbers kept beside it when clamping or rounding loses them, so writing an unchanged
 * record gives back exactly what was read. A record changed after reading is written from its own
 * values, worked out without overflow and then clamped. The drawn sizes are capped at
 * kMaxShownTwips and kMaxShownTwentieths.
 */
#include "rtf/ParagraphMeasures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace paragraphs;

// Whatever RTF gives comes back as it was read; the record holds the values clamped to an int.
TEST(ParagraphMeasures, indentsComeBackAsReadAndTheRecordClamps) {
    // As the cases show, startIndent is \li + \fi and offset is -\fi, each clamped to int: {720,
    // -360} gives 360 and 360, while {INT_MAX, INT_MIN} gives -1 and INT_MAX, with the exact
    // values kept because -INT_MIN does not fit.
    const struct {
        RtfIndents rtf;
        int startIndent;
        int offset;
        bool keptBeside;
    } cases[] = {
        {{720, -360}, 360, 360, false},
        {{0, 0}, 0, 0, false},
        {{INT_MIN, INT_MIN}, INT_MIN, INT_MAX, true},
        {{INT_MAX, INT_MAX}, INT_MAX, -INT_MAX, true},
        {{0, INT_MIN}, INT_MIN, INT_MAX, true},
        {{INT_MIN, 0}, INT_MIN, 0, false},
        {{INT_MAX, INT_MIN}, -1, INT_MAX, true},
        {{INT_MIN, INT_MAX}, -1, -INT_MAX, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\\li" << c.rtf.left << "\\fi" << c.rtf.first);
        const RecordIndents record = recordIndents(c.rtf);
        EXPECT_EQ(record.startIndent, c.startIndent);
        EXPECT_EQ(record.offset, c.offset);
        EXPECT_EQ(record.exact.has_value(), c.keptBeside);
        EXPECT_EQ(rtfIndents(record), c.rtf);
    }
}

// A record changed after reading no longer matches the numbers kept beside it: its own values
// are written, worked out wide.
TEST(ParagraphMeasures, changedIndentsAreWrittenFromTheRecord) {
    RecordIndents record = recordIndents({INT_MIN, INT_MIN});
    record.startIndent = 100;
    // With offset still at the clamped INT_MAX, \fi is -INT_MAX and \li is 100 + INT_MAX, clamped
    // to INT_MAX.
    EXPECT_EQ(rtfIndents(record), (RtfIndents{INT_MAX, -INT_MAX}));
    record.offset = INT_MIN;
    // Now \li = 100 + INT_MIN fits, while \fi = -INT_MIN clamps to INT_MAX.
    EXPECT_EQ(rtfIndents(record), (RtfIndents{100 + INT_MIN, INT_MAX}));
}

TEST(ParagraphMeasures, spacingComesBackAsReadAndTheRecordClamps) {
    // {240, true} falls to rule 0 like no \sl at all and is written as {0, false}; rule 5 keeps
    // multiples in twelfths, so {300, true} is exactly 25 while {301, true} rounds to 25 and keeps
    // 301 beside; a negative \sl goes to rule 4 with its magnitude, so INT_MIN becomes INT_MAX
    // there and is kept exact.
    const struct {
        RtfSpacing rtf;
        RecordSpacing record;
        RtfSpacing written;  // as read unless the record means the same by other numbers
    } cases[] = {
        {{0, false}, {0, 0, 0}, {0, false}},
        {{240, true}, {0, 0, 0}, {0, false}},
        {{360, true}, {1, 0, 0}, {360, true}},
        {{480, true}, {2, 0, 0}, {480, true}},
        {{300, false}, {3, 300, 0}, {300, false}},
        {{-300, false}, {4, 300, 0}, {-300, false}},
        {{300, true}, {5, 25, 0}, {300, true}},
        {{301, true}, {5, 25, 301}, {301, true}},
        {{INT_MIN, false}, {4, INT_MAX, INT_MIN}, {INT_MIN, false}},
        {{INT_MAX, false}, {3, INT_MAX, 0}, {INT_MAX, false}},
        {{INT_MAX, true}, {5, INT_MAX / 12 + 1, 0}, {INT_MAX, true}},
        {{INT_MIN, true}, {5, INT_MIN / 12, INT_MIN}, {INT_MIN, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\\sl" << c.rtf.lineSpacing << "\\slmult" << c.rtf.multiple);
        const RecordSpacing record = recordSpacing(c.rtf);
        EXPECT_EQ(record, c.record);
        EXPECT_EQ(rtfSpacing(record), c.written);
    }
}

TEST(ParagraphMeasures, aChangedSpacingIsWrittenFromTheRecord) {
    // {5, 30, 301}: spacing 30 no longer matches the kept 301, so 30 twelfths are written as 360;
    // rule 4 writes the negated spacing, and -INT_MIN clamps to INT_MAX.
    const struct {
        RecordSpacing record;
        RtfSpacing written;
    } cases[] = {
        {{5, 30, 301}, {360, true}},
        {{5, INT_MAX, 0}, {INT_MAX, true}},
        {{5, INT_MIN, 0}, {INT_MIN, true}},
        {{4, INT_MIN, 0}, {INT_MAX, false}},
        {{3, INT_MAX, INT_MIN}, {INT_MAX, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << c.record.rule << " spacing " << c.record.spacing << " exact " << c.record.exact);
        EXPECT_EQ(rtfSpacing(c.record), c.written);
    }
}

TEST(ParagraphMeasures, whatIsDrawnStaysWithinAPage) {
    // most is the largest offset drawn, in pixels; the values below show 15 twips to a pixel, a
    // left margin drawn from the sum of its two arguments (720 / 15 = 48), a first-line indent
    // drawn negated, a line percent of five times the twentieths, and a list number that stops at
    // INT_MAX.
    const double most = static_cast<double>(kMaxShownTwips) / kTwipsPerPixel;
    EXPECT_EQ(shownPixels(1500), 100.0);
    EXPECT_EQ(shownPixels(-1500), -100.0);
    EXPECT_EQ(shownLeftMargin(INT_MIN, INT_MIN), -most);
    EXPECT_EQ(shownLeftMargin(INT_MAX, INT_MAX), most);
    EXPECT_EQ(shownLeftMargin(360, 360), 48.0);
    EXPECT_EQ(shownFirstLineIndent(INT_MIN), most);
    EXPECT_EQ(shownFirstLineIndent(360), -24.0);
    EXPECT_EQ(shownLinePercent(30), 150.0);
    EXPECT_EQ(shownLinePercent(INT_MAX), static_cast<double>(kMaxShownTwentieths) * 5.0);
    EXPECT_EQ(shownLinePercent(INT_MIN), -static_cast<double>(kMaxShownTwentieths) * 5.0);
    EXPECT_EQ(listNumber(INT_MAX, 3), INT_MAX);
    EXPECT_EQ(listNumber(5, 3), 8);
}
