// The matcher's rules seen in the tokens of the streams it writes.

#include "DeflateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<DeflateToken> tokensOf(const Bytes& input, int level) {
    const Deflated deflated = deflateBytes(input, level);
    EXPECT_EQ(deflated.entry.compression_method, 8);
    const ParsedDeflate parsed = parseDeflate(deflated.data);
    EXPECT_TRUE(parsed.output == input);
    std::vector<DeflateToken> tokens;
    for (const DeflateBlock& block : parsed.blocks) tokens.insert(tokens.end(), block.tokens.begin(), block.tokens.end());
    return tokens;
}

bool hasMatch(const std::vector<DeflateToken>& tokens, unsigned length, unsigned distance) {
    return std::any_of(tokens.begin(), tokens.end(),
                       [&](const DeflateToken& t) { return t.length == length && t.distance == distance; });
}

TEST(DeflateMatcher, repeatedByteIsLongestMatches) {
    const Bytes input(20000, 'q');
    for (int level = 1; level <= 9; ++level) {
        SCOPED_TRACE(level);
        const std::vector<DeflateToken> tokens = tokensOf(input, level);
        // Position 0 ends every chain, so the second byte is a literal too; the 19998 bytes
        // after them are 77 matches of 258 and one of 132.
        ASSERT_EQ(tokens.size(), 2u + 78u);
        EXPECT_EQ(tokens[0].length, 0u);
        EXPECT_EQ(tokens[1].length, 0u);
        for (std::size_t i = 2; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].length, i + 1 < tokens.size() ? 258u : 132u);
            // The greedy levels skip the strings inside a long match, so their later matches reach
            // back to the last string they entered; the lazy levels enter every string.
            if (level >= 4 || i == 2) {
                EXPECT_EQ(tokens[i].distance, 1u);
            }
        }
    }
}

// "!XYZ", filler whose 3-byte strings are all different and hold no X, Y or Z, then "XYZ!" again.
Bytes threeByteRepeatAt(unsigned distance) {
    Bytes input = {'!', 'X', 'Y', 'Z'};
    for (unsigned i = 0; input.size() < distance + 1; ++i) {
        input.push_back(std::uint8_t(1 + i / 128));
        input.push_back(std::uint8_t(0x80 + i % 128));
    }
    input.resize(distance + 1);
    for (std::uint8_t c : {'X', 'Y', 'Z', '#'}) input.push_back(c);
    return input;
}

TEST(DeflateMatcher, threeByteMatchFartherThanTooFarIsTakenOnlyByGreedyLevels) {
    struct Case {
        unsigned distance;
        int level;
        bool matched;
    };
    const Case cases[] = {
        {5000, 1, true}, {5000, 3, true},  {5000, 4, false}, {5000, 6, false},
        {5000, 9, false}, {4096, 6, true}, {4097, 6, false}, {3000, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.distance) + " level " + std::to_string(c.level));
        EXPECT_EQ(hasMatch(tokensOf(threeByteRepeatAt(c.distance), c.level), 3, c.distance), c.matched);
    }
}

// A random block, random filler and the block again at the given distance.
Bytes blockRepeatedAt(unsigned distance) {
    Bytes input = randomBytes(distance, 11);
    const Bytes block(input.begin(), input.begin() + 1000);
    input.insert(input.end(), block.begin(), block.end());
    return input;
}

TEST(DeflateMatcher, matchesReachBackNoFartherThanTheWindowAllows) {
    for (int level : {1, 6, 9}) {
        SCOPED_TRACE(level);
        EXPECT_TRUE(hasMatch(tokensOf(blockRepeatedAt(32506), level), 258, 32506));
        const std::vector<DeflateToken> tooFar = tokensOf(blockRepeatedAt(32507), level);
        EXPECT_TRUE(std::none_of(tooFar.begin(), tooFar.end(), [](const DeflateToken& t) { return t.distance > 32506; }));
    }
}

TEST(DeflateMatcher, matchesAcrossTheWindowSlideStayValid) {
    // A block that comes back every 20000 bytes, far past the 65274-byte sliding point.
    Bytes input;
    const Bytes block = randomBytes(3000, 12);
    for (unsigned i = 0; i < 12; ++i) {
        const Bytes filler = randomBytes(17000, 100 + i);
        input.insert(input.end(), filler.begin(), filler.end());
        input.insert(input.end(), block.begin(), block.end());
    }
    for (int level : {1, 3, 4, 9}) {
        SCOPED_TRACE(level);
        const std::vector<DeflateToken> tokens = tokensOf(input, level);
        EXPECT_EQ(std::count_if(tokens.begin(), tokens.end(), [](const DeflateToken& t) { return t.distance == 20000; }),
                  11 * 12)
            << "each repeat of the block is 11 matches of 258 and one of 162";
        EXPECT_TRUE(std::none_of(tokens.begin(), tokens.end(), [](const DeflateToken& t) { return t.distance > 32506; }));
    }
}

TEST(DeflateMatcher, shortReadsGiveTheSameStream) {
    for (const CorpusFile& file : deflateCorpus()) {
        if (file.name != "large.txt" && file.name != "past64k.txt" && file.name != "one.txt") continue;
        for (int level : {1, 6, 9}) {
            SCOPED_TRACE(file.name + " at level " + std::to_string(level));
            const Bytes whole = deflateBytes(file.data, level).data;
            for (std::size_t maxRead : {1u, 7u, 4099u}) EXPECT_TRUE(deflateBytes(file.data, level, maxRead).data == whole);
        }
    }
}

TEST(DeflateMatcher, oneCompressorServesFileAfterFileAsIfFresh) {
    zip::Deflater deflater;
    const std::vector<CorpusFile> corpus = deflateCorpus();
    int level = 1;
    for (const CorpusFile& file : corpus) {
        SCOPED_TRACE(file.name);
        const Deflated reused = deflateBytes(deflater, file.data, level);
        const Deflated fresh = deflateBytes(file.data, level);
        EXPECT_TRUE(reused.data == fresh.data);
        EXPECT_EQ(reused.entry.compression_method, fresh.entry.compression_method);
        EXPECT_EQ(reused.entry.internal_file_attributes, fresh.entry.internal_file_attributes);
        level = level % 9 + 1;
    }
}

TEST(DeflateMatcher, levelSetsTheEntryOptionBits) {
    const std::uint16_t expected[10] = {0, 4, 4, 0, 0, 0, 0, 0, 2, 2};
    const Bytes input = textBytes(3000, 13);
    for (int level = 1; level <= 9; ++level) {
        SCOPED_TRACE(level);
        zip::Deflater deflater;
        MemoryStreams streams(input);
        zip::DeflateEntry entry;
        entry.general_purpose_bit_flag = 1;  // the encryption bit is left alone
        deflater.deflate(streams, level, entry);
        EXPECT_EQ(entry.general_purpose_bit_flag, expected[level] | 1);
    }
}

// Hands out the input a byte at a time and, on every read, rewrites the bytes it handed out
// before: the window changes under the matcher, as memory going bad would change it, between the
// search for a match and its output.
class ScribblingStreams : public MemoryStreams {
public:
    using MemoryStreams::MemoryStreams;
    std::size_t file_read(std::uint8_t* buffer, std::size_t size) override {
        if (!base_) base_ = buffer;
        // Every fifth read turns the run of one byte into a run of two alternating ones, so a
        // match at distance 1 found before that read no longer holds after it. (A period that
        // divides 258 would keep meeting the matcher in the same state.)
        ++calls_;
        for (std::size_t i = 0; i < handedOut_; ++i) base_[i] = calls_ % 5 ? 'q' : "ab"[i % 2];
        const std::size_t n = MemoryStreams::file_read(buffer, std::min<std::size_t>(size, 1));
        handedOut_ += n;
        return n;
    }

private:
    std::uint8_t* base_ = nullptr;
    std::size_t handedOut_ = 0;
    unsigned calls_ = 0;
};

TEST(DeflateMatcher, matchWhoseBytesChangedEndsThePassWithInvalidMatch) {
    const Bytes input(2000, 'q');
    for (int level : {4, 9}) {
        SCOPED_TRACE(level);
        zip::Deflater deflater;
        ScribblingStreams streams(input);
        zip::DeflateEntry entry;
        try {
            deflater.deflate(streams, level, entry);
            ADD_FAILURE() << "no EInvalidMatch";
        } catch (const zip::EInvalidMatch& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("Start: ")) << error.what();
            EXPECT_NE(std::string(error.what()).find(", Match: "), std::string::npos);
            EXPECT_NE(std::string(error.what()).find(", Length: "), std::string::npos);
        }
    }
}

TEST(DeflateMatcher, levelOutsideOneToNineIsRefused) {
    const Bytes input = textBytes(100, 14);
    for (int level : {0, 10, -1}) {
        zip::Deflater deflater;
        MemoryStreams streams(input);
        zip::DeflateEntry entry;
        EXPECT_THROW(deflater.deflate(streams, level, entry), std::invalid_argument);
        EXPECT_TRUE(streams.output().empty());
    }
}

}  // namespace
