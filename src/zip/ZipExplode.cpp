/*
 * Decodes one imploded entry. explode first builds the literal tree (when the flags ask for one),
 * then the length and distance trees, each through readTree and the shared table builder, and
 * stops at the first failure. It then reads items one at a time: a literal byte goes into a
 * sliding window, and a match is copied from it, until the entry's uncompressed size is out. Tree
 * codes are read only through decode; raw fields come straight from the bit input.
 */
#include "zip/ZipExplode.h"

#include "zip/ZipConst.h"

#include <algorithm>
#include <vector>

namespace zip {

using namespace implode_format;

namespace {

// Reads a tree's description at the start of the data into one length per code.
OldMethodResult readTree(BitInput& bits, unsigned codes, std::vector<std::uint8_t>& lengths) {
    // The first byte is the count of description bytes less one, so count + 1 bytes follow. For
    // example, the byte 0x23 means three codes (2 + 1) of length 4 (3 + 1).
    lengths.clear();
    unsigned count = 0;
    if (!bits.read(8, count)) return OldMethodResult::EndOfInput;
    for (unsigned i = 0; i <= count; ++i) {
        unsigned byte = 0;
        if (!bits.read(8, byte)) return OldMethodResult::EndOfInput;
        const unsigned length = (byte & 0x0F) + 1;
        const unsigned repeat = (byte >> 4) + 1;
        // A run that would pass the tree's code count is rejected before it is inserted, so
        // lengths never grows past codes. A description that stops short is rejected on return.
        if (lengths.size() + repeat > codes) return OldMethodResult::BadTreeDescription;
        lengths.insert(lengths.end(), repeat, static_cast<std::uint8_t>(length));
    }
    return lengths.size() == codes ? OldMethodResult::Ok : OldMethodResult::BadTreeDescription;
}

OldMethodResult buildTree(BitInput& bits, unsigned codes, unsigned simpleCount, std::span<const std::uint16_t> bases,
                          std::span<const std::uint8_t> extras, unsigned lookupBits, HuftTable& table) {
    std::vector<std::uint8_t> lengths;
    const OldMethodResult read = readTree(bits, codes, lengths);
    if (read != OldMethodResult::Ok) return read;
    return buildHuftTable(lengths, simpleCount, bases, extras, lookupBits, table) ? OldMethodResult::Ok
                                                                                    : OldMethodResult::OverSubscribedTree;
}

// The entry of the next code: the trees' codes are the complement of the canonical codes that
// the table builder makes, so the bits are looked up inverted. Bits past the data's end read as
// ones then, and only a code that ends within the data is taken.
OldMethodResult decode(BitInput& bits, const HuftTable& table, const HuftEntry*& entry) {
    bits.fill();
    const std::uint32_t inverted = ~bits.held();
    const HuftEntry* e = &table.entries[inverted & ((1u << table.lookupBits) - 1)];
    // An entry above OpSubTable, other than OpInvalid, points to a sub-table. Its value is where
    // the sub-table starts, and its excess over OpSubTable is the index width; the inverted bits
    // above the first level index it.
    if (e->e > huft::OpSubTable && e->e != huft::OpInvalid) {
        const unsigned subBits = e->e - huft::OpSubTable;
        e = &table.entries[e->v + ((inverted >> table.lookupBits) & ((1u << subBits) - 1))];
    }
    if (e->b > bits.count()) return OldMethodResult::EndOfInput;
    if (e->e == huft::OpInvalid) return OldMethodResult::InvalidCode;
    bits.take(e->b);
    entry = e;
    return OldMethodResult::Ok;
}

}  // namespace

OldMethodResult explode(InflateInput& input, InflateOutput& output, std::uint16_t flags, std::uint64_t compressedSize,
                        std::uint64_t uncompressedSize) {
    const bool largeDictionary = (flags & zipconst::FlagImplodeLargeDictionary) != 0;
    const bool literalTree = (flags & zipconst::FlagImplodeLiteralTree) != 0;
    const unsigned lowBits = largeDictionary ? LargeDictionaryLowBits : SmallDictionaryLowBits;
    // Entries compressed to more than 200000 bytes get a wider first-level distance table.
    const unsigned distanceLookupBits =
        compressedSize > LargeEntryCompressedSize ? LargeEntryDistanceLookupBits : DistanceLookupBits;

    // An empty entry has nothing to decode, not even its header.
    if (uncompressedSize == 0) return OldMethodResult::Ok;
    BitInput bits(input);
    HuftTable literals, lengths, distances;
    OldMethodResult result = OldMethodResult::Ok;
    // With simpleCount equal to the code count, each literal symbol's entry holds the byte itself
    // as its value.
    if (literalTree) result = buildTree(bits, LiteralCodes, LiteralCodes, {}, {}, LiteralLookupBits, literals);
    if (result == OldMethodResult::Ok) {
        // Length codes map to code + 2, or to code + 3 with a literal tree. Only code 63 takes
        // extra bits, eight of them: with a literal tree and extra 10, the length is 66 + 10 = 76.
        result = literalTree ? buildTree(bits, LengthCodes, 0, lengthBases<MinMatchThreeTrees>, lengthExtraBits,
                                         LengthLookupBits, lengths)
                             : buildTree(bits, LengthCodes, 0, lengthBases<MinMatchTwoTrees>, lengthExtraBits,
                                         LengthLookupBits, lengths);
    }
    if (result == OldMethodResult::Ok)
        result = buildTree(bits, DistanceCodes, DistanceCodes, {}, {}, distanceLookupBits, distances);
    if (result != OldMethodResult::Ok) return result;

    // The window is larger than either dictionary, so a full one is delivered in few calls.
    SlidingWindow window(deflate_format::WSIZE, output);
    std::uint64_t left = uncompressedSize;
    while (left > 0) {
        unsigned literal = 0;
        // Each item opens with one bit: 1 for a literal, 0 for a match.
        if (!bits.read(1, literal)) return OldMethodResult::EndOfInput;
        const HuftEntry* e = nullptr;
        if (literal) {
            unsigned byte = 0;
            if (literalTree) {
                if ((result = decode(bits, literals, e)) != OldMethodResult::Ok) return result;
                byte = e->v;
            } else if (!bits.read(8, byte)) {
                return OldMethodResult::EndOfInput;
            }
            window.put(static_cast<std::uint8_t>(byte));
            --left;
            continue;
        }
        unsigned low = 0;
        if (!bits.read(lowBits, low)) return OldMethodResult::EndOfInput;
        if ((result = decode(bits, distances, e)) != OldMethodResult::Ok) return result;
        // With the 8 KB dictionary, high bits 5 and low bits 3 give (5 << 7 | 3) + 1 = 644.
        const unsigned distance = (unsigned{e->v} << lowBits | low) + 1;
        if ((result = decode(bits, lengths, e)) != OldMethodResult::Ok) return result;
        unsigned length = e->v;
        unsigned extra = 0;
        // A length entry's e is its extra-bit count from lengthExtraBits.
        if (!bits.read(e->e, extra)) return OldMethodResult::EndOfInput;
        length += extra;
        // A match longer than what is left is cut, so no more than uncompressedSize bytes are
        // produced.
        const unsigned n = static_cast<unsigned>(std::min<std::uint64_t>(length, left));
        window.copy(distance, n);
        left -= n;
    }
    window.finish();
    return OldMethodResult::Ok;
}

}  // namespace zip
