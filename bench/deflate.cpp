// Our deflate against zlib's on the same data at levels 1, 6 and 9: speed, size and ratio. Then,
// as whole processes on the same file, the cpu time of `ziptool deflate` against `pigz -p1` at
// levels 1, 6 and 9 (best of the runs each, the two taking turns), and whether our stream is byte
// for byte the one in an archive Info-ZIP `zip -X` writes of the file at every level 1-9.
// Usage: bench_deflate [file [runs]]  (without a file, 16 MB of generated text, records and noise;
// runs 3 by default; needs pigz and zip for the second part, ziptool is taken from beside this program)

#include "BenchData.h"
#include "zip/ZipDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class VectorStreams : public zip::DeflateStreams {
public:
    VectorStreams(const Bytes& input, Bytes& output) : input_(input), output_(output) {}
    std::size_t file_read(std::uint8_t* buffer, std::size_t size) override {
        const std::size_t n = std::min(size, input_.size() - position_);
        if (n != 0) std::memcpy(buffer, input_.data() + position_, n);
        position_ += n;
        return n;
    }
    void zfwrite(const std::uint8_t* buffer, std::size_t size) override {
        output_.insert(output_.end(), buffer, buffer + size);
    }

private:
    const Bytes& input_;
    Bytes& output_;
    std::size_t position_ = 0;
};

Bytes ours(const Bytes& input, int level) {
    Bytes output;
    output.reserve(input.size() + input.size() / 100 + 1024);
    VectorStreams streams(input, output);
    zip::DeflateEntry entry;
    zip::Deflater deflater;
    deflater.deflate(streams, level, entry);
    return output;
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The cpu time (user and system) the command took.
double cpuSeconds(const std::string& command) {
    const double before = childrenCpuSeconds();
    run(command);
    return childrenCpuSeconds() - before;
}

unsigned le16(const Bytes& bytes, std::size_t at) { return bytes.at(at) | unsigned(bytes.at(at + 1)) << 8; }
std::uint32_t le32(const Bytes& bytes, std::size_t at) { return le16(bytes, at) | std::uint32_t(le16(bytes, at + 2)) << 16; }

// The compressed bytes of the archive's first entry, found through the central directory
// (Info-ZIP fills the local header's sizes in afterwards only when it can seek).
Bytes firstEntryData(const Bytes& archive) {
    std::size_t end = archive.size() - 22;
    while (le32(archive, end) != 0x06054b50) {
        if (end == 0) throw std::runtime_error("no end of central directory");
        --end;
    }
    const std::size_t central = le32(archive, end + 16);
    const std::uint32_t compressed = le32(archive, central + 20);
    const std::size_t local = le32(archive, central + 42);
    const std::size_t data = local + 30 + le16(archive, local + 26) + le16(archive, local + 28);
    return Bytes(archive.begin() + std::ptrdiff_t(data), archive.begin() + std::ptrdiff_t(data + compressed));
}

// Whole processes on the file: cpu against pigz, then the identity with Info-ZIP at every level.
int compareProcesses(const std::string& file, int runs) {
    const std::string ziptool = (fs::canonical("/proc/self/exe").parent_path() / "ziptool").string();
    const fs::path work = fs::temp_directory_path() / ("bench_deflate." + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string in = "'" + fs::absolute(file).string() + "'";
    int failures = 0;
    std::printf("\nwhole processes, cpu seconds, best of %d\n%-5s %10s %10s %9s\n", runs, "level", "ziptool",
                "pigz -p1", "ratio");
    for (int level : {1, 6, 9}) {
        const std::string lv = std::to_string(level);
        // The two take turns, so that a busy moment of the machine falls on both alike.
        double ours = 1e9;
        double theirs = 1e9;
        for (int i = 0; i < runs; ++i) {
            ours = std::min(ours, cpuSeconds("'" + ziptool + "' deflate --level " + lv + " < " + in + " > /dev/null"));
            theirs = std::min(theirs, cpuSeconds("pigz -p1 -" + lv + " < " + in + " > /dev/null"));
        }
        std::printf("%-5d %10.3f %10.3f %9.3f\n", level, ours, theirs, ours / theirs);
    }
    std::printf("\nsame bytes as Info-ZIP zip -X:");
    for (int level = 1; level <= 9; ++level) {
        const std::string lv = std::to_string(level);
        const fs::path archive = work / ("infozip" + lv + ".zip");
        const fs::path stream = work / ("ours" + lv + ".raw");
        run("zip -q -X -j -" + lv + " '" + archive.string() + "' " + in);
        run("'" + ziptool + "' deflate --level " + lv + " < " + in + " > '" + stream.string() + "'");
        const bool same = firstEntryData(readFile(archive.c_str())) == readFile(stream.c_str());
        std::printf(" %d %s", level, same ? "yes" : "NO");
        if (!same) ++failures;
    }
    std::printf("\n");
    fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const Bytes input = argc > 1 ? readFile(argv[1]) : generatedData();
    const double megabytes = double(input.size()) / 1e6;
    std::printf("input %zu bytes\n", input.size());
    std::printf("%-5s %10s %10s %12s %12s %10s %10s %9s %9s\n", "level", "ours MB/s", "zlib MB/s", "ours bytes",
                "zlib bytes", "ours ratio", "zlib ratio", "speed x", "size %");
    for (int level : {1, 6, 9}) {
        Bytes oursOut;
        Bytes zlibOut;
        const double oursTime = bestSeconds([&] { oursOut = ours(input, level); });
        const double zlibTime = bestSeconds([&] { zlibOut = zlibDeflate(input, level); });
        Bytes back(input.size());
        if (!zlibInflate(oursOut, back) || back != input) {
            std::fprintf(stderr, "level %d: our stream does not inflate to the input\n", level);
            return 1;
        }
        std::printf("%-5d %10.1f %10.1f %12zu %12zu %10.3f %10.3f %9.2f %+8.2f%%\n", level, megabytes / oursTime,
                    megabytes / zlibTime, oursOut.size(), zlibOut.size(), double(input.size()) / oursOut.size(),
                    double(input.size()) / zlibOut.size(), zlibTime / oursTime,
                    100.0 * (double(oursOut.size()) - double(zlibOut.size())) / double(zlibOut.size()));
    }
    if (argc > 1) return compareProcesses(argv[1], argc > 2 ? std::atoi(argv[2]) : 3);
    return 0;
}
