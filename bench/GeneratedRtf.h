/*
 * Builds a deterministic RTF note of at least a requested size for the RTF benchmarks, and times
 * outside commands. generateRtf seeds its own generator with a fixed value, so equal targets give
 * identical text, and it draws one picture body up front to reuse in every picture paragraph.
 * runTimed wraps std::system with secondsSince and folds failure into a negative time.
 */
#pragma once
// What the RTF benchmarks share: a generated note of mixed formatting (Cyrillic, \u
// characters, tables, fields, bullets and pictures) and timing of whole outside runs.

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

// A small uncompressed-looking picture body: the hex of pseudo-random bytes.
inline std::string pictureHex(std::mt19937& random, std::size_t bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < bytes; ++i) {
        const auto byte = static_cast<unsigned>(random() & 0xFF);
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 15]);
        // A line break after every 64 bytes keeps hex lines at 128 characters; 12000 bytes give
        // 187 breaks.
        if (i % 64 == 63) hex.append("\r\n");
    }
    return hex;
}

inline std::string generateRtf(std::size_t targetBytes) {
    std::mt19937 random(1234);
    static const char* const kCyrillic[] = {"\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2", "\\'ec\\'e8\\'f0", "\\'e7\\'e0\\'ec\\'e5\\'f2\\'ea\\'e0",
                                            "\\'e4\\'e5\\'f0\\'e5\\'e2\\'ee", "\\'f3\\'e7\\'e5\\'eb"};
    static const char* const kLatin[] = {"notes", "tree", "archive", "download", "page", "layer"};
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset204 Arial;}{\\f1\\froman\\fprq2\\fcharset204 Times New Roman;}"
        "{\\f2\\fmodern\\fprq1\\fcharset0 Courier New;}{\\f3\\fdecor\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}\r\n";
    const std::string picture = pictureHex(random, 12000);
    std::size_t paragraph = 0;
    // The size is checked only between paragraphs, so the result overshoots the target by up to
    // one paragraph, plus the closing brace.
    while (rtf.size() < targetBytes) {
        ++paragraph;
        // Checked before the table test, so paragraph 400, which is also a multiple of 50, becomes
        // a picture, not a table row.
        if (paragraph % 400 == 0) {
            rtf += "\\pard{\\pict\\pngblip\\picw64\\pich64\\picwgoal960\\pichgoal960\r\n" + picture + "}\\par\r\n";
            continue;
        }
        if (paragraph % 50 == 0) {
            rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl A\\cell \\'c1\\cell C\\cell\\row\\pard\r\n";
            continue;
        }
        // Paragraphs with neither header keep the previous \pard formatting, so bullets and
        // justification carry over.
        if (paragraph % 20 == 0) rtf += "\\pard{\\pntext\\f3\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf3\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li360 ";
        if (paragraph % 20 == 1) rtf += "\\pard\\qj\\sb60\\sa60 ";
        for (int word = 0; word < 40; ++word) {
            // Cases 5 to 8 all fall to the default, so about four words in nine are plain
            // Cyrillic.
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

inline double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Whole-run time of an outside program, or a negative value when it is missing or fails.
inline double runTimed(const std::string& command) {
    const auto start = Clock::now();
    const int status = std::system((command + " > /dev/null 2>&1").c_str());
    const double seconds = secondsSince(start);
    // Any nonzero status, including a command the shell cannot find, yields -1 rather than a time.
    return status == 0 ? seconds : -1;
}

}  // namespace bench
