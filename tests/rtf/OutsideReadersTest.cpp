// RTF we write, read by independent programs: unrtf for the characters and their
// formatting, LibreOffice for paragraphs, tabs, bullets and pictures.

#include "RtfTestSupport.h"

#include "support/OutsideReaders.h"
#include "support/TestFolders.h"

#include "rtf/RtfWriter.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace rtf;
using rtftest::textRun;

namespace {

CharFormat arial() {
    CharFormat format;
    format.font = Font{"Arial", 204, 2, 2};
    return format;
}

QByteArray bytes(const std::string& text) { return QByteArray::fromStdString(text); }

TEST(OutsideReaders, unrtfShowsTheTextAndCharacterFormatting) {
    if (!haveProgram(QStringLiteral("unrtf"))) GTEST_SKIP() << "unrtf is not installed";
    CharFormat bold = arial(), italic = arial(), underline = arial(), large = arial(), red = arial();
    bold.bold = true;
    italic.italic = true;
    underline.underline = true;
    large.size = 320;
    red.color = 0xFF0000;
    rtftest::Paragraph paragraph{{}, {textRun("Жирный", bold), textRun(" ", arial()), textRun("Курсив", italic), textRun(" ", arial()),
                             textRun("Подчёркнутый", underline), textRun(" ", arial()), textRun("Крупный", large), textRun(" ", arial()),
                             textRun("Красный", red)}};
    TestFolder folder;
    folder.write(QStringLiteral("ours.rtf"), bytes(writeRtf(rtftest::documentOf({paragraph}))));
    const QString html = unrtfHtml(folder.file(QStringLiteral("ours.rtf")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Жирный</b>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<i>Курсив</i>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<u>Подчёркнутый</u>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("font-size:16pt\">Крупный"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("color=\"#ff0000\">Красный"))) << html.toStdString();
}

QImage testImage() {
    QImage image(4, 3, QImage::Format_RGB32);
    const QRgb colors[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(250, 240, 10)};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) image.setPixel(x, y, colors[(x + y) % 4]);
    }
    return image;
}

TEST(OutsideReaders, libreOfficeShowsParagraphsTabsBulletsAndPictures) {
    if (!haveProgram(QStringLiteral("soffice"))) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    auto paragraph = [](const std::string& text, auto&& setUp) {
        rtftest::Paragraph result{{}, {textRun(text, arial())}};
        setUp(result.format);
        return result;
    };
    Numbering bullet{NumberStyle::Bullet, 1, 0, "·", "", Font{"Symbol", 2, 0, 5}};
    Numbering numbers{NumberStyle::Arabic, 1, 0, "", ".", std::nullopt};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    testImage().save(&buffer, "PNG");
    Picture picture;
    picture.data = png.toStdString();
    picture.width = 4;
    picture.height = 3;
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
    TestFolder folder;
    folder.write(QStringLiteral("ours.rtf"), bytes(writeRtf(document)));
    const QString odt = convertToOdt(folder, QStringLiteral("ours.rtf"));
    ASSERT_FALSE(odt.isEmpty());
    const auto paragraphs = odfParagraphs(runShell(QStringLiteral("unzip -p '%1' content.xml").arg(odt)));

    EXPECT_EQ(paragraphs.value(QStringLiteral("Центр")).properties.value(QStringLiteral("fo:text-align")), QStringLiteral("center"));
    EXPECT_EQ(paragraphs.value(QStringLiteral("Право")).properties.value(QStringLiteral("fo:text-align")), QStringLiteral("end"));
    const auto indents = paragraphs.value(QStringLiteral("Отступы")).properties;
    EXPECT_EQ(indents.value(QStringLiteral("fo:text-align")), QStringLiteral("justify"));
    EXPECT_EQ(odfTwips(indents.value(QStringLiteral("fo:margin-left"))), 1440);
    EXPECT_EQ(odfTwips(indents.value(QStringLiteral("fo:margin-right"))), 720);
    EXPECT_EQ(odfTwips(indents.value(QStringLiteral("fo:text-indent"))), 360);
    EXPECT_NEAR(odfTwips(indents.value(QStringLiteral("fo:margin-top"))), 240, 1);
    EXPECT_NEAR(odfTwips(indents.value(QStringLiteral("fo:margin-bottom"))), 120, 1);
    EXPECT_EQ(indents.value(QStringLiteral("fo:line-height")), QStringLiteral("150%"));
    EXPECT_EQ(paragraphs.value(QStringLiteral("a\tb\tc")).tabs, (QStringList{QStringLiteral("2880 center"), QStringLiteral("5760 right")}));
    const OdfParagraph dot = paragraphs.value(QStringLiteral("Точка"));
    EXPECT_TRUE(dot.inList);
    EXPECT_EQ(odfTwips(dot.properties.value(QStringLiteral("fo:margin-left"))), 360);
    EXPECT_EQ(odfTwips(dot.properties.value(QStringLiteral("fo:text-indent"))), -360);
    EXPECT_TRUE(paragraphs.value(QStringLiteral("Номер")).inList);
    const QString styles = QString::fromUtf8(runShell(QStringLiteral("unzip -p '%1' styles.xml content.xml").arg(odt)));
    EXPECT_TRUE(styles.contains(QStringLiteral("text:bullet-char=\"·\""))) << "the bullet shows as written";
    EXPECT_TRUE(styles.contains(QRegularExpression(QStringLiteral("list-level-style-number[^>]*style:num-suffix=\".\"[^>]*style:num-format=\"1\""))));

    const QString pictureName = QString::fromUtf8(runShell(QStringLiteral("unzip -Z1 '%1' 'Pictures/*'").arg(odt))).trimmed();
    ASSERT_FALSE(pictureName.isEmpty());
    const QImage image = QImage::fromData(runShell(QStringLiteral("unzip -p '%1' '%2'").arg(odt, pictureName))).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image, testImage());
}

}  // namespace
