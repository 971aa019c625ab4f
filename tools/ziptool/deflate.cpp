// ziptool deflate: standard input to raw deflate data on standard output.

#include "Commands.h"

#include "zip/ZipDeflate.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class StandardStreams : public zip::DeflateStreams {
public:
    std::size_t file_read(std::uint8_t* buffer, std::size_t size) override {
        const std::size_t n = std::fread(buffer, 1, size, stdin);
        if (n == 0 && std::ferror(stdin)) throw std::runtime_error("cannot read standard input");
        return n;
    }
    // The compressor hands its output over a kilobyte at a time; it goes out in large writes,
    // not in the system calls of the few-kilobyte buffer of standard output.
    void zfwrite(const std::uint8_t* buffer, std::size_t size) override {
        pending_.insert(pending_.end(), buffer, buffer + size);
        if (pending_.size() >= WRITE_SIZE) writePending();
    }
    void finish() {
        writePending();
        if (std::fflush(stdout) != 0) throw std::runtime_error("cannot write standard output");
    }

private:
    void writePending() {
        if (std::fwrite(pending_.data(), 1, pending_.size(), stdout) != pending_.size())
            throw std::runtime_error("cannot write standard output");
        pending_.clear();
    }

    static constexpr std::size_t WRITE_SIZE = 1 << 16;
    std::vector<std::uint8_t> pending_;
};

int run(const std::vector<std::string>& args) {
    int level = 6;
    bool info = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--level" && i + 1 < args.size()) {
            level = std::stoi(args[++i]);
        } else if (args[i] == "--info") {
            info = true;
        } else {
            throw std::invalid_argument("unknown argument " + args[i]);
        }
    }
    if (level < 1 || level > 9) throw std::invalid_argument("the level is 1 to 9");

    StandardStreams streams;
    zip::DeflateEntry entry;
    zip::Deflater deflater;
    const std::uint64_t size = deflater.deflate(streams, level, entry);
    streams.finish();
    // A file that does not shrink comes out as itself: method 0.
    if (info)
        std::fprintf(stderr, "method %u flags %u text %u size %llu\n", entry.compression_method,
                     entry.general_purpose_bit_flag, entry.internal_file_attributes,
                     static_cast<unsigned long long>(size));
    return 0;
}

const Command command("deflate", "[--level N] [--info]  (standard input to raw deflate data; --info prints "
                                 "method, flags, text flag and size on standard error)",
                      run);

}  // namespace
