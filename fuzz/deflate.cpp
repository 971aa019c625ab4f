// The deflate compressor against zlib's inflate: whatever the input, the stream we write
// inflates to exactly that input (or, for an entry we store instead, is that input), and the
// size we report is the size we wrote. The first byte picks the level (1-9) and the size of
// the pieces the file is read in; the rest is the file.

#include "zip/ZipDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class BytesStreams : public zip::DeflateStreams {
public:
    BytesStreams(const std::uint8_t* data, std::size_t size, std::size_t piece) : data_(data), size_(size), piece_(piece) {}
    std::size_t file_read(std::uint8_t* buffer, std::size_t size) override {
        const std::size_t n = std::min({size, piece_, size_ - done_});
        std::copy(data_ + done_, data_ + done_ + n, buffer);
        done_ += n;
        return n;
    }
    void zfwrite(const std::uint8_t* buffer, std::size_t size) override { out.insert(out.end(), buffer, buffer + size); }

    std::vector<std::uint8_t> out;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t piece_;
    std::size_t done_ = 0;
};

// Raw inflate of the whole stream; nothing when it is not one whole deflate stream giving at
// most `limit` bytes.
bool inflateRaw(const std::vector<std::uint8_t>& in, std::size_t limit, std::vector<std::uint8_t>& out) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) std::abort();
    out.assign(limit + 1, 0);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    const bool whole = status == Z_STREAM_END && z.avail_in == 0;
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int level = data[0] % 9 + 1;
    const std::size_t piece = data[0] / 9 == 0 ? size : static_cast<std::size_t>(data[0] / 9) * 331;
    const std::uint8_t* file = data + 1;
    const std::size_t fileSize = size - 1;

    BytesStreams streams(file, fileSize, piece);
    zip::DeflateEntry entry;
    zip::Deflater deflater;
    const std::uint64_t written = deflater.deflate(streams, level, entry);
    if (written != streams.out.size()) std::abort();
    const std::vector<std::uint8_t> input(file, file + fileSize);
    if (entry.compression_method == 0) {
        if (streams.out != input) std::abort();
        return 0;
    }
    std::vector<std::uint8_t> inflated;
    if (!inflateRaw(streams.out, fileSize, inflated) || inflated != input) std::abort();
    return 0;
}
