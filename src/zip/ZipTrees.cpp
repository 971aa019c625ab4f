#include "zip/ZipTrees.h"

#include <algorithm>
#include <cstring>

namespace zip {

using namespace deflate_format;

namespace {

unsigned bi_reverse(unsigned code, unsigned len) {
    unsigned result = 0;
    for (; len > 0; --len, code >>= 1) result = (result << 1) | (code & 1);
    return result;
}

}  // namespace

DeflateTrees::DeflateTrees()
    : l_buf_(new std::uint8_t[LIT_BUFSIZE]),
      d_buf_(new std::uint16_t[DIST_BUFSIZE]),
      flag_buf_(new std::uint8_t[LIT_BUFSIZE / 8]) {
    // length_code_ maps a match length - 3 to its code; 258 has a code of its own.
    unsigned length = 0;
    for (unsigned code = 0; code < LENGTH_CODES - 1; ++code)
        for (unsigned n = 0; n < (1u << extra_lbits[code]); ++n) length_code_[length++] = static_cast<std::uint8_t>(code);
    length_code_[length - 1] = LENGTH_CODES - 1;

    // dist_code_ maps a distance - 1 below 256 directly, a larger one by its value shr 7.
    unsigned dist = 0;
    for (unsigned code = 0; code < 16; ++code)
        for (unsigned n = 0; n < (1u << extra_dbits[code]); ++n) dist_code_[dist++] = static_cast<std::uint8_t>(code);
    dist >>= 7;
    for (unsigned code = 16; code < D_CODES; ++code)
        for (unsigned n = 0; n < (1u << (extra_dbits[code] - 7)); ++n)
            dist_code_[256 + dist++] = static_cast<std::uint8_t>(code);

    std::array<std::uint16_t, MAX_BITS + 1> count{};
    for (unsigned n = 0; n < FIXED_L_CODES; ++n) {
        static_ltree_[n].len = static_cast<std::uint16_t>(fixedLiteralLength(n));
        count[static_ltree_[n].len]++;
    }
    gen_codes(static_ltree_.data(), FIXED_L_CODES - 1, count.data());
    for (unsigned n = 0; n < D_CODES; ++n) {
        static_dtree_[n].len = FIXED_DIST_BITS;
        static_dtree_[n].freq = static_cast<std::uint16_t>(bi_reverse(n, FIXED_DIST_BITS));
    }

    l_desc_ = {dyn_ltree_.data(), static_ltree_.data(), extra_lbits.data(), LITERALS + 1, L_CODES, MAX_BITS};
    d_desc_ = {dyn_dtree_.data(), static_dtree_.data(), extra_dbits.data(), 0, D_CODES, MAX_BITS};
    bl_desc_ = {bl_tree_.data(), nullptr, extra_blbits.data(), 0, BL_CODES, MAX_BL_BITS};
}

void DeflateTrees::start(DeflateOutput& output, DeflateEntry& entry, int packLevel) {
    output_ = &output;
    entry_ = &entry;
    packLevel_ = packLevel;
    compressed_len_ = 0;
    bi_buf_ = 0;
    bi_valid_ = 0;
    outcnt_ = 0;
    init_block();
}

void DeflateTrees::init_block() {
    for (Node& node : dyn_ltree_) node.freq = 0;
    for (Node& node : dyn_dtree_) node.freq = 0;
    for (Node& node : bl_tree_) node.freq = 0;
    dyn_ltree_[END_BLOCK].freq = 1;
    opt_len_ = static_len_ = 0;
    last_lit_ = last_dist_ = last_flags_ = 0;
    flags_ = 0;
    flag_bit_ = 1;
}

// A block of mostly literals whose matches already save half the input is ended early, so that
// the next block gets codes fitted to what follows.
bool DeflateTrees::worthEndingEarly(std::uint32_t blockInput) const {
    std::uint64_t out_length = std::uint64_t(last_lit_) * 8;
    for (unsigned dcode = 0; dcode < D_CODES; ++dcode)
        out_length += std::uint64_t(dyn_dtree_[dcode].freq) * (5 + extra_dbits[dcode]);
    out_length >>= 3;
    return last_dist_ < last_lit_ / 2 && out_length < blockInput / 2;
}

void DeflateTrees::set_file_type() {
    unsigned bin_freq = 0;
    unsigned ascii_freq = 0;
    for (unsigned n = 0; n < 7; ++n) bin_freq += dyn_ltree_[n].freq;
    for (unsigned n = 7; n < 128; ++n) ascii_freq += dyn_ltree_[n].freq;
    for (unsigned n = 128; n < LITERALS; ++n) bin_freq += dyn_ltree_[n].freq;
    entry_->internal_file_attributes = bin_freq <= ascii_freq / 4 ? 1 : 0;
}

void DeflateTrees::pqdownheap(const Node* tree, int k) {
    const int v = heap_[k];
    int j = k << 1;
    while (j <= heap_len_) {
        if (j < heap_len_ && smaller(tree, heap_[j + 1], heap_[j])) ++j;
        if (smaller(tree, v, heap_[j])) break;
        heap_[k] = heap_[j];
        k = j;
        j <<= 1;
    }
    heap_[k] = v;
}

// Code lengths from the finished tree. A tree deeper than max_length is repaired by moving
// leaves up from the deepest level, keeping the lengths a complete prefix code; the lengths are
// then handed back to the leaves in order of frequency.
void DeflateTrees::gen_bitlen(TreeDesc& desc) {
    Node* tree = desc.dyn_tree;
    const unsigned max_length = desc.max_length;
    bl_count_.fill(0);

    tree[heap_[heap_max_]].len = 0;
    int overflow = 0;
    int h = heap_max_ + 1;
    for (; h < int(HEAP_SIZE); ++h) {
        const int n = heap_[h];
        unsigned bits = tree[tree[n].dad].len + 1u;
        if (bits > max_length) {
            bits = max_length;
            ++overflow;
        }
        tree[n].len = static_cast<std::uint16_t>(bits);
        if (n > desc.max_code) continue;
        bl_count_[bits]++;
        const unsigned xbits = n >= int(desc.extra_base) ? desc.extra_bits[n - desc.extra_base] : 0;
        const std::uint64_t f = tree[n].freq;
        opt_len_ += f * (bits + xbits);
        if (desc.static_tree) static_len_ += f * (desc.static_tree[n].len + xbits);
    }
    if (overflow == 0) return;

    do {
        unsigned bits = max_length - 1;
        while (bl_count_[bits] == 0) --bits;
        bl_count_[bits]--;
        bl_count_[bits + 1] += 2;
        bl_count_[max_length]--;
        overflow -= 2;
    } while (overflow > 0);

    for (unsigned bits = max_length; bits != 0; --bits) {
        unsigned n = bl_count_[bits];
        while (n != 0) {
            const int m = heap_[--h];
            if (m > desc.max_code) continue;
            if (tree[m].len != bits) {
                opt_len_ += (std::int64_t(bits) - tree[m].len) * std::int64_t(tree[m].freq);
                tree[m].len = static_cast<std::uint16_t>(bits);
            }
            --n;
        }
    }
}

void DeflateTrees::gen_codes(Node* tree, int max_code, const std::uint16_t* bl_count) {
    std::array<unsigned, MAX_BITS + 1> next_code{};
    unsigned code = 0;
    for (unsigned bits = 1; bits <= MAX_BITS; ++bits) next_code[bits] = code = (code + bl_count[bits - 1]) << 1;
    for (int n = 0; n <= max_code; ++n) {
        const unsigned len = tree[n].len;
        if (len == 0) continue;
        tree[n].freq = static_cast<std::uint16_t>(bi_reverse(next_code[len]++, len));
    }
}

void DeflateTrees::build_tree(TreeDesc& desc) {
    Node* tree = desc.dyn_tree;
    const int elems = int(desc.elems);
    int max_code = -1;

    heap_len_ = 0;
    heap_max_ = HEAP_SIZE;
    for (int n = 0; n < elems; ++n) {
        if (tree[n].freq != 0) {
            heap_[++heap_len_] = max_code = n;
            depth_[n] = 0;
        } else {
            tree[n].len = 0;
        }
    }
    // A code needs two symbols at least; the padding ones count as sent once, so their
    // estimate is taken off again.
    while (heap_len_ < 2) {
        const int node = heap_[++heap_len_] = max_code < 2 ? ++max_code : 0;
        tree[node].freq = 1;
        depth_[node] = 0;
        opt_len_--;
        if (desc.static_tree) static_len_ -= desc.static_tree[node].len;
    }
    desc.max_code = max_code;

    for (int n = heap_len_ / 2; n >= 1; --n) pqdownheap(tree, n);

    int node = elems;
    do {
        const int n = heap_[1];
        heap_[1] = heap_[heap_len_--];
        pqdownheap(tree, 1);
        const int m = heap_[1];
        heap_[--heap_max_] = n;
        heap_[--heap_max_] = m;
        tree[node].freq = static_cast<std::uint16_t>(tree[n].freq + tree[m].freq);
        depth_[node] = static_cast<std::uint8_t>(std::max(depth_[n], depth_[m]) + 1);
        tree[n].dad = tree[m].dad = static_cast<std::uint16_t>(node);
        heap_[1] = node++;
        pqdownheap(tree, 1);
    } while (heap_len_ >= 2);
    heap_[--heap_max_] = heap_[1];

    gen_bitlen(desc);
    gen_codes(tree, max_code, bl_count_.data());
}

// Walks the code lengths in the runs they are sent as: run(length, count, repeat, previous length)
// for each, repeat telling whether the run is coded as a repeat. A run is at most 138 zeros, 6
// repeats of a length just sent or 7 of a new one (its first is sent as itself); shorter than 3
// (4 for a new length) it goes out as plain lengths. The entry after max_code gets an impossible
// length so that the last run always ends.
template <class Run>
void DeflateTrees::forEachLengthRun(Node* tree, int max_code, Run run) {
    int prevlen = -1;
    int nextlen = tree[0].len;
    int count = 0;
    int max_count = 7;
    int min_count = 4;
    if (nextlen == 0) max_count = 138, min_count = 3;
    tree[max_code + 1].len = 0xFFFF;

    for (int n = 0; n <= max_code; ++n) {
        const int curlen = nextlen;
        nextlen = tree[n + 1].len;
        if (++count < max_count && curlen == nextlen) continue;
        run(curlen, count, count >= min_count, prevlen);
        count = 0;
        prevlen = curlen;
        if (nextlen == 0) max_count = 138, min_count = 3;
        else if (curlen == nextlen) max_count = 6, min_count = 3;
        else max_count = 7, min_count = 4;
    }
}

void DeflateTrees::scan_tree(Node* tree, int max_code) {
    forEachLengthRun(tree, max_code, [this](int curlen, int count, bool repeat, int prevlen) {
        if (!repeat) {
            bl_tree_[curlen].freq = static_cast<std::uint16_t>(bl_tree_[curlen].freq + count);
        } else if (curlen != 0) {
            if (curlen != prevlen) bl_tree_[curlen].freq++;
            bl_tree_[REP_3_6].freq++;
        } else if (count <= 10) {
            bl_tree_[REPZ_3_10].freq++;
        } else {
            bl_tree_[REPZ_11_138].freq++;
        }
    });
}

void DeflateTrees::send_tree(Node* tree, int max_code) {
    forEachLengthRun(tree, max_code, [this](int curlen, int count, bool repeat, int prevlen) {
        const Node* const bl_tree = bl_tree_.data();
        if (!repeat) {
            do send_code(curlen, bl_tree);
            while (--count != 0);
        } else if (curlen != 0) {
            if (curlen != prevlen) {
                send_code(curlen, bl_tree);
                --count;
            }
            send_code(REP_3_6, bl_tree);
            send_bits(count - 3, 2);
        } else if (count <= 10) {
            send_code(REPZ_3_10, bl_tree);
            send_bits(count - 3, 3);
        } else {
            send_code(REPZ_11_138, bl_tree);
            send_bits(count - 11, 7);
        }
    });
}

// Returns the index in send order of the last code-length code to send (at least 3, as the
// format sends four at least).
int DeflateTrees::build_bl_tree() {
    scan_tree(dyn_ltree_.data(), l_desc_.max_code);
    scan_tree(dyn_dtree_.data(), d_desc_.max_code);
    build_tree(bl_desc_);
    int max_blindex = BL_CODES - 1;
    for (; max_blindex >= 3; --max_blindex)
        if (bl_tree_[bl_order[max_blindex]].len != 0) break;
    opt_len_ += 3 * (max_blindex + 1) + 5 + 5 + 4;
    return max_blindex;
}

void DeflateTrees::send_all_trees(int lcodes, int dcodes, int blcodes) {
    send_bits(lcodes - 257, 5);
    send_bits(dcodes - 1, 5);
    send_bits(blcodes - 4, 4);
    for (int rank = 0; rank < blcodes; ++rank) send_bits(bl_tree_[bl_order[rank]].len, 3);
    send_tree(dyn_ltree_.data(), lcodes - 1);
    send_tree(dyn_dtree_.data(), dcodes - 1);
}

// The block's bits are gathered in locals: writing through the members would make the compiler
// reload them after every byte stored. Each item's bits go out in one 8-byte store of which only
// the whole bytes count, so at most 7 bits wait between items and no item tests the count; an
// item adds at most 48 bits (a length code with its extra bits 20, a distance 28).
void DeflateTrees::compress_block(const Node* ltree, const Node* dtree) {
    // Each match length's code and extra bits as one value (low 24 bits) with its bit count
    // (high 8 bits), for this block's code. A length code the block does not use may hold the
    // end mark of the walk over the code lengths; its lengths get nothing.
    std::array<std::uint32_t, 256> lengthBits;
    for (unsigned lc = 0; lc < lengthBits.size(); ++lc) {
        const unsigned code = length_code_[lc];
        const Node& node = ltree[code + LITERALS + 1];
        lengthBits[lc] = node.len > MAX_BITS ? 0
                                             : (node.freq | (lc + MIN_MATCH - length_base[code]) << node.len) |
                                                   unsigned(node.len + extra_lbits[code]) << 24;
    }

    const std::uint8_t* const l_buf = l_buf_.get();
    const std::uint16_t* const d_buf = d_buf_.get();
    const std::uint8_t* const flag_buf = flag_buf_.get();
    std::uint64_t bits = bi_buf_;
    unsigned count = bi_valid_;
    std::uint8_t* out = outbuf_.data() + outcnt_;
    std::uint8_t* const outEnd = outbuf_.data() + outbuf_.size();
    const auto put = [&](std::uint64_t value, unsigned length) {
        bits |= value << count;
        count += length;
    };
    const auto drain = [&] {
        if (outEnd - out < 8) {
            outcnt_ = unsigned(out - outbuf_.data());
            flushOutput();
            out = outbuf_.data();
        }
        storeWord(out, bits);
        out += count >> 3;
        bits >>= count & ~7u;
        count &= 7;
    };

    drain();
    unsigned dx = 0;
    std::uint8_t flag = 0;
    for (unsigned lx = 0; lx < last_lit_; ++lx) {
        if ((lx & 7) == 0) flag = flag_buf[lx >> 3];
        const unsigned lc = l_buf[lx];
        if ((flag & 1) == 0) {
            put(ltree[lc].freq, ltree[lc].len);
        } else {
            put(lengthBits[lc] & 0xFFFFFF, lengthBits[lc] >> 24);
            const unsigned dist = d_buf[dx++];
            const unsigned code = d_code(dist);
            put(dtree[code].freq | (dist + 1 - dist_base[code]) << dtree[code].len,
                dtree[code].len + extra_dbits[code]);
        }
        drain();
        flag >>= 1;
    }
    outcnt_ = unsigned(out - outbuf_.data());
    bi_buf_ = bits;
    bi_valid_ = count;
    send_code(END_BLOCK, ltree);
}

std::uint64_t DeflateTrees::flush_block(const std::uint8_t* buf, std::uint32_t stored_len, bool eof) {
    flag_buf_[last_flags_] = flags_;
    if (entry_->internal_file_attributes == 2) set_file_type();

    build_tree(l_desc_);
    build_tree(d_desc_);
    const int max_blindex = build_bl_tree();

    std::uint64_t opt_lenb = (opt_len_ + 3 + 7) >> 3;
    const std::uint64_t static_lenb = (static_len_ + 3 + 7) >> 3;
    if (static_lenb <= opt_lenb) opt_lenb = static_lenb;

    if (stored_len <= opt_lenb && eof && compressed_len_ == 0 && buf != nullptr) {
        // The file's only block does not shrink: the entry is stored instead.
        copy_block(buf, stored_len, false);
        compressed_len_ = std::uint64_t(stored_len) << 3;
        entry_->compression_method = 0;
    } else if (stored_len + 4 <= opt_lenb && buf != nullptr && stored_len <= 0xFFFF) {
        // A stored block's length field holds 16 bits; a longer block is coded instead.
        send_bits((STORED_BLOCK << 1) + eof, 3);
        compressed_len_ = (compressed_len_ + 3 + 7) & ~std::uint64_t(7);
        compressed_len_ += (std::uint64_t(stored_len) + 4) << 3;
        copy_block(buf, stored_len, true);
    } else if (static_lenb == opt_lenb) {
        send_bits((STATIC_TREES << 1) + eof, 3);
        compress_block(static_ltree_.data(), static_dtree_.data());
        compressed_len_ += 3 + static_len_;
    } else {
        send_bits((DYN_TREES << 1) + eof, 3);
        send_all_trees(l_desc_.max_code + 1, d_desc_.max_code + 1, max_blindex + 1);
        compress_block(dyn_ltree_.data(), dyn_dtree_.data());
        compressed_len_ += 3 + opt_len_;
    }
    init_block();
    if (eof) {
        bi_windup();
        compressed_len_ += 7;
    }
    return compressed_len_ >> 3;
}

void DeflateTrees::flushOutput() {
    if (outcnt_ == 0) return;
    output_->zfwrite(outbuf_.data(), outcnt_);
    outcnt_ = 0;
}

void DeflateTrees::bi_windup() {
    putBytes(static_cast<std::uint32_t>(bi_buf_), (bi_valid_ + 7) / 8);
    bi_buf_ = 0;
    bi_valid_ = 0;
    flushOutput();
}

void DeflateTrees::copy_block(const std::uint8_t* buf, std::uint32_t len, bool header) {
    bi_windup();
    if (header) {
        putBytes(len & 0xFFFF, 2);
        putBytes(~len & 0xFFFF, 2);
        flushOutput();
    }
    if (len != 0) output_->zfwrite(buf, len);
}

}  // namespace zip
