#pragma once
// The numbers of the GIF format as the reader, the writer and the LZW codec use them.

#include <cstdint>
#include <string_view>

namespace gif {

inline constexpr std::string_view kSignature = "GIF";
inline constexpr std::string_view kVersion87a = "87a";
inline constexpr std::string_view kVersion89a = "89a";
inline constexpr int kSignatureSize = 3;
inline constexpr int kVersionSize = 3;

// `Version`: 0 none, 1 "87a", 2 "89a".
inline constexpr std::uint8_t kNoVersion = 0;
inline constexpr std::uint8_t kGif87a = 1;
inline constexpr std::uint8_t kGif89a = 2;

// Block introducers.
inline constexpr std::uint8_t kExtensionIntroducer = 0x21;  // "!"
inline constexpr std::uint8_t kImageIntroducer = 0x2C;      // ","
inline constexpr std::uint8_t kTrailer = 0x3B;              // ";"

// Extension labels, and the kinds (`ExtType`) they are kept as.
inline constexpr std::uint8_t kGraphicControlLabel = 0xF9;
inline constexpr std::uint8_t kPlainTextLabel = 0x01;
inline constexpr std::uint8_t kApplicationLabel = 0xFF;
inline constexpr std::uint8_t kCommentLabel = 0xFE;
enum ExtType : std::uint8_t { GraphicControl = 0, PlainText = 1, Application = 2, Comment = 3 };

// The fixed part of an extension after its label (`ExtRec`): its first sub-block, and for a
// graphic control block the terminator after it.
inline constexpr int kGraphicControlBlockSize = 4;
inline constexpr int kGraphicControlRecSize = 6;  // size byte, packed, delay (2), transparent index, terminator
inline constexpr int kPlainTextBlockSize = 12;
inline constexpr int kApplicationBlockSize = 11;  // identifier (8) and authentication code (3)
// Graphic control packed byte.
inline constexpr std::uint8_t kTransparentFlag = 0x01;
inline constexpr std::uint8_t kDisposalMask = 0x1C;
inline constexpr int kDisposalShift = 2;
// Offsets in a graphic control `ExtRec`.
inline constexpr int kGceSizeAt = 0;
inline constexpr int kGcePackedAt = 1;
inline constexpr int kGceDelayAt = 2;
inline constexpr int kGceTransparentAt = 4;

// The loop extension: identifier and authentication code, and its one data sub-block.
inline constexpr std::string_view kNetscapeLoop = "NETSCAPE2.0";
inline constexpr std::string_view kAnimExtsLoop = "ANIMEXTS1.0";
inline constexpr std::uint8_t kLoopSubBlockId = 1;
inline constexpr int kLoopSubBlockSize = 3;
inline constexpr int kMaxRepeatCount = 30000;

// Logical screen descriptor (7 bytes) and image descriptor (9 bytes).
inline constexpr int kScreenDescriptorSize = 7;
inline constexpr int kImageDescriptorSize = 9;
inline constexpr std::uint8_t kColorTableFlag = 0x80;  // global or local table present
inline constexpr std::uint8_t kColorBitsMask = 0x07;   // table size: 2^(bits + 1) entries
inline constexpr std::uint8_t kColorResMask = 0x70;
inline constexpr int kColorResShift = 4;
inline constexpr std::uint8_t kInterlaceFlag = 0x40;

inline constexpr int kMaxColors = 256;
inline constexpr int kMaxSubBlock = 255;
inline constexpr int kMaxDimension = 65535;  // every size and position is 16 bits

// LZW.
inline constexpr int kMaxCodeBits = 12;
inline constexpr int kMaxCodes = 1 << kMaxCodeBits;  // 4096
inline constexpr int kMinCodeSize = 2;
inline constexpr int kMaxCodeSize = 9;
inline constexpr int kEncoderClearAt = 4094;  // the encoder starts again when its next code reaches this

// `TColor`: red + 256 x green + 65536 x blue; clNone is the class library's "no colour".
using TColor = std::uint32_t;
inline constexpr TColor clNone = 0x1FFFFFFF;

}  // namespace gif
