/*
 * Copies the text byte by byte, writing five bytes as backslash pairs and every other byte as it
 * is.
 */
#include "Escaped.h"

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        // Doubling the backslash keeps an escape apart from literal text.
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\0': out += "\\0"; break;
        default: out += c;
        }
    }
    return out;
}
