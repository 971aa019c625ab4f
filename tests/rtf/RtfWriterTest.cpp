/*
 * Tests rtf::writeRtf both by its exact output and by round trips through rtf::readRtf, which must
 * give back an equal Document. The documents are built with rtftest::documentOf from paragraphs of
 * runs, most of them in the Arial format that cyrillic returns. The checks cover escaping,
 * characters the font cannot hold, bullet and number lists, a very long hostile bullet text, a
 * number at the int limit, pictures and objects kept unchanged, and whether the last paragraph is
 * ended.
 */
#include "HostileRtf.h"
#include "RtfTestSupport.h"

#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <gtest/gtest.h>

using namespace rtf;
using rtftest::documentOf;
using rtftest::Paragraph;
using rtftest::textRun;

namespace {

// A CharFormat that differs from the default only in its font, which is the given name with three
// fixed fields.
CharFormat cyrillic(const std::string& name = "Arial") {
    CharFormat format;
    format.font = Font{name, 204, 2, 2};
    return format;
}

TEST(RtfWriter, writesTablesTextAndChangesOnly) {
    CharFormat bold = cyrillic();
    bold.bold = true;
    CharFormat red = cyrillic();
    red.italic = true;
    red.color = 0xFF0000;
    red.size = 320;
    Paragraph first;
    first.format.alignment = Alignment::Center;
    first.runs = {textRun("Привет, ", bold), textRun("мир", red)};
    Paragraph second;
    second.runs = {textRun("a\\b{c}\td\ve", cyrillic())};
    // Only changes are written. The second run adds \fs32\b0\i\cf1, so bold goes off while size,
    // italic and colour come in. The second paragraph resets with \fs24\i0\cf0. Backslash and
    // braces are escaped, tab and \v become \tab and \line, and 0xFF0000 becomes colour table
    // entry 1.
    EXPECT_EQ(writeRtf(documentOf({first, second})),
              "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset204 Arial;}}\r\n"
              "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
              "\\pard\\qc \\b \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\fs32\\b0\\i\\cf1 \\'ec\\'e8\\'f0\\par\r\n"
              "\\pard \\fs24\\i0\\cf0 a\\\\b\\{c\\}\\tab d\\line e\\par\r\n"
              "}\r\n");
}

TEST(RtfWriter, writesCharactersBeyondTheFontAsUnicode) {
    CharFormat western;
    western.font = Font{"Times", 0, 0, 1};
    const Document document = documentOf({Paragraph{{}, {textRun("Жä€", cyrillic()), textRun("Ж😀", western)}}}, false);
    const std::string written = writeRtf(document);
    EXPECT_NE(written.find("\\'c6\\u228\\'3f\\'88\\f1 \\u1046\\'c6\\u-10179\\'3f\\u-8704\\'3f}"), std::string::npos) << written;
    EXPECT_EQ(readRtf(written).runs(0).size(), 2u);
    EXPECT_EQ(rtftest::joinedText(readRtf(written)), "Жä€Ж😀");
}

TEST(RtfWriter, endsTheLastParagraphOnlyWhenItIsEnded) {
    const Paragraph paragraph{{}, {textRun("x")}};
    const std::string ended = writeRtf(documentOf({paragraph}, true));
    const std::string open = writeRtf(documentOf({paragraph}, false));
    EXPECT_TRUE(ended.ends_with("x\\par\r\n}\r\n")) << ended;
    EXPECT_TRUE(open.ends_with("x}\r\n")) << open;
    // The expected document takes its run format from what the reader produced, so this compares
    // structure and text rather than font fields.
    EXPECT_EQ(readRtf(ended), documentOf({Paragraph{{}, {textRun("x", rtftest::textRuns(readRtf(ended))[0].format)}}}, true));
    EXPECT_EQ(readRtf(ended).paragraphCount(), 1u) << "no empty paragraph is added";
    EXPECT_FALSE(readRtf(open).lastParagraphEnded());
}

TEST(RtfWriter, writesBulletsInTheOldForm) {
    Paragraph bullet;
    bullet.format.leftIndent = 360;
    bullet.format.firstIndent = -360;
    bullet.format.numbering = Numbering{NumberStyle::Bullet, 1, 0, "·", "", Font{"Symbol", 2, 0, 5}};
    bullet.runs = {textRun("one", cyrillic())};
    Paragraph number = bullet;
    number.format.numbering = Numbering{NumberStyle::LowerRoman, 2, 200, "(", ")", std::nullopt};
    number.runs = {textRun("two", cyrillic())};
    const std::string written = writeRtf(documentOf({bullet, number, number}));
    // A symbol font's glyph goes back as its byte, as the window writes it.
    EXPECT_NE(written.find("\\pard\\fi-360\\li360 {\\pntext\\f1 \\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0\\pnstart1{\\pntxtb \\'b7}}"),
              std::string::npos)
        << written;
    // A numbered level is written with \pnlvlbody, the style, the start, the indent, and the texts
    // before and after. The marker shows the number itself, so start 2 in lower roman gives
    // "(ii)".
    EXPECT_NE(written.find("{\\pntext (ii)\\tab}{\\*\\pn\\pnlvlbody\\pnlcrm\\pnindent200\\pnstart2{\\pntxtb (}{\\pntxta )}}"), std::string::npos) << written;
    // The third paragraph carries only its own marker "(iii)" and no second \pn, because it
    // continues the same list.
    EXPECT_NE(written.find("{\\pntext (iii)\\tab}two"), std::string::npos) << written << "the list is defined once";
    const Document read = readRtf(written);
    ASSERT_EQ(read.paragraphCount(), 3u);
    // Reading back must restore the whole paragraph format, numbering and its font included.
    EXPECT_EQ(read.paragraphFormat(0), bullet.format);
    EXPECT_EQ(read.paragraphFormat(2), number.format);
}

// A bullet text as long as the file is defined once for its list, and cut short in the
// markers shown to readers that only know {\pntext}: a save never multiplies it by the
// paragraphs.
TEST(RtfWriter, writesALongBulletTextOncePerList) {
    const std::string bullet(10000, 'o');
    // 1000 paragraphs share one \pn whose bullet text is 10000 characters long. Repeating that
    // text in every paragraph would need over 10 MB, so the 100000-byte bound proves it is written
    // only once.
    const std::string written = writeRtf(readRtf("{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb " + bullet + "}}" + hostilertf::repeated("a\\par ", 1000) + "}"));
    EXPECT_LT(written.size(), 100000u);
    // The \pntext markers carry only the first 64 characters of the bullet.
    EXPECT_NE(written.find("{\\pntext " + bullet.substr(0, 64) + "\\tab}a"), std::string::npos);
    const Document again = readRtf(written);
    ASSERT_EQ(again.paragraphCount(), 1000u);
    // The list definition keeps the full 10000 characters, so even the last paragraph reads back
    // the whole text.
    EXPECT_EQ(again.paragraphFormat(999).numbering->textBefore, bullet);
}

TEST(RtfWriter, numbersStopAtTheLargestNumber) {
    const std::string written = writeRtf(readRtf("{\\rtf1{\\*\\pn\\pnlvlbody\\pndec\\pnstart2147483647{\\pntxta .}}a\\par b\\par}"));
    // \pnstart2147483647 is the int maximum. The second paragraph would be number 2147483648, but
    // its marker stays at 2147483647 instead of wrapping around.
    EXPECT_NE(written.find("{\\pntext 2147483647.\\tab}b"), std::string::npos) << written;
}

TEST(RtfWriter, writesReadPicturesUnchangedAndNewOnesAsPng) {
    const std::string group = "{\\pict\\wmetafile8\\picw5 0102 03}";
    const Document read = readRtf("{\\rtf1 " + group + "}");
    // A picture that was read in is written back as its original group, byte for byte.
    EXPECT_NE(writeRtf(read).find(group), std::string::npos);

    Picture picture;
    picture.data = std::string("\x89PNG\r\n", 6);
    picture.width = 2;
    picture.height = 3;
    picture.goalWidth = 30;
    picture.goalHeight = 45;
    const Document fresh = documentOf({Paragraph{{}, {rtftest::Part{CharFormat{}, picture}}}}, false);
    const std::string written = writeRtf(fresh);
    // A new picture is written as \pngblip with its sizes and its data as lower-case hex after a
    // CR LF: six bytes give twelve digits.
    EXPECT_NE(written.find("{\\pict\\pngblip\\picw2\\pich3\\picwgoal30\\pichgoal45\r\n89504e470d0a}"), std::string::npos) << written;
    const Document back = readRtf(written);
    const Picture again = rtftest::pictures(back).at(0);
    EXPECT_EQ(again.data, picture.data);
    EXPECT_EQ(again.goalWidth, 30);
}

TEST(RtfWriter, writesObjectsByteForByte) {
    const std::string group = "{\\object\\objemb{\\*\\objclass Package}{\\*\\objdata 0105{\\bin3 }}}}{\\result x}}";
    const std::string written = writeRtf(readRtf("{\\rtf1 a" + group + "b}"));
    // The object group, including the three raw bytes after \bin3, must reappear unchanged between
    // "a" and "b".
    EXPECT_NE(written.find("a" + group + "b"), std::string::npos) << written;
}

// The document survives a write and a read whole, every attribute included.
TEST(RtfWriter, roundTripsEveryAttribute) {
    CharFormat all = cyrillic("Times New Roman");
    // This replaces the font's fixed fields that cyrillic set, so a second font variant is
    // round-tripped.
    all.font = Font{"Times New Roman", 204, 2, 1};
    all.size = 300;
    all.bold = all.italic = all.underline = all.strikeout = all.protectedText = all.hidden = true;
    all.offset = VerticalOffset::Subscript;
    all.color = 0x123456;
    CharFormat fixed;
    fixed.font = Font{"Courier New", 0, 1, 3};
    fixed.offset = VerticalOffset::Superscript;
    Paragraph first;
    first.format.alignment = Alignment::Justify;
    first.format.firstIndent = 200;
    first.format.leftIndent = 400;
    first.format.rightIndent = 600;
    first.format.spaceBefore = 60;
    first.format.spaceAfter = 80;
    first.format.lineSpacing = -320;
    first.format.tabs = {{720, TabKind::Left, TabLeader::Hyphens}, {1440, TabKind::Center, TabLeader::Equals}, {2000, TabKind::Bar, TabLeader::None}};
    first.runs = {textRun("Съешь же ещё\tэтих", all), textRun(" soft ", fixed), textRun("мягких", cyrillic())};
    Paragraph second;
    second.format.numbering = Numbering{NumberStyle::Arabic, 5, 100, "", ".", std::nullopt};
    second.format.lineSpacing = 480;
    second.format.lineSpacingMultiple = true;
    second.runs = {textRun("булок", fixed)};
    Paragraph empty;
    const Document document = documentOf({first, second, empty});
    // Equality covers every field set above: all three tab kinds, negative and multiple line
    // spacing, numbering, and the empty, ended third paragraph.
    EXPECT_EQ(readRtf(writeRtf(document)), document);
}

}  // namespace
