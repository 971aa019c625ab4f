#pragma once
// The errors of the GIF unit: the class library's invalid-graphic-operation error with the
// unit's texts, and its stream read error for bytes that run out where the format needs them.

#include <stdexcept>
#include <string>

namespace gif {

// Texts of the string table, by id.
inline constexpr const char* kUnknownVersion = "Unknown GIF version";                                  // 61092
inline constexpr const char* kEncodingError = "GIF image encoding error";                              // 61093
inline constexpr const char* kCorruptData = "GIF encoded data is corrupt";                             // 61094
inline constexpr const char* kCodeSizeRange = "GIF code size not in range 2 to 9";                     // 61095
inline constexpr const char* kWrongColorCount = "Wrong number of colors; must be a power of 2";        // 61096
inline constexpr const char* kUnrecognizedExtension = "Unrecognized extension block: %.2x";            // 61097
inline constexpr const char* kNoData = "No GIF Data to write";                                         // 61098
inline constexpr const char* kCannotResize = "Cannot change the Size of a GIF image";                  // 61099
inline constexpr const char* kDescription = "CompuServe GIF Image";                                    // 61100
// Ours: a picture the program refuses to allocate, or cannot store in 16-bit sizes.
inline constexpr const char* kTooLarge = "GIF image is too large";
inline constexpr const char* kStreamReadError = "Stream read error";

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The class library's stream read error.
class ReadError : public std::runtime_error {
public:
    ReadError() : std::runtime_error(kStreamReadError) {}
};

}  // namespace gif
