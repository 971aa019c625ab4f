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
            // In memory where the machine has a tmpfs for it: extraction waits for the files it
            // makes to be on the disk, which a tmpfs skips, and the fuzzer makes thousands.
            std::error_code missing;
            const std::string base = std::filesystem::is_directory("/dev/shm", missing) ? "/dev/shm" : "/tmp";
            std::string name = base + "/fuzz-" + target + "-XXXXXX";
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
