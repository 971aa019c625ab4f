#pragma once
// Unshrink: the decoder of shrunk data (method 1), LZW with codes that widen from 9 to 13 bits
// when the data say so, and a partial clear that frees the codes no other code builds on.

#include "zip/ZipOldMethods.h"

namespace shrink_format {

inline constexpr unsigned InitialCodeBits = 9;
inline constexpr unsigned MaxCodeBits = 13;
inline constexpr unsigned Codes = 1u << MaxCodeBits;  // 8192
// Code 256 is followed by a sub-code: widen the codes by one bit, or clear the leaves.
inline constexpr unsigned ControlCode = 256;
inline constexpr unsigned Widen = 1;
inline constexpr unsigned PartialClear = 2;
inline constexpr unsigned FirstFreeCode = 257;
// The codes of single bytes, then the control code, then the free ones; all fit the first width.
static_assert(ControlCode == 256 && FirstFreeCode == ControlCode + 1 && FirstFreeCode < 1u << InitialCodeBits);

}  // namespace shrink_format

namespace zip {

// Decodes one shrunk entry to the end of its compressed data.
OldMethodResult unshrink(InflateInput& input, InflateOutput& output);

}  // namespace zip
