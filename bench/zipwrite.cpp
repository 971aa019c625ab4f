// Packing a folder with `ziptool pack` (TLgZip) against Info-ZIP's `zip -r -6`, then updating one
// changed file in each archive (`ziptool pack` again against `zip -u`), as whole processes on the
// same generated folder: 1000 files, 32 MB of text, records and noise; the update also in an
// archive of about 200 MB. Then packing it encrypted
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

// 1000 files of text, records and noise, `averageSize` bytes each on average.
void writeFolder(const fs::path& folder, std::size_t averageSize) {
    std::mt19937 random(7);
    for (int i = 0; i < 1000; ++i) {
        Bytes data;
        const std::size_t size = averageSize / 16 + random() % (averageSize * 15 / 8);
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
    std::printf("%-12s TLgZip %7.3f s   %-14s %7.3f s   ratio %.2f%s\n", what, seconds.ours, reference, seconds.theirs,
                seconds.ours / seconds.theirs, more);
}

struct UpdateTimes {
    Pair best;
    double medianRatio;
    std::size_t count;
};

// Updates one changed file in our archive "ours<stem>.zip" and Info-ZIP's "theirs<stem>.zip"
// `count` times, ours and theirs in turn first, each time from the archive as packed, with the
// file changed since.
UpdateTimes timeUpdates(const fs::path& work, const std::string& stem, const std::string& ours, const std::string& theirs,
                        const std::string& changeOne, int count) {
    const fs::path oursZip = work / ("ours" + stem + ".zip"), theirsZip = work / ("theirs" + stem + ".zip");
    const fs::path oursOld = work / ("ours" + stem + ".old"), theirsOld = work / ("theirs" + stem + ".old");
    fs::copy_file(oursZip, oursOld, fs::copy_options::overwrite_existing);
    fs::copy_file(theirsZip, theirsOld, fs::copy_options::overwrite_existing);
    UpdateTimes times{{1e9, 1e9}, 0, static_cast<std::size_t>(count)};
    std::vector<double> ratios;
    for (int i = 0; i < count; ++i) {
        run(changeOne);
        fs::copy_file(oursOld, oursZip, fs::copy_options::overwrite_existing);
        fs::copy_file(theirsOld, theirsZip, fs::copy_options::overwrite_existing);
        // Archives at rest on disk, as a user's are: the writing of the copies just made would
        // fall into the first update's time.
        settle(oursZip), settle(theirsZip);
        Pair update{};
        const auto updateWithOurs = [&] { update.ours = bestSeconds([&] { run(ours); }, 1); };
        const auto updateWithTheirs = [&] { update.theirs = bestSeconds([&] { run(theirs); }, 1); };
        if (i % 2 == 0) {
            updateWithOurs(), updateWithTheirs();
        } else {
            updateWithTheirs(), updateWithOurs();
        }
        times.best.ours = std::min(times.best.ours, update.ours);
        times.best.theirs = std::min(times.best.theirs, update.theirs);
        ratios.push_back(update.ours / update.theirs);
    }
    std::sort(ratios.begin(), ratios.end());
    times.medianRatio = ratios[ratios.size() / 2];
    return times;
}

void reportUpdate(const char* what, const UpdateTimes& times) {
    char median[64];
    std::snprintf(median, sizeof median, "   median of %zu ratios %.2f", times.count, times.medianRatio);
    report(what, times.best, "Info-ZIP", median);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    const std::string ziptool = (fs::canonical("/proc/self/exe").parent_path() / "ziptool").string();
    const fs::path work = fs::temp_directory_path() / ("bench_zipwrite." + std::to_string(::getpid()));
    fs::create_directories(work);
    try {
        writeFolder(work / "data", 34000);
        const std::string in = "cd '" + work.string() + "' && ";
        const std::string ours = in + "'" + ziptool + "' pack ours.zip --level 6 '>data/*' > /dev/null";
        const std::string theirs = in + "zip -q -r -6 theirs.zip data";
        const std::string changeOne = in + "echo changed >> data/part4/file44.dat && touch -d '+1 min' data/part4/file44.dat";

        Pair pack{bestSeconds([&] { fs::remove(work / "ours.zip"), run(ours); }, runs),
                  bestSeconds([&] { fs::remove(work / "theirs.zip"), run(theirs); }, runs)};
        const auto sizeOf = [&](const char* name) { return static_cast<unsigned long long>(fs::file_size(work / name)); };
        std::printf("archive  TLgZip %llu bytes   Info-ZIP %llu bytes\n", sizeOf("ours.zip"), sizeOf("theirs.zip"));

        // An update takes a few hundredths of a second, so it runs ten times as often as the packs.
        const UpdateTimes update = timeUpdates(work, "", ours, in + "zip -q -u -r -6 theirs.zip data", changeOne, 10 * runs);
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

        // The same update in an archive of about 200 MB.
        writeFolder(work / "big", 440000);
        const std::string oursBig = in + "'" + ziptool + "' pack oursbig.zip --level 6 '>big/*' > /dev/null";
        run(oursBig);
        run(in + "zip -q -r -6 theirsbig.zip big");
        std::printf("large    TLgZip %llu bytes   Info-ZIP %llu bytes\n", sizeOf("oursbig.zip"), sizeOf("theirsbig.zip"));
        const UpdateTimes bigUpdate =
            timeUpdates(work, "big", oursBig, in + "zip -q -u -r -6 theirsbig.zip big",
                        in + "echo changed >> big/part4/file44.dat && touch -d '+1 min' big/part4/file44.dat", runs);

        report("pack", pack);
        reportUpdate("update", update);
        reportUpdate("update large", bigUpdate);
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
