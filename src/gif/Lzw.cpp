#include "gif/Lzw.h"

#include "gif/GifConst.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace gif {

int NextInterlaceRow(int row, int& pass, int height) {
    static constexpr std::array<int, 4> kStep = {8, 8, 4, 2};
    static constexpr std::array<int, 4> kStart = {0, 4, 2, 1};
    row += kStep[static_cast<std::size_t>(pass)];
    while (row >= height && pass < 3) {
        ++pass;
        row = kStart[static_cast<std::size_t>(pass)];
    }
    return row;
}

namespace {

// Reports whole percentages, each only once, so that a caller's event is not run per code.
class ProgressReporter {
public:
    explicit ProgressReporter(const Progress& progress) : progress_(progress) {
        if (progress_) progress_(ProgressStage::Starting, 0, {});
    }
    void running(std::size_t done, std::size_t total) {
        if (!progress_ || total == 0) return;
        const int percent = static_cast<int>(std::min<std::size_t>(done * 100 / total, 100));
        if (percent == last_) return;
        last_ = percent;
        progress_(ProgressStage::Running, percent, {});
    }
    void ended() {
        if (progress_) progress_(ProgressStage::Ending, 100, {});
    }
    void failed(const std::exception& error) {
        if (progress_) progress_(ProgressStage::Ending, 0, error.what());
    }

private:
    const Progress& progress_;
    int last_ = -1;
};

// Codes from the data sub-blocks, least significant bit first; the sub-block boundaries are
// invisible to the code stream.
class CodeReader {
public:
    CodeReader(const std::uint8_t* at, const std::uint8_t* end, ProgressReporter& reporter, const std::uint8_t* begin)
        : at_(at), end_(end), begin_(begin), reporter_(reporter) {}

    // The next code of `size` bits, or -1 when the data ends first.
    int read(int size) {
        if (bits_ < size) {
            refill();
            if (bits_ < size) return -1;
        }
        const int code = static_cast<int>(buffer_ & ((1u << size) - 1));
        buffer_ >>= size;
        bits_ -= size;
        return code;
    }

private:
    // As many whole bytes as the buffer holds, so that most codes need no refill.
    void refill() {
        while (bits_ <= 24) {
            if (blockLeft_ == 0 && !nextBlock()) return;
            buffer_ |= static_cast<std::uint32_t>(*at_++) << bits_;
            bits_ += 8;
            --blockLeft_;
        }
    }

    bool nextBlock() {
        if (at_ >= end_ || *at_ == 0) return false;
        blockLeft_ = *at_++;
        blockLeft_ = static_cast<int>(std::min<std::ptrdiff_t>(blockLeft_, end_ - at_));
        reporter_.running(static_cast<std::size_t>(at_ - begin_), static_cast<std::size_t>(end_ - begin_));
        return blockLeft_ > 0;
    }

    const std::uint8_t* at_;
    const std::uint8_t* end_;
    const std::uint8_t* begin_;
    ProgressReporter& reporter_;
    std::uint32_t buffer_ = 0;
    int bits_ = 0;
    int blockLeft_ = 0;
};

// Stores decoded pixels at the cursor, row by row (or in interlaced order).
template <int Bits>
class PixelCursor {
public:
    PixelCursor(const PixelArea& area, bool interlaced) : area_(area), interlaced_(interlaced) { seekRow(); }

    bool done() const { return row_ >= area_.height; }

    // Room for `count` pixels of an 8-bit row from the cursor on, taken at once; nothing when
    // they would reach into the next row.
    std::uint8_t* take(int count) {
        if (column_ + count > area_.width) return nullptr;
        std::uint8_t* at = line_ + column_;
        column_ += count;
        if (column_ == area_.width) {
            column_ = 0;
            row_ = interlaced_ ? NextInterlaceRow(row_, pass_, area_.height) : row_ + 1;
            seekRow();
        }
        return at;
    }

    void put(std::uint8_t value) {
        if constexpr (Bits == 8) {
            line_[column_] = value;
        } else if constexpr (Bits == 4) {
            std::uint8_t& byte = line_[column_ >> 1];
            if ((column_ & 1) == 0) byte = static_cast<std::uint8_t>(value << 4);
            else byte |= value;
        } else {
            std::uint8_t& byte = line_[column_ >> 3];
            const int shift = 7 - (column_ & 7);
            if (shift == 7) byte = static_cast<std::uint8_t>(value << 7);
            else byte |= static_cast<std::uint8_t>(value << shift);
        }
        if (++column_ == area_.width) {
            column_ = 0;
            row_ = interlaced_ ? NextInterlaceRow(row_, pass_, area_.height) : row_ + 1;
            seekRow();
        }
    }

private:
    void seekRow() {
        if (row_ < area_.height) line_ = area_.pixels + static_cast<std::size_t>(area_.height - 1 - row_) * area_.rowBytes;
    }

    const PixelArea& area_;
    const bool interlaced_;
    int row_ = 0;
    int column_ = 0;
    int pass_ = 0;
    std::uint8_t* line_ = nullptr;
};

template <int Bits>
bool decodeCodes(CodeReader& reader, int codeSizeByte, bool corrupt, const PixelArea& area, bool interlaced,
                 int bitsPerPixel) {
    PixelCursor<Bits> cursor(area, interlaced);
    if (area.width <= 0 || cursor.done()) return corrupt;
    const int clearCode = 1 << codeSizeByte;
    const int endCode = clearCode + 1;
    const int firstFree = clearCode + 2;
    const auto pixelMask = static_cast<std::uint8_t>((1 << bitsPerPixel) - 1);

    std::array<std::uint16_t, kMaxCodes> prefix{};
    std::array<std::uint8_t, kMaxCodes> suffix{};
    std::array<std::uint8_t, kMaxCodes + 1> stack{};
    // Pixels of each code's string: an 8-bit string that fits in its row is written straight
    // into it, from its end back along the chain.
    std::array<std::uint16_t, kMaxCodes> length{};
    std::fill_n(length.begin(), clearCode, 1);

    int codeSize = codeSizeByte + 1;
    int maxCode = 1 << codeSize;
    int nextFree = firstFree;
    bool full = false;
    int oldCode = -1;  // none: the cleared state, where only a literal may come
    std::uint8_t firstChar = 0;
    // The previous code's string plus this one's first pixel takes the next free code, until the
    // table is full.
    const auto addString = [&] {
        if (full) return;
        prefix[static_cast<std::size_t>(nextFree)] = static_cast<std::uint16_t>(oldCode);
        suffix[static_cast<std::size_t>(nextFree)] = firstChar;
        length[static_cast<std::size_t>(nextFree)] = static_cast<std::uint16_t>(length[static_cast<std::size_t>(oldCode)] + 1);
        if (++nextFree < maxCode) return;
        if (codeSize < kMaxCodeBits) {
            ++codeSize;
            maxCode <<= 1;
        } else {
            full = true;
        }
    };

    while (!cursor.done()) {
        int code = reader.read(codeSize);
        if (code < 0) return true;
        if (code == endCode) break;
        if (code == clearCode) {
            codeSize = codeSizeByte + 1;
            maxCode = 1 << codeSize;
            nextFree = firstFree;
            full = false;
            oldCode = -1;
            continue;
        }
        // A frame already known to be damaged gives at most the one pixel after a clear.
        if (corrupt && oldCode >= 0) return true;
        if (oldCode < 0) {
            if (code >= clearCode) return true;
            firstChar = static_cast<std::uint8_t>(code) & pixelMask;
            cursor.put(firstChar);
            oldCode = code;
            continue;
        }
        const int incoming = code;
        if constexpr (Bits == 8) {
            if (code <= nextFree) {
                const bool repeat = code == nextFree;
                const int count = repeat ? length[static_cast<std::size_t>(oldCode)] + 1 : length[static_cast<std::size_t>(code)];
                if (std::uint8_t* at = cursor.take(count)) {
                    std::uint8_t* out = at + count - 1;
                    if (repeat) {
                        *out-- = firstChar;
                        code = oldCode;
                    }
                    while (code >= firstFree) {
                        *out-- = suffix[static_cast<std::size_t>(code)];
                        code = prefix[static_cast<std::size_t>(code)];
                    }
                    firstChar = static_cast<std::uint8_t>(code) & pixelMask;
                    *out = firstChar;
                    addString();
                    oldCode = incoming;
                    continue;
                }
            }
        }
        std::size_t top = 0;
        if (code >= nextFree) {
            if (code > nextFree) return true;
            stack[top++] = firstChar;
            code = oldCode;
        }
        while (code >= firstFree) {
            if (top >= kMaxCodes) return true;
            stack[top++] = suffix[static_cast<std::size_t>(code)];
            code = prefix[static_cast<std::size_t>(code)];
        }
        firstChar = static_cast<std::uint8_t>(code) & pixelMask;
        stack[top++] = firstChar;
        while (top > 0 && !cursor.done()) cursor.put(stack[--top]);
        addString();
        oldCode = incoming;
    }
    return corrupt;
}

}  // namespace

bool DecodeLzwData(std::string_view data, const PixelArea& area, bool interlaced, int bitsPerPixel,
                   const Progress& progress) {
    ProgressReporter reporter(progress);
    try {
        const auto* begin = reinterpret_cast<const std::uint8_t*>(data.data());
        const auto* end = begin + data.size();
        if (begin == end) {
            reporter.ended();
            return true;
        }
        int codeSize = *begin;
        bool corrupt = false;
        if (codeSize < kMinCodeSize || codeSize > kMaxCodeSize) {
            corrupt = true;
            codeSize = std::clamp(codeSize, kMinCodeSize, kMaxCodeSize);
        }
        bitsPerPixel = std::clamp(bitsPerPixel, 1, 8);
        CodeReader reader(begin + 1, end, reporter, begin);
        switch (area.bits) {
        case 1: corrupt = decodeCodes<1>(reader, codeSize, corrupt, area, interlaced, bitsPerPixel); break;
        case 4: corrupt = decodeCodes<4>(reader, codeSize, corrupt, area, interlaced, bitsPerPixel); break;
        default: corrupt = decodeCodes<8>(reader, codeSize, corrupt, area, interlaced, bitsPerPixel); break;
        }
        reporter.ended();
        return corrupt;
    } catch (const std::exception& error) {
        reporter.failed(error);
        throw;
    }
}

namespace {

// Codes into sub-blocks of at most 255 bytes, least significant bit first. The bits gather in
// a 64-bit word and leave it four bytes at a time.
class CodeWriter {
public:
    explicit CodeWriter(std::string& out) : out_(out) {}

    void write(int code, int size) {
        buffer_ |= static_cast<std::uint64_t>(code) << bits_;
        bits_ += size;
        if (bits_ < 32) return;
        for (int byte = 0; byte < 4; ++byte) block_[static_cast<std::size_t>(length_++)] = static_cast<char>(buffer_ >> (8 * byte));
        buffer_ >>= 32;
        bits_ -= 32;
        if (length_ >= kMaxSubBlock) emitFullBlock();
    }

    void flush() {
        for (; bits_ > 0; bits_ -= 8, buffer_ >>= 8) block_[static_cast<std::size_t>(length_++)] = static_cast<char>(buffer_);
        bits_ = 0;
        if (length_ >= kMaxSubBlock) emitFullBlock();
        if (length_ > 0) {
            out_.push_back(static_cast<char>(length_));
            out_.append(block_.data(), static_cast<std::size_t>(length_));
            length_ = 0;
        }
        out_.push_back('\0');
    }

private:
    // The up to three bytes written past a full block start the next one.
    void emitFullBlock() {
        out_.push_back(static_cast<char>(kMaxSubBlock));
        out_.append(block_.data(), kMaxSubBlock);
        std::copy(block_.begin() + kMaxSubBlock, block_.begin() + length_, block_.begin());
        length_ -= kMaxSubBlock;
    }

    std::string& out_;
    std::array<char, kMaxSubBlock + 4> block_{};
    int length_ = 0;
    std::uint64_t buffer_ = 0;
    int bits_ = 0;
};

template <int Bits>
std::uint8_t pixelAt(const std::uint8_t* line, int column) {
    if constexpr (Bits == 8) return line[column];
    else if constexpr (Bits == 4) return (column & 1) == 0 ? line[column >> 1] >> 4 : line[column >> 1] & 0x0F;
    else return line[column >> 3] >> (7 - (column & 7)) & 1;
}

// The dictionary of strings met so far: (prefix code, pixel) to code. Runs of one colour and
// repeated patterns ask a code again and again for the child it gave last, so each code keeps
// that child in front of an open-addressed table with linear probing; a slot of the table holds
// the 20-bit key and the 12-bit code in one word, so that a probe reads memory once. The slot
// depends on the prefix and the pixel alone, not on the string before them, so finding it does
// not wait for the probes of the pixels before.
class StringTable {
public:
    StringTable() : slots_(std::make_unique<std::uint32_t[]>(kSlots)) { clear(); }
    void clear() {
        std::fill_n(slots_.get(), kSlots, kEmpty);
        lastChild_.fill(kEmpty);
    }

    // The code of (prefix, pixel), or -1 with the slot where it would go remembered for `add`.
    int find(int prefix, std::uint8_t pixel) {
        const std::uint32_t last = lastChild_[static_cast<std::size_t>(prefix)];
        if (last >> kCodeBits == pixel) return static_cast<int>(last & kCodeMask);
        const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | pixel;
        std::uint32_t slot = (key * 0x9E3779B1u) >> (32 - kSlotBits);
        while (true) {
            const std::uint32_t held = slots_[slot];
            if (held == kEmpty) break;
            if (held >> kCodeBits == key) {
                const auto code = static_cast<int>(held & kCodeMask);
                lastChild_[static_cast<std::size_t>(prefix)] = static_cast<std::uint32_t>(pixel) << kCodeBits | static_cast<std::uint32_t>(code);
                return code;
            }
            slot = (slot + 1) & (kSlots - 1);
        }
        freeSlot_ = slot;
        return -1;
    }
    // Adds (prefix, pixel) as `code` where the `find` that missed it pointed.
    void add(int prefix, std::uint8_t pixel, int code) {
        slots_[freeSlot_] = (static_cast<std::uint32_t>(prefix) << 8 | pixel) << kCodeBits | static_cast<std::uint32_t>(code);
        lastChild_[static_cast<std::size_t>(prefix)] = static_cast<std::uint32_t>(pixel) << kCodeBits | static_cast<std::uint32_t>(code);
    }

private:
    static constexpr int kCodeBits = kMaxCodeBits;
    static constexpr std::uint32_t kCodeMask = (1u << kCodeBits) - 1;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;  // no key reaches it: prefixes and pixels are smaller
    // At most 4094 strings: the table stays under a quarter full.
    static constexpr int kSlotBits = 14;
    static constexpr std::uint32_t kSlots = 1u << kSlotBits;
    std::unique_ptr<std::uint32_t[]> slots_;
    std::array<std::uint32_t, kMaxCodes> lastChild_{};
    std::uint32_t freeSlot_ = 0;
};

template <int Bits>
void encodeRows(CodeWriter& writer, const PixelArea& area, bool interlaced, ProgressReporter& reporter) {
    const int initialSize = Bits == 1 ? 2 : Bits;
    const int clearCode = 1 << initialSize;
    const int endCode = clearCode + 1;
    int nextFree = endCode;  // the last code given out
    int codeSize = initialSize + 1;
    int maxCode = 1 << codeSize;
    StringTable table;
    writer.write(clearCode, codeSize);

    int current = -1;  // the code of the string so far; none right after a clear
    int pass = 0;
    int done = 0;
    for (int row = 0; row < area.height; row = interlaced ? NextInterlaceRow(row, pass, area.height) : row + 1) {
        const std::uint8_t* line = area.pixels + static_cast<std::size_t>(area.height - 1 - row) * area.rowBytes;
        for (int column = 0; column < area.width; ++column) {
            const std::uint8_t pixel = pixelAt<Bits>(line, column);
            if (current < 0) {
                current = pixel;
                continue;
            }
            const int found = table.find(current, pixel);
            if (found >= 0) {
                current = found;
                continue;
            }
            writer.write(current, codeSize);
            table.add(current, pixel, ++nextFree);
            current = pixel;
            if (nextFree == maxCode) {
                maxCode <<= 1;
                ++codeSize;
            } else if (nextFree == kEncoderClearAt) {
                writer.write(current, codeSize);
                writer.write(clearCode, codeSize);
                current = -1;
                nextFree = endCode;
                codeSize = initialSize + 1;
                maxCode = 1 << codeSize;
                table.clear();
            }
        }
        reporter.running(static_cast<std::size_t>(++done), static_cast<std::size_t>(area.height));
    }
    // Right after a clear the string just begun was written already.
    if (current >= 0) writer.write(current, codeSize);
    writer.write(endCode, codeSize);
    writer.flush();
}

}  // namespace

void EncodeLzwData(std::string& out, const PixelArea& area, bool interlaced, const Progress& progress) {
    ProgressReporter reporter(progress);
    try {
        out.push_back(static_cast<char>(area.bits == 1 ? 2 : area.bits));
        CodeWriter writer(out);
        switch (area.bits) {
        case 1: encodeRows<1>(writer, area, interlaced, reporter); break;
        case 4: encodeRows<4>(writer, area, interlaced, reporter); break;
        default: encodeRows<8>(writer, area, interlaced, reporter); break;
        }
        reporter.ended();
    } catch (const std::exception& error) {
        reporter.failed(error);
        throw;
    }
}

}  // namespace gif
