#pragma once
// Names and comments as ziptool prints them: "\", tab, CR, LF and NUL escaped, so that every
// name is one line of one field whatever its bytes.

#include <stdexcept>
#include <string>
#include <vector>

std::string escaped(const std::string& text);

// Runs a command with the message of its error escaped: it may hold an archive's or a file's
// name.
template <int (*run)(const std::vector<std::string>&)>
int escapingErrors(const std::vector<std::string>& args) {
    try {
        return run(args);
    } catch (const std::exception& error) {
        throw std::runtime_error(escaped(error.what()));
    }
}
