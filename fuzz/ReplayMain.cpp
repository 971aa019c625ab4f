// Runs a fuzz target over every file of the folders or files given, for ctest.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Each fuzz target linked with this runner defines this; its return value is ignored.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void runFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as no bytes and still runs as an empty input.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root(argv[i]);
        if (std::filesystem::is_directory(root)) {
            // Subfolders are walked too; only regular files count as inputs.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
                if (entry.is_regular_file()) runFile(entry.path()), ++count;
            }
        } else if (std::filesystem::exists(root)) {
            // A path that does not exist is skipped without error.
            runFile(root), ++count;
        }
    }
    // A target that traps or aborts ends the process before this line, so ctest sees the failure.
    std::printf("replayed %d inputs\n", count);
    return 0;
}
