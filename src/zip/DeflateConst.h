#pragma once
// The numbers of the deflate format (RFC 1951) that the compressor and the decompressor share.

#include <array>
#include <cstdint>

namespace deflate_format {

inline constexpr unsigned WSIZE = 32768;  // the farthest a distance may reach
inline constexpr unsigned MIN_MATCH = 3;
inline constexpr unsigned MAX_MATCH = 258;

inline constexpr unsigned MAX_BITS = 15;     // longest literal/length or distance code
inline constexpr unsigned MAX_BL_BITS = 7;   // longest code of the code-length alphabet
inline constexpr unsigned LENGTH_CODES = 29;
inline constexpr unsigned LITERALS = 256;
inline constexpr unsigned END_BLOCK = 256;
inline constexpr unsigned L_CODES = LITERALS + 1 + LENGTH_CODES;  // 286
inline constexpr unsigned D_CODES = 30;
inline constexpr unsigned BL_CODES = 19;
// The fixed literal/length code defines two more codes than a block may use.
inline constexpr unsigned FIXED_L_CODES = L_CODES + 2;

// Block types, the two bits after the final-block bit.
inline constexpr unsigned STORED_BLOCK = 0;
inline constexpr unsigned STATIC_TREES = 1;
inline constexpr unsigned DYN_TREES = 2;

// Code-length alphabet: 16 repeats the previous length 3-6 times, 17 and 18 repeat a zero length
// 3-10 and 11-138 times.
inline constexpr unsigned REP_3_6 = 16;
inline constexpr unsigned REPZ_3_10 = 17;
inline constexpr unsigned REPZ_11_138 = 18;

inline constexpr std::array<std::uint8_t, LENGTH_CODES> extra_lbits = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Match length (3-258) at the start of each length code.
inline constexpr std::array<std::uint16_t, LENGTH_CODES> length_base = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr std::array<std::uint8_t, D_CODES> extra_dbits = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Distance (1-32768) at the start of each distance code.
inline constexpr std::array<std::uint16_t, D_CODES> dist_base = {
    1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073,
    4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr std::array<std::uint8_t, BL_CODES> extra_blbits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                    0, 0, 0, 0, 0, 0, 2, 3, 7};
// The order in which a dynamic block sends the lengths of the code-length code.
inline constexpr std::array<std::uint8_t, BL_CODES> bl_order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                                11, 4, 12, 3, 13, 2, 14, 1, 15};

// Code lengths of the fixed literal/length code; every fixed distance code is 5 bits.
constexpr unsigned fixedLiteralLength(unsigned symbol) {
    return symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
}
inline constexpr unsigned FIXED_DIST_BITS = 5;

// The counts and tables above are derived from one another; a slip in one would only show as
// streams other programs refuse.
static_assert(END_BLOCK == LITERALS && L_CODES == 286 && FIXED_L_CODES == 288);
// The code-length alphabet: the lengths 0 to MAX_BITS, then the three repeat codes.
static_assert(REP_3_6 == MAX_BITS + 1 && REPZ_3_10 == REP_3_6 + 1 && REPZ_11_138 + 1 == BL_CODES);
// Each base follows the codes before it; 258 has a length code of its own.
constexpr bool basesFollowOneAnother() {
    for (unsigned i = 1; i + 1 < LENGTH_CODES; ++i)
        if (length_base[i] != length_base[i - 1] + (1u << extra_lbits[i - 1])) return false;
    for (unsigned i = 1; i < D_CODES; ++i)
        if (dist_base[i] != dist_base[i - 1] + (1u << extra_dbits[i - 1])) return false;
    return true;
}
static_assert(basesFollowOneAnother());
static_assert(length_base.front() == MIN_MATCH && length_base.back() == MAX_MATCH && extra_lbits.back() == 0);
static_assert(length_base[LENGTH_CODES - 2] + (1u << extra_lbits[LENGTH_CODES - 2]) - 1 == MAX_MATCH);
static_assert(dist_base.front() == 1 && dist_base.back() + (1u << extra_dbits.back()) - 1 == WSIZE);
// The repeat codes' extra bits span the counts their names give.
static_assert(3 + (1u << extra_blbits[REP_3_6]) - 1 == 6 && 3 + (1u << extra_blbits[REPZ_3_10]) - 1 == 10 &&
              11 + (1u << extra_blbits[REPZ_11_138]) - 1 == 138);
// The code-length code's lengths are sent for every one of its symbols, once each.
constexpr bool blOrderIsAPermutation() {
    unsigned seen = 0;
    for (const std::uint8_t symbol : bl_order) {
        if (symbol >= BL_CODES || (seen >> symbol & 1u)) return false;
        seen |= 1u << symbol;
    }
    return true;
}
static_assert(blOrderIsAPermutation());
// The fixed literal/length code is complete: its codes fill the whole code space.
constexpr bool fixedCodeIsComplete() {
    unsigned long space = 0;
    for (unsigned symbol = 0; symbol < FIXED_L_CODES; ++symbol) space += 1ul << (MAX_BITS - fixedLiteralLength(symbol));
    return space == 1ul << MAX_BITS;
}
static_assert(fixedCodeIsComplete());

}  // namespace deflate_format
