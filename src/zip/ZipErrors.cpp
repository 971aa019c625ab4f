/*
 * Builds exception messages: a text followed by the system's reason for a failure, or a pattern
 * with one integer filled in.
 */
#include "zip/ZipErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string withSystemReason(const std::string& text, int error) {
    return text + ": " + std::strerror(error != 0 ? error : errno);
}

std::string formatMessage(const char* pattern, long long value) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, static_cast<int>(value));
    return text;
}
