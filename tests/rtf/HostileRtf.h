#pragma once
// RTF inputs made to hurt a reader, shared by the RTF tests and bench/rtf.cpp: each is about a
// megabyte or less, made in memory, with the text `rtftool text` must print for it.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace hostilertf {

struct Shape {
    const char* name;
    std::string rtf;
    std::string text;  // rtftool text's output
};

inline std::string repeated(const std::string& part, std::size_t count) {
    std::string out;
    out.reserve(part.size() * count);
    for (std::size_t i = 0; i < count; ++i) out.append(part);
    return out;
}

// An uncompressed-looking picture body: the hex of pseudo-random bytes.
inline std::string randomHex(std::mt19937& random, std::size_t bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < bytes; ++i) {
        const auto byte = static_cast<unsigned>(random() & 0xFF);
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 15]);
        if (i % 64 == 63) hex.append("\r\n");
    }
    return hex;
}

// Ordinary prose of about `targetBytes`: mixed formatting, Cyrillic, \u characters, tables,
// fields, bullets and pictures.
inline std::string prose(std::size_t targetBytes) {
    std::mt19937 random(1234);
    static const char* const kCyrillic[] = {"\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2", "\\'ec\\'e8\\'f0", "\\'e7\\'e0\\'ec\\'e5\\'f2\\'ea\\'e0",
                                            "\\'e4\\'e5\\'f0\\'e5\\'e2\\'ee", "\\'f3\\'e7\\'e5\\'eb"};
    static const char* const kLatin[] = {"notes", "tree", "archive", "download", "page", "layer"};
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset204 Arial;}{\\f1\\froman\\fprq2\\fcharset204 Times New Roman;}"
        "{\\f2\\fmodern\\fprq1\\fcharset0 Courier New;}{\\f3\\fdecor\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}\r\n";
    const std::string picture = randomHex(random, 12000);
    std::size_t paragraph = 0;
    while (rtf.size() < targetBytes) {
        ++paragraph;
        if (paragraph % 400 == 0) {
            rtf += "\\pard{\\pict\\pngblip\\picw64\\pich64\\picwgoal960\\pichgoal960\r\n" + picture + "}\\par\r\n";
            continue;
        }
        if (paragraph % 50 == 0) {
            rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl A\\cell \\'c1\\cell C\\cell\\row\\pard\r\n";
            continue;
        }
        if (paragraph % 20 == 0) rtf += "\\pard{\\pntext\\f3\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf3\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li360 ";
        if (paragraph % 20 == 1) rtf += "\\pard\\qj\\sb60\\sa60 ";
        for (int word = 0; word < 40; ++word) {
            switch (random() % 9) {
            case 0: rtf += "{\\b "; rtf += kCyrillic[random() % 5]; rtf += "} "; break;
            case 1: rtf += "\\i "; rtf += kLatin[random() % 6]; rtf += "\\i0  "; break;
            case 2: rtf += "{\\f2\\fs20\\cf3 \\u1046?\\u1078? code} "; break;
            case 3: rtf += "{\\field{\\*\\fldinst HYPERLINK \"http://example.org\"}{\\fldrslt \\ul link\\ulnone}} "; break;
            case 4: rtf += "\\tab "; break;
            default: rtf += kCyrillic[random() % 5]; rtf += ' '; break;
            }
        }
        rtf += "\\par\r\n";
    }
    rtf += "}\r\n";
    return rtf;
}

// A device-independent bitmap header (40 bytes) of an 8-bit run-length picture with a
// two-colour palette, then a few runs and the end-of-bitmap mark: a tiny record that asks for
// width x height pixels.
inline std::string runLengthDibHex(int width, int height) {
    std::string dib;
    auto put = [&dib](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) dib.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    };
    put(40, 4), put(static_cast<std::uint32_t>(width), 4), put(static_cast<std::uint32_t>(height), 4), put(1, 2), put(8, 2);
    put(1, 4), put(0, 4), put(0, 4), put(0, 4), put(2, 4), put(0, 4);
    put(0x000000FF, 4), put(0x00FFFFFF, 4);
    for (int i = 0; i < 500; ++i) put(0x01FF, 2);
    put(0x0100, 2);
    std::string hex;
    for (const char c : dib) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
        hex.append(pair);
    }
    return hex;
}

// The shapes that made readers take gigabytes or minutes from a file of a megabyte or less.
inline std::vector<Shape> shapes() {
    std::vector<Shape> out;
    const std::string hugeName(200 * 1024, 'N');
    const std::string hugeBullet(200 * 1024, 'o');
    out.push_back({"long font name in 100,000 runs",
                   "{\\rtf1{\\fonttbl{\\f0\\fcharset204 " + hugeName + ";}}\\f0 " + repeated("\\b x\\b0 y", 50000) + "}",
                   repeated("xy", 50000) + "\n"});
    out.push_back({"long numbering text over 150,000 paragraphs",
                   "{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb " + hugeBullet + "}}" + repeated("a\\par ", 150000) + "}",
                   repeated("a\n", 150000)});
    out.push_back({"long list level text over 150,000 paragraphs",
                   "{\\rtf1{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc23{\\leveltext\\u32767?" + hugeBullet +
                       ";}}}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1 " + repeated("a\\par ", 150000) + "}",
                   repeated("a\n", 150000)});
    out.push_back({"a million empty groups after long numbering text",
                   "{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb " + hugeBullet + "}}a" + repeated("{}", 1000000) + "b\\par}", "ab\n"});
    out.push_back({"100,000 nested groups", "{\\rtf1 a" + std::string(100000, '{') + "\\b b" + std::string(100000, '}') + "c}", "abc\n"});
    out.push_back({"20 pictures of 8192 x 8192", "{\\rtf1 " + repeated("p{\\pict\\dibitmap0\\picw8192\\pich8192 " + runLengthDibHex(8192, 8192) + "}", 20) + "}",
                   repeated("p", 20) + "\n"});
    return out;
}

}  // namespace hostilertf
