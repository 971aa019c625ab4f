#pragma once
// The block side of the deflate compressor: it records the literals and matches the matcher
// chooses, decides when a block is full, picks for each block between stored, fixed and dynamic
// codes (or turns the whole file into a stored entry), builds the Huffman trees and writes the
// bit stream.

#include "zip/DeflateConst.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace zip {

// Where compressed bytes go: the writer's `zfwrite` (encryption, volumes, cancel check). The bytes
// belong to the compressor (they may be its window), so a writer that encrypts copies them first.
class DeflateOutput {
public:
    virtual ~DeflateOutput() = default;
    virtual void zfwrite(const std::uint8_t* buffer, std::size_t size) = 0;
};

// The fields of the entry being written that the compressor decides.
struct DeflateEntry {
    std::uint16_t general_purpose_bit_flag = 0;
    std::uint16_t compression_method = 8;
    // 2 = not yet known; the first block sets 1 (text) or 0 (binary).
    std::uint16_t internal_file_attributes = 2;
};

class DeflateTrees {
public:
    static constexpr unsigned LIT_BUFSIZE = 0x8000;
    static constexpr unsigned DIST_BUFSIZE = 0x8000;

    DeflateTrees();

    // Starts a file: nothing written yet, an empty bit buffer, the first block open.
    void start(DeflateOutput& output, DeflateEntry& entry, int packLevel);

    // Records a literal (dist 0, lc the byte) or a match (length lc + 3 at distance dist);
    // true when the block is to be flushed now. blockInput is the number of input bytes the
    // block covers so far.
    bool ct_tally(unsigned dist, unsigned lc, std::uint32_t blockInput) {
        l_buf_[last_lit_++] = static_cast<std::uint8_t>(lc);
        if (dist == 0) {
            dyn_ltree_[lc].freq++;
        } else {
            --dist;
            dyn_ltree_[length_code_[lc] + deflate_format::LITERALS + 1].freq++;
            dyn_dtree_[d_code(dist)].freq++;
            d_buf_[last_dist_++] = static_cast<std::uint16_t>(dist);
            flags_ |= flag_bit_;
        }
        flag_bit_ <<= 1;
        if ((last_lit_ & 7) == 0) {
            flag_buf_[last_flags_++] = flags_;
            flags_ = 0;
            flag_bit_ = 1;
        }
        if (packLevel_ > 2 && (last_lit_ & 0xFFF) == 0 && worthEndingEarly(blockInput)) return true;
        return last_lit_ == LIT_BUFSIZE - 1 || last_dist_ == DIST_BUFSIZE;
    }

    // Ends the block of stored_len input bytes at buf (null when they left the window); eof
    // marks the file's last block. Returns the compressed size so far in bytes.
    std::uint64_t flush_block(const std::uint8_t* buf, std::uint32_t stored_len, bool eof);

private:
    struct Node {
        std::uint16_t freq = 0;  // the frequency while building, then the bit-reversed code
        std::uint16_t len = 0;
        std::uint16_t dad = 0;
    };
    struct TreeDesc {
        Node* dyn_tree;
        const Node* static_tree;  // null for the code-length tree
        const std::uint8_t* extra_bits;
        unsigned extra_base;
        unsigned elems;
        unsigned max_length;
        int max_code = -1;
    };
    static constexpr unsigned HEAP_SIZE = 2 * deflate_format::L_CODES + 1;

    unsigned d_code(unsigned dist) const { return dist < 256 ? dist_code_[dist] : dist_code_[256 + (dist >> 7)]; }
    bool worthEndingEarly(std::uint32_t blockInput) const;

    void init_block();
    void set_file_type();
    void pqdownheap(const Node* tree, int k);
    bool smaller(const Node* tree, int n, int m) const {
        return tree[n].freq < tree[m].freq || (tree[n].freq == tree[m].freq && depth_[n] <= depth_[m]);
    }
    void build_tree(TreeDesc& desc);
    void gen_bitlen(TreeDesc& desc);
    static void gen_codes(Node* tree, int max_code, const std::uint16_t* bl_count);
    template <class Run>
    static void forEachLengthRun(Node* tree, int max_code, Run run);
    void scan_tree(Node* tree, int max_code);
    void send_tree(Node* tree, int max_code);
    int build_bl_tree();
    void send_all_trees(int lcodes, int dcodes, int blcodes);
    void compress_block(const Node* ltree, const Node* dtree);

    void send_bits(unsigned value, unsigned length) {
        bi_buf_ |= static_cast<std::uint64_t>(value) << bi_valid_;
        bi_valid_ += length;
        if (bi_valid_ >= 32) {
            putBytes(static_cast<std::uint32_t>(bi_buf_), 4);
            bi_buf_ >>= 32;
            bi_valid_ -= 32;
        }
    }
    void send_code(unsigned symbol, const Node* tree) { send_bits(tree[symbol].freq, tree[symbol].len); }
    void putBytes(std::uint32_t value, unsigned count) {
        if (outbuf_.size() - outcnt_ < count) flushOutput();
        for (unsigned i = 0; i < count; ++i, value >>= 8) outbuf_[outcnt_++] = static_cast<std::uint8_t>(value);
    }
    static void storeWord(std::uint8_t* out, std::uint64_t value) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, &value, 8);
        } else {
            for (int i = 0; i < 8; ++i, value >>= 8) out[i] = static_cast<std::uint8_t>(value);
        }
    }
    void flushOutput();
    void bi_windup();
    void copy_block(const std::uint8_t* buf, std::uint32_t len, bool header);

    // Tables built once.
    std::array<Node, deflate_format::FIXED_L_CODES + 2> static_ltree_;
    std::array<Node, deflate_format::D_CODES> static_dtree_;
    std::array<std::uint8_t, 256> length_code_;
    std::array<std::uint8_t, 512> dist_code_;

    // Per block.
    std::array<Node, HEAP_SIZE> dyn_ltree_;
    std::array<Node, 2 * deflate_format::D_CODES + 1> dyn_dtree_;
    std::array<Node, 2 * deflate_format::BL_CODES + 1> bl_tree_;
    TreeDesc l_desc_;
    TreeDesc d_desc_;
    TreeDesc bl_desc_;
    std::array<int, HEAP_SIZE> heap_;
    int heap_len_ = 0;
    int heap_max_ = 0;
    std::array<std::uint8_t, HEAP_SIZE> depth_;
    std::array<std::uint16_t, deflate_format::MAX_BITS + 1> bl_count_;
    std::unique_ptr<std::uint8_t[]> l_buf_;
    std::unique_ptr<std::uint16_t[]> d_buf_;
    std::unique_ptr<std::uint8_t[]> flag_buf_;
    unsigned last_lit_ = 0;
    unsigned last_dist_ = 0;
    unsigned last_flags_ = 0;
    std::uint8_t flags_ = 0;
    std::uint8_t flag_bit_ = 1;
    std::uint64_t opt_len_ = 0;
    std::uint64_t static_len_ = 0;

    // Per file.
    DeflateOutput* output_ = nullptr;
    DeflateEntry* entry_ = nullptr;
    int packLevel_ = 0;
    std::uint64_t compressed_len_ = 0;  // in bits
    std::uint64_t bi_buf_ = 0;
    unsigned bi_valid_ = 0;
    std::array<std::uint8_t, 1024> outbuf_;
    unsigned outcnt_ = 0;
};

}  // namespace zip
