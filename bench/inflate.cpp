// Our inflate against zlib's and libdeflate's on the same raw deflate streams (zlib's at levels
// 1, 6 and 9 of the same data): megabytes of output per second and the ratios.
// Usage: bench_inflate [file]  (without a file, 16 MB of generated text, records and noise)

#include "BenchData.h"
#include "zip/ZipInflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {

// The whole stream as one piece, the output into a buffer of the known size.
class Buffers : public zip::InflateInput, public zip::InflateOutput {
public:
    Buffers(const Bytes& stream, Bytes& output) : stream_(stream), output_(output) {}
    std::size_t nextPiece(const std::uint8_t*& data) override {
        data = stream_.data();
        const std::size_t n = given_ ? 0 : stream_.size();
        given_ = true;
        return n;
    }
    void deliver(const std::uint8_t* data, std::size_t size) override {
        if (size > output_.size() - written_) throw std::runtime_error("output larger than the input was");
        std::memcpy(output_.data() + written_, data, size);
        written_ += size;
    }
    std::size_t written() const { return written_; }

private:
    const Bytes& stream_;
    Bytes& output_;
    bool given_ = false;
    std::size_t written_ = 0;
};

bool ours(zip::Inflater& inflater, const Bytes& stream, Bytes& output) {
    Buffers buffers(stream, output);
    return inflater.inflate(buffers, buffers) == zip::InflateResult::Ok && buffers.written() == output.size();
}

bool libdeflates(libdeflate_decompressor* d, const Bytes& stream, Bytes& output) {
    return libdeflate_deflate_decompress(d, stream.data(), stream.size(), output.data(), output.size(), nullptr) ==
           LIBDEFLATE_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    const Bytes input = argc > 1 ? readFile(argv[1]) : generatedData();
    const double megabytes = double(input.size()) / 1e6;
    std::printf("output %zu bytes per run\n", input.size());
    std::printf("%-6s %10s %10s %14s %11s %16s\n", "stream", "ours MB/s", "zlib MB/s", "libdeflate MB/s",
                "ours/zlib", "ours/libdeflate");
    zip::Inflater inflater;
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    Bytes output(input.size());
    int status = 0;
    for (int level : {1, 6, 9}) {
        const Bytes stream = zlibDeflate(input, level);
        bool good = true;
        const double oursTime = bestSeconds([&] { good = ours(inflater, stream, output) && good; });
        if (!good || output != input) {
            std::fprintf(stderr, "level %d: our inflate does not give the input back\n", level);
            status = 1;
        }
        const double zlibTime = bestSeconds([&] { good = zlibInflate(stream, output) && good; });
        const double libdeflateTime = bestSeconds([&] { good = libdeflates(decompressor, stream, output) && good; });
        std::printf("zlib-%d %10.1f %10.1f %14.1f %11.2f %16.2f\n", level, megabytes / oursTime, megabytes / zlibTime,
                    megabytes / libdeflateTime, zlibTime / oursTime, libdeflateTime / oursTime);
    }
    libdeflate_free_decompressor(decompressor);
    return status;
}
