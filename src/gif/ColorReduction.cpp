/*
 * Turns a 24-bit bitmap held in a string into an 8-bit one with a palette, within the same buffer.
 * rowsOf views the pixel rows; one of six mappings fills a 256-entry palette and writes each
 * pixel's index over the front of the pixel bytes. ReduceTo8Bits then moves the rows behind the
 * new palette and rewrites the header fields. The mappings are a frequency histogram with falling
 * precision, a median cut over 4-bit cells, fixed level grids, a channel rotation and grey levels.
 * A row's 8-bit bytes start no later than its 24-bit ones and stop before the next row's, so each
 * pixel is read before being overwritten.
 */
#include "gif/ColorReduction.h"

#include "bitmaps/Bmp.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace gif {

namespace {

// The palette always has 256 four-byte entries, whatever paletteSize is.
constexpr int kPaletteSize = 256;
constexpr int kMaxHistogramEntries = 2049;
// The slot table is larger than the entry limit, so a probe in find always reaches an empty slot.
constexpr int kHistogramSlots = 5191;
// This marks a free slot; it is larger than any entry index.
constexpr std::uint16_t kEmptySlot = 0xFFFF;
// Unused palette entries of the histogram and fixed methods are filled with this byte.
constexpr std::uint8_t kUnusedPaletteByte = 128;

LevelTable makeLevels(std::initializer_list<std::uint8_t> values) {
    LevelTable table;
    table.levels = static_cast<int>(values.size());
    std::copy(values.begin(), values.end(), table.values.begin());
    // For each byte value, the nearest level is stored; ties keep the lower level. With levels 0,
    // 85, 170, 255, the value 42 maps to level 0 (42 against 43) and 43 maps to level 1 (43
    // against 42).
    for (int value = 0; value < 256; ++value) {
        int best = 0;
        for (int level = 1; level < table.levels; ++level) {
            if (std::abs(value - table.values[static_cast<std::size_t>(level)]) < std::abs(value - table.values[static_cast<std::size_t>(best)])) best = level;
        }
        table.nearest[static_cast<std::size_t>(value)] = static_cast<std::uint8_t>(best);
    }
    return table;
}

// The 24-bit rows, read in memory order, and the 8-bit rows written over them.
struct Rows {
    std::uint8_t* base = nullptr;
    int width = 0;
    int height = 0;
    // Both strides round up to 4 bytes: a width of 5 gives 16 bytes at 24 bits and 8 bytes at 8
    // bits.
    std::size_t rowBytes24 = 0;
    std::size_t rowBytes8 = 0;
    std::uint8_t* source(int row) const { return base + static_cast<std::size_t>(row) * rowBytes24; }
    std::uint8_t* target(int row) const { return base + static_cast<std::size_t>(row) * rowBytes8; }
};

using Palette = std::array<std::uint8_t, kPaletteSize * 4>;  // blue, green, red, reserved

// Each entry is stored as blue, green, red and reserved, the order of a BMP colour table.
void setEntry(Palette& palette, int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t reserved = 0) {
    const auto at = static_cast<std::size_t>(index) * 4;
    palette[at] = blue;
    palette[at + 1] = green;
    palette[at + 2] = red;
    palette[at + 3] = reserved;
}

// Method 0: an open-addressed table of the exact colours under three channel masks.
class Histogram {
public:
    // Each slot holds an index into entries_ for a hashed colour.
    Histogram() : slots_(std::make_unique<std::uint16_t[]>(kHistogramSlots)) {}

    // Counts every pixel, dropping precision until at most 2049 masked colours occur.
    // Counting does not start again from the first pixel when a bit goes: the colours met so
    // far, masked anew in the order they came, merge their counts, which gives the entries,
    // their order and their counts that counting afresh would.
    void count(const Rows& rows) {
        clearSlots();
        for (int row = 0; row < rows.height; ++row) {
            const std::uint8_t* pixel = rows.source(row);
            for (int column = 0; column < rows.width;) {
                const std::uint8_t blue = pixel[0] & blueMask_;
                const std::uint8_t green = pixel[1] & greenMask_;
                const std::uint8_t red = pixel[2] & redMask_;
                std::uint16_t& entry = slots_[static_cast<std::size_t>(find(red, green, blue))];
                if (entry != kEmptySlot) {
                    ++entries_[entry].count;
                } else if (entries_.size() < kMaxHistogramEntries) {
                    entry = static_cast<std::uint16_t>(entries_.size());
                    entries_.push_back({blue, green, red, 1, 0});
                } else {
                    // Each lost bit may merge entries; bits keep going until the entries fit.
                    do dropPrecision();
                    while (!remask());
                    continue;  // this pixel again, under the new masks
                }
                ++column;
                pixel += 3;
            }
        }
    }

    // The most frequent colours become the palette, the others take their nearest entry.
    void choosePalette(Palette& palette, int paletteSize) {
        // With fewer distinct colours than paletteSize, only that many entries are chosen.
        const int chosen = std::min<int>(paletteSize, static_cast<int>(entries_.size()));
        std::vector<bool> taken(entries_.size(), false);
        for (int index = 0; index < chosen; ++index) {
            // Each round takes the highest count, then zeroes it so the next round finds the next
            // one; ties go to the earliest entry.
            std::size_t best = 0;
            for (std::size_t entry = 1; entry < entries_.size(); ++entry) {
                if (entries_[entry].count > entries_[best].count) best = entry;
            }
            Entry& entry = entries_[best];
            entry.index = static_cast<std::uint8_t>(index);
            entry.count = 0;
            taken[best] = true;
            setEntry(palette, index, entry.red, entry.green, entry.blue);
        }
        // The entries after the chosen ones, up to 255, are filled with grey 128.
        for (int index = chosen; index < kPaletteSize; ++index) setEntry(palette, index, kUnusedPaletteByte, kUnusedPaletteByte, kUnusedPaletteByte);
        for (std::size_t number = 0; number < entries_.size(); ++number) {
            if (taken[number]) continue;
            Entry& entry = entries_[number];
            int best = 0;
            int bestDistance = -1;
            // When fewer than paletteSize colours were chosen, every entry was taken, so this
            // search only runs over real palette colours.
            for (int index = 0; index < paletteSize; ++index) {
                const auto at = static_cast<std::size_t>(index) * 4;
                const int db = entry.blue - palette[at];
                const int dg = entry.green - palette[at + 1];
                const int dr = entry.red - palette[at + 2];
                // The distance is the squared Euclidean one; ties keep the lower index.
                const int distance = db * db + dg * dg + dr * dr;
                if (bestDistance < 0 || distance < bestDistance) {
                    best = index;
                    bestDistance = distance;
                }
            }
            entry.index = static_cast<std::uint8_t>(best);
        }
    }

    // Every pixel's colour under the final masks was counted, so its slot always names an entry.
    void map(const Rows& rows) const {
        for (int row = 0; row < rows.height; ++row) {
            const std::uint8_t* pixel = rows.source(row);
            std::uint8_t* target = rows.target(row);
            for (int column = 0; column < rows.width; ++column, pixel += 3) {
                const int slot = find(pixel[2] & redMask_, pixel[1] & greenMask_, pixel[0] & blueMask_);
                target[column] = entries_[slots_[static_cast<std::size_t>(slot)]].index;
            }
        }
    }

private:
    struct Entry {
        std::uint8_t blue, green, red;
        std::uint32_t count;
        std::uint8_t index;
    };

    void clearSlots() { std::fill_n(slots_.get(), kHistogramSlots, kEmptySlot); }

    // One more low bit off one channel: blue, red, green, blue, red, green ...
    void dropPrecision() {
        // Shifting left clears the lowest bit still set: 0xFF, then 0xFE, then 0xFC.
        auto drop = [](std::uint8_t& mask) { mask = static_cast<std::uint8_t>(mask << 1); };
        // With all masks at 0xFF, blue drops first; then red (0xFF) is above blue (0xFE), so red
        // drops; then red is below green, so green drops.
        if (redMask_ < greenMask_) drop(greenMask_);
        else if (redMask_ <= blueMask_) drop(blueMask_);
        else drop(redMask_);
    }

    // The entries under the current masks, merged; false, keeping them, when still too many.
    bool remask() {
        std::vector<Entry> counted;
        counted.swap(entries_);
        clearSlots();
        for (const Entry& old : counted) {
            const std::uint8_t blue = old.blue & blueMask_;
            const std::uint8_t green = old.green & greenMask_;
            const std::uint8_t red = old.red & redMask_;
            std::uint16_t& entry = slots_[static_cast<std::size_t>(find(red, green, blue))];
            if (entry != kEmptySlot) {
                entries_[entry].count += old.count;
                continue;
            }
            // The slots stay half-built, but the caller's loop calls remask again, and remask
            // clears them first.
            if (entries_.size() == kMaxHistogramEntries) {
                entries_.swap(counted);
                return false;
            }
            entry = static_cast<std::uint16_t>(entries_.size());
            entries_.push_back({blue, green, red, old.count, 0});
        }
        return true;
    }

    // The slot of the colour, or the empty slot where it would go.
    int find(std::uint32_t red, std::uint32_t green, std::uint32_t blue) const {
        // The hash is computed in 32 bits; its largest product, 510^3 = 132651000, fits. Probing
        // is linear and wraps at the end of the table.
        int slot = static_cast<int>((red + green) * (green + blue) * (blue + red) % kHistogramSlots);
        while (true) {
            const std::uint16_t number = slots_[static_cast<std::size_t>(slot)];
            if (number == kEmptySlot) return slot;
            const Entry& entry = entries_[number];
            if (entry.red == red && entry.green == green && entry.blue == blue) return slot;
            slot = slot == kHistogramSlots - 1 ? 0 : slot + 1;
        }
    }

    std::uint8_t redMask_ = 0xFF, greenMask_ = 0xFF, blueMask_ = 0xFF;
    std::unique_ptr<std::uint16_t[]> slots_;
    std::vector<Entry> entries_;
};

void MapColorsByHistogram(const Rows& rows, Palette& palette, int paletteSize) {
    Histogram histogram;
    histogram.count(rows);
    histogram.choosePalette(palette, paletteSize);
    histogram.map(rows);
}

// Method 1: cells of 4 bits per channel, grouped into boxes that are split at their median.
class MedianCut {
public:
    // A cell key is red << 8 | green << 4 | blue, so 0x3A7 is red 3, green 10, blue 7.
    int run(const Rows& rows, Palette& palette) {
        for (int key = 0; key < kCells; ++key) {
            Cell& cell = cells_[static_cast<std::size_t>(key)];
            cell.value = {static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key >> 4 & 15), static_cast<std::uint8_t>(key & 15)};
        }
        countCells(rows);
        Box& first = boxes_[0];
        for (int key = 0; key < kCells; ++key) {
            if (cells_[static_cast<std::size_t>(key)].count > 0) first.cells.push_back(static_cast<std::uint16_t>(key));
        }
        // The first box covers every pixel.
        first.total = static_cast<std::uint64_t>(rows.width) * static_cast<std::uint64_t>(rows.height);
        boxCount_ = 1;
        SplitBoxes();

        // Entries past the last box are black.
        for (int index = boxCount_; index < kPaletteSize; ++index) setEntry(palette, index, 0, 0, 0);
        for (int number = 0; number < boxCount_; ++number) {
            const Box& box = boxes_[static_cast<std::size_t>(number)];
            if (box.cells.empty()) continue;
            std::array<std::uint32_t, 3> sums{};
            for (std::uint16_t key : box.cells) {
                Cell& cell = cells_[key];
                cell.box = static_cast<std::uint8_t>(number);
                for (std::size_t channel = 0; channel < 3; ++channel) sums[channel] += cell.value[channel];
            }
            const auto cellCount = static_cast<std::uint32_t>(box.cells.size());
            std::array<std::uint8_t, 3> colour{};
            // The colour is the mean over cells, not weighted by pixels; the | 15 adds 15 to a
            // multiple of 16. Two cells of red 3 and 4 give (112 | 15) / 2 = 63.
            for (std::size_t channel = 0; channel < 3; ++channel) colour[channel] = static_cast<std::uint8_t>((sums[channel] * 16 | 15) / cellCount);
            // A colour with every channel at most 16 is set to pure black.
            if (colour[0] <= 16 && colour[1] <= 16 && colour[2] <= 16) colour = {0, 0, 0};
            setEntry(palette, number, colour[0], colour[1], colour[2]);
        }
        mapPixels(rows);
        return boxCount_;
    }

private:
    static constexpr int kCells = 4096;
    struct Cell {
        std::array<std::uint8_t, 3> value{};  // red, green, blue, 4 bits each
        std::uint8_t box = 0;
        std::uint32_t count = 0;
    };
    struct Box {
        std::array<std::uint8_t, 3> lower{0, 0, 0};
        std::array<std::uint8_t, 3> extent{255, 255, 255};
        std::vector<std::uint16_t> cells;
        std::uint64_t total = 0;
    };

    // The key takes the high 4 bits of red, green and blue from bytes stored as blue, green, red.
    static std::uint16_t cellKey(const std::uint8_t* pixel) {
        return static_cast<std::uint16_t>((pixel[2] >> 4) << 8 | (pixel[1] >> 4) << 4 | pixel[0] >> 4);
    }
    // The same key from one 4-byte read of blue, green, red and the next byte; not for the last
    // pixel of a row, whose next byte may lie past the pixels.
    static std::uint32_t cellKeyOfWord(const std::uint8_t* pixel) {
        static_assert(std::endian::native == std::endian::little, "blue is the word's low byte");
        std::uint32_t word;
        std::memcpy(&word, pixel, sizeof word);
        // Blue occupies bits 0 to 7, green 8 to 15 and red 16 to 23; each shift moves a channel's
        // high nibble into its place in the key.
        return (word >> 4 & 0x00F) | (word >> 8 & 0x0F0) | (word >> 12 & 0xF00);
    }
    // Large pictures are read faster than the hardware fetches them ahead; asking for the bytes
    // a few kilobytes on keeps the pixel passes from waiting on memory.
    static void fetchAhead(const std::uint8_t* pixel) { __builtin_prefetch(pixel + 2048); }

    // Four counts per cell, one for each pixel of a group of four, so that a run of pixels in
    // one cell does not make each count wait for the one before; summed at the end.
    void countCells(const Rows& rows) {
        std::vector<std::uint32_t> counts(4 * kCells, 0);
        std::uint32_t* const lanes[4] = {counts.data(), counts.data() + kCells, counts.data() + 2 * kCells, counts.data() + 3 * kCells};
        for (int row = 0; row < rows.height; ++row) {
            const std::uint8_t* pixel = rows.source(row);
            int column = 0;
            // The fourth read, at pixel + 9, touches the byte at pixel + 12 in column + 4, which
            // this condition keeps inside the row; the loop below counts the rest.
            for (; column + 4 < rows.width; column += 4, pixel += 12) {
                // Memory is fetched ahead once per 16 pixels.
                if ((column & 15) == 0) fetchAhead(pixel);
                ++lanes[0][cellKeyOfWord(pixel)];
                ++lanes[1][cellKeyOfWord(pixel + 3)];
                ++lanes[2][cellKeyOfWord(pixel + 6)];
                ++lanes[3][cellKeyOfWord(pixel + 9)];
            }
            for (; column < rows.width; ++column, pixel += 3) ++lanes[0][cellKey(pixel)];
        }
        for (std::size_t key = 0; key < cells_.size(); ++key) cells_[key].count = lanes[0][key] + lanes[1][key] + lanes[2][key] + lanes[3][key];
    }

    // Each pixel's cell is found again from its colour, which its box number is written over.
    void mapPixels(const Rows& rows) const {
        // The box numbers are copied into a flat table for the pass over the pixels.
        std::array<std::uint8_t, kCells> boxOfCell{};
        for (std::size_t key = 0; key < cells_.size(); ++key) boxOfCell[key] = cells_[key].box;
        const int width = rows.width;  // a copy: the compiler cannot tell that the byte stores leave `rows` alone
        for (int row = 0; row < rows.height; ++row) {
            const std::uint8_t* pixel = rows.source(row);
            std::uint8_t* target = rows.target(row);
            int column = 0;
            // All pixels but the last use the 4-byte read; the last one uses the byte read.
            for (; column + 1 < width; ++column, pixel += 3) {
                if ((column & 15) == 0) fetchAhead(pixel);
                target[column] = boxOfCell[cellKeyOfWord(pixel)];
            }
            if (column < width) target[column] = boxOfCell[cellKey(pixel)];
            // The row's padding up to its 8-bit stride is zeroed.
            std::fill(target + width, target + rows.rowBytes8, 0);
        }
    }
    std::uint8_t valueOf(std::uint16_t key, std::size_t channel) const { return cells_[key].value[channel]; }

    void sortCells(std::vector<std::uint16_t>& cells, std::size_t channel) {
        quickSort(cells, 0, static_cast<int>(cells.size()) - 1, channel);
    }

    void quickSort(std::vector<std::uint16_t>& cells, int low, int high, std::size_t channel) {
        // Ranges of 8 or more are partitioned and the rest sorted by insertion; the recursion
        // takes the smaller side and the loop the larger one.
        while (high - low + 1 >= 8) {
            const std::uint8_t pivot = valueOf(cells[static_cast<std::size_t>((low + high) / 2)], channel);
            int i = low;
            int j = high;
            while (i <= j) {
                while (valueOf(cells[static_cast<std::size_t>(i)], channel) < pivot) ++i;
                while (valueOf(cells[static_cast<std::size_t>(j)], channel) > pivot) --j;
                if (i <= j) std::swap(cells[static_cast<std::size_t>(i++)], cells[static_cast<std::size_t>(j--)]);
            }
            if (j - low < high - i) {
                quickSort(cells, low, j, channel);
                low = i;
            } else {
                quickSort(cells, i, high, channel);
                high = j;
            }
        }
        for (int i = low + 1; i <= high; ++i) {
            const std::uint16_t key = cells[static_cast<std::size_t>(i)];
            int j = i - 1;
            while (j >= low && valueOf(cells[static_cast<std::size_t>(j)], channel) > valueOf(key, channel)) {
                cells[static_cast<std::size_t>(j + 1)] = cells[static_cast<std::size_t>(j)];
                --j;
            }
            cells[static_cast<std::size_t>(j + 1)] = key;
        }
    }

    std::uint64_t totalOf(const std::vector<std::uint16_t>& cells) const {
        std::uint64_t total = 0;
        for (std::uint16_t key : cells) total += cells_[key].count;
        return total;
    }

    // The loop splits the box and channel with the largest extent among boxes of two or more
    // cells; ties go to the earliest box and channel. It stops at 256 boxes, or when no box can be
    // split.
    void SplitBoxes() {
        while (boxCount_ < kPaletteSize) {
            int chosen = -1;
            std::size_t channel = 0;
            int largest = -1;
            for (int number = 0; number < boxCount_; ++number) {
                const Box& box = boxes_[static_cast<std::size_t>(number)];
                if (box.cells.size() < 2) continue;
                for (std::size_t c = 0; c < 3; ++c) {
                    if (box.extent[c] > largest) {
                        largest = box.extent[c];
                        chosen = number;
                        channel = c;
                    }
                }
            }
            if (chosen < 0) return;
            Box& box = boxes_[static_cast<std::size_t>(chosen)];
            sortCells(box.cells, channel);
            const std::int64_t half = static_cast<std::int64_t>(box.total / 2);
            std::size_t current = 0;
            // The first part always keeps at least one cell, and so does the second. Counts 1, 1,
            // 1, 5 (total 8, half 4) leave remainders 2, 1 and -4, stopping at current 2, so the
            // split is {1, 1, 1} and {5}.
            std::int64_t remainder = half - cells_[box.cells[0]].count - cells_[box.cells[1]].count;
            while (remainder >= 0 && current + 2 < box.cells.size()) {
                ++current;
                remainder -= cells_[box.cells[current + 1]].count;
            }
            Box& split = boxes_[static_cast<std::size_t>(boxCount_)];
            split.cells.assign(box.cells.begin() + static_cast<std::ptrdiff_t>(current + 1), box.cells.end());
            box.cells.resize(current + 1);
            split.total = totalOf(split.cells);
            box.total = totalOf(box.cells);
            split.lower = box.lower;
            split.extent = box.extent;
            // Bounds are in 0 to 255 units, each cell value times 16.
            split.lower[channel] = static_cast<std::uint8_t>(valueOf(split.cells.front(), channel) * 16);
            // Box lower 0 with extent 255, split at cell value 8, gives the new box lower 128 and
            // extent 127; if the old box's last cell is 5, its extent becomes 80.
            split.extent[channel] = static_cast<std::uint8_t>(box.lower[channel] + box.extent[channel] - split.lower[channel]);
            box.extent[channel] = static_cast<std::uint8_t>(valueOf(box.cells.back(), channel) * 16 - box.lower[channel]);
            ++boxCount_;
        }
    }

    // Both tables live in the object, made fresh on each call to QuantizeMedianCut.
    std::array<Cell, kCells> cells_{};
    std::array<Box, kPaletteSize> boxes_{};
    int boxCount_ = 0;
};

int QuantizeMedianCut(const Rows& rows, Palette& palette) { return MedianCut().run(rows, palette); }

void MapFixed(const Rows& rows, Palette& palette, const LevelTable& red, const LevelTable& green, const LevelTable& blue) {
    palette.fill(kUnusedPaletteByte);
    for (int r = 0; r < red.levels; ++r) {
        for (int g = 0; g < green.levels; ++g) {
            for (int b = 0; b < blue.levels; ++b) {
                // The index is (r * green levels + g) * blue levels + b, so the entries used
                // number red levels times green levels times blue levels.
                setEntry(palette, (r * green.levels + g) * blue.levels + b, red.values[static_cast<std::size_t>(r)],
                         green.values[static_cast<std::size_t>(g)], blue.values[static_cast<std::size_t>(b)]);
            }
        }
    }
    for (int row = 0; row < rows.height; ++row) {
        const std::uint8_t* pixel = rows.source(row);
        std::uint8_t* target = rows.target(row);
        for (int column = 0; column < rows.width; ++column, pixel += 3) {
            // Each channel takes its nearest level through the level table before being combined
            // into the index.
            target[column] = static_cast<std::uint8_t>((red.nearest[pixel[2]] * green.levels + green.nearest[pixel[1]]) * blue.levels + blue.nearest[pixel[0]]);
        }
    }
}

void MapChannelRotation(const Rows& rows, Palette& palette) {
    // Entries 0 to 63 are a red ramp, 64 to 127 a green one and 128 to 191 a blue one; the rest
    // stay black.
    palette.fill(0);
    for (int step = 0; step < 64; ++step) {
        const auto value = static_cast<std::uint8_t>(step * 4);
        setEntry(palette, step, value, 0, 0);
        setEntry(palette, 64 + step, 0, value, 0);
        setEntry(palette, 128 + step, 0, 0, value);
    }
    for (int row = 0; row < rows.height; ++row) {
        const std::uint8_t* pixel = rows.source(row);
        std::uint8_t* target = rows.target(row);
        for (int column = 0; column < rows.width; ++column, pixel += 3) {
            // Each pixel keeps one channel, chosen by position, at 6 bits: red 200 at column 0,
            // row 0 gives index 50.
            switch ((column + row) % 3) {
            case 0: target[column] = pixel[2] / 4; break;
            case 1: target[column] = static_cast<std::uint8_t>(64 + pixel[1] / 4); break;
            default: target[column] = static_cast<std::uint8_t>(128 + pixel[0] / 4); break;
            }
        }
    }
}

void MapGrayLevels(const Rows& rows, Palette& palette) {
    for (int index = 0; index < kPaletteSize; ++index) {
        const auto grey = static_cast<std::uint8_t>(index);
        setEntry(palette, index, grey, grey, grey);
    }
    for (int row = 0; row < rows.height; ++row) {
        const std::uint8_t* pixel = rows.source(row);
        std::uint8_t* target = rows.target(row);
        for (int column = 0; column < rows.width; ++column, pixel += 3) {
            // The weights sum to 256, so white gives 255 * 256 >> 8 = 255.
            target[column] = static_cast<std::uint8_t>((77 * pixel[2] + 150 * pixel[1] + 29 * pixel[0]) >> 8);
        }
    }
}

Rows rowsOf(std::string& bmp, const BmpLayout& layout) {
    Rows rows;
    rows.base = reinterpret_cast<std::uint8_t*>(bmp.data()) + layout.pixelsAt;
    rows.width = layout.width;
    rows.height = layout.height;
    rows.rowBytes24 = (3 * static_cast<std::size_t>(layout.width) + 3) & ~std::size_t{3};
    rows.rowBytes8 = (static_cast<std::size_t>(layout.width) + 3) & ~std::size_t{3};
    return rows;
}

BmpLayout layoutOf24Bits(const std::string& bmp) {
    const std::optional<BmpLayout> layout = readBmpLayout(bmp);
    // A missing layout or any depth other than 24 bits is refused.
    if (!layout || layout->bits != 24) throw std::invalid_argument("not a 24-bit bitmap");
    return *layout;
}

}  // namespace

const LevelTables& BuildLevelTables() {
    // The tables are built once, on the first call.
    static const LevelTables tables{makeLevels({0, 85, 170, 255}), makeLevels({0, 51, 102, 153, 204, 255}),
                                    makeLevels({0, 43, 85, 128, 170, 213, 255}), makeLevels({0, 36, 73, 109, 146, 182, 219, 255})};
    return tables;
}

std::string ReduceTo8Bits(std::string bmp, ColorMappingMethod method, int paletteSize) {
    const BmpLayout layout = layoutOf24Bits(bmp);
    // The size is checked for every method, though only the histogram uses it.
    if (paletteSize < 2 || paletteSize > kPaletteSize) throw std::invalid_argument("palette size out of range");
    const Rows rows = rowsOf(bmp, layout);
    Palette palette{};
    // The histogram, rotation and grey methods keep the header's own value.
    std::uint32_t important = layout.importantColors;
    switch (method) {
    case ColorMappingMethod::Histogram: MapColorsByHistogram(rows, palette, paletteSize); break;
    case ColorMappingMethod::MedianCut: important = static_cast<std::uint32_t>(QuantizeMedianCut(rows, palette)); break;
    case ColorMappingMethod::Fixed784: {
        const LevelTables& levels = BuildLevelTables();
        MapFixed(rows, palette, levels.seven, levels.eight, levels.four);
        important = 224;
        break;
    }
    case ColorMappingMethod::Fixed666: {
        const LevelTables& levels = BuildLevelTables();
        MapFixed(rows, palette, levels.six, levels.six, levels.six);
        important = 216;
        break;
    }
    case ColorMappingMethod::ChannelRotation: MapChannelRotation(rows, palette); break;
    case ColorMappingMethod::GrayLevels: MapGrayLevels(rows, palette); break;
    }
    // The 8-bit rows move behind the new palette within the same buffer; the info header as
    // read stays in front, at 8 bits.
    const std::size_t imageSize = rows.rowBytes8 * static_cast<std::size_t>(layout.height);
    const std::size_t pixelsAt = kFileHeaderSize + kInfoHeaderSize + palette.size();
    // The buffer grows first when the palette's 1024 bytes push the rows past its end.
    if (bmp.size() < pixelsAt + imageSize) bmp.resize(pixelsAt + imageSize);
    // memmove is used because the old and new positions may overlap.
    std::memmove(bmp.data() + pixelsAt, bmp.data() + layout.pixelsAt, imageSize);
    // Bytes past the last row are cut off.
    bmp.resize(pixelsAt + imageSize);
    std::copy(palette.begin(), palette.end(), bmp.begin() + kFileHeaderSize + kInfoHeaderSize);
    writeU32(bmp, kBmpFileSizeAt, static_cast<std::uint32_t>(bmp.size()));
    writeU32(bmp, kBmpPixelOffsetAt, static_cast<std::uint32_t>(pixelsAt));
    // The info header size field is set to the size at which the palette is placed.
    writeU32(bmp, kFileHeaderSize, kInfoHeaderSize);
    writeU16(bmp, kBmpBitsAt, 8);
    writeU32(bmp, kBmpImageSizeAt, static_cast<std::uint32_t>(imageSize));
    writeU32(bmp, kFileHeaderSize + 32, 0);  // colours used: all 256
    writeU32(bmp, kBmpImportantAt, important);
    return bmp;
}

}  // namespace gif
