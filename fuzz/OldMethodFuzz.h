#pragma once
// What the fuzz targets of the old methods share. An input is a header of five bytes, then the
// compressed data: the method's options (implode's flag bits 1 and 2, reduce's factor less one
// in the low two bits), the size of the input pieces (0: all at once), and the entry's
// uncompressed size in three bytes, least significant first. Checked: a decoder never writes
// past that size (shrink, which ignores it, stops there as the extraction's size guard makes it),
// shrink writes no more than its codes can hold, and a decode that reports success has written
// exactly the size.

#include "zip/ZipConst.h"
#include "zip/ZipOldMethods.h"
#include "zip/ZipUnshrink.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace oldmethodfuzz {

inline constexpr std::size_t HeaderSize = 5;

struct PastTheSize {};

class Pieces : public zip::InflateInput, public zip::InflateOutput {
public:
    Pieces(const std::uint8_t* data, std::size_t size, std::size_t piece, std::size_t cap)
        : data_(data), size_(size), piece_(piece), cap_(cap) {}
    std::size_t nextPiece(const std::uint8_t*& data) override {
        const std::size_t n = std::min(piece_, size_ - position_);
        data = data_ + position_;
        position_ += n;
        return n;
    }
    void deliver(const std::uint8_t*, std::size_t size) override {
        if (written + size > cap_) throw PastTheSize();
        written += size;
    }
    std::size_t written = 0;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t piece_;
    std::size_t cap_;
    std::size_t position_ = 0;
};

inline int fuzz(std::uint16_t method, const std::uint8_t* data, std::size_t size) {
    if (size < HeaderSize) return 0;
    std::uint16_t flags = 0;
    if (method == zipconst::MethodImploded)
        flags = data[0] & (zipconst::FlagImplodeLargeDictionary | zipconst::FlagImplodeLiteralTree);
    if (method == zipconst::MethodReduced1) method = static_cast<std::uint16_t>(method + (data[0] & 3));
    const std::size_t piece = data[1] == 0 ? size : data[1];
    const std::size_t uncompressed = data[2] | data[3] << 8 | data[4] << 16;
    data += HeaderSize;
    size -= HeaderSize;

    Pieces pieces(data, size, piece, uncompressed);
    zip::OldMethodResult result = zip::OldMethodResult::Ok;
    try {
        result = zip::decodeOldMethod(pieces, pieces, method, flags, size, uncompressed);
    } catch (const PastTheSize&) {
        if (method != zipconst::MethodShrunk) std::abort();
        return 0;
    }
    if (method == zipconst::MethodShrunk) {
        const std::size_t codes = size * 8 / shrink_format::InitialCodeBits;
        if (pieces.written > codes * shrink_format::Codes) std::abort();
    } else if (result == zip::OldMethodResult::Ok && pieces.written != uncompressed) {
        std::abort();
    }
    return 0;
}

}  // namespace oldmethodfuzz
