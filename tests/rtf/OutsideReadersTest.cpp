// RTF we write, read by independent programs: unrtf for the characters and their
// formatting, LibreOffice for paragraphs, tabs, bullets and pictures.

#include "RtfTestSupport.h"

#include "support/OutsideReaders.h"
#include "support/TempFolder.h"

#include "rtf/RtfWriter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string_view>

using namespace rtf;
using rtftest::textRun;

namespace {

// A character format that differs from the default only by its Arial font; every run in these
// tests starts from it, so runs differ only in the one property a test sets on top.
CharFormat arial() {
    CharFormat format;
    format.font = Font{"Arial", 204, 2, 2};
    return format;
}

TEST(OutsideReaders, unrtfShowsTheTextAndCharacterFormatting) {
    if (!haveCommand("unrtf")) GTEST_SKIP() << "unrtf is not installed";
    CharFormat bold = arial(), italic = arial(), underline = arial(), large = arial(), red = arial();
    bold.bold = true;
    italic.italic = true;
    underline.underline = true;
    // A size of 320 is expected below to show as font-size:16pt, that is twenty units to a point.
    large.size = 320;
    red.color = 0xFF0000;
    // The spaces between words carry the plain format, so each formatted word has to stand in its
    // own tag in unrtf's HTML.
    rtftest::Paragraph paragraph{{}, {textRun("Жирный", bold), textRun(" ", arial()), textRun("Курсив", italic), textRun(" ", arial()),
                             textRun("Подчёркнутый", underline), textRun(" ", arial()), textRun("Крупный", large), textRun(" ", arial()),
                             textRun("Красный", red)}};
    TempFolder folder;
    folder.write("ours.rtf", writeRtf(rtftest::documentOf({paragraph})));
    const std::string html = unrtfHtml(folder.file("ours.rtf"));
    // Each fragment only has to occur somewhere in the HTML; the colour 0xFF0000 set above is
    // expected as #ff0000.
    for (const char* shown : {"<b>Жирный</b>", "<i>Курсив</i>", "<u>Подчёркнутый</u>", "font-size:16pt\">Крупный", "color=\"#ff0000\">Красный"}) {
        EXPECT_NE(html.find(shown), std::string::npos) << shown << " in " << html;
    }
}

// Whether a list level of numbers names a one-character suffix and then the format "1" in
// its tag.
bool hasNumberedLevel(const std::string& styles) {
    // Visits each occurrence of the level tag name and takes the tag as the text up to the next
    // '>', or to the end of the string if there is none, since substr clamps the length.
    constexpr std::string_view level = "list-level-style-number", suffix = "style:num-suffix=\"";
    for (std::size_t at = styles.find(level); at != std::string::npos; at = styles.find(level, at + 1)) {
        const std::string_view tag = std::string_view(styles).substr(at, styles.find('>', at) - at);
        const std::size_t value = tag.find(suffix);
        // value + suffix.size() is the first character of the suffix's value; a quote right after
        // it means the value is exactly one character, so num-suffix="." passes and
        // num-suffix=".)" does not.
        if (value == std::string_view::npos || value + suffix.size() + 1 >= tag.size() || tag[value + suffix.size() + 1] != '"') continue;
        // The format is searched only after the suffix's value, so a tag that names num-format="1"
        // before its suffix is not counted.
        if (tag.find("style:num-format=\"1\"", value + suffix.size() + 2) != std::string_view::npos) return true;
    }
    return false;
}

// A 4 x 3 picture of four colours, as a binary PPM file.
std::string testImage() {
    // Pixel (x, y) takes colors[(x + y) % 4], so each row is the one above shifted left by one
    // colour: row 0 starts red, row 1 green, row 2 blue.
    const char colors[][3] = {{'\xff', 0, 0}, {0, '\xff', 0}, {0, 0, '\xff'}, {'\xfa', '\xf0', '\x0a'}};
    // P6 header: width 4, height 3, sample maximum 255, then three bytes per pixel, row after row
    // with no padding.
    std::string ppm = "P6\n4 3\n255\n";
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) ppm.append(colors[(x + y) % 4], 3);
    }
    return ppm;
}

TEST(OutsideReaders, libreOfficeShowsParagraphsTabsBulletsAndPictures) {
    if (!haveCommand("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    if (!haveCommand("convert")) GTEST_SKIP() << "ImageMagick (convert) is not installed";
    // Builds a one-run Arial paragraph with the given text and lets setUp change only its
    // paragraph format.
    auto paragraph = [](const std::string& text, auto&& setUp) {
        rtftest::Paragraph result{{}, {textRun(text, arial())}};
        setUp(result.format);
        return result;
    };
    Numbering bullet{NumberStyle::Bullet, 1, 0, "·", "", Font{"Symbol", 2, 0, 5}};
    Numbering numbers{NumberStyle::Arabic, 1, 0, "", ".", std::nullopt};
    TempFolder folder;
    folder.write("picture.ppm", testImage());
    int code = 0;
    // The PPM is turned into PNG for the picture's data; the PPM stays as the reference the pixels
    // are compared with at the end.
    runCommand("convert '" + folder.file("picture.ppm") + "' '" + folder.file("picture.png") + "'", &code);
    ASSERT_EQ(code, 0);
    const std::optional<std::string> png = folder.read("picture.png");
    ASSERT_TRUE(png) << "ImageMagick wrote no picture";
    Picture picture;
    picture.data = *png;
    picture.width = 4;
    picture.height = 3;
    // The goal size keeps the pixels' 4:3 ratio, 15 goal units to a pixel each way.
    picture.goalWidth = 60;
    picture.goalHeight = 45;
    const Document document = rtftest::documentOf({
        paragraph("Центр", [](ParagraphFormat& f) { f.alignment = Alignment::Center; }),
        paragraph("Право", [](ParagraphFormat& f) { f.alignment = Alignment::Right; }),
        paragraph("Отступы", [](ParagraphFormat& f) {
            f.alignment = Alignment::Justify;
            f.leftIndent = 1440;
            f.rightIndent = 720;
            f.firstIndent = 360;
            f.spaceBefore = 240;
            f.spaceAfter = 120;
            f.lineSpacing = 360;
            f.lineSpacingMultiple = true;
        }),
        paragraph("a\tb\tc", [](ParagraphFormat& f) { f.tabs = {{2880, TabKind::Center, TabLeader::None}, {5760, TabKind::Right, TabLeader::None}}; }),
        paragraph("Точка", [&](ParagraphFormat& f) {
            f.leftIndent = 360;
            f.firstIndent = -360;
            f.numbering = bullet;
        }),
        paragraph("Номер", [&](ParagraphFormat& f) {
            f.leftIndent = 720;
            f.firstIndent = -360;
            f.numbering = numbers;
        }),
        rtftest::Paragraph{{}, {rtftest::Part{arial(), picture}}},
    });
    folder.write("ours.rtf", writeRtf(document));
    // The RTF we wrote is converted to ODT, and the paragraph properties are then read from its
    // content.xml.
    const std::string odt = convertToOdt(folder.path(), "ours.rtf");
    ASSERT_FALSE(odt.empty());
    const OdfParagraphs paragraphs = odfParagraphs(runCommand("unzip -p '" + odt + "' content.xml"));

    EXPECT_EQ(paragraphOf(paragraphs, "Центр").property("fo:text-align"), "center");
    // Right alignment is expected as the ODF value end, not right.
    EXPECT_EQ(paragraphOf(paragraphs, "Право").property("fo:text-align"), "end");
    const OdfParagraph indents = paragraphOf(paragraphs, "Отступы");
    EXPECT_EQ(indents.property("fo:text-align"), "justify");
    EXPECT_EQ(odfTwips(indents.property("fo:margin-left")), 1440);
    EXPECT_EQ(odfTwips(indents.property("fo:margin-right")), 720);
    EXPECT_EQ(odfTwips(indents.property("fo:text-indent")), 360);
    // Space before and after may differ by one twip from what was written, while the indents must
    // come back exact.
    EXPECT_NEAR(odfTwips(indents.property("fo:margin-top")), 240, 1);
    EXPECT_NEAR(odfTwips(indents.property("fo:margin-bottom")), 120, 1);
    // lineSpacing 360 with lineSpacingMultiple is 360/240 of a single line, hence 150%.
    EXPECT_EQ(indents.property("fo:line-height"), "150%");
    EXPECT_EQ(paragraphOf(paragraphs, "a\tb\tc").tabs, (std::vector<std::string>{"2880 center", "5760 right"}));
    const OdfParagraph dot = paragraphOf(paragraphs, "Точка");
    EXPECT_TRUE(dot.inList);
    EXPECT_EQ(odfTwips(dot.property("fo:margin-left")), 360);
    EXPECT_EQ(odfTwips(dot.property("fo:text-indent")), -360);
    EXPECT_TRUE(paragraphOf(paragraphs, "Номер").inList);
    // Both styles.xml and content.xml go into one string, so the list styles are found in
    // whichever part holds them.
    const std::string styles = runCommand("unzip -p '" + odt + "' styles.xml content.xml");
    EXPECT_NE(styles.find("text:bullet-char=\"·\""), std::string::npos) << "the bullet shows as written";
    EXPECT_TRUE(hasNumberedLevel(styles)) << "numbers in arabic digits, each with a one-character suffix";

    // unzip -Z1 lists the archive's entries under Pictures/, one per line; the trailing newline is
    // trimmed below so the name can be passed back to unzip.
    std::string pictureName = runCommand("unzip -Z1 '" + odt + "' 'Pictures/*'");
    while (!pictureName.empty() && std::isspace(static_cast<unsigned char>(pictureName.back()))) pictureName.pop_back();
    ASSERT_FALSE(pictureName.empty());
    folder.write("from-odt", runCommand("unzip -p '" + odt + "' '" + pictureName + "'"));
    // Pixels rather than bytes are compared, so the picture must come through our write and the
    // conversion without any colour changing.
    EXPECT_EQ(rtftest::pixelsOf(folder.file("from-odt")), rtftest::pixelsOf(folder.file("picture.ppm")));
}

}  // namespace
