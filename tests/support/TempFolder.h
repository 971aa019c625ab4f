#pragma once
// Test helpers without Qt, for the libraries that take nothing from Qt: a temporary folder
// removed at the end of the test, and outside programs run through the shell.

#include <map>
#include <optional>
#include <string>
#include <string_view>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Ends with "/".
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }
    // Writes the file whole, making the folders its name holds.
    void write(const std::string& name, std::string_view bytes) const;
    // The file's bytes, or nothing when it cannot be read.
    std::optional<std::string> read(const std::string& name) const { return readFile(file(name)); }
    // Every file below the folder by its relative name, with its bytes, for "nothing changed" checks.
    std::map<std::string, std::string> snapshot() const;

    static std::optional<std::string> readFile(const std::string& path);

private:
    std::string path_;
};

// Runs a command through the shell; returns its standard output, and its exit code in `code`
// (-1 when it did not exit by itself).
std::string runCommand(const std::string& command, int* code = nullptr);
// Whether a program of this name is on the PATH.
bool haveCommand(const std::string& name);
