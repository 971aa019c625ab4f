// The old methods (shrink, reduce, implode): the outside archives of the shared fixtures, the
// variants that only our test encoders make (checked by unzip where it decodes the method),
// reduce streams checked by hand, and a table of corrupt streams that each stop as corrupt data.

#include "CraftedArchive.h"
#include "OldMethodEncoders.h"

#include "support/TempFolder.h"
#include "zip/LgUnZip.h"
#include "zip/ZipConst.h"
#include "zip/ZipCrypt.h"
#include "zip/ZipExplode.h"
#include "zip/ZipOldMethods.h"
#include "zip/ZipUnreduce.h"
#include "zip/ZipUnshrink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace crafted;
using oldmethods::BitSink;
using zip::OldMethodResult;

const std::string zipTool = LEDGROVE_BIN_DIR "/ziptool";
const std::string legacyFolder = LEDGROVE_SHARED_FIXTURES "/zip-legacy";

constexpr std::uint16_t Shrunk = zipconst::MethodShrunk;
constexpr std::uint16_t Imploded = zipconst::MethodImploded;
constexpr std::uint16_t reducedWithFactor(unsigned factor) {
    return static_cast<std::uint16_t>(zipconst::MethodReduced1 + factor - reduce_format::MinFactor);
}

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// More output than a row may give: the decoder wrote past what its data hold.
struct OutputPastTheCap : std::runtime_error {
    OutputPastTheCap() : std::runtime_error("the decoder wrote past the cap") {}
};

// The compressed bytes in pieces of at most `piece` bytes; what is decoded, up to a cap.
class Pieces : public zip::InflateInput, public zip::InflateOutput {
public:
    Pieces(const Bytes& stream, std::size_t piece, std::size_t cap) : stream_(stream), piece_(piece), cap_(cap) {}
    std::size_t nextPiece(const std::uint8_t*& data) override {
        const std::size_t n = std::min(piece_, stream_.size() - position_);
        data = stream_.data() + position_;
        position_ += n;
        return n;
    }
    void deliver(const std::uint8_t* data, std::size_t size) override {
        if (out.size() + size > cap_) throw OutputPastTheCap();
        out.insert(out.end(), data, data + size);
    }
    Bytes out;

private:
    const Bytes& stream_;
    std::size_t piece_;
    std::size_t cap_;
    std::size_t position_ = 0;
};

struct Decoded {
    OldMethodResult result;
    Bytes data;
};

Decoded decode(std::uint16_t method, std::uint16_t flags, const Bytes& stream, std::uint64_t size,
               std::size_t piece = SIZE_MAX, std::size_t cap = 1 << 20) {
    Pieces pieces(stream, piece, cap);
    const OldMethodResult result = zip::decodeOldMethod(pieces, pieces, method, flags, stream.size(), size);
    return {result, pieces.out};
}

// Extracts archive.zip of the folder into dest/ with every file extracted and every bad CRC
// reported as one line.
std::vector<std::string> extract(const TempFolder& folder, const Bytes& bytes, const std::string& password = "") {
    folder.write("archive.zip", asText(bytes));
    TLgUnZip zip;
    zip.SetZipName(folder.file("archive.zip"));
    zip.SetDestDir(folder.file("dest"));
    zip.DoAll = true;
    zip.OverwriteMode = Always;
    zip.Password = password;
    std::vector<std::string> events;
    zip.OnEndUnZip = [&](TLgUnZip& z, int i, const std::string&) { events.push_back("end " + z.Entry(i).fullName()); };
    zip.OnBadCRC = [&](TLgUnZip& z, std::uint32_t, std::uint32_t, int i) {
        events.push_back("badcrc " + z.Entry(i).fullName());
    };
    zip.OnSkippingFile = [&](TLgUnZip& z, TSkipReason reason, const std::string&, int i) {
        events.push_back("skip " + std::to_string(reason) + " " + z.Entry(i).fullName());
    };
    zip.UnZip();
    return events;
}

// Every file below dest/ with its bytes.
std::map<std::string, std::string> extracted(const TempFolder& folder) {
    std::map<std::string, std::string> found;
    for (const auto& [name, bytes] : folder.snapshot()) {
        if (name.starts_with("dest/")) found[name.substr(5)] = bytes;
    }
    return found;
}

// ---- The outside archives ----

struct LegacyArchive {
    std::string file;
    std::map<std::string, std::uintmax_t> sizes;
    bool unzipDecodes;  // unzip has no reduce decoder
};

const std::map<std::string, std::uintmax_t> threeFiles = {
    {"TESTDAT1.TXT", 2009}, {"TESTDAT2.TXT", 469}, {"TESTDAT3.TXT", 81410}};

class LegacyArchives : public testing::TestWithParam<LegacyArchive> {};

TEST_P(LegacyArchives, extractWithEveryCrcAndSizeMatchingAndAsUnzipDoes) {
    const LegacyArchive& c = GetParam();
    const std::string archive = legacyFolder + "/" + c.file;
    if (!std::filesystem::exists(archive)) GTEST_SKIP() << "no old-method archives in " << legacyFolder;
    TempFolder folder;
    int code = -1;
    // ziptool fails when an entry's CRC or size does not match.
    const std::string errors =
        runCommand("'" + zipTool + "' extract '" + archive + "' '" + folder.file("ours") + "' 2>&1", &code);
    EXPECT_EQ(code, 0) << errors;
    std::map<std::string, std::uintmax_t> sizes;
    std::error_code none;
    for (const auto& file : std::filesystem::directory_iterator(folder.file("ours"), none)) {
        const std::string name = file.path().filename().string();
        if (file.is_regular_file() && !name.starts_with('.')) sizes[name] = file.file_size();
    }
    EXPECT_EQ(sizes, c.sizes);

    if (!c.unzipDecodes) return;
    if (!haveCommand("unzip")) GTEST_SKIP() << "Info-ZIP unzip is not installed";
    runCommand("unzip -q '" + archive + "' -d '" + folder.file("theirs") + "'", &code);
    ASSERT_EQ(code, 0);
    runCommand("diff -r '" + folder.file("ours") + "' '" + folder.file("theirs") + "'", &code);
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(OldMethods, LegacyArchives,
                         testing::Values(LegacyArchive{"implode-1.zip", {{"first.txt", 1092}}, true},
                                         LegacyArchive{"implode-3.zip", threeFiles, true},
                                         LegacyArchive{"shrink-1.zip", {{"FIRST.TXT", 1092}}, true},
                                         LegacyArchive{"shrink-3.zip", threeFiles, true},
                                         LegacyArchive{"reduce-1.zip", {{"first.txt", 1092}}, false},
                                         LegacyArchive{"reduce-3.zip", threeFiles, false}),
                         [](const testing::TestParamInfo<LegacyArchive>& info) {
                             std::string name = info.param.file.substr(0, info.param.file.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// ---- Our encoders' variants ----

struct Variant {
    std::string name;
    std::uint16_t method;
    std::uint16_t flags;
    std::function<Bytes(const Bytes&)> encode;
};

Variant implodeVariant(bool largeDictionary, bool literalTree) {
    return {std::string(largeDictionary ? "implode8k" : "implode4k") + (literalTree ? "ThreeTrees" : "TwoTrees"), Imploded,
            oldmethods::implodeFlags(largeDictionary, literalTree),
            [=](const Bytes& data) { return oldmethods::implode(data, largeDictionary, literalTree); }};
}
const Variant shrinkVariant{"shrink", Shrunk, 0, [](const Bytes& data) { return oldmethods::shrink(data); }};
Variant reduceVariant(unsigned factor, unsigned maxFollowers = reduce_format::MaxFollowers) {
    return {"reduceFactor" + std::to_string(factor) + "Followers" + std::to_string(maxFollowers),
            reducedWithFactor(factor), 0,
            [=](const Bytes& data) { return oldmethods::reduce(data, factor, maxFollowers); }};
}

const std::vector<Variant> unzipVariants = {implodeVariant(false, false), implodeVariant(false, true),
                                            implodeVariant(true, false),  implodeVariant(true, true),
                                            shrinkVariant};

std::vector<Variant> allVariants() {
    std::vector<Variant> all = unzipVariants;
    for (unsigned factor = reduce_format::MinFactor; factor <= reduce_format::MaxFactor; ++factor)
        all.push_back(reduceVariant(factor));
    all.push_back(reduceVariant(2, 1));
    all.push_back(reduceVariant(3, 5));
    return all;
}

// Text, noise, long runs with the byte 144 in them (long matches, the DLE escape), text long
// enough to fill the shrink table, and single bytes.
std::vector<CorpusFile> variantInputs() {
    Bytes runs;
    for (int i = 0; i < 40; ++i) {
        runs.insert(runs.end(), 50u + 37u * i, static_cast<std::uint8_t>(i % 3 == 0 ? reduce_format::DLE : 'a' + i));
        runs.push_back(static_cast<std::uint8_t>(i));
    }
    return {{"text.txt", textBytes(20000, 31)},
            {"noise.bin", randomBytes(3000, 32)},
            {"runs.bin", runs},
            {"long.txt", textBytes(120000, 33)},
            {"one.txt", {'x'}}};
}

TEST(OldMethodRoundTrip, decodersGiveBackWhatTheEncodersMade) {
    const std::vector<CorpusFile> inputs = variantInputs();
    for (const Variant& variant : allVariants()) {
        for (const CorpusFile& input : inputs) {
            SCOPED_TRACE(variant.name + " " + input.name);
            const Bytes stream = variant.encode(input.data);
            // Whole, and a byte at a time, so that every refill meets a piece boundary.
            for (std::size_t piece : {SIZE_MAX, std::size_t{1}}) {
                const Decoded decoded = decode(variant.method, variant.flags, stream, input.data.size(), piece);
                EXPECT_EQ(decoded.result, OldMethodResult::Ok) << zip::describe(decoded.result);
                EXPECT_TRUE(decoded.data == input.data);
            }
        }
    }
}

class OutsideDecoder : public testing::Test {
protected:
    void SetUp() override {
        if (!haveCommand("unzip")) GTEST_SKIP() << "Info-ZIP unzip is not installed";
    }

    // unzip tests the archive, and it and ziptool extract it to the same bytes as `expected`.
    void expectBothExtract(const Bytes& zipBytes, const std::map<std::string, std::string>& expected) {
        folder.write("archive.zip", asText(zipBytes));
        int code = -1;
        const std::string tested = runCommand("cd '" + folder.path() + "' && unzip -t archive.zip", &code);
        EXPECT_EQ(code, 0) << tested;
        runCommand("cd '" + folder.path() + "' && rm -rf ours theirs && unzip -q archive.zip -d theirs", &code);
        ASSERT_EQ(code, 0);
        const std::string errors =
            runCommand("cd '" + folder.path() + "' && '" + zipTool + "' extract archive.zip ours 2>&1", &code);
        EXPECT_EQ(code, 0) << errors;
        for (const auto& [name, bytes] : expected) {
            EXPECT_EQ(folder.read("ours/" + name).value_or("missing"), bytes) << name;
            EXPECT_EQ(folder.read("theirs/" + name).value_or("missing"), bytes) << name;
        }
    }

    TempFolder folder;
};

TEST_F(OutsideDecoder, implodeAndShrinkVariantsExtractAsUnzipDoes) {
    const std::vector<CorpusFile> inputs = variantInputs();
    // Codes of at most 13 bits: the long text sends more codes than the table holds, so its
    // table fills and clears its leaves, and the freed codes are used again.
    const CorpusFile& longText = inputs[3];
    ASSERT_GT(oldmethods::shrink(longText.data).size() * 8 / shrink_format::MaxCodeBits,
              shrink_format::Codes - shrink_format::FirstFreeCode);
    for (const Variant& variant : unzipVariants) {
        SCOPED_TRACE(variant.name);
        std::vector<Record> records;
        std::map<std::string, std::string> expected;
        for (const CorpusFile& input : inputs) {
            const std::string plain = text(input.data);
            records.push_back(compressedRecord({input.name, plain, variant.method}, variant.flags, variant.encode(input.data)));
            expected[input.name] = plain;
        }
        expectBothExtract(archive(records), expected);
    }
}

TEST_F(OutsideDecoder, implodedEntryAbove200000CompressedBytesExtractsAsUnzipDoes) {
    const Bytes noise = randomBytes(240000, 34);
    const Bytes stream = oldmethods::implode(noise, true, false);
    ASSERT_GT(stream.size(), implode_format::LargeEntryCompressedSize);
    expectBothExtract(archive({compressedRecord({"big.bin", text(noise), Imploded}, oldmethods::implodeFlags(true, false), stream)}),
                      {{"big.bin", text(noise)}});
}

// A tree of 64 codes of 6 bits: its codes count down from all ones, so symbol s has the
// code 63 - s.
BitSink& flatTree(BitSink& w) {
    w.put(4 - 1, 8);                                                 // four bytes follow
    for (int i = 0; i < 4; ++i) w.put((16 - 1) << 4 | (6 - 1), 8);  // each 16 codes of 6 bits
    return w;
}
// Two trees (length, distance) for a 4 KB dictionary.
BitSink flatImplodeTrees() {
    BitSink w;
    return flatTree(flatTree(w));
}
void sendFlatCode(BitSink& w, unsigned symbol) {
    const unsigned code = 63 - symbol;
    for (unsigned i = 6; i-- > 0;) w.put(code >> i, 1);
}

// A match of 4 bytes at distance 3 before any byte, then the literal 'a'.
Bytes implodedMatchBeforeTheStart() {
    BitSink w = flatImplodeTrees();
    w.put(0, 1).put(3 - 1, 6);  // a match; the low six bits of the distance less one
    sendFlatCode(w, 0);                        // the distance's high bits
    sendFlatCode(w, 4 - implode_format::MinMatchTwoTrees);
    w.put(1, 1).put('a', 8);
    return w.out;
}

TEST_F(OutsideDecoder, implodedMatchBeforeTheDataStartGivesZeros) {
    const std::string zerosThenA("\0\0\0\0a", 5);
    expectBothExtract(archive({compressedRecord({"zeros.bin", zerosThenA, Imploded}, 0, implodedMatchBeforeTheStart())}),
                      {{"zeros.bin", zerosThenA}});
}

TEST(OldMethodExtraction, eachEntryStartsFromAClearedWindow) {
    const std::string zerosThenA("\0\0\0\0a", 5);
    // Factor 1, no follower sets: DLE, a length of 4 and a distance of 3, then 'a'.
    BitSink reduced;
    for (int set = 0; set < 256; ++set) reduced.put(0, reduce_format::FollowerCountBits);
    for (unsigned byte : {unsigned{reduce_format::DLE}, 4u - reduce_format::MinMatch, 3u - 1, unsigned{'a'}})
        reduced.put(byte, 8);
    const std::string before(5000, 'q');
    TempFolder folder;
    const std::vector<std::string> events = extract(
        folder, archive({compressedRecord({"first.txt", before, Imploded}, 0, oldmethods::implode(bytesOf(before), false, false)),
                         compressedRecord({"imploded.bin", zerosThenA, Imploded}, 0, implodedMatchBeforeTheStart()),
                         compressedRecord({"second.txt", before, reducedWithFactor(1)}, 0,
                                          oldmethods::reduce(bytesOf(before), 1)),
                         compressedRecord({"reduced.bin", zerosThenA, reducedWithFactor(1)}, 0, reduced.out)}));
    EXPECT_EQ(events, (std::vector<std::string>{"end first.txt", "end imploded.bin", "end second.txt", "end reduced.bin"}));
    EXPECT_EQ(extracted(folder), (std::map<std::string, std::string>{
                                     {"first.txt", before}, {"imploded.bin", zerosThenA}, {"second.txt", before},
                                     {"reduced.bin", zerosThenA}}));
}

TEST(OldMethodExtraction, encryptedOldMethodEntriesAreDecryptedOnTheWay) {
    const Bytes data = textBytes(30000, 35);
    std::vector<Record> records;
    for (const Variant& variant : {implodeVariant(true, true), shrinkVariant, reduceVariant(4)})
        records.push_back(compressedRecord({variant.name, text(data), variant.method, "secret"}, variant.flags,
                                           variant.encode(data)));
    TempFolder folder;
    EXPECT_EQ(extract(folder, archive(records), "secret"),
              (std::vector<std::string>{"end implode8kThreeTrees", "end shrink", "end reduceFactor4Followers32"}));
    for (const Record& r : records) EXPECT_EQ(extracted(folder)[r.entry.name], text(data)) << r.entry.name;
}

// ---- Reduce, checked by hand ----

// Follower sets from byte 255 down to 0: a 6-bit count, then the followers; the sets not
// given are empty.
BitSink followerSets(const std::map<unsigned, std::string>& sets) {
    BitSink w;
    for (unsigned byte = 256; byte-- > 0;) {
        const auto set = sets.find(byte);
        const std::string followers = set == sets.end() ? std::string() : set->second;
        w.put(static_cast<unsigned>(followers.size()), reduce_format::FollowerCountBits);
        for (char follower : followers) w.put(static_cast<std::uint8_t>(follower), 8);
    }
    return w;
}
// Bytes sent raw after bytes whose follower sets are empty.
BitSink& raw(BitSink& w, const std::string& bytes) {
    for (char byte : bytes) w.put(static_cast<std::uint8_t>(byte), 8);
    return w;
}

struct ReduceCase {
    std::string name;
    unsigned factor;
    std::function<Bytes()> stream;
    std::string output;
};

std::string pattern(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return bytes;
}

const std::string dle(1, static_cast<char>(reduce_format::DLE));

class ReduceByHand : public testing::TestWithParam<ReduceCase> {};

TEST_P(ReduceByHand, decodesToItsBytes) {
    const ReduceCase& c = GetParam();
    const Decoded decoded = decode(reducedWithFactor(c.factor), 0, c.stream(), c.output.size());
    EXPECT_EQ(decoded.result, OldMethodResult::Ok) << zip::describe(decoded.result);
    EXPECT_EQ(text(decoded.data), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    OldMethods, ReduceByHand,
    testing::Values(
        ReduceCase{"rawBytes", 1, [] { BitSink w = followerSets({}); return raw(w, "abc").out; }, "abc"},
        ReduceCase{"dleFollowedByZeroIsTheByte144", 2,
                   [] { BitSink w = followerSets({}); return raw(w, "x" + dle + std::string(1, '\0') + "y").out; },
                   "x" + dle + "y"},
        // Factor 1: the byte after DLE holds the length less 3 in its low 7 bits; the next byte
        // is the distance less one.
        ReduceCase{"matchWithFactor1", 1, [] { BitSink w = followerSets({}); return raw(w, "abcd" + dle + "\x01\x03").out; },
                   "abcdabcd"},
        // Factor 2: a length field of all ones (63) takes the next byte too: 63 + 10 + 3 bytes.
        ReduceCase{"fullLengthFieldAddsTheNextByte", 2,
                   [] {
                       BitSink w = followerSets({});
                       return raw(w, "z" + dle + std::string("\x3F\x0A\x00", 3)).out;
                   },
                   std::string(77, 'z')},
        // Factor 3: the bits above the 5-bit length field are the distance's high byte: 256 + 43 + 1.
        ReduceCase{"distanceHighBitsWithFactor3", 3,
                   [] {
                       BitSink w = followerSets({});
                       return raw(w, pattern(300) + dle + "\x22\x2B").out;
                   },
                   pattern(300) + pattern(5)},
        // Factor 4: a distance of 15 * 256 + 255 + 1 = 4096 reaches the first byte.
        ReduceCase{"factor4ReachesBack4096", 4,
                   [] {
                       BitSink w = followerSets({});
                       return raw(w, pattern(4096) + dle + "\xF1\xFF").out;
                   },
                   pattern(4096) + pattern(4)},
        // After 'a' a 0 bit takes an index of 2 bits into its three followers; after 'e' a 1
        // bit sends a byte raw although 'e' has a follower.
        ReduceCase{"followerIndexAndRawEscape", 1,
                   [] {
                       BitSink w = followerSets({{'a', "bcd"}, {'e', "f"}});
                       raw(w, "a").put(0, 1).put(2, 2);  // 'd'
                       raw(w, "e").put(1, 1);
                       return raw(w, "g").out;
                   },
                   "adeg"},
        // A match that runs past the entry's size stops at it.
        ReduceCase{"matchStopsAtTheEntrySize", 1,
                   [] { BitSink w = followerSets({}); return raw(w, "ab" + dle + "\x07\x01").out; }, "ababab"}),
    [](const testing::TestParamInfo<ReduceCase>& info) { return info.param.name; });

// ---- Corrupt streams ----

struct CorruptCase {
    std::string name;
    std::uint16_t method;
    std::uint16_t flags;
    std::function<Bytes()> stream;
    OldMethodResult result;
    std::string output;  // what comes out before the decoder stops
};
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

// Codes of a shrunk stream at their widths.
struct ShrinkCodes {
    BitSink w;
    unsigned width = shrink_format::InitialCodeBits;
    ShrinkCodes& code(unsigned value) {
        w.put(value, width);
        return *this;
    }
    ShrinkCodes& widen() {
        code(shrink_format::ControlCode).code(shrink_format::Widen);
        ++width;
        return *this;
    }
    ShrinkCodes& clear() { return code(shrink_format::ControlCode).code(shrink_format::PartialClear); }
};

class CorruptOldStream : public testing::TestWithParam<CorruptCase> {};

// Every stream claims 4 GB less one byte, so only the data can end the decoding.
constexpr std::uint32_t ClaimedSize = 0xFFFFFFFF;

TEST_P(CorruptOldStream, stopsAsCorruptDataWithBoundedOutputAndLeavesNoFile) {
    const CorruptCase& c = GetParam();
    const Bytes stream = c.stream();
    for (std::size_t piece : {SIZE_MAX, std::size_t{1}}) {
        const Decoded decoded = decode(c.method, c.flags, stream, ClaimedSize, piece, c.output.size());
        EXPECT_EQ(decoded.result, c.result) << zip::describe(decoded.result);
        EXPECT_EQ(text(decoded.data), c.output);
    }
    TempFolder folder;
    Record r = compressedRecord({"a.txt", c.output, c.method}, c.flags, stream);
    r.uncompressedSize = ClaimedSize;
    EXPECT_EQ(extract(folder, archive({r})), std::vector<std::string>{"badcrc a.txt"});
    EXPECT_TRUE(extracted(folder).empty());
}

INSTANTIATE_TEST_SUITE_P(
    OldMethods, CorruptOldStream,
    testing::Values(
        CorruptCase{"shrinkCodeWidthAbove13", Shrunk, 0,
                    [] { return ShrinkCodes().code('a').widen().widen().widen().widen().widen().w.out; },
                    OldMethodResult::CodeTooWide, "a"},
        CorruptCase{"shrinkCodeAbove255BeforeAnyString", Shrunk, 0,
                    [] { return ShrinkCodes().code(shrink_format::FirstFreeCode).w.out; },
                    OldMethodResult::CodeBeforeString, ""},
        CorruptCase{"shrinkFreeCodeOtherThanTheNext", Shrunk, 0,
                    [] { return ShrinkCodes().code('a').code('b').code(300).w.out; }, OldMethodResult::FreeCodeNotNext,
                    "ab"},
        // "ab" becomes code 257 and "ba" 258; the clear frees both, so the next 257 is the
        // code about to be assigned, "ab" + "a", and is assigned with itself as its prefix.
        CorruptCase{"shrinkChainThatLoops", Shrunk, 0,
                    [] { return ShrinkCodes().code('a').code('b').code(257).clear().code(257).code(257).w.out; },
                    OldMethodResult::ChainTooLong, "abababa"},
        CorruptCase{"reduceFollowerCountAbove32", reducedWithFactor(1), 0,
                    [] { return BitSink().put(reduce_format::MaxFollowers + 1, reduce_format::FollowerCountBits).out; },
                    OldMethodResult::TooManyFollowers, ""},
        // The set of byte 0, where decoding starts, holds three bytes; index 3 is past it.
        CorruptCase{"reduceIndexPastTheFollowerSet", reducedWithFactor(2), 0,
                    [] { return followerSets({{0, "xyz"}}).put(0, 1).put(3, 2).out; },
                    OldMethodResult::FollowerIndexOutOfRange, ""},
        CorruptCase{"reduceNeedsBitsPastTheData", reducedWithFactor(3), 0,
                    [] {
                        BitSink w = followerSets({});
                        return raw(w, "abc").out;
                    },
                    OldMethodResult::EndOfInput, ""},
        CorruptCase{"explodeNeedsBitsPastTheData", Imploded, 0,
                    [] { return oldmethods::implode(bytesOf("hello"), false, false); }, OldMethodResult::EndOfInput, ""},
        CorruptCase{"explodeTreeShortOfItsCodes", Imploded, 0,
                    [] {
                        BitSink w;
                        w.put(4 - 1, 8);
                        for (int i = 0; i < 3; ++i) w.put((16 - 1) << 4 | (6 - 1), 8);
                        return w.put((15 - 1) << 4 | (6 - 1), 8).out;  // 63 codes of 64
                    },
                    OldMethodResult::BadTreeDescription, ""},
        CorruptCase{"explodeOverSubscribedTree", Imploded, 0,
                    [] {
                        BitSink w;
                        w.put(4 - 1, 8);
                        for (int i = 0; i < 4; ++i) w.put((16 - 1) << 4 | (1 - 1), 8);  // 64 codes of one bit
                        return w.out;
                    },
                    OldMethodResult::OverSubscribedTree, ""},
        // The distance tree gives 6 bits to 63 codes and 7 bits to the last, which leaves one
        // 7-bit code unassigned: seven zero bits, read inverted.
        CorruptCase{"explodeCodeThatTheTreeDoesNotAssign", Imploded, 0,
                    [] {
                        BitSink w;
                        flatTree(w).put(5 - 1, 8);
                        for (int i = 0; i < 3; ++i) w.put((16 - 1) << 4 | (6 - 1), 8);
                        w.put((15 - 1) << 4 | (6 - 1), 8).put((1 - 1) << 4 | (7 - 1), 8);
                        return w.put(0, 1).put(0, 6).put(0, 7).out;  // a match, its low bits, the code
                    },
                    OldMethodResult::InvalidCode, ""}),
    [](const testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

}  // namespace
