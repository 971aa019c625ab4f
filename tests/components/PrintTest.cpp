// Printing to a PDF file, read back with poppler's pdfinfo and pdftotext.

#include "ControlFixture.h"

#include "support/TestFolders.h"

#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// pagesOf passes the file to pdfinfo through runShell and reads the number after "Pages:". It
// returns -1 when the output has no such line, for example when no PDF was written, so a missing
// file fails the page-count assertion instead of passing it.
int pagesOf(const QString& pdf) {
    // The pattern is static, so it is compiled once and then reused by every call.
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+([0-9]+)"));
    const auto match = pages.match(QString::fromUtf8(runShell(QStringLiteral("pdfinfo '%1'").arg(pdf))));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

class Print : public ::testing::Test {
protected:
    void SetUp() override {
        // Both tools are needed: pdfinfo for the page count and title, pdftotext for the printed
        // words. The test is skipped if either one is missing.
        if (!haveProgram(QStringLiteral("pdfinfo")) || !haveProgram(QStringLiteral("pdftotext"))) GTEST_SKIP() << "poppler-utils are not installed";
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }

    // Lines that each take exactly 300 twips (15 points), as many as fill `pages` pages.
    std::string pagesOfLines(int pages, int* lines) {
        // This converts the page height from device pixels to twips, at 1440 twips per inch. For
        // example, 10000 pixels at 1200 dpi give 12000 twips, which is 40 lines of 300 twips per
        // page.
        const int pageTwips = printer.height() * 1440 / printer.logicalDpiY();
        *lines = pages * (pageTwips / 300);
        // \sl-300 with \slmult0 sets an exact line height of 300 twips, so the number of lines per
        // page does not depend on the font.
        std::string rtf = "{\\rtf1 \\sl-300\\slmult0 ";
        // The last line closes the group instead of writing \par, so no empty paragraph follows it
        // that could spill onto a fourth page.
        for (int line = 1; line <= *lines; ++line) rtf += "Line " + std::to_string(line) + (line < *lines ? "\\par " : "}");
        return rtf;
    }

    TestFolder folder;
    // pdf is declared after folder, so folder already exists when pdf is initialised from it.
    // Swapping the two declarations would read a folder that has not been constructed.
    QString pdf = folder.file(QStringLiteral("out.pdf"));
    QPrinter printer{QPrinter::HighResolution};
    ControlFixture fixture;
};

TEST_F(Print, aTextThatFillsThreePagesPrintsThreePages) {
    int lines = 0;
    fixture.load(pagesOfLines(3, &lines));
    fixture.control->PrintDocument(QStringLiteral("Three pages"), printer);
    EXPECT_EQ(pagesOf(pdf), 3);
    EXPECT_TRUE(QString::fromUtf8(runShell(QStringLiteral("pdfinfo '%1'").arg(pdf))).contains(QRegularExpression(QStringLiteral("Title:\\s+Three pages"))));
    const QString text = QString::fromUtf8(runShell(QStringLiteral("pdftotext '%1' -").arg(pdf)));
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral("Line 1\n")));
    EXPECT_TRUE(pages[1].startsWith(QStringLiteral("Line %1\n").arg(lines / 3 + 1)));
    EXPECT_TRUE(pages[2].trimmed().endsWith(QStringLiteral("Line %1").arg(lines)));
    for (int line = 1; line <= lines; ++line) EXPECT_EQ(text.count(QStringLiteral("Line %1\n").arg(line)), 1) << line;
}

// Nothing is loaded, so an empty document must still produce one page.
TEST_F(Print, anEmptyTextPrintsOnePage) {
    fixture.control->PrintDocument(QStringLiteral("Empty"), printer);
    EXPECT_EQ(pagesOf(pdf), 1);
}

// A picture taller than the page is cut at the page's foot and printing goes on after it.
TEST_F(Print, aPictureTallerThanThePageEnds) {
    // \pichgoal43200 asks for a picture 30 inches tall and \picwgoal1440 for one inch wide. The
    // text "after" follows the picture in a paragraph of its own.
    fixture.load("{\\rtf1 before\\par{\\pict\\dibitmap0\\picwgoal1440\\pichgoal43200 00}\\par after}");
    fixture.control->PrintDocument(QStringLiteral("Tall"), printer);
    EXPECT_EQ(pagesOf(pdf), 3);
    EXPECT_TRUE(QString::fromUtf8(runShell(QStringLiteral("pdftotext '%1' -").arg(pdf))).contains(QStringLiteral("after")));
}

}  // namespace
