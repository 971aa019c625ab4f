#pragma once
// Helpers for the compressor's and the decompressor's tests: in-memory channels, a deterministic corpus, Info-ZIP as the
// reference compressor and a small stream reader that shows the blocks and tokens we wrote. Bytes, and the two small
// helpers below it, serve every archive test.

#include "zip/ZipDeflate.h"
#include "zip/ZipInflate.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// The bytes as they are, to write them to a file or compare them with a file's.
inline std::string_view asText(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The number with zeros in front up to `width` digits, as volumes are numbered ("set.001").
std::string zeroPadded(int number, int width);

// Reads from a byte vector, at most maxRead bytes per call, and collects what is written.
class MemoryStreams : public zip::DeflateStreams {
public:
    explicit MemoryStreams(const Bytes& input, std::size_t maxRead = SIZE_MAX) : input_(input), maxRead_(maxRead) {}
    std::size_t file_read(std::uint8_t* buffer, std::size_t size) override;
    void zfwrite(const std::uint8_t* buffer, std::size_t size) override;
    const Bytes& output() const { return output_; }

private:
    const Bytes& input_;
    std::size_t maxRead_;
    std::size_t position_ = 0;
    Bytes output_;
};

struct Deflated {
    Bytes data;
    zip::DeflateEntry entry;
    std::uint64_t size = 0;  // what deflate returned
};

Deflated deflateBytes(const Bytes& input, int level, std::size_t maxRead = SIZE_MAX);
Deflated deflateBytes(zip::Deflater& deflater, const Bytes& input, int level);

// Raw inflate by zlib; throws when the stream is not valid deflate data.
Bytes zlibInflate(const Bytes& stream);

// Raw inflate by our Inflater, the stream handed over in pieces of at most `piece` bytes.
struct Inflated {
    zip::InflateResult result = zip::InflateResult::Ok;
    Bytes data;
};
Inflated inflateBytes(const Bytes& stream, std::size_t piece = SIZE_MAX);

struct CorpusFile {
    std::string name;
    Bytes data;
};
// Text, source code, HTML, binary, random data, one repeated byte, empty and one-byte files, and
// files just past 64 KiB and past the window's sliding point, all from fixed seeds.
std::vector<CorpusFile> deflateCorpus();
Bytes randomBytes(std::size_t size, unsigned seed);
Bytes textBytes(std::size_t size, unsigned seed);

// Info-ZIP's entry for one file zipped on its own at a level.
struct InfoZipEntry {
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t internalAttributes = 0;
    Bytes data;
};
InfoZipEntry infoZipEntry(const std::string& folder, const CorpusFile& file, int level);

// What a deflate stream holds, read back symbol by symbol.
struct DeflateToken {
    unsigned length = 0;  // 0 for a literal
    unsigned distance = 0;
    std::uint8_t literal = 0;
};
struct DeflateBlock {
    unsigned type = 0;
    bool final = false;
    std::size_t storedLength = 0;
    std::vector<DeflateToken> tokens;
};
struct ParsedDeflate {
    std::vector<DeflateBlock> blocks;
    Bytes output;
};
ParsedDeflate parseDeflate(const Bytes& stream);
