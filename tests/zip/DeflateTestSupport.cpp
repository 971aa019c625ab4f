/*
 * Runs the compressor and decompressor over in-memory bytes, checks results against zlib and
 * Info-ZIP, and builds the deterministic corpus the tests share. MemoryStreams feeds input to a
 * Deflater in reads capped at maxRead and collects everything written. The deflateBytes wrappers
 * pair one with a Deflater and return the stream, the filled entry and deflate's return value.
 * parseDeflate then reads that stream back bit by bit into blocks and tokens while rebuilding the
 * output, so a test can check both what was written and how it was coded.
 */
#include "DeflateTestSupport.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>

// Takes the smallest of the request, maxRead_ and the bytes left, so a maxRead of 1 hands out one
// byte per call and the end of the input shows up as a return of 0. Copying only when n is nonzero
// keeps memcpy away from the data pointer of an empty vector, which may be null.
std::size_t MemoryStreams::file_read(std::uint8_t* buffer, std::size_t size) {
    const std::size_t n = std::min({size, maxRead_, input_.size() - position_});
    if (n != 0) std::memcpy(buffer, input_.data() + position_, n);
    position_ += n;
    return n;
}

// Appends rather than replaces, so after deflate returns, output() holds the whole stream across
// all write calls.
void MemoryStreams::zfwrite(const std::uint8_t* buffer, std::size_t size) {
    output_.insert(output_.end(), buffer, buffer + size);
}

// Lets one Deflater serve several inputs in turn, while each call still gets fresh streams and a
// fresh entry.
Deflated deflateBytes(zip::Deflater& deflater, const Bytes& input, int level) {
    MemoryStreams streams(input);
    Deflated result;
    result.size = deflater.deflate(streams, level, result.entry);
    result.data = streams.output();
    return result;
}

// Builds a new Deflater for every call. maxRead goes to MemoryStreams, so the same input can be
// fed in short reads.
Deflated deflateBytes(const Bytes& input, int level, std::size_t maxRead) {
    zip::Deflater deflater;
    MemoryStreams streams(input, maxRead);
    Deflated result;
    result.size = deflater.deflate(streams, level, result.entry);
    result.data = streams.output();
    return result;
}

Bytes zlibInflate(const Bytes& stream) {
    z_stream z{};
    // A window-bits value of -15 makes zlib expect raw deflate data with no zlib header or
    // checksum.
    if (inflateInit2(&z, -15) != Z_OK) throw std::runtime_error("inflateInit2");
    Bytes out;
    std::uint8_t piece[65536];
    // next_in takes a non-const pointer; inflate only reads through it.
    z.next_in = const_cast<Bytes::value_type*>(stream.data());
    z.avail_in = uInt(stream.size());
    int status;
    do {
        z.next_out = piece;
        z.avail_out = sizeof piece;
        status = inflate(&z, Z_NO_FLUSH);
        // Only the part of the piece that inflate filled is appended: 65536 minus avail_out. When
        // a whole 64 KiB piece fills, status stays Z_OK and the loop runs again.
        out.insert(out.end(), piece, piece + (sizeof piece - z.avail_out));
    } while (status == Z_OK);
    // Read before inflateEnd. Input left unread after the final block is an error even when the
    // stream itself ended cleanly.
    const bool trailing = z.avail_in != 0;
    inflateEnd(&z);
    if (status != Z_STREAM_END) throw std::runtime_error("zlib: not a complete deflate stream");
    if (trailing) throw std::runtime_error("zlib: bytes after the final block");
    return out;
}

// One object serves as both the Inflater's input and its output. nextPiece hands out pointers into
// the caller's stream, at most piece bytes at a time: a 10-byte stream with piece 4 goes out as 4,
// 4 and 2 bytes, and then 0. The data is returned alongside the result even when the result is not
// Ok, so a test can inspect partial output.
Inflated inflateBytes(const Bytes& stream, std::size_t piece) {
    class Pieces : public zip::InflateInput, public zip::InflateOutput {
    public:
        Pieces(const Bytes& stream, std::size_t piece) : stream_(stream), piece_(piece) {}
        std::size_t nextPiece(const std::uint8_t*& data) override {
            const std::size_t n = std::min(piece_, stream_.size() - position_);
            data = stream_.data() + position_;
            position_ += n;
            return n;
        }
        void deliver(const std::uint8_t* data, std::size_t size) override { out.insert(out.end(), data, data + size); }
        Bytes out;

    private:
        const Bytes& stream_;
        std::size_t piece_;
        std::size_t position_ = 0;
    };
    Pieces pieces(stream, piece);
    zip::Inflater inflater;
    Inflated inflated;
    inflated.result = inflater.inflate(pieces, pieces);
    inflated.data = std::move(pieces.out);
    return inflated;
}

std::string zeroPadded(int number, int width) {
    const std::string digits = std::to_string(number);
    // The width check keeps the subtraction from wrapping. zeroPadded(7, 3) gives "007", while
    // zeroPadded(1234, 3) gives "1234" unchanged.
    return std::string(digits.size() < std::size_t(width) ? std::size_t(width) - digits.size() : 0, '0') + digits;
}

Bytes randomBytes(std::size_t size, unsigned seed) {
    // std::mt19937's sequence is fixed by the standard, so a seed yields the same bytes on every
    // platform. Each byte is the low 8 bits of one draw.
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = std::uint8_t(random());
    return bytes;
}

// Words are drawn from the list with a line break ("\r\n") once a line passes 70 columns, or at
// random one time in 40. The final resize cuts to exactly size bytes, which may split a word or a
// "\r\n" pair.
Bytes textBytes(std::size_t size, unsigned seed) {
    static const char* const words[] = {"the", "archive", "of", "notes", "tree", "node", "window", "and",
                                        "page", "saved", "folder", "project", "a", "to", "layer", "editor",
                                        "Ledgrove", "keeps", "every", "file", "in", "one", "place."};
    std::mt19937 random(seed);
    std::string text;
    unsigned column = 0;
    while (text.size() < size) {
        const std::string word = words[random() % std::size(words)];
        text += word;
        column += unsigned(word.size()) + 1;
        if (column > 70 || random() % 40 == 0) {
            text += "\r\n";
            column = 0;
        } else {
            text += ' ';
        }
    }
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

namespace {

Bytes sourceCode() {
    Bytes code;
    for (const char* name : {"/src/zip/ZipTrees.cpp", "/src/zip/ZipDeflate.cpp", "/src/zip/ZipTrees.h"}) {
        // Any of the three files being unreadable throws, so the corpus fails to build rather than
        // holding a shorter file. The content depends on the source tree, not on a seed.
        const std::optional<std::string> bytes = TempFolder::readFile(std::string(LEDGROVE_SOURCE_DIR) + name);
        if (!bytes) throw std::runtime_error(std::string("cannot read ") + name);
        code.insert(code.end(), bytes->begin(), bytes->end());
    }
    return code;
}

Bytes html(unsigned seed) {
    std::mt19937 random(seed);
    std::string page = "<!DOCTYPE html>\n<html><head><title>Saved page</title></head>\n<body>\n<table>\n";
    // 600 rows of identical markup with a few random numbers give many long repeats at short
    // distances.
    for (int row = 0; row < 600; ++row) {
        page += "<tr><td class=\"n\">" + std::to_string(row) + "</td><td><a href=\"http://example.org/page" +
                std::to_string(random() % 1000) + ".html\">link " + std::to_string(random() % 97) +
                "</a></td><td>" + std::string(random() % 12, 'x') + "</td></tr>\n";
    }
    page += "</table>\n</body></html>\n";
    return Bytes(page.begin(), page.end());
}

// Records of little-endian numbers with small tags: the shape of many binary files.
Bytes binary(unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes;
    // Each record is 17 bytes: four 4-byte little-endian values and one tag byte from 0 to 3. The
    // loop stops at the first record that reaches 50000 bytes, giving 2942 records and 50014
    // bytes.
    for (std::uint32_t i = 0; bytes.size() < 50000; ++i) {
        const std::uint32_t values[] = {i, i * 3 + 7, std::uint32_t(random() % 300), 0};
        for (std::uint32_t v : values)
            for (int k = 0; k < 4; ++k) bytes.push_back(std::uint8_t(v >> (8 * k)));
        bytes.push_back(std::uint8_t(random() % 4));
    }
    return bytes;
}

}  // namespace

// Sizes sit at edges: 65536 + 100 is just past 64 KiB, and 65274 + 258 + 1 is one byte past the
// sliding point plus a longest match. mostly-text sets every 1000th byte to 1, which is 20 bytes
// in 20000.
std::vector<CorpusFile> deflateCorpus() {
    return {
        {"text.txt", textBytes(40000, 1)},
        {"source.cpp", sourceCode()},
        {"page.html", html(2)},
        {"records.bin", binary(3)},
        {"random.bin", randomBytes(20000, 4)},
        {"random-large.bin", randomBytes(140000, 5)},
        {"repeated.bin", Bytes(100000, 'q')},
        {"empty.txt", {}},
        {"one.txt", {'x'}},
        {"past64k.txt", textBytes(65536 + 100, 6)},
        {"pastslide.txt", textBytes(65274 + 258 + 1, 7)},
        {"large.txt", textBytes(300000, 8)},
        {"mostly-text.txt", [] {
             Bytes bytes = textBytes(20000, 9);
             for (std::size_t i = 0; i < bytes.size(); i += 1000) bytes[i] = 1;
             return bytes;
         }()},
    };
}

namespace {

std::uint16_t u16(const std::string& bytes, std::size_t at) {
    // Each char is turned into uint8_t before shifting, so bytes of 0x80 and above are not
    // sign-extended.
    return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}
std::uint32_t u32(const std::string& bytes, std::size_t at) {
    return u16(bytes, at) | std::uint32_t(u16(bytes, at + 2)) << 16;
}

}  // namespace

// The input file is written only if it is missing, so every level reuses it. -j stores the name
// without its folder, and -X leaves out extra file attributes. The local header is read at fixed
// offsets: flags at 6, method at 8, compressed size at 18, and name and extra lengths at 26 and
// 28. The data starts after the 30-byte header and those two fields.
InfoZipEntry infoZipEntry(const std::string& folder, const CorpusFile& file, int level) {
    const std::string input = folder + file.name;
    const std::string archive = input + "-" + std::to_string(level) + ".zip";
    if (!std::filesystem::exists(input)) {
        std::ofstream out(input, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data.data()), std::streamsize(file.data.size()));
        if (!out.flush()) throw std::runtime_error("cannot write " + file.name);
    }
    int code = 0;
    runCommand("zip -q -X -j -" + std::to_string(level) + " '" + archive + "' '" + input + "'", &code);
    const std::optional<std::string> read = TempFolder::readFile(archive);
    if (code != 0 || !read) throw std::runtime_error("zip failed for " + file.name);
    const std::string& bytes = *read;
    if (bytes.size() < 30 || u32(bytes, 0) != 0x04034b50) throw std::runtime_error("no local header");
    InfoZipEntry entry;
    entry.flags = u16(bytes, 6);
    entry.method = u16(bytes, 8);
    const std::uint32_t size = u32(bytes, 18);
    const std::size_t data = 30 + u16(bytes, 26) + u16(bytes, 28);
    const std::size_t central = data + size;
    // The central header must follow the data at once, which holds only for a one-entry archive
    // whose size is in the local header; otherwise this throws.
    if (central + 46 > bytes.size() || u32(bytes, central) != 0x02014b50) throw std::runtime_error("no central header");
    entry.internalAttributes = u16(bytes, central + 36);
    entry.data.assign(bytes.begin() + std::ptrdiff_t(data), bytes.begin() + std::ptrdiff_t(central));
    return entry;
}

namespace {

// Reads bits starting from each byte's lowest bit, putting the first bit read in the value's
// lowest bit. From byte 0x06, bits(2) gives 0 then 1, so the value is 2. Reading past the last
// byte throws.
class BitReader {
public:
    explicit BitReader(const Bytes& bytes) : bytes_(bytes) {}
    unsigned bits(unsigned count) {
        unsigned value = 0;
        for (unsigned i = 0; i < count; ++i, ++position_) {
            if (position_ / 8 >= bytes_.size()) throw std::runtime_error("stream ends early");
            value |= unsigned((bytes_[position_ / 8] >> (position_ % 8)) & 1) << i;
        }
        return value;
    }
    // Rounds up to the next byte boundary: bit 13 becomes 16, and 16 stays 16.
    void align() { position_ = (position_ + 7) / 8 * 8; }
    std::size_t bytePosition() const { return position_ / 8; }
    void skipBytes(std::size_t n) { position_ += n * 8; }

private:
    const Bytes& bytes_;
    std::size_t position_ = 0;
};

// A canonical prefix code decoded a bit at a time: symbols by length, then by value.
class Code {
public:
    // Unused symbols (length 0) are counted and then dropped. offsets[len] is where symbols of
    // that length begin in symbols_. For lengths {2,1,3,3}, the offsets are 0, 1 and 2, and
    // symbols_ becomes [1,0,2,3].
    explicit Code(const std::vector<unsigned>& lengths) {
        for (unsigned length : lengths) count_[length]++;
        count_[0] = 0;
        std::vector<unsigned> offsets(17, 0);
        for (int len = 1; len < 16; ++len) offsets[len + 1] = offsets[len] + count_[len];
        symbols_.resize(lengths.size());
        for (unsigned s = 0; s < lengths.size(); ++s)
            if (lengths[s] != 0) symbols_[offsets[lengths[s]]++] = s;
    }
    // Reads code bits most significant first. At each length, a code below first + count falls in
    // that length's range. With the table above, bit 0 gives symbol 1, and bits 1,0 give symbol 0.
    // No match within 15 bits throws.
    unsigned decode(BitReader& in) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= int(in.bits(1));
            const int count = int(count_[len]);
            if (code - count < first) return symbols_[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        throw std::runtime_error("invalid code");
    }

private:
    unsigned count_[16] = {};
    std::vector<unsigned> symbols_;
};

}  // namespace

// Reads blocks until one has the final bit set, recording each block's tokens and rebuilding the
// output. Stored, fixed and dynamic blocks are decoded, and the reserved type throws.
ParsedDeflate parseDeflate(const Bytes& stream) {
    using namespace deflate_format;
    ParsedDeflate parsed;
    BitReader in(stream);
    bool final = false;
    while (!final) {
        DeflateBlock block;
        block.final = final = in.bits(1) != 0;
        block.type = in.bits(2);
        if (block.type == STORED_BLOCK) {
            in.align();
            const unsigned len = in.bits(16);
            // The second 16 bits must be the ones' complement of the length: for 5, they must be
            // 0xFFFA.
            if ((in.bits(16) ^ 0xFFFF) != len) throw std::runtime_error("stored length check");
            const std::size_t at = in.bytePosition();
            if (at + len > stream.size()) throw std::runtime_error("stored block ends early");
            parsed.output.insert(parsed.output.end(), stream.begin() + at, stream.begin() + at + len);
            in.skipBytes(len);
            block.storedLength = len;
        } else if (block.type == STATIC_TREES || block.type == DYN_TREES) {
            // For fixed blocks, every distance code gets FIXED_DIST_BITS, and literal lengths come
            // from fixedLiteralLength.
            std::vector<unsigned> lit(FIXED_L_CODES), dist(D_CODES, FIXED_DIST_BITS);
            if (block.type == STATIC_TREES) {
                for (unsigned s = 0; s < FIXED_L_CODES; ++s) lit[s] = fixedLiteralLength(s);
            } else {
                const unsigned nlen = in.bits(5) + 257, ndist = in.bits(5) + 1, ncode = in.bits(4) + 4;
                std::vector<unsigned> clen(BL_CODES, 0);
                // Code-length lengths arrive in bl_order's sequence. Those not sent stay 0.
                for (unsigned i = 0; i < ncode; ++i) clen[bl_order[i]] = in.bits(3);
                const Code lengthCode(clen);
                std::vector<unsigned> lengths;
                while (lengths.size() < nlen + ndist) {
                    const unsigned sym = lengthCode.decode(in);
                    if (sym < 16) {
                        lengths.push_back(sym);
                    } else if (sym == REP_3_6) {
                        // REP_3_6 repeats the previous length 3 to 6 times, so it cannot come
                        // first.
                        if (lengths.empty()) throw std::runtime_error("repeat with no length");
                        const unsigned last = lengths.back();
                        lengths.insert(lengths.end(), 3 + in.bits(2), last);
                    } else {
                        // The two zero runs are 3 to 10 zeros (3 bits) or 11 to 138 zeros (7
                        // bits).
                        lengths.insert(lengths.end(), sym == REPZ_3_10 ? 3 + in.bits(3) : 11 + in.bits(7), 0);
                    }
                }
                // A repeat can jump past nlen + ndist, because the loop only stops at or beyond
                // that total. This check catches the overshoot.
                if (lengths.size() != nlen + ndist) throw std::runtime_error("code lengths overrun");
                // Literal/length and distance lengths come as one sequence split at nlen, so a
                // repeat may cross the split.
                lit.assign(lengths.begin(), lengths.begin() + nlen);
                dist.assign(lengths.begin() + nlen, lengths.end());
            }
            const Code litCode(lit), distCode(dist);
            for (;;) {
                const unsigned sym = litCode.decode(in);
                if (sym == END_BLOCK) break;
                DeflateToken token;
                if (sym < 256) {
                    token.literal = std::uint8_t(sym);
                    parsed.output.push_back(token.literal);
                } else {
                    const unsigned lcode = sym - 257;
                    if (lcode >= LENGTH_CODES) throw std::runtime_error("bad length code");
                    token.length = length_base[lcode] + in.bits(extra_lbits[lcode]);
                    const unsigned dcode = distCode.decode(in);
                    if (dcode >= D_CODES) throw std::runtime_error("bad distance code");
                    token.distance = dist_base[dcode] + in.bits(extra_dbits[dcode]);
                    if (token.distance > parsed.output.size()) throw std::runtime_error("distance too far");
                    // Copies a byte at a time so overlapping matches work: after 'q', length 5 at
                    // distance 1 appends five more 'q's.
                    for (unsigned i = 0; i < token.length; ++i)
                        parsed.output.push_back(parsed.output[parsed.output.size() - token.distance]);
                }
                block.tokens.push_back(token);
            }
        } else {
            throw std::runtime_error("reserved block type");
        }
        parsed.blocks.push_back(std::move(block));
    }
    // After the final block, padding to a byte boundary must end the stream exactly. Any further
    // byte throws.
    in.align();
    if (in.bytePosition() != stream.size()) throw std::runtime_error("bytes after the final block");
    return parsed;
}
