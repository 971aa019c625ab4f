#pragma once
// A temporary folder for a fuzz target's whole run, made at first use and removed at the end.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

inline const std::filesystem::path& runFolder(const char* target) {
    struct Folder {
        explicit Folder(const char* target) {
            std::string name = std::string("/tmp/fuzz-") + target + "-XXXXXX";
            if (!::mkdtemp(name.data())) std::abort();
            path = name;
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::filesystem::path path;
    };
    static const Folder folder(target);
    return folder.path;
}
