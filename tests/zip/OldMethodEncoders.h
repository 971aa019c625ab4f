#pragma once
// Test-only encoders of the old methods, written from PKWARE's description of the format, for
// the variants that no outside archive here holds: implode with a 4 KB dictionary or two trees,
// shrink with partial clears, reduce with factors 1 to 3. unzip checks what shrink and implode
// make; reduce has no outside decoder.

#include <cstdint>
#include <vector>

namespace oldmethods {

using Bytes = std::vector<std::uint8_t>;

// Bits least significant first into bytes, as all three methods read them; for streams crafted
// field by field too.
class BitSink {
public:
    BitSink& put(unsigned value, unsigned count);
    Bytes out;

private:
    unsigned used_ = 0;
};

// The general-purpose flags that go with an imploded entry of these options.
std::uint16_t implodeFlags(bool largeDictionary, bool literalTree);
Bytes implode(const Bytes& data, bool largeDictionary, bool literalTree);

// The codes widen as soon as a code needs it; a full table clears its leaves.
Bytes shrink(const Bytes& data);

// Follower sets of at most maxFollowers bytes (up to 32), the most frequent successors first.
Bytes reduce(const Bytes& data, unsigned factor, unsigned maxFollowers = 32);

}  // namespace oldmethods
