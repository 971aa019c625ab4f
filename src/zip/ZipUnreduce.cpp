/*
 * Decodes a reduced entry in two passes over one bit stream. First it reads the 256 follower sets,
 * from byte 255 down to byte 0. Then it reads bytes, each shaped by the follower set of the byte
 * before it, and feeds them to a state machine. The state machine turns plain bytes into window
 * output, DLE then zero into a single DLE, and DLE then a length byte (with an optional extra
 * length byte) then a distance byte into a copy from the window. Decoding stops once
 * uncompressedSize bytes are out, and then the window is finished.
 */
#include "zip/ZipUnreduce.h"

#include <algorithm>

namespace zip {

using namespace reduce_format;

namespace {

// One set per preceding byte: only the first count entries of bytes are valid, and the read below
// caps count at MaxFollowers.
struct FollowerSet {
    std::uint8_t count = 0;
    std::array<std::uint8_t, MaxFollowers> bytes{};
};

// What the last bytes began.
enum class State { Literal, AfterDle, LengthByte, DistanceByte };

}  // namespace

OldMethodResult unreduce(InflateInput& input, InflateOutput& output, unsigned factor, std::uint64_t uncompressedSize) {
    // An empty entry has nothing to decode, not even its header.
    if (uncompressedSize == 0) return OldMethodResult::Ok;
    BitInput bits(input);
    std::array<FollowerSet, 256> followers;
    // Sets arrive from byte 255 down to byte 0. The post-decrement test still visits byte 0 and
    // stops without the unsigned counter wrapping.
    for (unsigned byte = 256; byte-- > 0;) {
        FollowerSet& set = followers[byte];
        unsigned count = 0;
        if (!bits.read(FollowerCountBits, count)) return OldMethodResult::EndOfInput;
        if (count > MaxFollowers) return OldMethodResult::TooManyFollowers;
        set.count = static_cast<std::uint8_t>(count);
        for (unsigned i = 0; i < count; ++i) {
            unsigned follower = 0;
            if (!bits.read(8, follower)) return OldMethodResult::EndOfInput;
            set.bytes[i] = static_cast<std::uint8_t>(follower);
        }
    }

    // The factor must be 1 to 4, because it indexes the tables from factor - 1.
    const unsigned lengthMask = LengthMask[factor - 1];
    const unsigned distanceShift = DistanceShift[factor - 1];
    SlidingWindow window(WindowSize, output);
    std::uint64_t left = uncompressedSize;
    State state = State::Literal;
    unsigned last = 0;
    unsigned lengthByte = 0;
    unsigned length = 0;
    while (left > 0) {
        const FollowerSet& set = followers[last];
        unsigned raw = 1;
        // With an empty set, every byte is raw and no flag bit is read. Otherwise a flag of 1
        // means raw and a flag of 0 means an index.
        if (set.count > 0 && !bits.read(1, raw)) return OldMethodResult::EndOfInput;
        unsigned byte = 0;
        if (raw) {
            if (!bits.read(8, byte)) return OldMethodResult::EndOfInput;
        } else {
            // Example: a set of 5 followers takes indexBits(5) = 3 bits, so the indexes 5 to 7 can
            // be read, and the check below rejects them.
            if (!bits.read(indexBits(set.count), byte)) return OldMethodResult::EndOfInput;
            if (byte >= set.count) return OldMethodResult::FollowerIndexOutOfRange;
            byte = set.bytes[byte];
        }
        last = byte;

        switch (state) {
        case State::Literal:
            if (byte == DLE) {
                state = State::AfterDle;
            } else {
                window.put(static_cast<std::uint8_t>(byte));
                --left;
            }
            break;
        case State::AfterDle:
            if (byte == 0) {
                window.put(DLE);
                --left;
                state = State::Literal;
            } else {
                lengthByte = byte;
                length = byte & lengthMask;
                // Example with factor 2 (mask 0x3F): 0xBF gives length 0x3F, all ones, so a
                // further byte adds to it. 0x85 gives length 5 and goes straight to the distance.
                state = length == lengthMask ? State::LengthByte : State::DistanceByte;
            }
            break;
        case State::LengthByte:
            length += byte;
            state = State::DistanceByte;
            break;
        case State::DistanceByte: {
            // Example with factor 2: lengthByte 0x85 and byte 0x10 give ((0x85 >> 6) << 8) + 16 +
            // 1 = 512 + 17 = 529.
            const unsigned distance = ((lengthByte >> distanceShift) << 8) + byte + 1;
            // A match is length + 3 bytes, but it is cut to what is left, so the output never goes
            // past uncompressedSize.
            const unsigned n = static_cast<unsigned>(std::min<std::uint64_t>(length + MinMatch, left));
            window.copy(distance, n);
            left -= n;
            state = State::Literal;
            break;
        }
        }
    }
    window.finish();
    return OldMethodResult::Ok;
}

}  // namespace zip
