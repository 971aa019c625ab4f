// Reads a generated 10 MB RTF (mixed formatting, Cyrillic, \u characters, tables, fields and
// pictures) and prints our in-process parse time beside the whole-run times of
// `unrtf --html` and `pandoc -f rtf -t plain` on the same file, with the ratios.
// Usage: bench_rtf [megabytes]

#include "GeneratedRtf.h"

#include "platform/rtf/RtfReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const std::string rtf = bench::generateRtf(static_cast<std::size_t>(megabytes * 1024 * 1024));
    const auto path = std::filesystem::temp_directory_path() / "ledgrove-bench.rtf";
    std::ofstream(path, std::ios::binary).write(rtf.data(), static_cast<std::streamsize>(rtf.size()));

    double ours = 1e9;
    std::size_t paragraphs = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = bench::Clock::now();
        const rtf::Document document = rtf::readRtf(rtf);
        ours = std::min(ours, bench::secondsSince(start));
        paragraphs = document.paragraphCount();
    }
    std::printf("input: %.1f MB, %zu paragraphs\n", static_cast<double>(rtf.size()) / (1024 * 1024), paragraphs);
    std::printf("%-28s %9.3f s\n", "ours (in process, best of 5)", ours);
    const std::pair<const char*, std::string> tools[] = {
        {"unrtf --html", "unrtf --html '" + path.string() + "'"},
        {"pandoc -f rtf -t plain", "pandoc -f rtf -t plain '" + path.string() + "'"},
    };
    for (const auto& [name, command] : tools) {
        const double seconds = bench::runTimed(command);
        if (seconds < 0) {
            std::printf("%-28s   not run (missing or failed)\n", name);
        } else {
            std::printf("%-28s %9.3f s   %7.1fx ours\n", name, seconds, seconds / ours);
        }
    }
    std::filesystem::remove(path);
    return 0;
}
