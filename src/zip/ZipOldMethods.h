#pragma once
// The decoders of the old methods (shrink, reduce, implode) and what they share: how they stop,
// a bit input over the entry's compressed pieces and a sliding window that hands full windows to
// the output. Like Inflate, they never raise for bad data; they stop and say why.

#include "zip/ZipInflate.h"

#include <cstdint>
#include <vector>

namespace zip {

enum class OldMethodResult {
    Ok,
    EndOfInput,               // a code or field needs bits past the entry's compressed data
    BadTreeDescription,       // implode: the tree's lengths do not cover exactly its codes
    OverSubscribedTree,       // implode: the lengths give more codes than their bits hold
    InvalidCode,              // implode: bits that no code of an incomplete tree assigns
    CodeBeforeString,         // shrink: the first code is not a byte
    CodeTooWide,              // shrink: a code width above 13 bits
    FreeCodeNotNext,          // shrink: an unassigned code other than the one about to be assigned
    ChainTooLong,             // shrink: a string that loops or outgrows the stack
    TooManyFollowers,         // reduce: a follower set above 32 bytes
    FollowerIndexOutOfRange,  // reduce: an index past the follower set's end
};

const char* describe(OldMethodResult result);

// Methods 1 to 6: shrunk, reduced with factors 1 to 4, imploded.
bool isOldMethod(std::uint16_t method);
// Decodes an entry of one of them with the decoder of its method; the flags and sizes are the
// entry's own.
OldMethodResult decodeOldMethod(InflateInput& input, InflateOutput& output, std::uint16_t method, std::uint16_t flags,
                                std::uint64_t compressedSize, std::uint64_t uncompressedSize);

// Compressed bits, least significant bit of each byte first.
class BitInput : public PieceCursor {
public:
    // The most one call may ask for: a 32-bit buffer takes whole bytes while 24 bits or fewer are held.
    static constexpr unsigned MaxNeed = 25;

    explicit BitInput(InflateInput& input) : PieceCursor(input) {}

    // True when at least n bits are held; false when the data end first.
    bool need(unsigned n) {
        while (count_ < n) {
            if (!takeByte()) return false;
        }
        return true;
    }
    // Holds MaxNeed bits, or all the data have left; the bits above count() are zero.
    void fill() {
        while (count_ < MaxNeed && takeByte()) {
        }
    }
    std::uint32_t held() const { return buffer_; }
    unsigned count() const { return count_; }
    unsigned take(unsigned n) {
        const unsigned value = buffer_ & ((std::uint32_t{1} << n) - 1);
        buffer_ >>= n;
        count_ -= n;
        return value;
    }
    // n raw bits into value; false when the data end first.
    bool read(unsigned n, unsigned& value) {
        if (!need(n)) return false;
        value = take(n);
        return true;
    }

private:
    bool takeByte() {
        if (in == inEnd && !nextPiece()) return false;
        buffer_ |= std::uint32_t{*in++} << count_;
        count_ += 8;
        return true;
    }

    std::uint32_t buffer_ = 0;
    unsigned count_ = 0;
};

// A window of `size` bytes (a power of two) that starts cleared for every entry, so that a match
// reaching before the first byte copies zeros. Each full window goes to the output.
class SlidingWindow {
public:
    SlidingWindow(unsigned size, InflateOutput& output) : window_(size), output_(output) {}

    void put(std::uint8_t byte) {
        window_[w_++] = byte;
        if (w_ == window_.size()) deliver();
    }
    // Copies `length` bytes from `distance` back (at most the window's size), byte by byte, so
    // that an overlapping match repeats what it has just written.
    void copy(unsigned distance, unsigned length);
    // Hands over what the window holds and has not delivered.
    void finish();

private:
    void deliver();

    std::vector<std::uint8_t> window_;
    unsigned w_ = 0;
    InflateOutput& output_;
};

}  // namespace zip
