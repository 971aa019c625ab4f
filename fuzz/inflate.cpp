// Inflate over outside bytes, checked against zlib: whatever zlib decodes whole, we decode to
// the same bytes; where we decode whole and zlib does not (an incomplete code, which we take
// and zlib refuses), zlib's bytes up to its stop are the start of ours. The first byte sets
// the size of the input pieces, so that refills meet piece boundaries everywhere.

#include "zip/ZipInflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class Pieces : public zip::InflateInput, public zip::InflateOutput {
public:
    Pieces(const std::uint8_t* data, std::size_t size, std::size_t piece) : data_(data), size_(size), piece_(piece) {}
    std::size_t nextPiece(const std::uint8_t*& data) override {
        const std::size_t n = std::min(piece_, size_ - position_);
        data = data_ + position_;
        position_ += n;
        return n;
    }
    void deliver(const std::uint8_t* data, std::size_t size) override { out.insert(out.end(), data, data + size); }
    Bytes out;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t piece_;
    std::size_t position_ = 0;
};

// zlib's raw inflate; false unless the stream ends with its final block.
bool zlibInflate(const std::uint8_t* data, std::size_t size, Bytes& out) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) std::abort();
    std::uint8_t piece[65536];
    z.next_in = const_cast<std::uint8_t*>(data);
    z.avail_in = static_cast<uInt>(size);
    int status;
    do {
        z.next_out = piece;
        z.avail_out = sizeof piece;
        status = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), piece, piece + (sizeof piece - z.avail_out));
    } while (status == Z_OK && out.size() < (std::size_t{64} << 20));
    inflateEnd(&z);
    return status == Z_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = data[0] == 0 ? size : data[0];
    ++data, --size;
    Pieces pieces(data, size, piece);
    zip::Inflater inflater;
    const zip::InflateResult result = inflater.inflate(pieces, pieces);
    Bytes theirs;
    const bool zlibWhole = zlibInflate(data, size, theirs);
    if (zlibWhole && (result != zip::InflateResult::Ok || pieces.out != theirs)) std::abort();
    if (result == zip::InflateResult::Ok &&
        (theirs.size() > pieces.out.size() || !std::equal(theirs.begin(), theirs.end(), pieces.out.begin())))
        std::abort();
    return 0;
}
