// RTF written by other programs (../shared/fixtures/rtf-outside): every file reads as RTF
// with no word lost against pandoc, and survives our write and read.

#include "RtfTestSupport.h"

#include "support/TestFolders.h"

#include "platform/rtf/PlainText.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace {

QStringList fixtureFiles() {
    const QString folder = rtftest::fixtureFolder();
    if (folder.isEmpty()) return {};
    QStringList files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name)) files << folder + QLatin1Char('/') + name;
    return files;
}

std::string bytesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// Words compared: runs of letters and digits, lower-cased, joined by blanks in sorted order
// (pandoc prints footnotes at the end and tables as grids, so order is not compared).
std::string wordsOf(const QString& text) {
    static const QRegularExpression word(QStringLiteral("\\w+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    auto it = word.globalMatch(text.toLower());
    while (it.hasNext()) words << it.next().captured();
    words.sort();
    return words.join(QLatin1Char(' ')).toStdString();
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
    return wordsOf(text);
}

// pandoc's plain text with its own markup taken out:
// - list markers at the start of a line ("-", "·", "1.", "a.", "ii.", "(3)", or a short marker
//   and a tab as pandoc prints the text of an old-style bullet), which the document holds as
//   numbering, not as text;
// - table rules and cell borders, "[image]" placeholders and footnote marks "[1]";
// - "^(...)" and "_(...)" around superscript and subscript, so "x^(2)" reads as the "x2" the
//   document holds;
// - letter case, since pandoc shows small capitals in upper case.
std::string pandocWords(const QString& file) {
    QString text = QString::fromUtf8(runShell(QStringLiteral("pandoc -f rtf -t plain --wrap=none '%1'").arg(file)));
    static const QRegularExpression marker(
        QStringLiteral("^\\s*(?:[-*•·]\\s+|\\(?(?:[0-9]+|[a-zA-Z]|[ivxlcdmIVXLCDM]+)[.)]\\s+|\\S{1,3}\\t)"), QRegularExpression::MultilineOption);
    static const QRegularExpression placeholder(QStringLiteral("\\[(?:image|[0-9]+)\\]"));
    static const QRegularExpression offset(QStringLiteral("[\\^_]\\(([^()]*)\\)"));
    text.replace(marker, QString());
    text.replace(placeholder, QStringLiteral(" "));
    for (QString before; before != text;) {
        before = text;
        text.replace(offset, QStringLiteral("\\1"));
    }
    return wordsOf(text);
}

// pandoc's own limitation: it drops the cells of nested tables and prints the \nonesttables
// fallback instead; these files are checked against their text as written.
const std::map<QString, std::string> kNestedTables = {
    {QStringLiteral("table_nested.rtf"), "Level two before|Deep A\tDeep B|Deep C\tDeep D|Level two after|Outer after|Outside table|"},
    {QStringLiteral("table_nested_malformed_itap.rtf"), "Parent before|Child at skipped level|Parent after|Outer cell|"},
};

TEST(OutsideRtf, everyFileReadsWithNoWordLost) {
    const QStringList files = fixtureFiles();
    if (files.isEmpty()) GTEST_SKIP() << "no outside RTF fixtures in " LEDGROVE_SHARED_FIXTURES;
    if (!haveProgram(QStringLiteral("pandoc"))) GTEST_SKIP() << "pandoc is not installed";
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const std::string bytes = bytesOf(file);
        ASSERT_TRUE(rtf::looksLikeRtf(bytes));
        const rtf::Document document = rtf::readRtf(bytes);
        const auto nested = kNestedTables.find(QFileInfo(file).fileName());
        if (nested != kNestedTables.end()) {
            EXPECT_EQ(rtftest::joinedText(document), nested->second);
            continue;
        }
        EXPECT_EQ(ourWords(document), pandocWords(file));
    }
}

// What we write of each file, pandoc reads with the words we read.
TEST(OutsideRtf, pandocReadsWhatWeWriteWithTheSameWords) {
    const QStringList files = fixtureFiles();
    if (files.isEmpty()) GTEST_SKIP() << "no outside RTF fixtures in " LEDGROVE_SHARED_FIXTURES;
    if (!haveProgram(QStringLiteral("pandoc"))) GTEST_SKIP() << "pandoc is not installed";
    TestFolder folder;
    for (const QString& file : files) {
        if (kNestedTables.count(QFileInfo(file).fileName())) continue;
        SCOPED_TRACE(file.toStdString());
        const rtf::Document document = rtf::readRtf(bytesOf(file));
        folder.write(QStringLiteral("ours.rtf"), QByteArray::fromStdString(rtf::writeRtf(document)));
        EXPECT_EQ(pandocWords(folder.file(QStringLiteral("ours.rtf"))), ourWords(document));
    }
}

TEST(OutsideRtf, writeReadWriteIsStableAndKeepsTheText) {
    const QStringList files = fixtureFiles();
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
