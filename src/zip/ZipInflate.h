#pragma once
// Inflate: the decoder of deflate data (method 8, RFC 1951), and the table builder it shares
// with the decoders of the old methods. Compressed bytes come in pieces from an InflateInput;
// decoded bytes leave through the 32 KB window to an InflateOutput. Bad data never raises: the
// decoder stops and says why. Exceptions of the input and the output (a cancel, a short read, a
// file larger than announced) pass through.

#include "zip/DeflateConst.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zip {

class InflateInput {
public:
    virtual ~InflateInput() = default;
    // Points data at the next piece of compressed bytes and returns its length; 0 when the
    // entry's compressed data are used up. A piece stays valid until the next call.
    virtual std::size_t nextPiece(const std::uint8_t*& data) = 0;
};

class InflateOutput {
public:
    virtual ~InflateOutput() = default;
    virtual void deliver(const std::uint8_t* data, std::size_t size) = 0;
};

enum class InflateResult {
    Ok,
    BadBlockType,          // block type 3
    StoredLengthMismatch,  // NLEN is not the complement of LEN
    TooManyCodes,          // more than 286 literal/length or 30 distance codes
    OverSubscribedCode,    // code lengths that give more codes than the bits can hold
    RepeatWithoutLength,   // code-length 16 with no length before it
    RepeatPastLengths,     // a repeat that runs past HLIT + HDIST lengths
    MissingEndCode,        // a literal/length code without the end-of-block symbol
    InvalidCode,           // a code the block's code does not assign, or length codes 286, 287
    DistanceTooFar,        // a match reaching before the first byte of this stream
    EndOfInput,            // a code needs bits past the end of the compressed data
};

const char* describe(InflateResult result);

// One decoding table entry: the operation (e), the number of bits of the code (b) and a value
// (v): the literal or base value, or where a sub-table starts.
struct HuftEntry {
    std::uint8_t e;
    std::uint8_t b;
    std::uint16_t v;
};

namespace huft {
inline constexpr std::uint8_t OpLiteral = 16;     // v is the symbol itself
inline constexpr std::uint8_t OpEndOfBlock = 15;  // symbol 256 of a literal/length code
inline constexpr std::uint8_t OpSubTable = 16;    // e above it: a sub-table of e - 16 bits at v
inline constexpr std::uint8_t OpInvalid = 99;     // no code, or a code that means nothing
inline constexpr unsigned MaxCodeBits = 16;       // the longest code the old methods send
}  // namespace huft

// A first-level table of `lookupBits` bits indexed by the next bits of the stream (least
// significant bit first), followed by the sub-tables of the longer codes.
struct HuftTable {
    std::vector<HuftEntry> entries;
    unsigned lookupBits = 0;
};

// Builds the decoding table of a code given by one length per symbol (0: unused). Symbols
// below simpleCount decode as themselves (operation 16, or 15 for 256); symbol s >= simpleCount
// takes bases[s - simpleCount] and extras[s - simpleCount] (its extra bits as the operation),
// and is invalid past their end. An incomplete code is taken, its unassigned codes invalid when
// read; an over-subscribed one is refused (false).
bool buildHuftTable(std::span<const std::uint8_t> lengths, unsigned simpleCount,
                    std::span<const std::uint16_t> bases, std::span<const std::uint8_t> extras,
                    unsigned lookupBits, HuftTable& table);

class Inflater {
public:
    Inflater();

    // Decodes one whole deflate stream. Bytes after its final block are left unread.
    InflateResult inflate(InflateInput& input, InflateOutput& output);

private:
    class Bits;
    InflateResult block(Bits& bits, bool& last);
    InflateResult stored(Bits& bits);
    InflateResult dynamic(Bits& bits);
    InflateResult codes(Bits& bits, const HuftTable& literals, const HuftTable& distances);
    void slide();

    // The window holds the last 32 KB behind the write position w and as much again ahead of
    // it, so that a match never wraps and may copy in 8-byte steps past its end. When w reaches
    // 64 KB the bytes not yet delivered go out and the last 32 KB move to the front.
    static constexpr unsigned WSIZE = deflate_format::WSIZE;
    static constexpr unsigned SlideAt = 2 * WSIZE;
    // What one turn of the decoding loop may write past SlideAt: a longest match, or a run of
    // literals from the 64 bits held, and an 8-byte step beyond either.
    static constexpr unsigned Slack = deflate_format::MAX_MATCH + 64 + 8;
    std::vector<std::uint8_t> window_;
    unsigned w_ = 0;
    unsigned delivered_ = 0;
    InflateOutput* output_ = nullptr;
    HuftTable fixedLiterals_, fixedDistances_, literals_, distances_, codeLengths_;
};

}  // namespace zip
