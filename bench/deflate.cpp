// Our deflate against zlib's on the same data at levels 1, 6 and 9: speed, size and ratio.
// Usage: bench_deflate [file]  (without a file, 16 MB of generated text, records and noise)

#include "BenchData.h"
#include "zip/ZipDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class VectorStreams : public zip::DeflateStreams {
public:
    VectorStreams(const Bytes& input, Bytes& output) : input_(input), output_(output) {}
    std::size_t file_read(std::uint8_t* buffer, std::size_t size) override {
        const std::size_t n = std::min(size, input_.size() - position_);
        if (n != 0) std::memcpy(buffer, input_.data() + position_, n);
        position_ += n;
        return n;
    }
    void zfwrite(const std::uint8_t* buffer, std::size_t size) override {
        output_.insert(output_.end(), buffer, buffer + size);
    }

private:
    const Bytes& input_;
    Bytes& output_;
    std::size_t position_ = 0;
};

Bytes ours(const Bytes& input, int level) {
    Bytes output;
    output.reserve(input.size() + input.size() / 100 + 1024);
    VectorStreams streams(input, output);
    zip::DeflateEntry entry;
    zip::Deflater deflater;
    deflater.deflate(streams, level, entry);
    return output;
}

}  // namespace

int main(int argc, char** argv) {
    const Bytes input = argc > 1 ? readFile(argv[1]) : generatedData();
    const double megabytes = double(input.size()) / 1e6;
    std::printf("input %zu bytes\n", input.size());
    std::printf("%-5s %10s %10s %12s %12s %10s %10s %9s %9s\n", "level", "ours MB/s", "zlib MB/s", "ours bytes",
                "zlib bytes", "ours ratio", "zlib ratio", "speed x", "size %");
    for (int level : {1, 6, 9}) {
        Bytes oursOut;
        Bytes zlibOut;
        const double oursTime = bestSeconds([&] { oursOut = ours(input, level); });
        const double zlibTime = bestSeconds([&] { zlibOut = zlibDeflate(input, level); });
        Bytes back(input.size());
        if (!zlibInflate(oursOut, back) || back != input) {
            std::fprintf(stderr, "level %d: our stream does not inflate to the input\n", level);
            return 1;
        }
        std::printf("%-5d %10.1f %10.1f %12zu %12zu %10.3f %10.3f %9.2f %+8.2f%%\n", level, megabytes / oursTime,
                    megabytes / zlibTime, oursOut.size(), zlibOut.size(), double(input.size()) / oursOut.size(),
                    double(input.size()) / zlibOut.size(), zlibTime / oursTime,
                    100.0 * (double(oursOut.size()) - double(zlibOut.size())) / double(zlibOut.size()));
    }
    return 0;
}
