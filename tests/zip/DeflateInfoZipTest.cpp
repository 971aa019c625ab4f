// Our deflate against Info-ZIP's: the Ledgrove compressor follows the same classic matcher and
// tree builder, so each file zipped on its own must give the same stream, byte for byte. Only
// the differences our rules force are allowed, each named below with the files it touches.

#include "DeflateTestSupport.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// One allowed difference from Info-ZIP: the field, the levels where it occurs and the reason,
// which is kept with the table.
struct KnownDifference {
    const char* file;
    const char* field;  // "flags" or "text"
    std::set<int> levels;
    const char* why;
};

const std::set<int> allLevels = {1, 2, 3, 4, 5, 6, 7, 8, 9};

const KnownDifference knownDifferences[] = {
    {"empty.txt", "flags", {1, 2, 8, 9},
     "Info-ZIP stores an empty file without running its compressor, so it sets no option bits; ours is "
     "run for every file of a compressed entry and sets the bits of its level"},
    {"empty.txt", "text", allLevels,
     "our text rule (binary bytes at most a quarter of the text bytes) calls a file of no bytes text; "
     "Info-ZIP never looks at it"},
    {"mostly-text.txt", "text", allLevels,
     "our text rule counts the literals of the first block: bytes 0-6 and 128-255 against 7-127, text "
     "while the first are at most a quarter; Info-ZIP calls a file with control bytes binary"},
};

// The fields expected to differ for this file at this level; an empty set means the entry must
// match in full.
std::set<std::string> expectedDifferences(const std::string& file, int level) {
    std::set<std::string> fields;
    for (const KnownDifference& known : knownDifferences)
        if (file == known.file && known.levels.count(level)) fields.insert(known.field);
    return fields;
}

class DeflateAgainstInfoZip : public testing::TestWithParam<int> {};

TEST_P(DeflateAgainstInfoZip, sameStreamAsInfoZipExceptTheNamedDifferences) {
    if (!haveCommand("zip")) GTEST_SKIP() << "Info-ZIP zip is not installed";
    const int level = GetParam();
    TempFolder folder;
    for (const CorpusFile& file : deflateCorpus()) {
        SCOPED_TRACE(file.name + " at level " + std::to_string(level));
        const Deflated ours = deflateBytes(file.data, level);
        // The file is zipped on its own with the installed zip at this level, and its entry is
        // read back.
        const InfoZipEntry theirs = infoZipEntry(folder.path(), file, level);

        EXPECT_EQ(ours.entry.compression_method, theirs.method);
        EXPECT_TRUE(ours.data == theirs.data) << "ours " << ours.data.size() << " bytes, Info-ZIP's "
                                               << theirs.data.size();
        std::set<std::string> differences;
        // Comparing sets makes both an unlisted difference and a listed difference that no longer
        // occurs fail.
        if (ours.entry.general_purpose_bit_flag != theirs.flags) differences.insert("flags");
        if (ours.entry.internal_file_attributes != theirs.internalAttributes) differences.insert("text");
        EXPECT_EQ(differences, expectedDifferences(file.name, level))
            << "flags " << ours.entry.general_purpose_bit_flag << " against " << theirs.flags << ", text "
            << ours.entry.internal_file_attributes << " against " << theirs.internalAttributes;
    }
}

std::string levelName(const testing::TestParamInfo<int>& info) { return "level" + std::to_string(info.param); }

// testing::Range excludes its end, so levels 1 to 9 run as level1 to level9.
INSTANTIATE_TEST_SUITE_P(Levels, DeflateAgainstInfoZip, testing::Range(1, 10), levelName);

class DeflateRoundTrip : public testing::TestWithParam<int> {};

TEST_P(DeflateRoundTrip, everyCorpusFileInflatesBackWithZlibAndOursAndTheSizeIsWhatWasWritten) {
    const int level = GetParam();
    for (const CorpusFile& file : deflateCorpus()) {
        SCOPED_TRACE(file.name + " at level " + std::to_string(level));
        const Deflated ours = deflateBytes(file.data, level);
        EXPECT_EQ(ours.size, ours.data.size());
        if (ours.entry.compression_method == 0) {
            // A stored entry must be the file itself.
            EXPECT_TRUE(ours.data == file.data);
        } else {
            EXPECT_EQ(ours.entry.compression_method, 8);
            // Both zlib's inflater and ours must restore the file, and ours must also report Ok.
            EXPECT_TRUE(zlibInflate(ours.data) == file.data);
            const Inflated back = inflateBytes(ours.data);
            EXPECT_EQ(back.result, zip::InflateResult::Ok);
            EXPECT_TRUE(back.data == file.data);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, DeflateRoundTrip, testing::Range(1, 10), levelName);

}  // namespace
