#include "zip/ZipErrors.h"

#include <cstdio>

std::string formatMessage(const char* pattern, long long value) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, static_cast<int>(value));
    return text;
}
