/*
 * Tests readRtf on small inputs, and writeRtf through the documents it reads. Each parameterised
 * text case is read for its text and is also saved, read and saved again, and the two saves must
 * be the same bytes. Text is compared through joinedText, which puts "|" between paragraphs and
 * one more after an ended last paragraph, so "a||" is an ended "a" followed by an ended empty
 * paragraph. The other tests check character and paragraph formatting, bullets and lists, pictures
 * and embedded objects field by field.
 */
#include "RtfTestSupport.h"

#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <gtest/gtest.h>

using namespace rtf;
using rtftest::joinedText;
using rtftest::textRuns;

namespace {

// One case of the parameterised suite; its name also names the generated test, so each name must
// be unique and usable as a test name.
struct TextCase {
    const char* name;
    std::string input;
    std::string text;  // paragraphs joined by "|"
};

// Names the case in test listings (and so in ctest's test names).
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class ReadsText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadsText, asTheWindowShowsIt) {
    const Document document = readRtf(GetParam().input);
    EXPECT_EQ(joinedText(document), GetParam().text);
}

// Every small input is also a fixture of ours: write, read, write gives the same bytes.
TEST_P(ReadsText, andWritesItBackStably) {
    // The first save may differ from the input; from then on the bytes must stay fixed and the
    // text must be what the case expects.
    const std::string first = writeRtf(readRtf(GetParam().input));
    const Document again = readRtf(first);
    EXPECT_EQ(joinedText(again), GetParam().text);
    EXPECT_EQ(writeRtf(again), first);
}

const TextCase kTextCases[] = {
    {"endedParagraph", R"({\rtf1 Hello\par})", "Hello|"},
    {"unendedParagraph", R"({\rtf1 Hello})", "Hello"},
    {"emptyLastParagraphKept", R"({\rtf1 a\par\par})", "a||"},
    {"emptyDocument", R"({\rtf1 })", ""},
    {"cyrillicFont", R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset204 Arial;}}\f0 \'cf\'f0\'e8\'e2\'e5\'f2\par})", "Привет|"},
    {"westernPage", R"({\rtf1\ansi{\fonttbl{\f0\fcharset0 Arial;}}\f0 caf\'e9})", "café"},
    {"charsetPerFont", R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset204 B;}}\f1 \'e4\'e0 \f0 \'e4})", "да ä"},
    {"russianAnsiPage", R"({\rtf1\ansi\ansicpg1251 \'e4\'e0})", "да"},
    {"fontCodePage", R"({\rtf1\ansi{\fonttbl{\f0\cpg1253 G;}}\f0 \'e1})", "α"},
    {"unicodeWithFallback", R"({\rtf1 \u1044?\u1072?})", "Да"},
    {"unicodeSkipTwo", R"({\rtf1\uc2 \u1044\'3f\'3fx})", "Дx"},
    {"unicodeSkipZero", R"({\rtf1\uc0\u1044 x})", "Дx"},
    {"unicodeSkipIsGroupScoped", R"({\rtf1{\uc2\u228\'E8a}\u228?b})", "ääb"},
    {"negativeUnicode", R"({\rtf1 \u-3913?})", "\xEF\x82\xB7"},
    {"surrogatePair", R"({\rtf1 \u-10179?\u-8704?})", "\xF0\x9F\x98\x80"},
    {"surrogatesAcrossTextStayApart", R"({\rtf1 \u-10179?x\u-8704?})", "\uFFFDx\uFFFD"},
    {"loneHighSurrogateAtTheEnd", R"({\rtf1 a\u-10179?})", "a\uFFFD"},
    {"loneHighSurrogateBeforeAGroup", R"({\rtf1 \u-10179?{\u-8704?}})", "\uFFFD\uFFFD"},
    {"twoHighSurrogates", R"({\rtf1 \u-10179?\u-10179?\u-8704?})", "\uFFFD\xF0\x9F\x98\x80"},
    {"unicodeLineFeedIsALineBreak", R"({\rtf1 a\u10?b\'0dc})", "a\vb\vc"},
    {"shiftJis", R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset128 MS;}}\f0 \'82\'a0})", "あ"},
    {"gbk", R"({\rtf1{\fonttbl{\f0\fcharset134 S;}}\f0 \'c4\'e3x})", "你x"},
    {"specialCharacters", R"({\rtf1 a\tab b\line c\~d\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\{\}\\})",
     "a\tb\vc\xC2\xA0" "d—–•‘’“”{}\\"},
    {"fieldResult", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}} end})", "link end"},
    {"fieldInstructionWithoutStar", R"({\rtf1 {\field{\fldinst {PAGE}}{\fldrslt 7}}})", "7"},
    {"unknownIgnorableDestination", R"({\rtf1 a{\*\unknown b{c}}d})", "ad"},
    {"unknownGroupIsText", R"({\rtf1 a{\unknownword b}c})", "abc"},
    {"tableCellsAndRows", R"({\rtf1\trowd\cellx100\cellx200\intbl A\cell B\cell\row\pard after\par})", "A\tB|after|"},
    {"nestedTableCells",
     R"({\rtf1\trowd\cellx5000\pard\intbl\itap2 X\nestcell Y\nestcell{\*\nesttableprops\trowd\cellx2000\nestrow}{\nonesttables FALLBACK\par}\pard\intbl Z\cell\row})",
     "X\tY|Z|"},
    {"bulletTextsSkipped", R"({\rtf1{\pntext 1.\tab}x\par{\listtext \u8226\tab}y\par})", "x|y|"},
    {"escapedNewlineIsParagraph", "{\\rtf1 a\\\nb}", "a|b"},
    {"lineEndsInSourceIgnored", "{\\rtf1 a\r\nb}", "ab"},
    {"missingClosingBraces", R"({\rtf1 a{\b b)", "ab"},
    {"extraClosingBraces", R"({\rtf1 a}}}b)", "a"},
    {"documentGroupsSkipped", R"({\rtf1{\info{\title T}}{\stylesheet{\s0 Normal;}}{\header H}{\footer F}x})", "x"},
    {"footnoteTextKept", R"({\rtf1 a{\footnote b}c})", "abc"},
    {"binaryDataSkipped", R"({\rtf1 a\bin2 {}b{\*\x\bin3 }}}}c})", "abc"},
    {"binaryLongerThanInput", R"({\rtf1 a\bin99 b)", "a"},
    {"pageAndSectionEndParagraphs", R"({\rtf1 a\page b\sect c\par\sect})", "a|b|c|"},
    {"oddHexDigit", R"({\rtf1 a\'4)", "a\x04"},
    {"starWithoutWordSkipsGroup", R"({\rtf1 a{\*\'41x\pict 01}{\*;\pict 02}b})", "ab"},
    {"pictureOnlyAsFirstWord", R"({\rtf1 a{\'41\pict 01}b})", "aA01b"},
    {"lateStarAfterTextOpensNothing", R"({\rtf1 a{\foo j\*\pict 00}b})", "aj00b"},
    {"lateStarBeforeASymbol", R"({\rtf1 a{\b x\*\'41}b})", "axAb"},
    {"lateStarAfterAControlWord", R"({\rtf1 a{\b\*\pict 01}b})", "a01b"},
    {"lateStarInsideAPicture", R"({\rtf1 a{\pict\pngblip 01\*\foo 02}b})", "ab"},
    {"lateStarInsideAnObject", R"({\rtf1 a{\object x\*\objdata 01{\result c}}b})", "ab"},
    {"unclosedObjectWithoutResult", R"({\rtf1 a\par{\object{\*\objdata 01)", "a|"},
    {"bookmarksSkipped", R"({\rtf1{\*\bkmkstart m}a{\*\bkmkend m}})", "a"},
};

// The generator turns each case's name into the test's name, so cases show up by name in listings.
INSTANTIATE_TEST_SUITE_P(Rtf, ReadsText, ::testing::ValuesIn(kTextCases), [](const auto& info) { return std::string(info.param.name); });

TEST(RtfReader, refusesWhatIsNotRtf) {
    // Empty input, a leading blank, a cut-off header and an upper-case "RTF" are each refused by
    // looksLikeRtf, and readRtf throws FormatError for them.
    for (const std::string input : {"", "plain text", " {\\rtf1 x}", "{\\rt", "{\\RTF1 x}"}) {
        EXPECT_FALSE(looksLikeRtf(input)) << input;
        EXPECT_THROW(readRtf(input), FormatError) << input;
    }
}

// Past the nesting cap groups share the deepest kept group's state: the text stays, and a
// destination there is stepped over rather than taking over that state.
TEST(RtfReader, readsOnPastTheNestingCap) {
    // Five groups past the cap, all inside the document's own group.
    const std::string open(kMaxGroupDepth + 5, '{');
    const std::string close(kMaxGroupDepth + 5, '}');
    EXPECT_EQ(joinedText(readRtf("{\\rtf1 a" + open + "x" + close + "b}")), "axb");
    // Past the cap, {\b x} keeps its text, while the picture group and the \* destination are
    // stepped over, so neither "0102" nor "y" shows and the result is "axzb|".
    EXPECT_EQ(joinedText(readRtf("{\\rtf1 a" + open + "{\\b x}{\\pict 0102}{\\*\\fldinst y}z" + close + "b\\par}")), "axzb|");
    const auto runs = textRuns(readRtf("{\\rtf1 a" + open + "{\\b x}y" + close + "b}"));
    // Three runs: "a", then "x" and "y" as one bold run, since {\b x} shares the kept group's
    // state, then "b".
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[1].format.bold) << "the deeper groups' formatting stays until the kept group closes";
    EXPECT_FALSE(runs[2].format.bold);
    EXPECT_EQ(joinedText(readRtf("{\\rtf1 a" + open + "x")), "ax") << "never closed";
}

TEST(RtfReader, readsCharacterFormatting) {
    const Document document = readRtf(
        R"({\rtf1{\fonttbl{\f0\fswiss\fprq2\fcharset204 Arial;}{\f1\fmodern\fprq1\fcharset0 Courier New;}})"
        R"({\colortbl;\red255\green0\blue0;\red0\green128\blue255;})"
        R"(\f1\fs21\b\i\ul\strike\protect\v\super\cf2 x\plain y\b\ul\ulnone\b0\i\i0\sub\cf0 z\up6 u\dn4 d\nosupersub\uldb n})");
    const auto runs = textRuns(document);
    ASSERT_EQ(runs.size(), 6u);
    CharFormat first;
    // The font fields come from the table entry: its name, \fcharset, \fprq, then a number from
    // the family word, \fmodern giving 3 here and \fswiss 2 for Arial.
    first.font = Font{"Courier New", 0, 1, 3};
    // \fs21 reads as 210: the size is held at ten times the \fs value.
    first.size = 210;
    first.bold = first.italic = first.underline = first.strikeout = first.protectedText = first.hidden = true;
    first.offset = VerticalOffset::Superscript;
    // \cf2 picks the table's third entry, red 0, green 128 (0x80), blue 255, as 0x0080FF, since
    // the empty first entry counts as index 0.
    first.color = 0x0080FF;
    EXPECT_EQ(runs[0].format, first);
    CharFormat plain;
    // After \plain, every character property is at its default, and the font is \f0, Arial here.
    plain.font = Font{"Arial", 204, 2, 2};
    EXPECT_EQ(runs[1].format, plain);
    CharFormat sub = plain;
    sub.offset = VerticalOffset::Subscript;
    EXPECT_EQ(runs[2].format, sub);
    EXPECT_EQ(runs[3].format.offset, VerticalOffset::Superscript);
    EXPECT_EQ(runs[4].format.offset, VerticalOffset::Subscript);
    EXPECT_TRUE(runs[5].format.underline);
    EXPECT_EQ(runs[5].format.offset, VerticalOffset::None);
}

// A run before any \cf has no colour; \cf0 is automatic only when the first table entry is empty,
// and an index past the table is automatic too.
TEST(RtfReader, colourZeroIsTheTablesFirstEntry) {
    const auto automatic = textRuns(readRtf(R"({\rtf1{\colortbl;\red1\green2\blue3;}a\cf1 b\cf0 c\cf9 d})"));
    ASSERT_EQ(automatic.size(), 3u);
    EXPECT_EQ(automatic[0].format.color, std::nullopt);
    EXPECT_EQ(automatic[1].format.color, 0x010203u);
    EXPECT_EQ(automatic[2].format.color, std::nullopt) << "\\cf0 of an empty first entry and an unknown colour are automatic";
    const auto black = textRuns(readRtf(R"({\rtf1{\colortbl\red0\green0\blue0;\red255\green0\blue0;}a\cf0 b})"));
    ASSERT_EQ(black.size(), 2u);
    EXPECT_EQ(black[0].format.color, std::nullopt);
    EXPECT_EQ(black[1].format.color, 0x000000u);
}

TEST(RtfReader, formattingIsScopedByGroups) {
    const auto runs = textRuns(readRtf(R"({\rtf1 a{\b b{\i c}d}e})"));
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_FALSE(runs[0].format.bold);
    EXPECT_TRUE(runs[1].format.bold);
    EXPECT_TRUE(runs[2].format.bold && runs[2].format.italic);
    EXPECT_TRUE(runs[3].format.bold && !runs[3].format.italic);
    EXPECT_FALSE(runs[4].format.bold);
}

TEST(RtfReader, readsParagraphFormatting) {
    std::string input = R"({\rtf1\pard\qc\fi-360\li720\ri100\sb120\sa240\sl360\slmult1\tqc\tx1000\tldot\tqr\tx2000\tb3000\tqdec\tx4000 x\par)";
    input += R"( y\par\pard\qj z\par\pard\qr\sl-300\slmult0 w\par})";
    const Document document = readRtf(input);
    ASSERT_EQ(document.paragraphCount(), 4u);
    ParagraphFormat expected;
    expected.alignment = Alignment::Center;
    expected.firstIndent = -360;
    expected.leftIndent = 720;
    expected.rightIndent = 100;
    expected.spaceBefore = 120;
    expected.spaceAfter = 240;
    expected.lineSpacing = 360;
    expected.lineSpacingMultiple = true;
    // Kind and leader words apply to the \tx that follows them, so \tldot before \tqr\tx2000 gives
    // that right-aligned stop its dots; \tb3000 is a bar stop on its own.
    expected.tabs = {{1000, TabKind::Center, TabLeader::None},
                     {2000, TabKind::Right, TabLeader::Dots},
                     {3000, TabKind::Bar, TabLeader::None},
                     {4000, TabKind::Decimal, TabLeader::None}};
    EXPECT_EQ(document.paragraphFormat(0), expected);
    EXPECT_EQ(document.paragraphFormat(1), expected) << "paragraph formatting lasts until \\pard";
    EXPECT_EQ(document.paragraphFormat(2).alignment, Alignment::Justify);
    // \pard resets the indents as well as the alignment, so the paragraph formatting of "x" does
    // not carry over to "z".
    EXPECT_EQ(document.paragraphFormat(2).leftIndent, 0);
    EXPECT_EQ(document.paragraphFormat(3).alignment, Alignment::Right);
    // A negative line spacing is kept as it is, and \slmult0 clears the multiple flag.
    EXPECT_EQ(document.paragraphFormat(3).lineSpacing, -300);
    EXPECT_FALSE(document.paragraphFormat(3).lineSpacingMultiple);
}

// The last paragraph's format is the one in force at the end, whether a mark ends it or not;
// an empty one after the last mark is a paragraph only when its format is its own.
TEST(RtfReader, readsTheLastParagraphsFormatEndedOrNot) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<Alignment> alignments;
        bool lastEnded;
    };
    // The "same format" case gives one ended paragraph, because the empty place after \par has
    // nothing of its own; in the "own format" case \pard\qr makes that empty place an unended
    // right-aligned paragraph.
    const Case cases[] = {
        {"ended", R"({\rtf1\pard a\par\pard\qc b\par})", {Alignment::Left, Alignment::Center}, true},
        {"not ended", R"({\rtf1\pard a\par\pard\qc b})", {Alignment::Left, Alignment::Center}, false},
        {"empty with the same format", R"({\rtf1\pard\qc a\par})", {Alignment::Center}, true},
        {"empty with its own", R"({\rtf1\pard a\par\pard\qr })", {Alignment::Left, Alignment::Right}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document document = readRtf(c.input);
        std::vector<Alignment> alignments;
        for (std::size_t i = 0; i < document.paragraphCount(); ++i) alignments.push_back(document.paragraphFormat(i).alignment);
        EXPECT_EQ(alignments, c.alignments);
        EXPECT_EQ(document.lastParagraphEnded(), c.lastEnded);
        // Each case survives a write and a read as an equal document, the last paragraph's format
        // and ended flag included.
        EXPECT_EQ(readRtf(writeRtf(document)), document);
    }
}

TEST(RtfReader, keepsAtMost32TabStops) {
    std::string input = "{\\rtf1\\pard";
    for (int i = 1; i <= 40; ++i) input += "\\tx" + std::to_string(i * 100);
    input += " x\\par}";
    const Document document = readRtf(input);
    // Forty stops at 100, 200 and so on are given; the first 32 are kept, so the last one kept is
    // at 3200 and the later ones are dropped.
    ASSERT_EQ(document.paragraphFormat(0).tabs.size(), kMaxTabStops);
    EXPECT_EQ(document.paragraphFormat(0).tabs.back().position, 3200);
}

TEST(RtfReader, readsOldStyleBulletsAndNumbers) {
    const Document document = readRtf(
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}})"
        R"(\pard{\pntext\f1\'b7\tab}{\*\pn\pnlvlblt\pnf1\pnindent360{\pntxtb\'b7}}\fi-360\li360 x\par)"
        R"(\pard{\pntext 3.\tab}{\*\pn\pnlvlbody\pnucrm\pnstart3{\pntxtb (}{\pntxta )}}y\par\pard z\par})");
    ASSERT_EQ(document.paragraphCount(), 3u);
    // Numbering holds style, start, indent, text before, text after and font: \pnlvlblt with
    // \pnindent360 and \pnf1 gives a bullet indented 360 in the Symbol font, and the \pntext text
    // is left out of the paragraph.
    EXPECT_EQ(*document.paragraphFormat(0).numbering, (Numbering{NumberStyle::Bullet, 1, 360, "·", "", Font{"Symbol", 2, 0, 0}}));
    // \pnucrm gives upper Roman and \pnstart3 the start; the \pntxtb and \pntxta groups become the
    // text before and after, and with no \pnf there is no font.
    EXPECT_EQ(*document.paragraphFormat(1).numbering, (Numbering{NumberStyle::UpperRoman, 3, 0, "(", ")", std::nullopt}));
    // After \pard the paragraph still holds a numbering, one at its defaults, rather than none.
    EXPECT_EQ(*document.paragraphFormat(2).numbering, Numbering{});
    EXPECT_EQ(joinedText(document), "x|y|z|");
}

TEST(RtfReader, readsWordListTables) {
    const Document document = readRtf(
        R"({\rtf1\ansi{\fonttbl{\f0 Helvetica;}{\f2 Courier;}})"
        R"({\*\listtable{\list\listtemplateid1{\listlevel\levelnfc23\levelstartat1{\leveltext\'01\uc0\u8226 ;}{\levelnumbers;}\f2\fi-360\li720})"
        R"({\listlevel\levelnfc4\levelstartat2{\leveltext\'03(\'01);}{\levelnumbers\'02;}}{\listname ;}\listid7}})"
        R"({\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}})"
        R"(\pard\ls1\ilvl0{\listtext \u8226\tab}First\par\pard\ls1\ilvl1{\listtext (b)\tab}Second\par\pard\ls9 Third\par})");
    ASSERT_EQ(document.paragraphCount(), 3u);
    // \ls1 leads through the override table to list 7, and \ilvl0 picks its first level:
    // \levelnfc23 is a bullet whose font is the level's \f2, Courier.
    EXPECT_EQ(*document.paragraphFormat(0).numbering, (Numbering{NumberStyle::Bullet, 1, 0, "•", "", Font{"Courier", 0, 0, 0}}));
    // \ilvl1 picks the second level: \levelnfc4 is lower-case letters starting at 2, and the level
    // text around the number becomes "(" before and ")" after.
    EXPECT_EQ(*document.paragraphFormat(1).numbering, (Numbering{NumberStyle::LowerLetter, 2, 0, "(", ")", std::nullopt}));
    EXPECT_EQ(document.paragraphFormat(2).numbering->style, NumberStyle::None) << "an unknown list is no list";
    EXPECT_EQ(joinedText(document), "First|Second|Third|");
}

// Read, write, read and write again: the text and the bytes reach their fixed point at the
// first save, whatever the input holds.
TEST(RtfReaderEdges, aSaveNeverChangesTheText) {
    // Late stars, a picture holding a group and a late star, a tab and a line break inside table
    // and numbering text, and a picture never closed: each must reach its fixed point at the first
    // save.
    const std::string inputs[] = {
        R"({\rtf1 a{\foo j\*\pict 00}b})",
        R"({\rtf1 a{\foo j\*\pict 00}{\*\pict\pngblip 01}b})",
        R"({\rtf1 a{\*\'41\pict 00}b{\b\*\'41}c})",
        R"({\rtf1 a{\b\*\pict\wmetafile8 01}b})",
        R"({\rtf1 a{\pict\pngblip 01{\*\foo x}\*\bar 02}b})",
        R"({\rtf1{\fonttbl{\f0\fcharset204 A\'09\tab B;}}\f0 x})",
        R"({\rtf1{\*\pn\pnlvlblt{\pntxtb a\tab\line b}}x\par})",
        R"({\rtf1 x{\pict\macpict 01)",
    };
    for (const std::string& input : inputs) {
        const Document read = readRtf(input);
        const std::string first = writeRtf(read);
        const Document again = readRtf(first);
        EXPECT_EQ(joinedText(again), joinedText(read)) << input;
        EXPECT_EQ(writeRtf(again), first) << input;
    }
}

// Throws unless the document holds exactly one picture, so a test fails outright rather than
// reading past an empty list.
Picture onlyPicture(const Document& document) {
    const auto found = rtftest::pictures(document);
    if (found.size() != 1) throw std::runtime_error("not one picture");
    return found[0];
}

TEST(RtfReader, readsPicturesWithTheirGroup) {
    const std::string group = R"({\pict\pngblip\picw10\pich20\picwgoal200\pichgoal400\picscalex50\picscaley75 89504e
47})";
    // The picture sits between "a" and "b" as a run of its own, and the line break inside its hex
    // data is not part of the data.
    const Document document = readRtf("{\\rtf1 a" + group + "b}");
    EXPECT_EQ(joinedText(document), "ab");
    ASSERT_EQ(document.runs(0).size(), 3u);
    const Picture picture = onlyPicture(document);
    EXPECT_EQ(picture.format, PictureFormat::Png);
    EXPECT_EQ(picture.data, "\x89PNG");
    EXPECT_EQ(picture.width, 10);
    EXPECT_EQ(picture.height, 20);
    EXPECT_EQ(picture.goalWidth, 200);
    EXPECT_EQ(picture.goalHeight, 400);
    EXPECT_EQ(picture.scaleX, 50);
    EXPECT_EQ(picture.scaleY, 75);
    // The whole group, line break included, is kept as the picture's source.
    EXPECT_EQ(picture.source, group);
}

TEST(RtfReader, readsPictureKindsAndData) {
    struct Case {
        std::string input;
        PictureFormat format;
        std::string data;
    };
    // \bin4 takes four raw bytes as the data; a trailing odd hex digit is dropped; hex digits of
    // either case are read; \macpict is kept as Other; and with \shppict and \nonshppict only the
    // first is read as a picture.
    const Case cases[] = {
        {R"({\pict\jpegblip\bin4 {}\x})", PictureFormat::Jpeg, "{}\\x"},
        {R"({\pict\dibitmap0 2800})", PictureFormat::Dib, std::string("\x28\x00", 2)},
        {R"({\pict\wmetafile8 0102 0})", PictureFormat::Wmf, "\x01\x02"},
        {R"({\pict\emfblip 0a0B})", PictureFormat::Emf, "\x0a\x0b"},
        {R"({\pict\macpict ff})", PictureFormat::Other, "\xff"},
        {R"({\*\shppict{\pict\pngblip 01}}{\nonshppict{\pict\wmetafile8 02}})", PictureFormat::Png, "\x01"},
    };
    for (const Case& c : cases) {
        const Document document = readRtf("{\\rtf1 " + c.input + "}");
        const Picture picture = onlyPicture(document);
        EXPECT_EQ(picture.format, c.format) << c.input;
        EXPECT_EQ(picture.data, c.data) << c.input;
    }
}

TEST(RtfReader, keepsObjectsByteForByte) {
    const std::string group =
        R"({\object\objemb{\*\objclass Paint.Picture}\objw100\objh200{\*\objdata 01050000{\x}}{\result{\pict\wmetafile8 ab}hidden text}})";
    const Document document = readRtf("{\\rtf1 a" + group + "b\\par}");
    // The text inside \result is not part of the paragraph's text, so the paragraph reads "ab|"
    // and the object is one run between "a" and "b".
    EXPECT_EQ(joinedText(document), "ab|");
    ASSERT_EQ(document.runs(0).size(), 3u);
    const auto* object = document.object(document.runs(0)[1]);
    ASSERT_NE(object, nullptr);
    // The object group is kept byte for byte as its source, the unknown group inside \objdata
    // included, while class name, size and result picture are read from it as well.
    EXPECT_EQ(object->source, group);
    EXPECT_EQ(object->className, "Paint.Picture");
    EXPECT_EQ(object->width, 100);
    EXPECT_EQ(object->height, 200);
    ASSERT_TRUE(object->result);
    EXPECT_EQ(object->result->format, PictureFormat::Wmf);
    EXPECT_EQ(object->result->data, "\xab");
}

// A picture or object the input leaves open is no whole group: it is not kept verbatim, so
// that writing it back cannot swallow what follows.
TEST(RtfReaderEdges, groupsLeftOpenAreNotKeptVerbatim) {
    // The first input never closes its picture, the second never closes the object or the
    // document; either way the first save must be stable, and nothing left open is kept as source.
    for (const std::string input : {"{\\rtf1 a{\\pict\\pngblip 0102", "{\\rtf1 a{\\object{\\result{\\pict\\wmetafile8 01}}"}) {
        const Document document = readRtf(input);
        const std::string first = writeRtf(document);
        EXPECT_EQ(writeRtf(readRtf(first)), first) << input;
        ASSERT_GT(document.paragraphCount(), 0u);
        for (const Picture& picture : rtftest::pictures(document)) EXPECT_TRUE(picture.source.empty()) << input;
        for (const Object& object : rtftest::objects(document)) EXPECT_TRUE(object.source.empty()) << input;
    }
}

}  // namespace
