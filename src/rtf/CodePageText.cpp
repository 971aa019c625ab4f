/*
 * Converts 8-bit text in a Windows code page to UTF-8 and maps RTF font charsets to code pages.
 * The constructor builds a 256-entry table. For windows-1251 the table comes from
 * codepage::toUnicode. For other single-byte pages iconv converts each upper byte in turn.
 * Double-byte pages skip the table: the constructor keeps the iconv handle in converter_, and
 * decode converts pairs call by call. A lead byte that ends one decode call waits in pendingLead_
 * until the next call or finish().
 */
#include "rtf/CodePageText.h"

#include "codepages/CodePages.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace rtf {
namespace {

// These pages can need a trail byte after a lead byte, so the decoder keeps iconv open for them
// instead of filling the table.
bool isDoubleBytePage(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

// Gives iconv's name for the page: a few pages have their own names, and all others become "CP"
// plus the number, e.g. 1252 gives "CP1252".
std::string iconvName(int codePage) {
    switch (codePage) {
    case 10000: return "MACINTOSH";
    case 1361: return "JOHAB";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 28591: return "ISO-8859-1";
    default: return "CP" + std::to_string(codePage);
    }
}

iconv_t openToUtf32(int codePage) {
    iconv_t handle = iconv_open("UTF-32LE", iconvName(codePage).c_str());
    // When iconv does not know the page, CP1252 is tried instead; if that also fails the handle
    // stays (iconv_t)-1, which callers test.
    if (handle == reinterpret_cast<iconv_t>(-1)) handle = iconv_open("UTF-32LE", "CP1252");
    return handle;
}

// One conversion step; returns the code point and how many input bytes it took (0 when the
// bytes are an incomplete sequence, -1 when they are invalid).
int convertOne(iconv_t handle, const char* bytes, std::size_t size, char32_t& codePoint) {
    // Resetting the shift state makes every call start fresh, so nothing left from an earlier
    // conversion changes this one.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = size;
    char out[4];
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    const std::size_t result = iconv(handle, &in, &inLeft, &outPtr, &outLeft);
    // With two input bytes that are two separate characters, iconv fills the four output bytes
    // with the first and stops; used is then 1, so only that byte is consumed.
    const int used = static_cast<int>(size - inLeft);
    // A full 4-byte output means exactly one code point was produced, whatever iconv returned.
    if (outLeft == 0) {
        codePoint = static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8 |
                    static_cast<unsigned char>(out[2]) << 16 | static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24;
        return used;
    }
    // EINVAL is an incomplete sequence at the end of the input, such as a lone lead byte.
    if (result == static_cast<std::size_t>(-1) && errno == EINVAL) return 0;
    return -1;
}

}  // namespace

// Example: charset 204 gives 1251. Any charset not listed, such as 3, falls back to the document's
// page, just like 0 and 1.
int codePageOfCharset(int charset, int documentCodePage) {
    switch (charset) {
    case 0:
    case 1: return documentCodePage;
    case 2: return 1252;  // symbol fonts: the bytes are glyph numbers
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return documentCodePage;
    }
}

CodePageDecoder::CodePageDecoder(int codePage) {
    // This page uses only the program's own table, including bytes below 128, and never opens
    // iconv.
    if (codePage == 1251) {
        for (int byte = 0; byte < 256; ++byte) table_[byte] = codepage::toUnicode(codepage::Page::Cp1251, static_cast<std::uint8_t>(byte));
        return;
    }
    iconv_t handle = openToUtf32(codePage);
    // The table starts as the identity, so bytes below 128 and bytes iconv rejects read as the
    // code point of the same number.
    for (int byte = 0; byte < 256; ++byte) table_[byte] = static_cast<char32_t>(byte);
    if (handle == reinterpret_cast<iconv_t>(-1)) return;
    if (isDoubleBytePage(codePage)) {
        // From here the decoder owns the handle; the destructor closes it, and copying is deleted
        // so it closes only once.
        converter_ = handle;
        return;
    }
    for (int byte = 128; byte < 256; ++byte) {
        const char in = static_cast<char>(byte);
        char32_t codePoint = 0;
        // A byte's entry is replaced only when iconv used exactly that one byte to give a code
        // point.
        if (convertOne(handle, &in, 1, codePoint) == 1) table_[byte] = codePoint;
    }
    iconv_close(handle);
}

CodePageDecoder::~CodePageDecoder() {
    // Only double-byte decoders hold a handle; single-byte pages closed theirs in the constructor.
    if (converter_) iconv_close(static_cast<iconv_t>(converter_));
}

void CodePageDecoder::decode(std::string_view bytes, std::string& utf8) {
    if (!converter_) {
        // On single-byte pages each byte is one character looked up in the table.
        for (const char byte : bytes) codepage::appendUtf8(utf8, table_[static_cast<std::uint8_t>(byte)]);
        return;
    }
    // A lead byte held from the previous call goes in front, so a pair split across calls is
    // joined.
    std::string work = pendingLead_;
    work.append(bytes);
    pendingLead_.clear();
    std::size_t pos = 0;
    while (pos < work.size()) {
        const auto byte = static_cast<std::uint8_t>(work[pos]);
        // Bytes below 0x80 are copied as they are and never passed to iconv.
        if (byte < 0x80) {
            utf8.push_back(static_cast<char>(byte));
            ++pos;
            continue;
        }
        char32_t codePoint = 0;
        // At most two bytes are offered, since a character on these pages is one or two bytes.
        const int used = convertOne(static_cast<iconv_t>(converter_), work.data() + pos, std::min<std::size_t>(2, work.size() - pos), codePoint);
        if (used > 0) {
            codepage::appendUtf8(utf8, codePoint);
            pos += static_cast<std::size_t>(used);
        } else if (used == 0 && pos + 1 == work.size()) {
            pendingLead_ = work.substr(pos);
            return;
        } else {
            // An invalid byte, or a lone lead byte in the middle, becomes the code point of its
            // own number (0x81 gives U+0081) and decoding moves on by one byte.
            codepage::appendUtf8(utf8, byte);
            ++pos;
        }
    }
}

void CodePageDecoder::finish(std::string& utf8) {
    // A lead byte still held at the end never got its trail byte, so it is written as the code
    // point of its number.
    for (const char byte : pendingLead_) codepage::appendUtf8(utf8, static_cast<std::uint8_t>(byte));
    pendingLead_.clear();
}

}  // namespace rtf
