#pragma once
// Names and comments as ziptool prints them: "\", tab, CR, LF and NUL escaped, so that every
// name is one line of one field whatever its bytes.

#include <string>

std::string escaped(const std::string& text);
