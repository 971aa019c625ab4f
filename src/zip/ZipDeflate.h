#pragma once
// The LZ77 side of the deflate compressor: the sliding window, the hash chains, the match search
// and the two loops (greedy for levels 1-3, lazy for 4-9). Blocks and bits are ZipTrees.

#include "zip/ZipErrors.h"
#include "zip/ZipTrees.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace zip {

// A match that does not repeat the bytes it claims; the compressor's state is broken, so the
// pass ends rather than write a stream that would not inflate to the file.
class EInvalidMatch : public EZipException {
public:
    EInvalidMatch(unsigned start, unsigned match, unsigned length);
};

// The writer's two byte channels: `file_read` (the file, its CRC and progress) returns up to
// size bytes, 0 at the end of the file; `zfwrite` takes the compressed bytes.
class DeflateStreams : public DeflateOutput {
public:
    virtual std::size_t file_read(std::uint8_t* buffer, std::size_t size) = 0;
};

// The compressor with its window, chains and block buffers; the writer keeps one for a pass and
// runs it once per file.
// Memory from calloc: fresh pages come from the system zeroed already, so a short entry pays only
// for the pages of its tables it touches, not for clearing all of them.
struct FreeMemory {
    void operator()(void* block) const { std::free(block); }
};
template <class T>
using ZeroedArray = std::unique_ptr<T[], FreeMemory>;

class Deflater {
public:
    Deflater();

    // Compresses the whole input at packLevel (1-9; level 0 is the writer's plain store) into
    // raw deflate data; sets the entry's option bits, text flag and, when the file is stored
    // instead, its method. Returns the number of bytes written.
    std::uint64_t deflate(DeflateStreams& streams, int packLevel, DeflateEntry& entry);

private:
    static constexpr unsigned WINDOW_SIZE = 2 * deflate_format::WSIZE;
    static constexpr unsigned WMASK = deflate_format::WSIZE - 1;
    static constexpr unsigned HASH_SIZE = 1u << 15;
    static constexpr unsigned HASH_MASK = HASH_SIZE - 1;
    static constexpr unsigned H_SHIFT = 5;
    static constexpr unsigned NIL = 0;
    static constexpr unsigned MIN_LOOKAHEAD = deflate_format::MAX_MATCH + deflate_format::MIN_MATCH + 1;
    static constexpr unsigned MAX_DIST = deflate_format::WSIZE - MIN_LOOKAHEAD;
    static constexpr unsigned TOO_FAR = 4096;

    void lm_init(int packLevel, DeflateEntry& entry);
    void fill_window();
    // Lazy selects the lazy levels' links, four to a position, so that a walk takes four steps for
    // each wait on memory; the greedy levels' chains are too short to pay for keeping four.
    template <bool Lazy>
    unsigned longest_match(unsigned cur_match, bool walkNext);
    std::uint64_t deflate_fast();
    std::uint64_t deflate_lazy();

    void update_hash(std::uint8_t c) { ins_h_ = ((ins_h_ << H_SHIFT) ^ c) & HASH_MASK; }
    // Threads the string at s into its chain and returns the chain's previous head. A string of
    // fewer than 3 bytes before the end of the input is not entered, as no match can use it.
    template <bool Lazy>
    unsigned insert_string(unsigned s) {
        if (s + deflate_format::MIN_MATCH > inputEnd()) return NIL;
        update_hash(window_[s + 2]);
        const unsigned head = head_[ins_h_];
        link<Lazy>(s, head);
        head_[ins_h_] = static_cast<std::uint16_t>(s);
        return head;
    }
    // Threads the count strings from s on, as insert_string would one by one, with the state in
    // registers: the strings inside a match just sent.
    template <bool Lazy>
    void insert_strings(unsigned s, unsigned count) {
        const unsigned end = std::min(s + count, inputEnd() >= deflate_format::MIN_MATCH ? inputEnd() - 2 : 0u);
        const std::uint8_t* third = window_.get() + s + 2;
        std::uint16_t* const head = head_.get();
        unsigned h = ins_h_;
        for (; s < end; ++s) {
            h = ((h << H_SHIFT) ^ *third++) & HASH_MASK;
            link<Lazy>(s, head[h]);
            head[h] = static_cast<std::uint16_t>(s);
        }
        ins_h_ = h;
    }
    // Links the string at s to the chain's previous head; the lazy levels' four links are that
    // head's first three and the head itself.
    template <bool Lazy>
    void link(unsigned s, unsigned head) {
        if constexpr (Lazy)
            storeLinks(s, head | fourLinks(head) << 16);
        else
            prev_[s] = static_cast<std::uint16_t>(head);
    }
    std::uint64_t fourLinks(unsigned s) const {
        std::uint64_t four;
        std::memcpy(&four, links_.get() + 4 * s, sizeof four);
        return four;
    }
    void storeLinks(unsigned s, std::uint64_t four) { std::memcpy(links_.get() + 4 * s, &four, sizeof four); }
    unsigned inputEnd() const { return strstart_ + lookahead_; }
    void check_match(unsigned start, unsigned match, unsigned length) const;
    std::uint64_t flush_block(bool eof);

    DeflateTrees trees_;
    ZeroedArray<std::uint8_t> window_;
    // The links of each window position to the one before it in its chain, indexed by the position
    // itself: a chain step is then a load alone. The greedy levels keep prev_; the lazy ones keep
    // links_, the next four positions of the chain, four 16-bit entries a position read and
    // written as one word whose low 16 bits are the nearest. Past the chain's end (a link at or
    // below the search's limit) the links that follow mean nothing.
    ZeroedArray<std::uint16_t> prev_;
    ZeroedArray<std::uint16_t> links_;
    ZeroedArray<std::uint16_t> head_;
    // The chain of the position after a search, walked beside that search: the lazy loop mostly
    // searches there next, and two walks side by side wait on memory about as long as one. Holds
    // the first nextCount_ links (a prefix of the chain) and the link after them; filled four at a
    // time, it has room for four more than the longest chain.
    std::unique_ptr<std::uint16_t[]> nextLinks_;
    unsigned nextPosition_ = 0;  // 0: no chain kept (no search precedes position 0)
    unsigned nextCount_ = 0;
    unsigned nextLink_ = NIL;
    DeflateStreams* streams_ = nullptr;

    unsigned strstart_ = 0;
    unsigned match_start_ = 0;
    unsigned lookahead_ = 0;
    unsigned prev_length_ = 0;
    long block_start_ = 0;  // negative once the block's start has slid out of the window
    unsigned ins_h_ = 0;
    bool eofile_ = false;
    bool lazy_ = false;

    unsigned good_match_ = 0;
    unsigned max_lazy_match_ = 0;
    unsigned nice_match_ = 0;
    unsigned max_chain_length_ = 0;
};

}  // namespace zip
