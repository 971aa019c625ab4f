/*
 * Converts a paragraph's indents and line spacing between RTF's numbers and the window record's
 * numbers, in both directions, and turns record values into pixels and percentages for drawing.
 * Each sum or negation is done in long long and then saturated to int. The record side keeps RTF's
 * original numbers in `exact` only when working the record's values back would not give them
 * again. The reverse direction uses those numbers only while the record's own values still read
 * from them.
 */
#include "rtf/ParagraphMeasures.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace paragraphs {

namespace {

// Saturates rather than wraps: INT_MAX + 1 gives INT_MAX and -INT_MIN gives INT_MAX.
int clampedInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The record's start indent and offset of RTF's indents.
std::pair<int, int> recordValues(const RtfIndents& rtf) {
    // Start indent is \li plus \fi and offset is minus \fi: \li720 \fi-360 gives start 360 and
    // offset 360.
    return {clampedInt(static_cast<long long>(rtf.left) + rtf.first), clampedInt(-static_cast<long long>(rtf.first))};
}

// Inverse of recordValues: 360 and 360 give \li720 \fi-360 again. It differs only where clamping
// lost a value, for example \li at INT_MAX with \fi1.
RtfIndents workedOutIndents(int startIndent, int offset) {
    return {clampedInt(static_cast<long long>(startIndent) + offset), clampedInt(-static_cast<long long>(offset))};
}

// \sl with \slmult1 counts 240 per line; a rule-5 spacing is in twentieths of a line.
int twentiethsOf(int multiple) { return clampedInt((static_cast<long long>(multiple) + 6) / 12); }

// Single spacing maps to rule 0 from both 0 and a multiple of 240. Without \slmult the sign picks
// rule 3 or 4 and abs(INT_MIN) clamps to INT_MAX. Any other multiple is rounded to twentieths: 300
// becomes (300+6)/12 = 25.
RecordSpacing ruleOf(const RtfSpacing& rtf) {
    if (rtf.lineSpacing == 0) return {};
    if (!rtf.multiple) return {rtf.lineSpacing > 0 ? 3 : 4, clampedInt(std::abs(static_cast<long long>(rtf.lineSpacing))), 0};
    if (rtf.lineSpacing == 360) return {1, 0, 0};
    if (rtf.lineSpacing == 480) return {2, 0, 0};
    if (rtf.lineSpacing == 240) return {};
    return {5, twentiethsOf(rtf.lineSpacing), 0};
}

// Unknown rules, like rule 0, give single spacing. Rule 5 scales back by 12, so 25 gives 300.
RtfSpacing workedOutSpacing(int rule, int spacing) {
    switch (rule) {
    case 1: return {360, true};
    case 2: return {480, true};
    case 3: return {spacing, false};
    case 4: return {clampedInt(-static_cast<long long>(spacing)), false};
    case 5: return {clampedInt(static_cast<long long>(spacing) * 12), true};
    default: return {};
    }
}

}  // namespace

// `exact` stays empty whenever the two record values already reproduce \li and \fi.
RecordIndents recordIndents(const RtfIndents& rtf) {
    const auto [startIndent, offset] = recordValues(rtf);
    RecordIndents record{startIndent, offset, std::nullopt};
    if (workedOutIndents(startIndent, offset) != rtf) record.exact = rtf;
    return record;
}

RtfIndents rtfIndents(const RecordIndents& record) {
    // A stale `exact` is ignored: once the start indent or offset has been edited, it no longer
    // reads as those values, and the worked-out indents win.
    if (record.exact && recordValues(*record.exact) == std::pair(record.startIndent, record.offset)) return *record.exact;
    return workedOutIndents(record.startIndent, record.offset);
}

// \sl250\slmult1 reads as rule 5 with 21 twentieths. Since 21*12 = 252 is not 250, 250 is kept.
RecordSpacing recordSpacing(const RtfSpacing& rtf) {
    RecordSpacing record = ruleOf(rtf);
    // Only twentieths of a line round and only an "exactly" magnitude clamps; single spacing
    // written out as 240 a line stays single spacing.
    if ((record.rule == 4 || record.rule == 5) && workedOutSpacing(record.rule, record.spacing) != rtf) record.exact = rtf.lineSpacing;
    return record;
}

RtfSpacing rtfSpacing(const RecordSpacing& record) {
    if (record.exact != 0) {
        // Rules 1, 2 and 5 come from \slmult spacings, so the kept \sl is re-read as a multiple
        // for them and as twips otherwise.
        const RtfSpacing exact{record.exact, record.rule == 1 || record.rule == 2 || record.rule == 5};
        const RecordSpacing read = ruleOf(exact);
        // The kept \sl is written only if it still reads as the record's rule and spacing.
        // Changing 21 twentieths to 30 drops 250 and writes 360.
        if (read.rule == record.rule && read.spacing == record.spacing) return exact;
    }
    return workedOutSpacing(record.rule, record.spacing);
}

// Clamps to ±2^20 twips before dividing: 1440 twips give 96 pixels.
double shownPixels(long long twips) { return static_cast<double>(std::clamp(twips, -kMaxShownTwips, kMaxShownTwips)) / kTwipsPerPixel; }

// The start indent plus the offset is RTF's left indent, where the following lines start.
double shownLeftMargin(int startIndent, int offset) { return shownPixels(static_cast<long long>(startIndent) + offset); }

// The first line sits offset twips before the following lines, so the negated offset is RTF's
// first-line indent.
double shownFirstLineIndent(int offset) { return shownPixels(-static_cast<long long>(offset)); }

// Each twentieth of a line is 5 percent: 25 twentieths draw as 125 percent.
double shownLinePercent(int twentieths) { return static_cast<double>(std::clamp<long long>(twentieths, -kMaxShownTwentieths, kMaxShownTwentieths)) * 5.0; }

// Adds in long long, so a start near INT_MAX with a large index stays INT_MAX rather than
// wrapping.
int listNumber(int start, int index) { return clampedInt(static_cast<long long>(start) + index); }

}  // namespace paragraphs
