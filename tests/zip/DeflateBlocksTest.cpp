// How the compressor cuts and codes blocks, and the entry fields it decides.

#include "DeflateTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(DeflateBlocks, fileThatDoesNotShrinkInOneBlockBecomesStoredEntry) {
    const Bytes input = randomBytes(1000, 21);
    for (int level : {1, 6, 9}) {
        SCOPED_TRACE(level);
        const Deflated deflated = deflateBytes(input, level);
        // Method 0 means stored: the entry data is the input itself and its size is the input
        // length.
        EXPECT_EQ(deflated.entry.compression_method, 0);
        EXPECT_EQ(deflated.size, 1000u);
        EXPECT_TRUE(deflated.data == input);
        // Bit 0 of the internal attributes is the text flag; random bytes leave it clear.
        EXPECT_EQ(deflated.entry.internal_file_attributes, 0);
    }
}

TEST(DeflateBlocks, storedEntryKeepsTheTextFlagOfItsBytes) {
    const Bytes input = {'h', 'e', 'l', 'l', 'o'};
    const Deflated deflated = deflateBytes(input, 6);
    EXPECT_EQ(deflated.entry.compression_method, 0);
    EXPECT_TRUE(deflated.data == input);
    // A stored entry still gets the text flag, because "hello" has only text bytes.
    EXPECT_EQ(deflated.entry.internal_file_attributes, 1);
}

TEST(DeflateBlocks, emptyFileIsStoredEntryOfNoBytes) {
    const Deflated deflated = deflateBytes({}, 6);
    EXPECT_EQ(deflated.entry.compression_method, 0);
    EXPECT_EQ(deflated.size, 0u);
    EXPECT_TRUE(deflated.data.empty());
}

TEST(DeflateBlocks, randomDataPastTheWindowIsStoredBlocks) {
    const Bytes input = randomBytes(100000, 22);
    for (int level : {1, 6, 9}) {
        SCOPED_TRACE(level);
        const Deflated deflated = deflateBytes(input, level);
        EXPECT_EQ(deflated.entry.compression_method, 8);
        const ParsedDeflate parsed = parseDeflate(deflated.data);
        EXPECT_TRUE(parsed.output == input);
        // Chance 3-byte matches make a block of 32767 items cover a little more than 32767 bytes.
        ASSERT_EQ(parsed.blocks.size(), 4u);
        for (std::size_t i = 0; i < parsed.blocks.size(); ++i) {
            EXPECT_EQ(parsed.blocks[i].type, deflate_format::STORED_BLOCK);
            EXPECT_EQ(parsed.blocks[i].final, i + 1 == parsed.blocks.size());
            if (i + 1 < parsed.blocks.size()) {
                // Each item covers at least one byte, so a block that ends after 32767 items holds
                // at least 32767 bytes.
                EXPECT_GE(parsed.blocks[i].storedLength, 32767u);
            }
        }
        EXPECT_EQ(deflated.size, deflated.data.size());
    }
}

TEST(DeflateBlocks, blockEndsAfter32767Items) {
    // Matches of 258 bytes at level 1, so 32767 items come long after the window has slid.
    const Bytes input(32767u * 258u + 5000u, 'z');
    const Deflated deflated = deflateBytes(input, 1);
    const ParsedDeflate parsed = parseDeflate(deflated.data);
    EXPECT_TRUE(parsed.output == input);
    ASSERT_EQ(parsed.blocks.size(), 2u);
    EXPECT_EQ(parsed.blocks[0].tokens.size(), 32767u);
    EXPECT_FALSE(parsed.blocks[0].final);
    EXPECT_TRUE(parsed.blocks[1].final);
}

TEST(DeflateBlocks, shortInputUsesTheFixedCodes) {
    const Bytes input = {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'};
    const Deflated deflated = deflateBytes(input, 6);
    const ParsedDeflate parsed = parseDeflate(deflated.data);
    ASSERT_EQ(parsed.blocks.size(), 1u);
    EXPECT_EQ(parsed.blocks[0].type, deflate_format::STATIC_TREES);
    EXPECT_TRUE(parsed.output == input);
}

TEST(DeflateBlocks, longTextUsesDynamicCodesAndEndsByteAligned) {
    const Bytes input = textBytes(100000, 24);
    const Deflated deflated = deflateBytes(input, 9);
    const ParsedDeflate parsed = parseDeflate(deflated.data);  // rejects any byte after the final block
    EXPECT_TRUE(parsed.output == input);
    for (const DeflateBlock& block : parsed.blocks) EXPECT_EQ(block.type, deflate_format::DYN_TREES);
    // The reported size matches the stream bytes exactly, with nothing past the final block.
    EXPECT_EQ(deflated.size, deflated.data.size());
}

// 400 text bytes, 100 bytes from 129-228 and one more byte, with no 3-byte string twice, so that
// every byte is a literal: the file is text while its binary literals are at most a quarter.
Bytes literalsOnly(std::uint8_t last) {
    Bytes bytes;
    for (unsigned i = 0; i < 200; ++i) {
        bytes.push_back(std::uint8_t('a' + i % 26));
        bytes.push_back(std::uint8_t('A' + i / 26));
    }
    for (unsigned i = 0; i < 100; ++i) bytes.push_back(std::uint8_t(129 + i));
    bytes.push_back(last);
    return bytes;
}

TEST(DeflateBlocks, textFlagComesFromTheFirstBlocksLiterals) {
    struct Case {
        const char* name;
        Bytes input;
        std::uint16_t text;
    };
    // With 400 text bytes, at most 100 binary ones still count as text, and literalsOnly already
    // holds 100. A last byte of 6 or 128 makes 101 binary bytes, so the flag is 0, while 7 and 127
    // are text bytes, so the flag stays 1.
    const Case cases[] = {
        {"plain text", textBytes(5000, 26), 1},
        {"random bytes", randomBytes(5000, 27), 0},
        {"a quarter binary, then 6", literalsOnly(6), 0},
        {"a quarter binary, then 7", literalsOnly(7), 1},
        {"a quarter binary, then 127", literalsOnly(127), 1},
        {"a quarter binary, then 128", literalsOnly(128), 0},
        {"text first, binary past the first block", [] {
             // Random letters: about one item a byte, so the first block ends inside them.
             Bytes bytes = randomBytes(60000, 29);
             // Mapped onto letters, so the first 60000 bytes are text.
             for (std::uint8_t& b : bytes) b = std::uint8_t('a' + b % 26);
             // A binary tail past the first block does not clear the flag, because only the first
             // block's literals are counted.
             const Bytes tail = randomBytes(200000, 30);
             bytes.insert(bytes.end(), tail.begin(), tail.end());
             return bytes;
         }(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deflateBytes(c.input, 6).entry.internal_file_attributes, c.text);
    }
}

TEST(DeflateBlocks, textFlagAlreadySetByTheWriterIsKept) {
    zip::Deflater deflater;
    const Bytes input = randomBytes(5000, 28);
    MemoryStreams streams(input);
    zip::DeflateEntry entry;
    entry.internal_file_attributes = 1;
    // The flag is preset to 1 before deflating random bytes, which would otherwise give 0.
    deflater.deflate(streams, 6, entry);
    EXPECT_EQ(entry.internal_file_attributes, 1);
}

}  // namespace
