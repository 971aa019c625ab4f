#pragma once
// 8-bit text of the Windows code pages RTF names (\ansicpg, a font's \fcharset or \cpg) to
// Unicode. windows-1251 uses the program's own table; every other page goes through glibc's
// iconv, single-byte pages once into a table, double-byte pages call by call.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rtf {

// The code page a font charset stands for; charsets 0 and 1 (ANSI, default) take the
// document's page, so that old Russian files that mark Cyrillic fonts 0 still read.
int codePageOfCharset(int charset, int documentCodePage);

class CodePageDecoder {
public:
    explicit CodePageDecoder(int codePage);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    bool doubleByte() const { return converter_ != nullptr; }
    // Single-byte pages: the character of one byte. A byte the page leaves undefined reads
    // as the code point of the same number, so nothing is dropped.
    char32_t character(std::uint8_t byte) const { return table_[byte]; }
    // Appends the UTF-8 of `bytes`; a double-byte page keeps a lead byte that ends `bytes`
    // for the next call (or for finish()).
    void decode(std::string_view bytes, std::string& utf8);
    void finish(std::string& utf8);

private:
    std::array<char32_t, 256> table_{};
    void* converter_ = nullptr;  // iconv_t of a double-byte page
    std::string pendingLead_;
};

}  // namespace rtf
