#include "zip/ZipDeflate.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

namespace zip {

using namespace deflate_format;

namespace {

struct LevelParameters {
    unsigned good_match;      // a previous match this long quarters the chain search
    unsigned max_lazy_match;  // lazy: no search after a match this long; greedy: longest match inserted
    unsigned nice_match;      // a match this long ends the search
    unsigned max_chain_length;
};

constexpr LevelParameters levelTable[10] = {
    {0, 0, 0, 0},      {4, 4, 8, 4},       {4, 5, 16, 8},      {4, 6, 32, 32},        {4, 4, 16, 16},
    {8, 16, 32, 32},   {8, 16, 128, 128},  {8, 32, 128, 256},  {32, 128, 258, 1024},  {32, 258, 258, 4096},
};

// Entry option bits 1-2: 4 for the fast levels, 2 for the maximum ones.
constexpr std::uint16_t FAST_FLAG = 4;
constexpr std::uint16_t SLOW_FLAG = 2;

// Bytes equal at scan and match, counting from 2 (the callers have compared the first two) up to
// limit, eight at a time. Out of line, so that the chain loop of longest_match keeps its values in registers.
[[gnu::noinline]] unsigned matchLength(const std::uint8_t* scan, const std::uint8_t* match, unsigned limit) {
    unsigned len = 2;
    while (len + 8 <= limit) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, scan + len, 8);
        std::memcpy(&b, match + len, 8);
        if (const std::uint64_t diff = a ^ b) {
            if constexpr (std::endian::native == std::endian::little)
                return len + unsigned(std::countr_zero(diff)) / 8;
            else
                return len + unsigned(std::countl_zero(diff)) / 8;
        }
        len += 8;
    }
    while (len < limit && scan[len] == match[len]) ++len;
    return len;
}

template <class Word>
Word load(const std::uint8_t* p) {
    Word value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::uint16_t load16(const std::uint8_t* p) { return load<std::uint16_t>(p); }

// Whether the length bytes (at least 3) at a and b are equal, compared in words; the last word
// may overlap the one before it.
bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, unsigned length) {
    if (length < 4) return load16(a) == load16(b) && a[2] == b[2];
    if (length <= 8)
        return load<std::uint32_t>(a) == load<std::uint32_t>(b) &&
               load<std::uint32_t>(a + length - 4) == load<std::uint32_t>(b + length - 4);
    std::uint64_t differ = load<std::uint64_t>(a + length - 8) ^ load<std::uint64_t>(b + length - 8);
    for (unsigned i = 0; i + 8 < length; i += 8) differ |= load<std::uint64_t>(a + i) ^ load<std::uint64_t>(b + i);
    return differ == 0;
}

std::string invalidMatchMessage(unsigned start, unsigned match, unsigned length) {
    return "Start: " + std::to_string(start) + ", Match: " + std::to_string(match) +
           ", Length: " + std::to_string(length);
}

}  // namespace

EInvalidMatch::EInvalidMatch(unsigned start, unsigned match, unsigned length)
    : EZipException(invalidMatchMessage(start, match, length)) {}

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void throwInvalidMatch(unsigned start, unsigned match, unsigned length) {
    throw EInvalidMatch(start, match, length);
}

template <class T>
ZeroedArray<T> zeroedArray(std::size_t count) {
    void* block = std::calloc(count, sizeof(T));
    if (!block) throw std::bad_alloc();
    return ZeroedArray<T>(static_cast<T*>(block));
}

}  // namespace

Deflater::Deflater()
    : window_(zeroedArray<std::uint8_t>(WINDOW_SIZE)),
      prev_(zeroedArray<std::uint16_t>(WINDOW_SIZE)),
      links_(zeroedArray<std::uint16_t>(4 * WINDOW_SIZE)),
      head_(zeroedArray<std::uint16_t>(HASH_SIZE)),
      nextLinks_(new std::uint16_t[levelTable[9].max_chain_length + 4]) {}

std::uint64_t Deflater::deflate(DeflateStreams& streams, int packLevel, DeflateEntry& entry) {
    if (packLevel < 1 || packLevel > 9) throw std::invalid_argument("deflate level " + std::to_string(packLevel));
    streams_ = &streams;
    trees_.start(streams, entry, packLevel);
    lm_init(packLevel, entry);
    return lazy_ ? deflate_lazy() : deflate_fast();
}

void Deflater::lm_init(int packLevel, DeflateEntry& entry) {
    std::fill_n(head_.get(), HASH_SIZE, std::uint16_t(NIL));
    const LevelParameters& level = levelTable[packLevel];
    good_match_ = level.good_match;
    max_lazy_match_ = level.max_lazy_match;
    nice_match_ = level.nice_match;
    max_chain_length_ = level.max_chain_length;
    lazy_ = packLevel >= 4;
    if (packLevel <= 2)
        entry.general_purpose_bit_flag |= FAST_FLAG;
    else if (packLevel >= 8)
        entry.general_purpose_bit_flag |= SLOW_FLAG;

    strstart_ = 0;
    nextPosition_ = 0;
    block_start_ = 0;
    match_start_ = 0;
    lookahead_ = unsigned(streams_->file_read(window_.get(), WSIZE));
    if (lookahead_ == 0) {
        eofile_ = true;
        return;
    }
    eofile_ = false;
    while (lookahead_ < MIN_LOOKAHEAD && !eofile_) fill_window();
    ins_h_ = 0;
    update_hash(window_[0]);
    update_hash(window_[1]);
}

void Deflater::fill_window() {
    unsigned more = WINDOW_SIZE - lookahead_ - strstart_;
    if (more == 0xFFFF) {
        // Reads stay below 65535 bytes.
        more = 0xFFFE;
    } else if (strstart_ >= WSIZE + MAX_DIST) {
        std::memcpy(window_.get(), window_.get() + WSIZE, WSIZE);
        match_start_ -= WSIZE;
        strstart_ -= WSIZE;
        block_start_ -= long(WSIZE);
        nextPosition_ = 0;
        for (unsigned n = 0; n < HASH_SIZE; ++n) head_[n] = head_[n] >= WSIZE ? std::uint16_t(head_[n] - WSIZE) : NIL;
        // The links of the upper half move down, each a position lower by WSIZE, or NIL.
        std::uint16_t* const links = lazy_ ? links_.get() : prev_.get();
        const unsigned count = lazy_ ? 4 * WSIZE : WSIZE;
        for (unsigned n = 0; n < count; ++n) {
            const unsigned link = links[n + count];
            links[n] = link >= WSIZE ? std::uint16_t(link - WSIZE) : NIL;
        }
        more += WSIZE;
    }
    if (eofile_) return;
    const std::size_t n = streams_->file_read(window_.get() + strstart_ + lookahead_, more);
    if (n > more) throw std::length_error("file_read returned more bytes than asked");
    if (n == 0)
        eofile_ = true;
    else
        lookahead_ += unsigned(n);
}

// Follows the chain from cur_match for the longest earlier string equal to the one at strstart,
// within MAX_DIST and within the bytes that are left; returns its length (prev_length when none
// is longer) and leaves its position in match_start. With walkNext the chain of the next
// position is walked alongside and kept for the search there.
template <bool Lazy>
unsigned Deflater::longest_match(unsigned cur_match, bool walkNext) {
    unsigned chain = max_chain_length_;  // candidates left, the current one included
    if (prev_length_ >= good_match_) chain >>= 2;
    const unsigned limit = strstart_ > MAX_DIST ? strstart_ - MAX_DIST : NIL;
    const unsigned longest = std::min(MAX_MATCH, lookahead_);
    const bool listed = nextPosition_ == strstart_;
    nextPosition_ = 0;
    unsigned best_len = prev_length_;
    if (best_len >= longest) return best_len;

    // A candidate is worth comparing only when the two bytes around the end of the best match so
    // far and its first two bytes are right; candidate + bestEnd is where the first two are.
    const std::uint8_t* const window = window_.get();
    const std::uint8_t* const scan = window + strstart_;
    const unsigned nice_match = std::min(nice_match_, longest);
    const std::uint16_t scan_start = load16(scan);
    std::uint16_t scan_end = load16(scan + best_len - 1);
    const std::uint8_t* bestEnd = window + best_len - 1;
    unsigned match_start = match_start_;
    // True when the candidate's match ends the search.
    const auto consider = [&](unsigned candidate) {
        if (__builtin_expect(load16(bestEnd + candidate) == scan_end, 0) && load16(window + candidate) == scan_start) {
            const unsigned len = matchLength(scan, window + candidate, longest);
            if (len > best_len) {
                match_start = candidate;
                best_len = len;
                if (len >= nice_match) return true;
                scan_end = load16(scan + len - 1);
                bestEnd = window + len - 1;
            }
        }
        return false;
    };
    const auto found = [&] {
        match_start_ = match_start;
        return best_len;
    };

    if (listed) {
        // The strings kept by the last search are compared without waiting on the chain; the one
        // that ends the chain (at or below limit) ends the list too.
        const std::uint16_t* const links = nextLinks_.get();
        const unsigned count = std::min(nextCount_, chain);
        if (consider(links[0])) return found();
        for (unsigned i = 1; i < count; ++i) {
            if (links[i] <= limit || consider(links[i])) return found();
        }
        chain -= count;
        cur_match = nextLink_;
        if (chain == 0 || cur_match <= limit) return found();
    }

    if constexpr (!Lazy) {
        // Each step loads the next link before the candidate is compared, so the walk does not
        // wait on the window's bytes; most candidates fail the first compare.
        const std::uint16_t* const prev = prev_.get();
        for (;;) {
            const unsigned link = prev[cur_match];
            if (consider(cur_match)) break;
            cur_match = link;
            if (cur_match <= limit || --chain == 0) break;
        }
        return found();
    }

    // Each load brings the next four candidates, compared while the load of the four after them
    // is under way. Beside the walk the chain of the next position is followed, four links a load
    // as well, and kept past its end: the search there stops at that end. No search is to come at
    // the next position when its chain does not reach back far enough.
    const unsigned nextHead =
        walkNext && lookahead_ > MIN_MATCH ? head_[((ins_h_ << H_SHIFT) ^ scan[MIN_MATCH]) & HASH_MASK] : NIL;
    const auto walk = [&](auto walkingNext) {
        std::uint16_t* const links = nextLinks_.get();
        std::uint16_t* next = links;
        unsigned nextLink = nextHead;
        [&] {
            for (;;) {
                std::uint64_t four = fourLinks(cur_match);
                if constexpr (walkingNext) {
                    const std::uint64_t nextFour = fourLinks(nextLink);
                    next[0] = static_cast<std::uint16_t>(nextLink);
                    next[1] = static_cast<std::uint16_t>(nextFour);
                    next[2] = static_cast<std::uint16_t>(nextFour >> 16);
                    next[3] = static_cast<std::uint16_t>(nextFour >> 32);
                    next += 4;
                    nextLink = unsigned(nextFour >> 48);
                }
                if (consider(cur_match)) return;
                for (int step = 0; step < 3; ++step, four >>= 16) {
                    cur_match = four & 0xFFFF;
                    if (cur_match <= limit || --chain == 0 || consider(cur_match)) return;
                }
                cur_match = unsigned(four);
                if (cur_match <= limit || --chain == 0) return;
            }
        }();
        if constexpr (walkingNext) {
            nextPosition_ = strstart_ + 1;
            nextCount_ = unsigned(next - links);
            nextLink_ = nextLink;
        }
    };
    if (nextHead != NIL && strstart_ + 1 - nextHead <= MAX_DIST)
        walk(std::true_type());
    else
        walk(std::false_type());
    return found();
}

// Inline at both loops, as every match passes here; the throw is kept out of their way.
inline void Deflater::check_match(unsigned start, unsigned match, unsigned length) const {
    if (match >= start || start + length > inputEnd() ||
        !sameBytes(window_.get() + match, window_.get() + start, length)) [[unlikely]]
        throwInvalidMatch(start, match, length);
}

std::uint64_t Deflater::flush_block(bool eof) {
    const std::uint8_t* buf = block_start_ >= 0 ? window_.get() + block_start_ : nullptr;
    const std::uint64_t written = trees_.flush_block(buf, std::uint32_t(long(strstart_) - block_start_), eof);
    block_start_ = strstart_;
    // A file's bytes do not stay behind in the window for the next one.
    if (eof) std::memset(window_.get(), 0, WINDOW_SIZE - 1);
    return written;
}

std::uint64_t Deflater::deflate_fast() {
    prev_length_ = MIN_MATCH - 1;
    while (lookahead_ != 0) {
        unsigned match_length = 0;
        const unsigned hash_head = insert_string<false>(strstart_);
        if (hash_head != NIL && strstart_ - hash_head <= MAX_DIST)
            match_length = std::min(longest_match<false>(hash_head, false), lookahead_);

        bool flush;
        if (match_length >= MIN_MATCH) {
            check_match(strstart_, match_start_, match_length);
            flush = trees_.ct_tally(strstart_ - match_start_, match_length - MIN_MATCH,
                                    std::uint32_t(long(strstart_) - block_start_));
            if (match_length <= max_lazy_match_) {
                insert_strings<false>(strstart_ + 1, match_length - 1);
                strstart_ += match_length;
                lookahead_ -= match_length;
            } else {
                // A long match is skipped without filling the chains; the hash restarts after it.
                strstart_ += match_length;
                lookahead_ -= match_length;
                if (lookahead_ >= MIN_MATCH) {
                    ins_h_ = window_[strstart_];
                    update_hash(window_[strstart_ + 1]);
                }
            }
        } else {
            flush = trees_.ct_tally(0, window_[strstart_], std::uint32_t(long(strstart_) - block_start_));
            --lookahead_;
            ++strstart_;
        }
        if (flush) flush_block(false);
        while (lookahead_ < MIN_LOOKAHEAD && !eofile_) fill_window();
    }
    return flush_block(true);
}

// A match found at one position is kept back until the next position has been searched too; the
// longer of the two wins and the other position goes out as a literal.
std::uint64_t Deflater::deflate_lazy() {
    bool match_available = false;
    unsigned match_length = MIN_MATCH - 1;
    while (lookahead_ != 0) {
        const unsigned hash_head = insert_string<true>(strstart_);
        prev_length_ = match_length;
        const unsigned prev_match = match_start_;
        match_length = MIN_MATCH - 1;
        if (hash_head != NIL && prev_length_ < max_lazy_match_ && strstart_ - hash_head <= MAX_DIST) {
            match_length = std::min(longest_match<true>(hash_head, prev_length_ < MIN_MATCH), lookahead_);
            // A short match far back costs more bits than its three literals.
            if (match_length == MIN_MATCH && strstart_ - match_start_ > TOO_FAR) match_length = MIN_MATCH - 1;
        }

        if (prev_length_ >= MIN_MATCH && match_length <= prev_length_) {
            check_match(strstart_ - 1, prev_match, prev_length_);
            const bool flush = trees_.ct_tally(strstart_ - 1 - prev_match, prev_length_ - MIN_MATCH,
                                               std::uint32_t(long(strstart_) - block_start_));
            // strstart is one byte into the match already.
            insert_strings<true>(strstart_ + 1, prev_length_ - 2);
            strstart_ += prev_length_ - 1;
            lookahead_ -= prev_length_ - 1;
            match_available = false;
            match_length = MIN_MATCH - 1;
            if (flush) flush_block(false);
        } else if (match_available) {
            if (trees_.ct_tally(0, window_[strstart_ - 1], std::uint32_t(long(strstart_) - block_start_)))
                flush_block(false);
            ++strstart_;
            --lookahead_;
        } else {
            match_available = true;
            ++strstart_;
            --lookahead_;
        }
        while (lookahead_ < MIN_LOOKAHEAD && !eofile_) fill_window();
    }
    if (match_available)
        trees_.ct_tally(0, window_[strstart_ - 1], std::uint32_t(long(strstart_) - block_start_));
    return flush_block(true);
}

}  // namespace zip
