// ziptool inflate: raw deflate data on standard input to the decoded bytes on standard output.

#include "Commands.h"

#include "zip/ZipInflate.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// Feeds standard input to the inflater in reads of up to 64 KiB and writes each decoded piece
// straight to standard output. The inflater pulls input through nextPiece and pushes output
// through deliver; a read error or a short write throws. Output is flushed before the result is
// checked, so bytes decoded before a data error still reach standard output.
class StandardInput : public zip::InflateInput {
public:
    std::size_t nextPiece(const std::uint8_t*& data) override {
        const std::size_t n = std::fread(buffer_, 1, sizeof buffer_, stdin);
        // A zero count with no error is the end of input, handed on as an empty piece.
        if (n == 0 && std::ferror(stdin)) throw std::runtime_error("cannot read standard input");
        data = buffer_;
        return n;
    }

private:
    // Each call refills this same buffer, so a piece stays valid only until the next call.
    std::uint8_t buffer_[1 << 16];
};

class StandardOutput : public zip::InflateOutput {
public:
    void deliver(const std::uint8_t* data, std::size_t size) override {
        if (std::fwrite(data, 1, size, stdout) != size) throw std::runtime_error("cannot write standard output");
    }
};

int run(const std::vector<std::string>& args) {
    if (!args.empty()) throw std::invalid_argument("unknown argument " + args[0]);
    StandardInput input;
    StandardOutput output;
    zip::Inflater inflater;
    const zip::InflateResult result = inflater.inflate(input, output);
    if (std::fflush(stdout) != 0) throw std::runtime_error("cannot write standard output");
    if (result != zip::InflateResult::Ok) throw std::runtime_error(std::string("inflate: ") + zip::describe(result));
    return 0;
}

const Command command("inflate", " (raw deflate data on standard input to the decoded bytes on standard output)", run);

}  // namespace
