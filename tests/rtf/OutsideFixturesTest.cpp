// RTF written by other programs (../shared/fixtures/rtf-outside): every file reads as RTF
// with no word lost against pandoc, and survives our write and read.

#include "RtfTestSupport.h"

#include "support/TestFolders.h"

#include "rtf/PlainText.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <QFileInfo>
#include <QFile>

#include <gtest/gtest.h>


namespace {

std::string bytesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// Our words: the text runs that show (hidden text is left out, as pandoc leaves it out).
std::string ourWords(const rtf::Document& document) {
    QString text;
    for (std::size_t paragraph = 0; paragraph < document.paragraphCount(); ++paragraph) {
        for (const rtf::Run& run : document.runs(paragraph)) {
            if (!document.format(run).hidden) text += QString::fromUtf8(document.text(run).data(), static_cast<qsizetype>(document.text(run).size()));
        }
        text += QLatin1Char('\n');
    }
    return rtftest::wordsOf(text);
}

TEST(OutsideRtf, everyFileReadsWithNoWordLost) {
    const QStringList files = rtftest::fixtureFiles();
    if (files.isEmpty()) GTEST_SKIP() << "no outside RTF fixtures in " LEDGROVE_SHARED_FIXTURES;
    if (!haveProgram(QStringLiteral("pandoc"))) GTEST_SKIP() << "pandoc is not installed";
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const std::string bytes = bytesOf(file);
        ASSERT_TRUE(rtf::looksLikeRtf(bytes));
        const rtf::Document document = rtf::readRtf(bytes);
        if (const auto nested = rtftest::nestedTableText(QFileInfo(file).fileName())) {
            EXPECT_EQ(rtftest::joinedText(document), *nested);
            continue;
        }
        EXPECT_EQ(ourWords(document), rtftest::pandocWords(file));
    }
}

// What we write of each file, pandoc reads with the words we read.
TEST(OutsideRtf, pandocReadsWhatWeWriteWithTheSameWords) {
    const QStringList files = rtftest::fixtureFiles();
    if (files.isEmpty()) GTEST_SKIP() << "no outside RTF fixtures in " LEDGROVE_SHARED_FIXTURES;
    if (!haveProgram(QStringLiteral("pandoc"))) GTEST_SKIP() << "pandoc is not installed";
    TestFolder folder;
    for (const QString& file : files) {
        if (rtftest::nestedTableText(QFileInfo(file).fileName())) continue;
        SCOPED_TRACE(file.toStdString());
        const rtf::Document document = rtf::readRtf(bytesOf(file));
        folder.write(QStringLiteral("ours.rtf"), QByteArray::fromStdString(rtf::writeRtf(document)));
        EXPECT_EQ(rtftest::pandocWords(folder.file(QStringLiteral("ours.rtf"))), ourWords(document));
    }
}

TEST(OutsideRtf, writeReadWriteIsStableAndKeepsTheText) {
    const QStringList files = rtftest::fixtureFiles();
    if (files.isEmpty()) GTEST_SKIP() << "no outside RTF fixtures in " LEDGROVE_SHARED_FIXTURES;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const rtf::Document original = rtf::readRtf(bytesOf(file));
        const std::string first = rtf::writeRtf(original);
        const rtf::Document read = rtf::readRtf(first);
        const std::string second = rtf::writeRtf(read);
        const std::string third = rtf::writeRtf(rtf::readRtf(second));
        EXPECT_EQ(second, third);
        EXPECT_EQ(rtftest::joinedText(read), rtftest::joinedText(original));
        EXPECT_EQ(ourWords(read), ourWords(original));
    }
}

}  // namespace
