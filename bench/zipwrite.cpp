// Packing a folder with `ziptool pack` (TLgZip) against Info-ZIP's `zip -r -6`, then updating one
// changed file in each archive (`ziptool pack` again against `zip -u`), as whole processes on the
// same generated folder: 1000 files, 32 MB of text, records and noise. Then packing it encrypted
// (`--password` against `zip -P`), and as 1.44 MB numbered volumes against our own single
// archive, the price of the copy through the temporary file. Prints the best time of each, their
// ratio and the archive sizes; for the update also the median of the ratios of the updates run
// in turn, which a busy machine moves less than the best times.
// Usage: bench_zipwrite [runs]   (needs zip; ziptool is taken from beside this program)

#include "BenchData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void writeFolder(const fs::path& folder) {
    std::mt19937 random(7);
    for (int i = 0; i < 1000; ++i) {
        Bytes data;
        const std::size_t size = 4000 + random() % 60000;
        if (i % 10 == 9) {
            for (std::size_t k = 0; k < size; ++k) data.push_back(std::uint8_t(random()));
        } else if (i % 3 == 0) {
            appendRecords(data, size, random);
        } else {
            appendText(data, size, random);
        }
        const fs::path file = folder / ("part" + std::to_string(i % 10)) / ("file" + std::to_string(i) + ".dat");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
}

// Waits until the file's bytes are on the disk.
void settle(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("cannot write " + file.string());
    ::close(fd);
}

struct Pair {
    double ours;
    double theirs;
};

void report(const char* what, const Pair& seconds, const char* reference = "Info-ZIP", const char* more = "") {
    std::printf("%-9s TLgZip %7.3f s   %-14s %7.3f s   ratio %.2f%s\n", what, seconds.ours, reference, seconds.theirs,
                seconds.ours / seconds.theirs, more);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::string ziptool = (fs::canonical("/proc/self/exe").parent_path() / "ziptool").string();
    const fs::path work = fs::temp_directory_path() / ("bench_zipwrite." + std::to_string(::getpid()));
    fs::create_directories(work);
    try {
        writeFolder(work / "data");
        const std::string in = "cd '" + work.string() + "' && ";
        const std::string ours = in + "'" + ziptool + "' pack ours.zip --level 6 '>data/*' > /dev/null";
        const std::string theirs = in + "zip -q -r -6 theirs.zip data";
        const std::string changeOne = in + "echo changed >> data/part4/file44.dat && touch -d '+1 min' data/part4/file44.dat";

        Pair pack{bestSeconds([&] { fs::remove(work / "ours.zip"), run(ours); }, runs),
                  bestSeconds([&] { fs::remove(work / "theirs.zip"), run(theirs); }, runs)};
        fs::copy_file(work / "ours.zip", work / "ours.old", fs::copy_options::overwrite_existing);
        fs::copy_file(work / "theirs.zip", work / "theirs.old", fs::copy_options::overwrite_existing);
        const auto sizeOf = [&](const char* name) { return static_cast<unsigned long long>(fs::file_size(work / name)); };
        std::printf("archive  TLgZip %llu bytes   Info-ZIP %llu bytes\n", sizeOf("ours.zip"), sizeOf("theirs.zip"));

        // Each update starts from the packed archive with one file changed since. An update takes
        // a few hundredths of a second, so it runs ten times as often as the packs, ours and
        // theirs in turn first.
        double updateOurs = 1e9, updateTheirs = 1e9;
        std::vector<double> updateRatios;
        for (int i = 0; i < 10 * runs; ++i) {
            run(changeOne);
            fs::copy_file(work / "ours.old", work / "ours.zip", fs::copy_options::overwrite_existing);
            fs::copy_file(work / "theirs.old", work / "theirs.zip", fs::copy_options::overwrite_existing);
            // Archives at rest on disk, as a user's are: the writing of the copies just made
            // would fall into the first update's time.
            settle(work / "ours.zip"), settle(work / "theirs.zip");
            Pair update{};
            const auto updateWithOurs = [&] { update.ours = bestSeconds([&] { run(ours); }, 1); };
            const auto updateWithTheirs = [&] { update.theirs = bestSeconds([&] { run(in + "zip -q -u -r -6 theirs.zip data"); }, 1); };
            if (i % 2 == 0) {
                updateWithOurs(), updateWithTheirs();
            } else {
                updateWithTheirs(), updateWithOurs();
            }
            updateOurs = std::min(updateOurs, update.ours);
            updateTheirs = std::min(updateTheirs, update.theirs);
            updateRatios.push_back(update.ours / update.theirs);
        }
        std::sort(updateRatios.begin(), updateRatios.end());
        char medianRatio[64];
        std::snprintf(medianRatio, sizeof medianRatio, "   median of %zu ratios %.2f", updateRatios.size(),
                      updateRatios[updateRatios.size() / 2]);
        const std::string oursEncrypted = in + "'" + ziptool + "' pack crypt.zip --level 6 --password secret '>data/*' > /dev/null";
        const std::string theirsEncrypted = in + "zip -q -r -6 -P secret theirscrypt.zip data";
        Pair encrypted{bestSeconds([&] { fs::remove(work / "crypt.zip"), run(oursEncrypted); }, runs),
                       bestSeconds([&] { fs::remove(work / "theirscrypt.zip"), run(theirsEncrypted); }, runs)};
        const std::string oursVolumes = in + "'" + ziptool + "' pack set.zip --level 6 --volume-size 1457664 '>data/*' > /dev/null 2>&1";
        const auto removeSet = [&] {
            for (const auto& entry : fs::directory_iterator(work))
                if (entry.path().stem() == "set") fs::remove(entry.path());
        };
        Pair volumes{bestSeconds([&] { removeSet(), run(oursVolumes); }, runs), pack.ours};
        int volumeCount = 0;
        for (const auto& entry : fs::directory_iterator(work)) volumeCount += entry.path().stem() == "set";
        std::printf("encrypted TLgZip %llu bytes   Info-ZIP %llu bytes\n", sizeOf("crypt.zip"), sizeOf("theirscrypt.zip"));
        std::printf("volumes   %d of 1.44 MB\n", volumeCount);

        report("pack", pack);
        report("update", {updateOurs, updateTheirs}, "Info-ZIP", medianRatio);
        report("encrypted", encrypted);
        report("volumes", volumes, "TLgZip one file");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fs::remove_all(work);
        return 1;
    }
    fs::remove_all(work);
    return 0;
}
