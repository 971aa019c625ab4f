/*
 * Test helpers that build GIF streams byte by byte and reduce decoded frames to colour indices so
 * that results can be compared. GifBytes appends the header, blocks and trailer to one string
 * through chained calls. packCodes and resplit supply the LZW data that image() copies in
 * unchanged. ourFrames runs our reader and frame decoder, then turns each resulting BMP into
 * indices with indicesOfBmp, while giflibFrames feeds the same bytes to giflib through an
 * in-memory read callback. bmpOfIndices goes the other way and builds a paletted BMP for the
 * encoder.
 */
#include "GifTestSupport.h"

#include "bitmaps/Bmp.h"
#include "gif/FrameCodec.h"
#include "gif/GifError.h"

#include <gif_lib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace giftest {

// BMP rows are stored bottom-up, so top row r lies at pixelsAt + (height - 1 - r) * rowBytes. At 4
// bits the even column is the high nibble. Any depth other than 8 or 4 is read as 1 bit, most
// significant bit first, so column 3 is bit 4 of byte 0. A stream that does not parse gives empty
// indices.
Indices indicesOfBmp(std::string_view bmp) {
    const std::optional<gif::BmpLayout> layout = gif::readBmpLayout(bmp);
    Indices indices;
    if (!layout) return indices;
    indices.width = layout->width;
    indices.height = layout->height;
    for (int row = 0; row < layout->height; ++row) {
        const std::size_t line = layout->pixelsAt + static_cast<std::size_t>(layout->height - 1 - row) * layout->rowBytes;
        for (int column = 0; column < layout->width; ++column) {
            std::uint8_t value = 0;
            switch (layout->bits) {
            case 8: value = static_cast<std::uint8_t>(bmp[line + static_cast<std::size_t>(column)]); break;
            case 4: value = static_cast<std::uint8_t>(bmp[line + static_cast<std::size_t>(column / 2)]) >> (column % 2 == 0 ? 4 : 0) & 15; break;
            default: value = static_cast<std::uint8_t>(bmp[line + static_cast<std::size_t>(column / 8)]) >> (7 - column % 8) & 1; break;
            }
            indices.pixels.push_back(value);
        }
    }
    return indices;
}

// Palette entries follow the two headers at 4 bytes each, written blue, green, red, with the
// fourth byte left as made. A pixel's byte is column * bits / 8, so at 4 bits column 3 lands in
// the low nibble of byte 1. 4- and 1-bit values are ORed into the byte and are not masked to their
// width.
std::string bmpOfIndices(const Indices& indices, int bits, const std::vector<std::uint32_t>& colors) {
    std::string bmp = gif::newBmp(indices.width, indices.height, bits);
    for (std::size_t index = 0; index < colors.size(); ++index) {
        const std::size_t at = gif::kFileHeaderSize + gif::kInfoHeaderSize + index * 4;
        bmp[at] = static_cast<char>(colors[index] & 0xFF);
        bmp[at + 1] = static_cast<char>(colors[index] >> 8 & 0xFF);
        bmp[at + 2] = static_cast<char>(colors[index] >> 16 & 0xFF);
    }
    // The layout is dereferenced without a check, so the freshly made stream must parse.
    const gif::BmpLayout layout = *gif::readBmpLayout(bmp);
    for (int row = 0; row < indices.height; ++row) {
        const std::size_t line = layout.pixelsAt + static_cast<std::size_t>(indices.height - 1 - row) * layout.rowBytes;
        for (int column = 0; column < indices.width; ++column) {
            const std::uint8_t value = indices.pixels[static_cast<std::size_t>(row * indices.width + column)];
            char& byte = bmp[line + static_cast<std::size_t>(column * bits / 8)];
            if (bits == 8) byte = static_cast<char>(value);
            else if (bits == 4) byte = static_cast<char>(byte | value << (column % 2 == 0 ? 4 : 0));
            else byte = static_cast<char>(byte | value << (7 - column % 8));
        }
    }
    return bmp;
}

// Exceptions from reading or decoding pass to the caller.
std::vector<Indices> ourFrames(std::string_view gifBytes) {
    gif::Picture picture;
    gif::readGifStream(picture, gifBytes);
    std::vector<Indices> frames;
    for (auto& frame : picture.Frames) frames.push_back(indicesOfBmp(gif::DecodeFrameToDib(*frame)));
    return frames;
}

namespace {

// A read position over borrowed bytes, which must outlive the giflib file that reads them.
struct Source {
    std::string_view bytes;
    std::size_t at = 0;
};

// Copies at most the bytes left and advances the position, so a read at the end returns 0 and a
// short read returns fewer bytes than asked.
int readFromMemory(GifFileType* file, GifByteType* into, int count) {
    auto* source = static_cast<Source*>(file->UserData);
    const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(count), source->bytes.size() - source->at);
    std::memcpy(into, source->bytes.data() + source->at, size);
    source->at += size;
    return static_cast<int>(size);
}

}  // namespace

// Frames are returned only when DGifSlurp succeeds on the whole stream, so a failure to open or
// slurp gives an empty list. Each image's RasterBits hold width times height indices, which are
// copied out before DGifCloseFile releases the file.
std::vector<Indices> giflibFrames(std::string_view gifBytes) {
    Source source{gifBytes};
    int error = 0;
    GifFileType* file = DGifOpen(&source, readFromMemory, &error);
    std::vector<Indices> frames;
    if (!file) return frames;
    if (DGifSlurp(file) == GIF_OK) {
        for (int index = 0; index < file->ImageCount; ++index) {
            const SavedImage& image = file->SavedImages[index];
            Indices indices;
            indices.width = image.ImageDesc.Width;
            indices.height = image.ImageDesc.Height;
            indices.pixels.assign(image.RasterBits, image.RasterBits + static_cast<std::size_t>(indices.width) * static_cast<std::size_t>(indices.height));
            frames.push_back(std::move(indices));
        }
    }
    DGifCloseFile(file, &error);
    return frames;
}

// Each code is ORed into the buffer above the pending bits, and whole bytes leave from the bottom.
// For kTwoPixels, codes 4, 1, 0 and 5 at 3 bits give 0x0A0C, that is bytes 0C 0A. Leftover bits go
// out as a final zero-padded byte, and an empty code list yields just the code-size byte and the
// terminator.
std::string packCodes(int codeSizeByte, const std::vector<std::pair<int, int>>& codes, int blockSize) {
    std::string packed;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const auto& [code, size] : codes) {
        buffer |= static_cast<std::uint32_t>(code) << bits;
        bits += size;
        while (bits >= 8) {
            packed.push_back(static_cast<char>(buffer & 0xFF));
            buffer >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0) packed.push_back(static_cast<char>(buffer & 0xFF));
    std::string data(1, static_cast<char>(codeSizeByte));
    for (std::size_t at = 0; at < packed.size(); at += static_cast<std::size_t>(blockSize)) {
        const std::string_view block = std::string_view(packed).substr(at, static_cast<std::size_t>(blockSize));
        data.push_back(static_cast<char>(block.size()));
        data.append(block);
    }
    data.push_back('\0');
    return data;
}

// Joins the sub-blocks after the code-size byte up to the first zero count, then cuts them again;
// resplit of 02 02 0C 0A 00 at 1 gives 02 01 0C 01 0A 00. The input must hold at least the
// code-size byte.
std::string resplit(std::string_view data, int blockSize) {
    std::string packed;
    std::size_t at = 1;
    while (at < data.size() && data[at] != 0) {
        const auto count = static_cast<std::uint8_t>(data[at]);
        packed.append(data.substr(at + 1, count));
        at += 1 + count;
    }
    std::string out(1, data[0]);
    for (std::size_t from = 0; from < packed.size(); from += static_cast<std::size_t>(blockSize)) {
        const std::string_view block = std::string_view(packed).substr(from, static_cast<std::size_t>(blockSize));
        out.push_back(static_cast<char>(block.size()));
        out.append(block);
    }
    out.push_back('\0');
    return out;
}

// Little-endian, the order GIF uses for 16-bit fields: 300 gives 2C 01.
std::string u16(int value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }

GifBytes::GifBytes(std::string_view version, int width, int height, int globalBits, std::vector<std::uint32_t> colors) {
    bytes_ = "GIF";
    bytes_ += version;
    bytes_ += u16(width) + u16(height);
    // The packed byte sets the global table flag, with both the colour resolution and the size
    // field set to globalBits - 1. So 2 bits give 0x91 and a 4-entry table.
    bytes_.push_back(static_cast<char>(globalBits > 0 ? 0x80 | (globalBits - 1) << 4 | (globalBits - 1) : 0));
    bytes_.push_back('\0');  // background
    bytes_.push_back('\0');  // aspect
    for (int index = 0; globalBits > 0 && index < 1 << globalBits; ++index) {
        // Colours go low byte first, which the GIF table reads as red, green, blue.
        const std::uint32_t colour = static_cast<std::size_t>(index) < colors.size() ? colors[static_cast<std::size_t>(index)] : static_cast<std::uint32_t>(index * 0x010101);
        bytes_.push_back(static_cast<char>(colour & 0xFF));
        bytes_.push_back(static_cast<char>(colour >> 8 & 0xFF));
        bytes_.push_back(static_cast<char>(colour >> 16 & 0xFF));
    }
}

GifBytes& GifBytes::raw(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
}

// A graphic control extension of fixed size 4. Bit 0 flags transparency and the disposal starts at
// bit 2. A negative index clears the flag and writes index 0.
GifBytes& GifBytes::control(int delay, int transparentIndex, int disposal) {
    bytes_ += "\x21\xF9\x04";
    bytes_.push_back(static_cast<char>((transparentIndex >= 0 ? 1 : 0) | disposal << 2));
    bytes_ += u16(delay);
    bytes_.push_back(static_cast<char>(transparentIndex >= 0 ? transparentIndex : 0));
    bytes_.push_back('\0');
    return *this;
}

// Each line becomes one sub-block whose count byte is its length.
GifBytes& GifBytes::comment(std::initializer_list<std::string_view> lines) {
    bytes_ += "\x21\xFE";
    for (std::string_view line : lines) {
        bytes_.push_back(static_cast<char>(line.size()));
        bytes_ += line;
    }
    bytes_.push_back('\0');
    return *this;
}

// The size byte is always 11, whatever the identifier's length. It is followed by a 3-byte
// sub-block holding 1 and the 16-bit count.
GifBytes& GifBytes::loop(int count, std::string_view identifier) {
    bytes_ += "\x21\xFF\x0B";
    bytes_ += identifier;
    bytes_ += "\x03\x01" + u16(count);
    bytes_.push_back('\0');
    return *this;
}

// A 12-byte zeroed header and one 2-byte sub-block of text.
GifBytes& GifBytes::plainText() {
    bytes_ += "\x21\x01\x0C";
    bytes_ += std::string(12, '\0');
    bytes_ += "\x02hi";
    bytes_.push_back('\0');
    return *this;
}

// A local table has 1 << localBits entries of grey 255 - index, unlike the global default, and
// 0x40 marks interlacing. The data must already hold the code-size byte, the sub-blocks and the
// terminator.
GifBytes& GifBytes::image(int left, int top, int width, int height, std::string_view data, int localBits, bool interlaced) {
    bytes_.push_back(',');
    bytes_ += u16(left) + u16(top) + u16(width) + u16(height);
    bytes_.push_back(static_cast<char>((localBits > 0 ? 0x80 | (localBits - 1) : 0) | (interlaced ? 0x40 : 0)));
    for (int index = 0; localBits > 0 && index < 1 << localBits; ++index) bytes_ += std::string(3, static_cast<char>(255 - index));
    bytes_ += data;
    return *this;
}

GifBytes& GifBytes::trailer() {
    bytes_.push_back(';');
    return *this;
}

// A file that cannot be opened reads as an empty string.
std::string readBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace giftest
