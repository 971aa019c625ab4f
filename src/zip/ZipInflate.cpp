#include "zip/ZipInflate.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zip {

using namespace deflate_format;

const char* describe(InflateResult result) {
    switch (result) {
    case InflateResult::Ok: return "complete";
    case InflateResult::BadBlockType: return "invalid block type";
    case InflateResult::StoredLengthMismatch: return "stored block length does not match its complement";
    case InflateResult::TooManyCodes: return "too many length or distance codes";
    case InflateResult::OverSubscribedCode: return "over-subscribed code lengths";
    case InflateResult::RepeatWithoutLength: return "length repeat with no length before it";
    case InflateResult::RepeatPastLengths: return "length repeat past the code lengths";
    case InflateResult::MissingEndCode: return "no end-of-block code";
    case InflateResult::InvalidCode: return "invalid code";
    case InflateResult::DistanceTooFar: return "distance too far back";
    case InflateResult::EndOfInput: return "compressed data end before the last block";
    }
    return "unknown result";
}

namespace {

unsigned reversed(unsigned code, unsigned length) {
    unsigned out = 0;
    for (unsigned i = 0; i < length; ++i, code >>= 1) out = (out << 1) | (code & 1);
    return out;
}

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, sizeof v);
    } else {
        for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    }
    return v;
}

// The entry for the code at the start of the bits, through its sub-table when it is longer
// than the first level.
const HuftEntry* lookup(const HuftEntry* table, unsigned lookupBits, std::uint64_t bits) {
    const HuftEntry* e = &table[bits & ((1u << lookupBits) - 1)];
    if (static_cast<unsigned>(e->e - huft::OpSubTable - 1) < huft::MaxCodeBits)
        e = &table[e->v + ((bits >> lookupBits) & ((1u << (e->e - huft::OpSubTable)) - 1))];
    return e;
}

constexpr std::uint64_t mask(unsigned n) { return (std::uint64_t{1} << n) - 1; }

// The lookup widths: 9 and 6 bits for the codes a dynamic block sends, 7 and 5 for the fixed
// codes, 7 for the code-length code (whose codes are at most 7 bits long).
constexpr unsigned DynamicLiteralBits = 9;
constexpr unsigned DynamicDistanceBits = 6;
constexpr unsigned FixedLiteralBits = 7;
constexpr unsigned FixedDistanceBits = 5;
constexpr unsigned CodeLengthBits = 7;

// Takes a length or distance code and its extra bits: the entry's base plus the extra bits.
inline InflateResult takeValue(const HuftEntry* e, std::uint64_t& buf, unsigned& count, unsigned& value) {
    if (e->b > count) return InflateResult::EndOfInput;
    if (e->e == huft::OpInvalid) return InflateResult::InvalidCode;
    if (unsigned{e->b} + e->e > count) return InflateResult::EndOfInput;
    buf >>= e->b;
    value = e->v + static_cast<unsigned>(buf & mask(e->e));
    buf >>= e->e;
    count -= unsigned{e->b} + e->e;
    return InflateResult::Ok;
}

}  // namespace

bool buildHuftTable(std::span<const std::uint8_t> lengths, unsigned simpleCount, std::span<const std::uint16_t> bases,
                    std::span<const std::uint8_t> extras, unsigned lookupBits, HuftTable& table) {
    using namespace huft;
    unsigned count[MaxCodeBits + 1] = {};
    for (std::uint8_t length : lengths) {
        if (length > MaxCodeBits) return false;
        ++count[length];
    }
    count[0] = 0;
    long left = 1;
    for (unsigned length = 1; length <= MaxCodeBits; ++length) {
        left = 2 * left - count[length];
        if (left < 0) return false;
    }
    unsigned next[MaxCodeBits + 1] = {};
    unsigned code = 0;
    for (unsigned length = 1; length <= MaxCodeBits; ++length) {
        code = (code + count[length - 1]) << 1;
        next[length] = code;
    }

    const unsigned root = lookupBits;
    const unsigned rootSize = 1u << root;
    const std::uint8_t rootInvalid = static_cast<std::uint8_t>(root);
    table.lookupBits = root;
    table.entries.assign(rootSize, HuftEntry{OpInvalid, rootInvalid, 0});

    // Codes are sent most significant bit first and read least significant bit first, so
    // each is reversed; the first-level index is the low `root` bits of the reversed code.
    std::vector<unsigned> codes(lengths.size());
    std::vector<std::uint8_t> subBits(rootSize, 0);
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        const unsigned length = lengths[symbol];
        if (length == 0) continue;
        codes[symbol] = reversed(next[length]++, length);
        if (length > root) {
            std::uint8_t& bits = subBits[codes[symbol] & (rootSize - 1)];
            bits = static_cast<std::uint8_t>(std::max<unsigned>(bits, length - root));
        }
    }
    for (unsigned prefix = 0; prefix < rootSize; ++prefix) {
        if (subBits[prefix] == 0) continue;
        const std::size_t start = table.entries.size();
        table.entries[prefix] = HuftEntry{static_cast<std::uint8_t>(OpSubTable + subBits[prefix]), rootInvalid,
                                          static_cast<std::uint16_t>(start)};
        table.entries.resize(start + (std::size_t{1} << subBits[prefix]),
                             HuftEntry{OpInvalid, static_cast<std::uint8_t>(root + subBits[prefix]), 0});
    }

    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        const unsigned length = lengths[symbol];
        if (length == 0) continue;
        HuftEntry entry{OpInvalid, static_cast<std::uint8_t>(length), 0};
        if (symbol < simpleCount) {
            entry.e = symbol < END_BLOCK ? OpLiteral : OpEndOfBlock;
            entry.v = static_cast<std::uint16_t>(symbol);
        } else if (symbol - simpleCount < bases.size() && symbol - simpleCount < extras.size()) {
            entry.e = extras[symbol - simpleCount];
            entry.v = bases[symbol - simpleCount];
        }
        const unsigned c = codes[symbol];
        if (length <= root) {
            for (unsigned i = c; i < rootSize; i += 1u << length) table.entries[i] = entry;
        } else {
            const HuftEntry& pointer = table.entries[c & (rootSize - 1)];
            const unsigned size = 1u << (pointer.e - OpSubTable);
            const std::size_t start = pointer.v;
            for (unsigned i = c >> root; i < size; i += 1u << (length - root)) table.entries[start + i] = entry;
        }
    }
    return true;
}

// The bit input: a 64-bit buffer filled least significant bit first. The bits above `count`
// are either zero or the very bits of the bytes at `in`, so a wide load may lay the same
// bytes over them again.
class Inflater::Bits {
public:
    explicit Bits(InflateInput& input) : input_(input) {}

    // Afterwards at least 56 bits are held, or all that the data have left.
    void refill() {
        if (inEnd - in >= 8) {
            buf |= load64(in) << count;
            in += (63 - count) >> 3;
            count |= 56;
        } else {
            slowRefill();
        }
    }

    void slowRefill() {
        while (count <= 56) {
            if (in == inEnd && !nextPiece()) return;
            buf |= std::uint64_t{*in++} << count;
            count += 8;
        }
    }

    bool need(unsigned n) {
        if (count < n) refill();
        return count >= n;
    }
    unsigned take(unsigned n) {
        const unsigned value = static_cast<unsigned>(buf & mask(n));
        buf >>= n;
        count -= n;
        return value;
    }

    // Copies up to n whole bytes after the bits already used up to a byte boundary; fewer only
    // at the end of the data.
    std::size_t takeBytes(std::uint8_t* out, std::size_t n) {
        std::size_t done = 0;
        while (done < n && count >= 8) out[done++] = static_cast<std::uint8_t>(take(8));
        if (done == n) return done;
        buf = 0;  // what lay above count are the bytes at `in`, copied directly now
        count = 0;
        while (done < n) {
            if (in == inEnd && !nextPiece()) break;
            const std::size_t piece = std::min<std::size_t>(n - done, static_cast<std::size_t>(inEnd - in));
            std::memcpy(out + done, in, piece);
            in += piece;
            done += piece;
        }
        return done;
    }

    std::uint64_t buf = 0;
    unsigned count = 0;
    const std::uint8_t* in = nullptr;
    const std::uint8_t* inEnd = nullptr;

private:
    bool nextPiece() {
        if (ended_) return false;
        const std::uint8_t* data = nullptr;
        const std::size_t size = input_.nextPiece(data);
        if (size == 0) {
            ended_ = true;
            return false;
        }
        in = data;
        inEnd = data + size;
        return true;
    }

    InflateInput& input_;
    bool ended_ = false;
};

Inflater::Inflater() : window_(SlideAt + Slack) {
    std::array<std::uint8_t, FIXED_L_CODES> literalLengths{};
    for (unsigned symbol = 0; symbol < FIXED_L_CODES; ++symbol)
        literalLengths[symbol] = static_cast<std::uint8_t>(fixedLiteralLength(symbol));
    buildHuftTable(literalLengths, LITERALS + 1, length_base, extra_lbits, FixedLiteralBits, fixedLiterals_);
    // Only 30 of the 32 five-bit codes are distances; the other two are invalid when read.
    std::array<std::uint8_t, D_CODES> distanceLengths{};
    distanceLengths.fill(FIXED_DIST_BITS);
    buildHuftTable(distanceLengths, 0, dist_base, extra_dbits, FixedDistanceBits, fixedDistances_);
}

InflateResult Inflater::inflate(InflateInput& input, InflateOutput& output) {
    output_ = &output;
    w_ = 0;
    delivered_ = 0;
    Bits bits(input);
    bool last = false;
    do {
        const InflateResult result = block(bits, last);
        if (result != InflateResult::Ok) return result;
    } while (!last);
    if (w_ > delivered_) output.deliver(window_.data() + delivered_, w_ - delivered_);
    return InflateResult::Ok;
}

InflateResult Inflater::block(Bits& bits, bool& last) {
    if (!bits.need(3)) return InflateResult::EndOfInput;
    last = bits.take(1) != 0;
    switch (bits.take(2)) {
    case STORED_BLOCK: return stored(bits);
    case STATIC_TREES: return codes(bits, fixedLiterals_, fixedDistances_);
    case DYN_TREES: return dynamic(bits);
    default: return InflateResult::BadBlockType;
    }
}

InflateResult Inflater::stored(Bits& bits) {
    bits.take(bits.count & 7);
    if (!bits.need(32)) return InflateResult::EndOfInput;
    const unsigned length = bits.take(16);
    const unsigned complement = bits.take(16);
    if (length != (~complement & 0xFFFF)) return InflateResult::StoredLengthMismatch;
    unsigned left = length;
    while (left > 0) {
        if (w_ >= SlideAt) slide();
        const unsigned piece = std::min(left, SlideAt - w_);
        if (bits.takeBytes(window_.data() + w_, piece) != piece) return InflateResult::EndOfInput;
        w_ += piece;
        left -= piece;
    }
    return InflateResult::Ok;
}

InflateResult Inflater::dynamic(Bits& bits) {
    if (!bits.need(14)) return InflateResult::EndOfInput;
    const unsigned literalCount = bits.take(5) + LITERALS + 1;
    const unsigned distanceCount = bits.take(5) + 1;
    const unsigned codeLengthCount = bits.take(4) + 4;
    if (literalCount > L_CODES || distanceCount > D_CODES) return InflateResult::TooManyCodes;

    std::array<std::uint8_t, BL_CODES> codeLengthLengths{};
    for (unsigned i = 0; i < codeLengthCount; ++i) {
        if (!bits.need(3)) return InflateResult::EndOfInput;
        codeLengthLengths[bl_order[i]] = static_cast<std::uint8_t>(bits.take(3));
    }
    if (!buildHuftTable(codeLengthLengths, BL_CODES, {}, {}, CodeLengthBits, codeLengths_))
        return InflateResult::OverSubscribedCode;

    std::array<std::uint8_t, L_CODES + D_CODES> lengths{};
    const unsigned total = literalCount + distanceCount;
    for (unsigned i = 0; i < total;) {
        bits.refill();
        const HuftEntry& entry = *lookup(codeLengths_.entries.data(), CodeLengthBits, bits.buf);
        if (entry.b > bits.count) return InflateResult::EndOfInput;
        if (entry.e == huft::OpInvalid) return InflateResult::InvalidCode;
        bits.take(entry.b);
        const unsigned symbol = entry.v;
        if (symbol < REP_3_6) {
            lengths[i++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        const unsigned extra = extra_blbits[symbol];
        if (!bits.need(extra)) return InflateResult::EndOfInput;
        std::uint8_t repeated = 0;
        unsigned times = bits.take(extra);
        if (symbol == REP_3_6) {
            if (i == 0) return InflateResult::RepeatWithoutLength;
            repeated = lengths[i - 1];
            times += 3;
        } else {
            times += symbol == REPZ_3_10 ? 3 : 11;
        }
        if (times > total - i) return InflateResult::RepeatPastLengths;
        std::fill_n(lengths.begin() + i, times, repeated);
        i += times;
    }
    if (lengths[END_BLOCK] == 0) return InflateResult::MissingEndCode;

    const std::span<const std::uint8_t> all(lengths.data(), total);
    if (!buildHuftTable(all.first(literalCount), LITERALS + 1, length_base, extra_lbits, DynamicLiteralBits, literals_) ||
        !buildHuftTable(all.subspan(literalCount), 0, dist_base, extra_dbits, DynamicDistanceBits, distances_))
        return InflateResult::OverSubscribedCode;
    return codes(bits, literals_, distances_);
}

// The hot loop. The bit state and the window position live in locals while it runs and go back
// to their owners around the rare calls out (a refill near a piece's end, a full window), so
// that the stores into the window need not reload them.
InflateResult Inflater::codes(Bits& bits, const HuftTable& literalTable, const HuftTable& distanceTable) {
    using namespace huft;
    const HuftEntry* const lit = literalTable.entries.data();
    const unsigned litBits = literalTable.lookupBits;
    const HuftEntry* const dist = distanceTable.entries.data();
    const unsigned distBits = distanceTable.lookupBits;
    std::uint8_t* const window = window_.data();

    std::uint64_t buf = bits.buf;
    unsigned count = bits.count;
    const std::uint8_t* in = bits.in;
    const std::uint8_t* inEnd = bits.inEnd;
    unsigned w = w_;
    InflateResult result = InflateResult::Ok;

    for (;;) {
        if (w >= SlideAt) {
            w_ = w;
            slide();
            w = w_;
        }
        if (inEnd - in >= 8) {
            buf |= load64(in) << count;
            in += (63 - count) >> 3;
            count |= 56;
        } else {
            bits.buf = buf, bits.count = count, bits.in = in, bits.inEnd = inEnd;
            bits.slowRefill();
            buf = bits.buf, count = bits.count, in = bits.in, inEnd = bits.inEnd;
        }
        // With the buffer full, one code with its extra bits and a distance with its own
        // (at most 15 + 5 + 15 + 13 = 48 bits) are all there.
        const HuftEntry* e = lookup(lit, litBits, buf);
        if (e->b > count) {
            result = InflateResult::EndOfInput;
            break;
        }
        if (e->e == OpLiteral) {
            // Literals come in runs; each needs only its own bits, so a run goes on until the
            // bits held run short.
            do {
                buf >>= e->b;
                count -= e->b;
                window[w++] = static_cast<std::uint8_t>(e->v);
                e = lookup(lit, litBits, buf);
            } while (e->e == OpLiteral && e->b <= count);
            continue;
        }
        if (e->e == OpEndOfBlock) {
            buf >>= e->b;
            count -= e->b;
            break;
        }
        unsigned length = 0;
        unsigned distance = 0;
        if ((result = takeValue(e, buf, count, length)) != InflateResult::Ok ||
            (result = takeValue(lookup(dist, distBits, buf), buf, count, distance)) != InflateResult::Ok)
            break;

        // Before the first slide w counts every byte of the stream; after it, w >= 32 KB.
        if (distance > w) {
            result = InflateResult::DistanceTooFar;
            break;
        }
        std::uint8_t* to = window + w;
        const std::uint8_t* from = to - distance;
        std::uint8_t* const end = to + length;
        w += length;
        if (distance >= 8) {
            // Each step reads only bytes written before it; the last may run past the match
            // into the free part of the window.
            do {
                std::memcpy(to, from, 8);
                to += 8;
                from += 8;
            } while (to < end);
        } else if (distance == 1) {
            std::memset(to, *from, length);
        } else {
            while (to < end) *to++ = *from++;
        }
    }
    bits.buf = buf, bits.count = count, bits.in = in, bits.inEnd = inEnd;
    w_ = w;
    return result;
}

void Inflater::slide() {
    output_->deliver(window_.data() + delivered_, w_ - delivered_);
    std::memmove(window_.data(), window_.data() + w_ - WSIZE, WSIZE);
    w_ = WSIZE;
    delivered_ = WSIZE;
}

}  // namespace zip
