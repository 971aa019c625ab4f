// Inflate against the streams of outside compressors, on crafted valid edge streams, and on a
// table of crafted invalid streams that must each stop with their error.

#include "DeflateTestSupport.h"

#include "support/TempFolder.h"
#include "zip/ZipInflate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using zip::InflateResult;

// The project's own command-line tool, found in the build's binary folder.
const std::string zipTool = LEDGROVE_BIN_DIR "/ziptool";

// Writes a deflate stream field by field: numbers least significant bit first, Huffman codes
// most significant bit first, as RFC 1951 sends them.
class BitWriter {
public:
    // Extra bits and header fields: bit 0 of `value` is written first.
    BitWriter& bits(unsigned value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) put((value >> i) & 1);
        return *this;
    }
    // Huffman codes: the top bit of the `length`-bit code is written first.
    BitWriter& code(unsigned value, unsigned length) {
        for (unsigned i = length; i-- > 0;) put((value >> i) & 1);
        return *this;
    }
    BitWriter& header(bool last, unsigned type) { return bits(last, 1).bits(type, 2); }
    // Pads the current byte with zero bits. Stored-block LEN/NLEN and raw bytes must start on a
    // byte boundary.
    BitWriter& align() {
        while (used_ != 0) put(0);
        return *this;
    }
    BitWriter& bytes(const std::string& text) {
        align();
        out_.insert(out_.end(), text.begin(), text.end());
        return *this;
    }
    // Fixed code of a literal/length symbol; a fixed distance code is five bits.
    BitWriter& fixed(unsigned symbol) {
        // Fixed literal/length codes: 0-143 take 8 bits from 0x30, 144-255 take 9 bits from 0x190,
        // 256-279 take 7 bits from 0, and 280-287 take 8 bits from 0xC0. For example, 'a' (97)
        // becomes 0x91 in 8 bits, and 285 becomes 0xC5.
        if (symbol < 144) return code(0x30 + symbol, 8);
        if (symbol < 256) return code(0x190 + symbol - 144, 9);
        if (symbol < 280) return code(symbol - 256, 7);
        return code(0xC0 + symbol - 280, 8);
    }
    BitWriter& distance(unsigned code5) { return code(code5, 5); }
    Bytes done() const { return out_; }

private:
    // Bits fill each byte from its least significant bit. A new byte is appended only when the
    // previous one has all 8 bits.
    void put(unsigned bit) {
        if (used_ == 0) out_.push_back(0);
        out_.back() |= static_cast<std::uint8_t>(bit << used_);
        // Counts 0 to 7, so 0 means the next bit starts a new byte.
        used_ = (used_ + 1) & 7;
    }
    Bytes out_;
    unsigned used_ = 0;
};

// A dynamic block header whose code-length code gives 2-bit codes to the symbols 0, 1, 16 and
// 18 (codes 00, 01, 10, 11), with HLIT + HDIST lengths to follow.
BitWriter dynamicHeader(unsigned literalCount, unsigned distanceCount) {
    BitWriter w;
    // HLIT and HDIST are sent minus 257 and minus 1. HCLEN 15 means all 19 code-length lengths
    // follow.
    w.header(true, 2).bits(literalCount - 257, 5).bits(distanceCount - 1, 5).bits(19 - 4, 4);
    // The fixed order in which code-length lengths are sent.
    const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    // Canonical codes are assigned in symbol order, so with four 2-bit lengths, symbol 0 gets 00,
    // 1 gets 01, 16 gets 10 and 18 gets 11.
    for (unsigned symbol : order) w.bits(symbol == 0 || symbol == 1 || symbol == 16 || symbol == 18 ? 2 : 0, 3);
    return w;
}
// Len0 and Len1 give a length of 0 or 1, Repeat repeats the previous length, and Zeros138 writes a
// run of zero lengths.
constexpr unsigned Len0 = 0, Len1 = 1, Repeat = 2, Zeros138 = 3;  // the codes above
// Symbol 18 carries 7 extra bits holding the count minus 11, so `count` must be 11 to 138.
BitWriter& zeros(BitWriter& w, unsigned count) { return w.code(Zeros138, 2).bits(count - 11, 7); }

struct StreamCase {
    std::string name;
    std::function<Bytes()> stream;
    InflateResult result;
    std::string output;  // for the valid ones
};

// Stored cases: NLEN 0x1234 is not the one's complement of LEN 5, while 0xFFFA is, but only 3 of
// the 5 bytes follow. LEN 0 with NLEN 0xFFFF is a valid empty block. In repeatWithNoLengthBefore,
// symbol 16 comes first, with 2 extra bits of 0 meaning three repeats, when there is no earlier
// length to copy.
std::vector<StreamCase> craftedStreams() {
    // In the fixed cases, symbol 257 is a length of 3 and distance code 1 a distance of 2. After a
    // lone 'a' that reaches before the output. After "ab" ended in an earlier block it copies
    // "aba", giving "ababa". Symbol 286 and distance code 30 exist in the fixed codes but are
    // never valid. An HLIT field of 30 asks for 287 literal codes and an HDIST of 30 for 31
    // distance codes, each one past its limit.
    return {
        {"emptyInput", [] { return Bytes{}; }, InflateResult::EndOfInput, ""},
        {"blockType3", [] { return BitWriter().header(true, 3).done(); }, InflateResult::BadBlockType, ""},
        {"storedLengthMismatch",
         [] { return BitWriter().header(true, 0).align().bits(5, 16).bits(0x1234, 16).bytes("hello").done(); },
         InflateResult::StoredLengthMismatch, ""},
        {"storedBlockCutShort",
         [] { return BitWriter().header(true, 0).align().bits(5, 16).bits(0xFFFA, 16).bytes("hel").done(); },
         InflateResult::EndOfInput, ""},
        {"emptyStoredBlock", [] { return BitWriter().header(true, 0).align().bits(0, 16).bits(0xFFFF, 16).done(); },
         InflateResult::Ok, ""},
        {"fixedLiteralsWithoutEndCode", [] { return BitWriter().header(true, 1).fixed('a').fixed('b').done(); },
         InflateResult::EndOfInput, ""},
        {"distanceBeforeTheFirstByte",
         [] { return BitWriter().header(true, 1).fixed('a').fixed(257).distance(1).fixed(256).done(); },
         InflateResult::DistanceTooFar, ""},
        {"distanceIntoAnEarlierBlock",
         [] {
             return BitWriter().header(false, 1).fixed('a').fixed('b').fixed(256).header(true, 1).fixed(257)
                 .distance(1).fixed(256).done();
         },
         InflateResult::Ok, "ababa"},
        {"fixedLengthCode286", [] { return BitWriter().header(true, 1).fixed('a').fixed(286).done(); },
         InflateResult::InvalidCode, ""},
        {"fixedDistanceCode30",
         [] { return BitWriter().header(true, 1).fixed('a').fixed(257).distance(30).fixed(256).done(); },
         InflateResult::InvalidCode, ""},
        {"tooManyLiteralCodes", [] { return BitWriter().header(true, 2).bits(30, 5).bits(0, 5).bits(0, 4).done(); },
         InflateResult::TooManyCodes, ""},
        {"tooManyDistanceCodes", [] { return BitWriter().header(true, 2).bits(0, 5).bits(30, 5).bits(0, 4).done(); },
         InflateResult::TooManyCodes, ""},
        {"overSubscribedCodeLengthCode",
         [] {
             BitWriter w;
             // HCLEN 15 sends 19 code-length lengths, and each is 1. Only two one-bit codes fit,
             // so nineteen over-subscribe the code.
             w.header(true, 2).bits(0, 5).bits(0, 5).bits(15, 4);
             for (int i = 0; i < 19; ++i) w.bits(1, 3);
             return w.done();
         },
         InflateResult::OverSubscribedCode, ""},
        {"overSubscribedLiteralCode",
         [] {
             BitWriter w = dynamicHeader(257, 1);
             // 257 literal lengths plus 1 distance length make 258, all one bit long, far more
             // than two one-bit codes allow.
             for (int i = 0; i < 258; ++i) w.code(Len1, 2);
             return w.done();
         },
         InflateResult::OverSubscribedCode, ""},
        {"repeatWithNoLengthBefore", [] { return dynamicHeader(257, 1).code(Repeat, 2).bits(0, 2).done(); },
         InflateResult::RepeatWithoutLength, ""},
        {"repeatPastTheLengths",
         [] {
             BitWriter w = dynamicHeader(257, 1);
             // Only 258 lengths are expected, and two runs of 138 zeros make 276.
             zeros(w, 138);
             return zeros(w, 138).done();
         },
         InflateResult::RepeatPastLengths, ""},
        {"noEndOfBlockCode",
         [] {
             BitWriter w = dynamicHeader(257, 1);
             // 138 + 120 = 258 zeros fill every length exactly. The end-of-block symbol 256 is
             // left with length 0.
             zeros(w, 138);
             return zeros(w, 120).done();
         },
         InflateResult::MissingEndCode, ""},
        // 'a' and end of block get one-bit codes; the distance code has no codes at all, which
        // is fine while no match needs one.
        {"noDistanceCodesAndOnlyLiterals",
         [] {
             BitWriter w = dynamicHeader(257, 1);
             // Zero lengths for symbols 0-96, then a one-bit length for 'a' (97), then zeros for
             // 98-235 and 236-255. Symbol 256 gets one bit, and the single distance length is 0.
             zeros(w, 97).code(Len1, 2);
             zeros(w, 138);
             zeros(w, 20).code(Len1, 2).code(Len0, 2);
             // Canonical order gives 'a' the code 0 and end of block the code 1, so this reads
             // 'a', 'a', then the end.
             return w.code(0, 1).code(0, 1).code(1, 1).done();
         },
         InflateResult::Ok, "aa"},
        {"matchAcrossTheWindowEnd",
         [] {
             // 32767 stored bytes, then 'y', fill 32768 bytes. Symbol 285 is a length of 258 and
             // distance code 0 a distance of 1, so 258 more 'y' follow.
             const std::string filler(32767, 'x');
             // NLEN is the low 16 bits of the complement of LEN.
             return BitWriter().header(false, 0).align().bits(32767, 16).bits(~32767u & 0xFFFF, 16).bytes(filler)
                 .header(true, 1).fixed('y').fixed(285).distance(0).fixed(256).done();
         },
         InflateResult::Ok, std::string(32767, 'x') + std::string(259, 'y')},
    };
}

class CraftedStream : public testing::TestWithParam<StreamCase> {};

TEST_P(CraftedStream, stopsWithItsErrorOrGivesItsBytes) {
    const StreamCase& c = GetParam();
    // Built once, so both piece sizes inflate the same bytes.
    const Bytes stream = c.stream();
    // Whole, and a byte at a time, so that every bit refill crosses a piece boundary.
    for (std::size_t piece : {SIZE_MAX, std::size_t{1}}) {
        const Inflated inflated = inflateBytes(stream, piece);
        EXPECT_EQ(inflated.result, c.result) << zip::describe(inflated.result) << ", pieces of " << piece;
        if (c.result == InflateResult::Ok) {
            EXPECT_EQ(std::string(inflated.data.begin(), inflated.data.end()), c.output);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Inflate, CraftedStream, testing::ValuesIn(craftedStreams()),
                         [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// The raw deflate data inside a gzip file (RFC 1952): after the header and its optional
// fields, before the CRC and size.
Bytes rawDeflateOfGzip(const std::string& gz) {
    // 18 bytes is the 10-byte header plus the 8-byte trailer, the least a gzip file can have.
    if (gz.size() < 18 || static_cast<std::uint8_t>(gz[0]) != 0x1F || static_cast<std::uint8_t>(gz[1]) != 0x8B)
        throw std::runtime_error("not a gzip file");
    // FLG bits: 4 is FEXTRA, 8 is FNAME, 16 is FCOMMENT and 2 is FHCRC. They are skipped in that
    // order, as they appear in the file.
    const int flags = static_cast<std::uint8_t>(gz[3]);
    std::size_t at = 10;
    // XLEN is little-endian, and the two bytes holding it are skipped too.
    if (flags & 4) at += 2 + (static_cast<std::uint8_t>(gz[at]) | static_cast<std::uint8_t>(gz[at + 1]) << 8);
    // The name and the comment each end at a zero byte.
    if (flags & 8) at = gz.find('\0', at) + 1;
    if (flags & 16) at = gz.find('\0', at) + 1;
    if (flags & 2) at += 2;
    // Leaves out the trailing CRC32 and ISIZE.
    return Bytes(gz.begin() + static_cast<std::ptrdiff_t>(at), gz.end() - 8);
}

class OutsideCompressors : public testing::Test {
protected:
    void SetUp() override {
        // Covers an empty input, long text, random data and one long run of a single byte.
        inputs = {
            {"empty", {}},
            {"text", textBytes(300000, 11)},
            {"incompressible", randomBytes(200000, 12)},
            {"runs", Bytes(70000, 'a')},
        };
        Bytes mixed = textBytes(50000, 13);
        for (int i = 0; i < 20; ++i) {
            // Runs of 1000, 1997, ... up to 19943 bytes of 'A' to 'T', each followed by 300 random
            // bytes.
            const Bytes run(1000u + 997u * i, static_cast<std::uint8_t>('A' + i));
            mixed.insert(mixed.end(), run.begin(), run.end());
            const Bytes noise = randomBytes(300, 14 + i);
            mixed.insert(mixed.end(), noise.begin(), noise.end());
        }
        inputs.push_back({"runsAndNoise", mixed});
        // The inputs are written to files because the outside commands read files.
        for (const CorpusFile& input : inputs) folder.write(input.name, asText(input.data));
    }

    // Compresses every input with a command that reads IN and writes a gzip file OUT, and
    // checks that each inflates to the input's bytes.
    void expectEachInflates(const std::string& command) {
        for (const CorpusFile& input : inputs) {
            SCOPED_TRACE(command + " on " + input.name);
            const std::string in = folder.file(input.name);
            const std::string out = in + ".gz";
            // A stale output from an earlier command could otherwise be read, or added to by a
            // command that appends.
            std::filesystem::remove(out);
            // One pass over the command, so a path put in is never searched for the other word.
            std::string line;
            for (std::size_t at = 0; at < command.size();) {
                if (command.compare(at, 2, "IN") == 0) {
                    // Paths are single-quoted so the shell takes them as one word.
                    line += "'" + in + "'";
                    at += 2;
                } else if (command.compare(at, 3, "OUT") == 0) {
                    line += "'" + out + "'";
                    at += 3;
                } else {
                    line += command[at++];
                }
            }
            int code = -1;
            runCommand(line, &code);
            // A failing command stops this input only; the remaining lines of the test body are
            // skipped.
            ASSERT_EQ(code, 0) << line;
            const std::optional<std::string> gz = TempFolder::readFile(out);
            ASSERT_TRUE(gz);
            // Only the raw deflate data goes to the inflater; the gzip framing is removed first.
            const Inflated inflated = inflateBytes(rawDeflateOfGzip(*gz));
            EXPECT_EQ(inflated.result, InflateResult::Ok) << zip::describe(inflated.result);
            EXPECT_TRUE(inflated.data == input.data)
                << "inflated " << inflated.data.size() << " bytes of " << input.data.size();
        }
    }

    TempFolder folder;
    std::vector<CorpusFile> inputs;
};

TEST_F(OutsideCompressors, gzipFastestAndBest) {
    if (!haveCommand("gzip")) GTEST_SKIP() << "gzip is not installed";
    expectEachInflates("gzip -1 -c IN > OUT");
    expectEachInflates("gzip -9 -c IN > OUT");
}

TEST_F(OutsideCompressors, libdeflateFastestAndBest) {
    if (!haveCommand("libdeflate-gzip")) GTEST_SKIP() << "libdeflate-gzip is not installed";
    expectEachInflates("libdeflate-gzip -1 -c IN > OUT");
    expectEachInflates("libdeflate-gzip -12 -c IN > OUT");
}

TEST_F(OutsideCompressors, pigzZopfli) {
    if (!haveCommand("pigz")) GTEST_SKIP() << "pigz is not installed";
    // pigz level 11 compresses with Zopfli.
    expectEachInflates("pigz -11 -c IN > OUT");
}

TEST_F(OutsideCompressors, sevenZipDeflate) {
    if (!haveCommand("7z")) GTEST_SKIP() << "7z is not installed";
    // 7z takes the archive name before the input, and its progress output is discarded.
    expectEachInflates("7z a -tgzip -mx9 OUT IN > /dev/null");
    expectEachInflates("7z a -tgzip -mx1 OUT IN > /dev/null");
}

// The tools end to end: our compressor at every level into our decompressor, and a bad stream
// refused with a message.
TEST(ZipToolInflate, roundTripsZipToolDeflateAtEveryLevelAndRefusesABadStream) {
    TempFolder folder;
    const Bytes text = textBytes(100000, 21);
    folder.write("in.txt", asText(text));
    // Each level is piped from deflate into inflate and compared by cmp. The shell's exit code is
    // cmp's, so 0 means the bytes came back unchanged.
    for (int level = 1; level <= 9; ++level) {
        int code = -1;
        runCommand("cd '" + folder.path() + "' && '" + zipTool + "' deflate --level " + std::to_string(level) +
                       " < in.txt | '" + zipTool + "' inflate | cmp - in.txt",
                   &code);
        EXPECT_EQ(code, 0) << "level " << level;
    }
    // Bit 0 is BFINAL = 1 and bits 1-2 are BTYPE = 3, so the byte is 7.
    folder.write("bad.bin", "\x07");  // a final block of type 3
    int code = 0;
    const std::string out =
        runCommand("cd '" + folder.path() + "' && '" + zipTool + "' inflate < bad.bin 2>&1 >/dev/null", &code);
    EXPECT_NE(code, 0);
    EXPECT_NE(out.find("invalid block type"), std::string::npos) << out;
}

}  // namespace
