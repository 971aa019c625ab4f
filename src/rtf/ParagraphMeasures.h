#pragma once
// The rich-edit window's paragraph measures in plain integers: RTF's indents and line spacing
// as the window's paragraph record holds them, back again, and the pixels drawn of them. A file
// may give any int: sums and negations are worked out wide and clamped to an int in the record,
// and to what a page can show when drawn. Where the record cannot give RTF's numbers back, it
// keeps them beside its own values, so a paragraph nobody changed is written as it was read.

#include <optional>

namespace paragraphs {

// RTF's \li and \fi, twips.
struct RtfIndents {
    int left = 0;
    int first = 0;
    bool operator==(const RtfIndents&) const = default;
};

// The record's indents, twips: the first line's from the margin, the following lines' from the
// first line's; `exact` holds RTF's numbers when these two cannot give them back.
struct RecordIndents {
    int startIndent = 0;
    int offset = 0;
    std::optional<RtfIndents> exact;
    bool operator==(const RecordIndents&) const = default;
};

RecordIndents recordIndents(const RtfIndents& rtf);
// RTF's numbers kept in `exact` while the record's values are still theirs; else worked out.
RtfIndents rtfIndents(const RecordIndents& record);

// RTF's \sl and \slmult: 240 a line with `multiple`; without, positive "at least" and negative
// "exactly", twips. 0 is single spacing.
struct RtfSpacing {
    int lineSpacing = 0;
    bool multiple = false;
    bool operator==(const RtfSpacing&) const = default;
};

// The record's rule: 0 single, 1 one and a half, 2 double, 3 at least `spacing` twips, 4 exactly
// `spacing` twips, 5 `spacing` twentieths of a line. `exact` is RTF's \sl when the rule and
// spacing cannot give it back (twentieths round, a magnitude clamps), else 0.
struct RecordSpacing {
    int rule = 0;
    int spacing = 0;
    int exact = 0;
    bool operator==(const RecordSpacing&) const = default;
};

RecordSpacing recordSpacing(const RtfSpacing& rtf);
RtfSpacing rtfSpacing(const RecordSpacing& record);

// The farthest a measure is drawn, twips (about 18 metres): more than any page, and far below
// where the text layout's 1/64-pixel integers overflow.
inline constexpr long long kMaxShownTwips = 1 << 20;
// The tallest line of a spacing in twentieths of a line: a thousand lines.
inline constexpr long long kMaxShownTwentieths = 20000;

// Twips per pixel of the text's layout (96 pixels an inch).
inline constexpr double kTwipsPerPixel = 15.0;

// Pixels drawn for a measure in twips, clamped to what a page shows.
double shownPixels(long long twips);
// The record's indents as drawn: the left margin of the following lines and the first line's
// indent from it (none for a numbered paragraph, whose first line starts after its marker).
double shownLeftMargin(int startIndent, int offset);
double shownFirstLineIndent(int offset);
// A rule-5 spacing as a percentage of single spacing.
double shownLinePercent(int twentieths);

// A list's number `index` places after its start, clamped to an int.
int listNumber(int start, int index);

}  // namespace paragraphs
