// The CRC-32 of whatever bytes, at any alignment of the buffer and run over in two pieces split
// anywhere, is the CRC of the byte-at-a-time register: the folded and the sliced paths agree
// with the definition. The first byte picks the alignment, the second the split; the rest are
// the bytes.

#include "Expect.h"

#include "zip/ZipCrypt.h"

#include <algorithm>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t shift = data[0] % 16;
    const std::size_t length = size - 2;
    const std::size_t split = length * data[1] / 255;
    std::vector<std::uint8_t> buffer(shift + length);
    std::copy(data + 2, data + size, buffer.begin() + std::ptrdiff_t(shift));
    const std::uint8_t* const bytes = buffer.data() + shift;

    std::uint32_t stepwise = zipcrypt::CrcInit;
    for (std::size_t i = 0; i < length; ++i) stepwise = zipcrypt::CRC32Byte(bytes[i], stepwise);
    expect(zipcrypt::UpdateCRC(zipcrypt::CrcInit, bytes, length) == stepwise);
    const std::uint32_t first = zipcrypt::UpdateCRC(zipcrypt::CrcInit, bytes, split);
    expect(zipcrypt::UpdateCRC(first, bytes + split, length - split) == stepwise);
    return 0;
}
