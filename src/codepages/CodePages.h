#pragma once
// The two 8-bit code pages the program stores text in: windows-1251 (tree files, lists,
// page header lines, plain-text notes) and the OEM page 866 (names inside ZIP archives).
// Both tables are bijections on all 256 bytes, so any file decodes and encodes back
// byte for byte; the one byte windows-1251 leaves undefined, 0x98, stands for U+0098.

#include <cstdint>
#include <string>
#include <string_view>

namespace codepage {

enum class Page { Cp1251, Cp866 };

char32_t toUnicode(Page page, std::uint8_t byte);
// The byte for a code point, or -1 when the page has none.
int fromUnicode(Page page, char32_t codePoint);

// 8-bit text to UTF-8 and back; a character the page cannot hold becomes `replacement`.
std::string toUtf8(Page page, std::string_view bytes);
std::string fromUtf8(Page page, std::string_view utf8, char replacement = '?');

// UTF-8 helpers shared by the conversions above and by the name handling of the ZIP library.
// decodeUtf8 reads one code point at `pos` and advances it; a malformed sequence reads as
// its first byte taken as U+0080..U+00FF (so nothing is lost and the loop always advances).
char32_t decodeUtf8(std::string_view text, std::size_t& pos);
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace codepage
