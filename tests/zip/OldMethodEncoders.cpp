/*
 * Encodes bytes in the three old zip methods for tests, each call building its own BitSink whose
 * bytes it returns. Implode and reduce both start from greedyTokens' LZ77 tokens. Implode counts
 * those tokens into literal, length and distance Trees, each built by codeLengths then
 * shannonFanoCodes, writes the tree descriptions, then the tokens. Shrink is a separate LZW coder
 * that widens its codes and partially clears its table. Reduce turns the tokens into a DLE-escaped
 * byte stream, then codes each byte through a follower set chosen by the byte before it.
 */
#include "OldMethodEncoders.h"

#include "zip/ZipConst.h"
#include "zip/ZipExplode.h"
#include "zip/ZipUnreduce.h"
#include "zip/ZipUnshrink.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <queue>
#include <stdexcept>

namespace oldmethods {

// Bits go least significant first, and used_ counts the bits already filled in the last byte, so a
// new byte is appended only when used_ is 0. Example: put(5, 3) on an empty sink gives {0x05} with
// used_ 3, and a following put(1, 1) makes it 0x0D.
BitSink& BitSink::put(unsigned value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (used_ == 0) out.push_back(0);
        out.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << used_);
        used_ = (used_ + 1) & 7;
    }
    return *this;
}

namespace {

// A length of zero marks a literal; otherwise the token copies `length` bytes from `distance`
// bytes back.
struct Token {
    unsigned length = 0;  // 0: a literal
    unsigned distance = 0;
    std::uint8_t literal = 0;
};

// Greedy LZ77 over hash chains of two-byte keys; `allowed` may refuse a match of a length and
// distance that the format cannot send.
template <typename Allowed>
std::vector<Token> greedyTokens(const Bytes& data, unsigned maxDistance, unsigned minLength, unsigned maxLength,
                                Allowed allowed) {
    constexpr std::size_t None = SIZE_MAX;
    // head maps each two-byte key to its newest position; previous links each position to the
    // older one with the same key, so a chain runs from nearest to farthest.
    std::vector<std::size_t> head(65536, None), previous(data.size(), None);
    const auto key = [&](std::size_t i) { return data[i] << 8 | data[i + 1]; };
    const auto insert = [&](std::size_t i) {
        // The last byte has no second byte to form a key, so it never enters a chain.
        if (i + 1 >= data.size()) return;
        previous[i] = head[key(i)];
        head[key(i)] = i;
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < data.size();) {
        Token best{0, 0, data[i]};
        if (i + 1 < data.size()) {
            int tries = 64;
            // Because chains run nearest first, the walk can stop at the first position past
            // maxDistance; at most 64 candidates are tried per position.
            for (std::size_t at = head[key(i)]; at != None && i - at <= maxDistance && tries-- > 0; at = previous[at]) {
                unsigned length = 0;
                while (length < maxLength && i + length < data.size() && data[at + length] == data[i + length]) ++length;
                const unsigned distance = static_cast<unsigned>(i - at);
                // The strict `>` keeps the nearest of equal-length matches, since nearer
                // candidates come first.
                if (length >= minLength && length > best.length && allowed(length, distance)) best = {length, distance, 0};
            }
        }
        const std::size_t step = best.length == 0 ? 1 : best.length;
        // Every position a match covers is inserted, not just its first, so later matches can
        // start inside it.
        for (std::size_t j = 0; j < step; ++j) insert(i + j);
        tokens.push_back(best);
        i += step;
    }
    return tokens;
}

// Code lengths of at most maxLength bits for every symbol, from their counts: a Huffman code
// over the counts plus one, so that every symbol has a code and the code is complete.
std::vector<unsigned> codeLengths(std::vector<unsigned> counts, unsigned maxLength) {
    // Each pass builds a Huffman tree; if it is deeper than maxLength, halving the counts brings
    // the weights (count + 1) closer together until the tree is shallow enough.
    for (;;) {
        struct Node {
            std::uint64_t weight;
            int left, right;
        };
        std::vector<Node> nodes;
        using Item = std::pair<std::uint64_t, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
        for (unsigned count : counts) {
            // Leaves are pushed first, so node index equals symbol index, which is what lets the
            // stack walk write lengths[node] directly.
            nodes.push_back({count + 1u, -1, -1});
            queue.push({count + 1u, static_cast<int>(nodes.size()) - 1});
        }
        while (queue.size() > 1) {
            const Item a = queue.top();
            queue.pop();
            const Item b = queue.top();
            queue.pop();
            nodes.push_back({a.first + b.first, a.second, b.second});
            queue.push({a.first + b.first, static_cast<int>(nodes.size()) - 1});
        }
        std::vector<unsigned> lengths(counts.size());
        // The one item left in the queue is the root; counts must not be empty.
        std::vector<std::pair<int, unsigned>> stack{{queue.top().second, 0}};
        while (!stack.empty()) {
            const auto [node, depth] = stack.back();
            stack.pop_back();
            if (nodes[node].left < 0) {
                lengths[node] = depth;
            } else {
                stack.push_back({nodes[node].left, depth + 1});
                stack.push_back({nodes[node].right, depth + 1});
            }
        }
        if (*std::max_element(lengths.begin(), lengths.end()) <= maxLength) return lengths;
        for (unsigned& count : counts) count /= 2;
    }
}

// The Shannon-Fano codes of a tree as the format defines them: the lengths sorted ascending
// (stably), codes counted up from zero from the end of that order in a 16-bit space, each code
// its top `length` bits, sent most significant bit first.
std::vector<unsigned> shannonFanoCodes(const std::vector<unsigned>& lengths) {
    std::vector<std::size_t> order(lengths.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lengths[a] < lengths[b]; });
    std::vector<unsigned> codes(lengths.size());
    unsigned code = 0, increment = 0, lastLength = 0;
    // Lengths are walked from the longest end. Example: lengths {1, 2, 2} give symbol 2 the code
    // 0, symbol 1 the code 16384 >> 14 = 1, and symbol 0 the code 32768 >> 15 = 1, that is "00",
    // "01" and "1".
    for (std::size_t i = order.size(); i-- > 0;) {
        // The increment added here is the previous length's, before any update below.
        code += increment;
        const unsigned length = lengths[order[i]];
        if (length != lastLength) {
            lastLength = length;
            increment = 1u << (16 - length);
        }
        codes[order[i]] = code >> (16 - length);
    }
    return codes;
}

// lengths and codes are indexed by symbol, so `send` needs nothing but the symbol.
struct Tree {
    std::vector<unsigned> lengths, codes;

    explicit Tree(const std::vector<unsigned>& counts)
        : lengths(codeLengths(counts, implode_format::MaxCodeLength)), codes(shannonFanoCodes(lengths)) {}

    // The description: runs of one length, at most 16 codes each.
    void describe(BitSink& out) const {
        Bytes runs;
        for (std::size_t i = 0; i < lengths.size();) {
            std::size_t run = 1;
            while (i + run < lengths.size() && lengths[i + run] == lengths[i] && run < implode_format::MaxRepeat) ++run;
            // The high nibble holds the run less one and the low nibble the length less one, so
            // lengths must be 1 to 16.
            runs.push_back(static_cast<std::uint8_t>((run - 1) << 4 | (lengths[i] - 1)));
            i += run;
        }
        // The count of description bytes is sent less one.
        out.put(static_cast<unsigned>(runs.size() - 1), 8);
        for (std::uint8_t byte : runs) out.put(byte, 8);
    }
    void send(BitSink& out, unsigned symbol) const {
        // BitSink writes least significant first, so the code goes one bit at a time from its top
        // bit to send it most significant first.
        for (unsigned i = lengths[symbol]; i-- > 0;) out.put(codes[symbol] >> i, 1);
    }
};

}  // namespace

std::uint16_t implodeFlags(bool largeDictionary, bool literalTree) {
    return static_cast<std::uint16_t>((largeDictionary ? zipconst::FlagImplodeLargeDictionary : 0) |
                                      (literalTree ? zipconst::FlagImplodeLiteralTree : 0));
}

Bytes implode(const Bytes& data, bool largeDictionary, bool literalTree) {
    using namespace implode_format;
    // The low bits of each distance less one go out raw; only the bits above them are coded by the
    // distance tree.
    const unsigned lowBits = largeDictionary ? LargeDictionaryLowBits : SmallDictionaryLowBits;
    const unsigned minMatch = literalTree ? MinMatchThreeTrees : MinMatchTwoTrees;
    // The last length code carries an extra value of up to 255, so this is the longest length that
    // can be sent.
    const unsigned longest = minMatch + LengthCodes - 1 + 255;
    const std::vector<Token> tokens =
        greedyTokens(data, DistanceCodes << lowBits, minMatch, longest, [](unsigned, unsigned) { return true; });

    std::vector<unsigned> literalCounts(LiteralCodes), lengthCounts(LengthCodes), distanceCounts(DistanceCodes);
    // Lengths at or beyond the last code share that code, and the extra bits carry the rest.
    const auto lengthCode = [&](unsigned length) { return std::min(length - minMatch, LengthCodes - 1); };
    for (const Token& t : tokens) {
        if (t.length == 0) {
            ++literalCounts[t.literal];
        } else {
            ++lengthCounts[lengthCode(t.length)];
            ++distanceCounts[(t.distance - 1) >> lowBits];
        }
    }
    const Tree literals(literalCounts), lengths(lengthCounts), distances(distanceCounts);
    BitSink out;
    if (literalTree) literals.describe(out);
    lengths.describe(out);
    distances.describe(out);
    // Each token begins with a flag: 1 for a literal, 0 for a match sent as raw low distance bits,
    // the distance code, the length code and, for the last code, its extra bits.
    for (const Token& t : tokens) {
        if (t.length == 0) {
            out.put(1, 1);
            if (literalTree) {
                literals.send(out, t.literal);
            } else {
                out.put(t.literal, 8);
            }
            continue;
        }
        out.put(0, 1);
        out.put(t.distance - 1, lowBits);
        distances.send(out, (t.distance - 1) >> lowBits);
        const unsigned code = lengthCode(t.length);
        lengths.send(out, code);
        // Here code is LengthCodes - 1, so the extra value runs from 0 to 255.
        if (code == LengthCodes - 1) out.put(t.length - minMatch - code, LongLengthExtraBits);
    }
    return out.out;
}

Bytes shrink(const Bytes& data) {
    using namespace shrink_format;
    BitSink out;
    // Empty input gives an empty stream, because there is no first byte to start w.
    if (data.empty()) return out.out;
    std::vector<unsigned> prefix(Codes), suffix(Codes);
    std::vector<bool> used(Codes);
    // codeOf maps a (prefix code, next byte) pair to the code of that string, mirroring prefix and
    // suffix.
    std::map<std::pair<unsigned, unsigned>, unsigned> codeOf;
    unsigned width = InitialCodeBits;
    unsigned next = FirstFreeCode;
    const auto emit = [&](unsigned code) {
        // Before a code that does not fit, Widen is sent at the current width. Example: at width
        // 9, code 512 gives 512 >> 9 = 1, so one Widen is sent first.
        while (code >> width) {
            out.put(ControlCode, width);
            out.put(Widen, width);
            ++width;
        }
        out.put(code, width);
    };
    // Marks the codes some used code extends; only codes not marked are leaves the clear may free.
    const auto prefixes = [&] {
        std::vector<bool> isPrefix(Codes);
        for (unsigned c = FirstFreeCode; c < Codes; ++c) {
            if (used[c]) isPrefix[prefix[c]] = true;
        }
        return isPrefix;
    };
    const auto nextUnused = [&](unsigned from) {
        while (from < Codes && used[from]) ++from;
        return from;
    };

    unsigned w = data[0];
    for (std::size_t i = 1; i < data.size(); ++i) {
        const unsigned k = data[i];
        if (const auto found = codeOf.find({w, k}); found != codeOf.end()) {
            w = found->second;
            continue;
        }
        emit(w);
        // As PKZIP does, the table clears its leaves when it is full, before the decoder would
        // add a code to it: unzip takes a code that finds the table full as corrupt.
        if (next == Codes) {
            // Only leaves are freed, with their codeOf entries, so every kept code still reaches
            // its prefixes.
            const std::vector<bool> isPrefix = prefixes();
            out.put(ControlCode, width);
            out.put(PartialClear, width);
            for (unsigned c = FirstFreeCode; c < Codes; ++c) {
                if (!used[c] || isPrefix[c]) continue;
                used[c] = false;
                codeOf.erase({prefix[c], suffix[c]});
            }
            // next becomes the lowest freed code; if nothing was freed it stays at Codes and the
            // next block adds no code.
            next = nextUnused(FirstFreeCode);
        }
        if (next < Codes) {
            prefix[next] = w;
            suffix[next] = k;
            used[next] = true;
            codeOf[{w, k}] = next;
            // After a clear, freed and kept codes interleave, so next skips to the next unused
            // one.
            next = nextUnused(next + 1);
        }
        w = k;
    }
    // The string still being built when the input ends is sent last.
    emit(w);
    return out.out;
}

Bytes reduce(const Bytes& data, unsigned factor, unsigned maxFollowers) {
    using namespace reduce_format;
    // factor is 1-based into these tables.
    const unsigned mask = LengthMask[factor - 1];
    const unsigned shift = DistanceShift[factor - 1];
    // The distance's high bits sit above the length field in a byte; with a shift of 4, 256 << 4 =
    // 4096.
    const unsigned farthest = 256u << (8 - shift);
    // After DLE a zero byte means DLE itself, so a match whose first byte would be zero (the
    // shortest length, the nearest 256 distances) cannot be sent.
    const std::vector<Token> tokens = greedyTokens(data, farthest, MinMatch, MinMatch + mask + 255,
                                                   [](unsigned length, unsigned distance) {
                                                       return length > MinMatch || distance > 256;
                                                   });
    Bytes bytes;
    for (const Token& t : tokens) {
        if (t.length == 0) {
            bytes.push_back(t.literal);
            // A literal DLE is escaped as DLE followed by zero.
            if (t.literal == DLE) bytes.push_back(0);
            continue;
        }
        const unsigned length = t.length - MinMatch;
        bytes.push_back(DLE);
        // Example with a shift of 7 and a mask of 127: length 10 at distance 300 gives 7, then 299
        // >> 8 = 1, so 0x87, followed by the low byte 43.
        bytes.push_back(static_cast<std::uint8_t>(((t.distance - 1) >> 8) << shift | std::min(length, mask)));
        // A length field equal to the mask still takes a following byte, which is zero in that
        // case.
        if (length >= mask) bytes.push_back(static_cast<std::uint8_t>(length - mask));
        bytes.push_back(static_cast<std::uint8_t>(t.distance - 1));
    }

    std::vector<std::vector<unsigned>> successors(256, std::vector<unsigned>(256));
    // Counting starts after byte 0, the same context the coding loop starts from.
    unsigned last = 0;
    for (std::uint8_t byte : bytes) {
        ++successors[last][byte];
        last = byte;
    }
    std::vector<Bytes> followers(256);
    for (unsigned x = 0; x < 256; ++x) {
        Bytes order;
        for (unsigned y = 0; y < 256; ++y) {
            if (successors[x][y] > 0) order.push_back(static_cast<std::uint8_t>(y));
        }
        // The stable sort leaves successors of equal count in ascending byte order.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint8_t a, std::uint8_t b) { return successors[x][a] > successors[x][b]; });
        if (order.size() > maxFollowers) order.resize(maxFollowers);
        followers[x] = order;
    }

    BitSink out;
    // Sets go out from byte 255 down to 0, each as a count then its bytes.
    for (unsigned x = 256; x-- > 0;) {
        out.put(static_cast<unsigned>(followers[x].size()), FollowerCountBits);
        for (std::uint8_t follower : followers[x]) out.put(follower, 8);
    }
    last = 0;
    // Each byte is coded through the follower set of the byte before it: raw when that set is
    // empty, otherwise a flag, then either an index or a raw byte.
    for (std::uint8_t byte : bytes) {
        const Bytes& set = followers[last];
        if (!set.empty()) {
            const auto at = std::find(set.begin(), set.end(), byte);
            if (at == set.end()) {
                out.put(1, 1);
                out.put(byte, 8);
            } else {
                out.put(0, 1);
                out.put(static_cast<unsigned>(at - set.begin()), indexBits(static_cast<unsigned>(set.size())));
            }
        } else {
            out.put(byte, 8);
        }
        // The escape and match bytes also serve as context, matching how successors were counted.
        last = byte;
    }
    return out.out;
}

}  // namespace oldmethods
