/*
 * Qt-free test helpers: a folder made with mkdtemp under TMPDIR and removed with all its contents
 * on destruction, file writing and reading in binary, a snapshot of every regular file below it,
 * and shell command running and PATH lookup. Construction throws when no folder can be made; write
 * throws when a file cannot be flushed. readFile reports failure as an empty optional, which
 * snapshot turns into empty bytes.
 */
#include "support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ledgrove-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern + "/";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path full = file(name);
    // A name such as "a/b/c.txt" gets its folders made first.
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + full.string());
}

std::optional<std::string> TempFolder::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file is not an error here; only a failed read (bad) gives nothing.
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::map<std::string, std::string> TempFolder::snapshot() const {
    std::map<std::string, std::string> files;
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path_)) {
        if (!entry.is_regular_file()) continue;
        // Keys are paths with the folder prefix stripped, e.g. "sub/x.txt"; an unreadable file is
        // recorded with empty bytes.
        files.emplace(entry.path().string().substr(path_.size()), readFile(entry.path().string()).value_or(std::string()));
    }
    return files;
}

std::string runCommand(const std::string& command, int* code) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (code) *code = -1;
        return output;
    }
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    const int status = pclose(pipe);
    // A failed pclose or a command ended by a signal gives -1 instead of an exit code.
    if (code) *code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

bool haveCommand(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
        const std::size_t end = folders.find(':');
        const std::string_view folder = folders.substr(0, end);
        // An empty PATH entry, as in "/bin::/usr/bin", means the current folder, so "./name" is
        // tried.
        const std::string candidate = std::string(folder.empty() ? "." : folder) + "/" + name;
        // An executable bit on a directory does not count as a program.
        if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) return true;
        if (end == std::string_view::npos) break;
        folders.remove_prefix(end + 1);
    }
    return false;
}
