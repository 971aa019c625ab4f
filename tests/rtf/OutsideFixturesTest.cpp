// RTF written by other programs (../shared/fixtures/rtf-outside): every file reads as RTF
// with no word lost against pandoc, and survives our write and read.

#include "RtfTestSupport.h"

#include "support/TempFolder.h"

#include "rtf/PlainText.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <gtest/gtest.h>

namespace {

// When readFile returns no value the bytes are simply empty, so the first test reports such a file
// through its looksLikeRtf assertion rather than stopping the run.
std::string bytesOf(const std::string& path) { return TempFolder::readFile(path).value_or(std::string()); }

// Our words: the text runs that show (hidden text is left out, as pandoc leaves it out).
std::string ourWords(const rtf::Document& document) {
    std::string text;
    for (std::size_t paragraph = 0; paragraph < document.paragraphCount(); ++paragraph) {
        for (const rtf::Run& run : document.runs(paragraph)) {
            // Hidden runs are skipped and each other run is appended with no separator, so a word
            // split across two formats still counts as one word.
            if (!document.format(run).hidden) text += document.text(run);
        }
        // The newline after each paragraph keeps its last word from joining the next paragraph's
        // first word before wordsOf splits the text.
        text += '\n';
    }
    return rtftest::wordsOf(text);
}

TEST(OutsideRtf, everyFileReadsWithNoWordLost) {
    const std::vector<std::string> files = rtftest::fixtureFiles();
    if (files.empty()) GTEST_SKIP() << "no outside RTF fixtures in " LEDGROVE_SHARED_FIXTURES;
    if (!haveCommand("pandoc")) GTEST_SKIP() << "pandoc is not installed";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string bytes = bytesOf(file);
        ASSERT_TRUE(rtf::looksLikeRtf(bytes));
        const rtf::Document document = rtf::readRtf(bytes);
        // A file with nested tables is checked by all of its joined text against what
        // nestedTableText gives for it, and is never compared with pandoc's words.
        if (const auto nested = rtftest::nestedTableText(file)) {
            EXPECT_EQ(rtftest::joinedText(document), *nested);
            continue;
        }
        EXPECT_EQ(ourWords(document), rtftest::pandocWords(file));
    }
}

// What we write of each file, pandoc reads with the words we read.
TEST(OutsideRtf, pandocReadsWhatWeWriteWithTheSameWords) {
    const std::vector<std::string> files = rtftest::fixtureFiles();
    if (files.empty()) GTEST_SKIP() << "no outside RTF fixtures in " LEDGROVE_SHARED_FIXTURES;
    if (!haveCommand("pandoc")) GTEST_SKIP() << "pandoc is not installed";
    TempFolder folder;
    for (const std::string& file : files) {
        // As in the first test, nested-table files are not compared with pandoc's words.
        if (rtftest::nestedTableText(file)) continue;
        SCOPED_TRACE(file);
        const rtf::Document document = rtf::readRtf(bytesOf(file));
        folder.write("ours.rtf", rtf::writeRtf(document));
        EXPECT_EQ(rtftest::pandocWords(folder.file("ours.rtf")), ourWords(document));
    }
}

TEST(OutsideRtf, writeReadWriteIsStableAndKeepsTheText) {
    const std::vector<std::string> files = rtftest::fixtureFiles();
    if (files.empty()) GTEST_SKIP() << "no outside RTF fixtures in " LEDGROVE_SHARED_FIXTURES;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const rtf::Document original = rtf::readRtf(bytesOf(file));
        const std::string first = rtf::writeRtf(original);
        const rtf::Document read = rtf::readRtf(first);
        const std::string second = rtf::writeRtf(read);
        const std::string third = rtf::writeRtf(rtf::readRtf(second));
        // The first write is not compared with the others; stability is required from the second
        // write on, after one round through our own reader.
        EXPECT_EQ(second, third);
        // The document read back from our first write must hold the same text as the one read from
        // the fixture, both in full and in shown words.
        EXPECT_EQ(rtftest::joinedText(read), rtftest::joinedText(original));
        EXPECT_EQ(ourWords(read), ourWords(original));
    }
}

}  // namespace
