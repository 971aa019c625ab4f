// Reading RTF, ours beside the reference readers, like with like: our whole `rtftool text`
// process against whole `unrtf --text` and `pandoc -f rtf -t plain` runs on the same files,
// each as time and peak memory per input megabyte (ours and unrtf's the best of three runs, as
// the machine's load moves single runs), with our in-process parse beside. The
// inputs are ordinary prose (10 MB by default), a note as large that changes format at almost
// every word, a long bulleted list, a large table and each hostile shape of
// tests/rtf/HostileRtf.h. The goals: prose and the run-dense note in no more cpu than unrtf's and
// within 8 bytes of memory per input byte over an empty document's, the list and the table within
// twice prose's cost per input byte, and time linear. Outside programs run in a temporary folder (unrtf writes the pictures it finds
// into its current folder), each stopped after a time limit.
// Usage: bench_rtf [prose megabytes] [seconds allowed to an outside run]

#include "rtf/HostileRtf.h"

#include "rtf/RtfReader.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMegabyte = 1024.0 * 1024.0;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Measured {
    bool ran = false;       // started and exited 0
    bool stopped = false;   // killed at the time limit
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time
    double peakBytes = 0;
};

// A process forked from this one would start with this one's peak memory on its account (the
// kernel keeps the larger of the two), so every measured run is started by a small launcher
// forked before any input is made: it reads a request (folder, time limit, command) from a
// pipe, runs it, and answers with the time and the peak the kernel accounted to the run.
class Launcher {
public:
    Launcher() {
        int requests[2];
        int answers[2];
        if (pipe(requests) != 0 || pipe(answers) != 0) std::exit(1);
        pid_ = fork();
        if (pid_ == 0) {
            close(requests[1]);
            close(answers[0]);
            serve(requests[0], answers[1]);
            _exit(0);
        }
        close(requests[0]);
        close(answers[1]);
        requests_ = requests[1];
        answers_ = answers[0];
    }
    ~Launcher() {
        close(requests_);
        close(answers_);
        waitpid(pid_, nullptr, 0);
    }

    // One whole process in `folder`, its output thrown away.
    Measured run(const std::vector<std::string>& command, const std::filesystem::path& folder, double limitSeconds) {
        std::string request = folder.string() + '\0' + std::to_string(limitSeconds) + '\0';
        for (const std::string& part : command) request += part + '\0';
        const auto size = static_cast<std::uint32_t>(request.size());
        if (write(requests_, &size, sizeof size) != sizeof size || write(requests_, request.data(), size) != static_cast<ssize_t>(size)) return {};
        Measured measured;
        if (read(answers_, &measured, sizeof measured) != sizeof measured) return {};
        return measured;
    }

private:
    static void serve(int requests, int answers) {
        std::uint32_t size = 0;
        while (read(requests, &size, sizeof size) == sizeof size) {
            std::string request(size, '\0');
            std::size_t got = 0;
            while (got < size) {
                const ssize_t part = read(requests, request.data() + got, size - got);
                if (part <= 0) return;
                got += static_cast<std::size_t>(part);
            }
            std::vector<std::string> fields;
            for (std::size_t start = 0; start < request.size();) {
                const std::size_t end = request.find('\0', start);
                fields.push_back(request.substr(start, end - start));
                start = end + 1;
            }
            const Measured measured = runWhole(std::vector<std::string>(fields.begin() + 2, fields.end()), fields[0], std::atof(fields[1].c_str()));
            if (write(answers, &measured, sizeof measured) != sizeof measured) return;
        }
    }

    static Measured runWhole(const std::vector<std::string>& command, const std::string& folder, double limitSeconds) {
        const auto start = Clock::now();
        const pid_t child = fork();
        if (child < 0) return {};
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            if (null < 0 || chdir(folder.c_str()) != 0) _exit(127);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> argv;
            for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        Measured measured;
        int status = 0;
        rusage usage{};
        while (wait4(child, &status, WNOHANG, &usage) == 0) {
            if (secondsSince(start) > limitSeconds) {
                kill(child, SIGKILL);
                wait4(child, &status, 0, &usage);
                measured.stopped = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        measured.seconds = secondsSince(start);
        measured.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
        auto secondsOf = [](const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; };
        measured.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
        measured.ran = !measured.stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return measured;
    }

    pid_t pid_ = -1;
    int requests_ = -1;
    int answers_ = -1;
};

// The best of a few runs: the least cpu time, and the time and peak of that run.
Measured bestOf(Launcher& launcher, int runs, const std::vector<std::string>& command, const std::filesystem::path& folder, double limitSeconds) {
    Measured best;
    for (int run = 0; run < runs; ++run) {
        const Measured measured = launcher.run(command, folder, limitSeconds);
        if (!measured.ran) return measured;
        if (!best.ran || measured.cpuSeconds < best.cpuSeconds) best = measured;
    }
    return best;
}

// A bulleted list of `count` short paragraphs.
std::string bulletedList(int count) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\r\n";
    for (int item = 0; item < count; ++item) {
        rtf += "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'b7}}\\fi-360\\li720 Item " + std::to_string(item) +
               " of the list, \\'f1\\'ef\\'e8\\'f1\\'ee\\'ea\\par\r\n";
    }
    return rtf + "}";
}

// A table of `rows` rows of `columns` short cells.
std::string table(int rows, int columns) {
    std::string row = "\\trowd";
    for (int column = 1; column <= columns; ++column) row += "\\cellx" + std::to_string(column * 500);
    row += "\\pard\\intbl";
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\r\n";
    for (int line = 0; line < rows; ++line) {
        rtf += row;
        for (int column = 0; column < columns; ++column) rtf += " r" + std::to_string(line) + "c" + std::to_string(column) + "\\cell";
        rtf += "\\row\r\n";
    }
    return rtf + "\\pard}";
}

// About `targetBytes` of paragraphs dense in format changes: each paragraph sets its indents
// and holds thirty words, most of them a bold toggle, an italic group, a coloured run, a
// \\u character or Cyrillic escapes.
std::string runDense(std::size_t targetBytes) {
    std::mt19937 random(4321);
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\r\n"
                      "{\\colortbl ;\\red255\\green0\\blue0;}\r\n";
    while (rtf.size() < targetBytes) {
        rtf += "\\pard\\fi200\\li100 ";
        for (int word = 0; word < 30; ++word) {
            switch (random() % 6) {
            case 0: rtf += "\\b bold\\b0  "; break;
            case 1: rtf += "{\\i italic} "; break;
            case 2: rtf += "\\cf1 red\\cf0  "; break;
            case 3: rtf += "\\u1055?\\u1088?\\u1080? "; break;
            case 4: rtf += "\\'e4\\'e5\\'f0\\'e5\\'e2\\'ee "; break;
            default: rtf += "plain "; break;
            }
        }
        rtf += "\\par\r\n";
    }
    return rtf + "}";
}

double parseSeconds(const std::string& rtf) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        const rtf::Document document = rtf::readRtf(rtf);
        best = std::min(best, secondsSince(start));
    }
    return best;
}

void printRow(const char* name, const Measured& measured, double inputBytes, double limitSeconds, const Measured* ours) {
    if (measured.stopped) {
        std::printf("  %-26s stopped after %.0f s\n", name, limitSeconds);
        return;
    }
    if (!measured.ran) {
        std::printf("  %-26s not run (missing or failed)\n", name);
        return;
    }
    const double megabytes = inputBytes / kMegabyte;
    std::printf("  %-26s %8.4f s/MB %8.4f cpu s/MB %8.1f MB/MB peak", name, measured.seconds / megabytes, measured.cpuSeconds / megabytes,
                measured.peakBytes / inputBytes);
    if (ours) std::printf("   ours %.2fx its cpu, %.2fx its memory", ours->cpuSeconds / measured.cpuSeconds, ours->peakBytes / measured.peakBytes);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    Launcher launcher;
    const double proseMegabytes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const double limitSeconds = argc > 2 ? std::atof(argv[2]) : 30.0;
    const std::string rtftool = (std::filesystem::canonical("/proc/self/exe").parent_path() / "rtftool").string();
    char pattern[] = "/tmp/ledgrove-bench-rtf-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::filesystem::path folder(pattern);

    std::vector<hostilertf::Shape> inputs;
    inputs.push_back({"prose", hostilertf::prose(static_cast<std::size_t>(proseMegabytes * kMegabyte)), {}});
    inputs.push_back({"run-dense", runDense(static_cast<std::size_t>(proseMegabytes * kMegabyte)), {}});
    inputs.push_back({"150,000-paragraph bulleted list", bulletedList(150000), {}});
    inputs.push_back({"1,000 x 20 table", table(1000, 20), {}});
    for (hostilertf::Shape& shape : hostilertf::shapes()) inputs.push_back(std::move(shape));

    const auto empty = folder / "empty.rtf";
    std::ofstream(empty, std::ios::binary) << "{\\rtf1 }";
    const Measured baseline = bestOf(launcher, 3, {rtftool, "text", empty.string()}, folder, limitSeconds);
    std::printf("rtftool text of an empty document: %.1f MB peak\n\n", baseline.peakBytes / kMegabyte);

    Measured prose;
    double proseBytes = 0;
    for (const hostilertf::Shape& input : inputs) {
        const auto file = folder / "input.rtf";
        std::ofstream(file, std::ios::binary).write(input.rtf.data(), static_cast<std::streamsize>(input.rtf.size()));
        const auto bytes = static_cast<double>(input.rtf.size());
        std::printf("%s (%.2f MB)\n", input.name, bytes / kMegabyte);
        const Measured ours = bestOf(launcher, 3, {rtftool, "text", file.string()}, folder, limitSeconds);
        printRow("rtftool text (whole run)", ours, bytes, limitSeconds, nullptr);
        if (ours.ran) {
            std::printf("  %-26s %8.2f bytes per input byte over the empty document's peak\n", "", (ours.peakBytes - baseline.peakBytes) / bytes);
            if (proseBytes == 0) {
                prose = ours;
                proseBytes = bytes;
            } else if (prose.ran && input.text.empty()) {
                std::printf("  %-26s %8.2fx prose's cpu, %.2fx its memory over the empty document's, per input byte\n", "",
                            (ours.cpuSeconds / bytes) / (prose.cpuSeconds / proseBytes),
                            ((ours.peakBytes - baseline.peakBytes) / bytes) / ((prose.peakBytes - baseline.peakBytes) / proseBytes));
            }
            std::printf("  %-26s %8.4f s/MB\n", "readRtf (in process)", parseSeconds(input.rtf) / (bytes / kMegabyte));
        }
        const Measured unrtf = bestOf(launcher, 3, {"unrtf", "--text", file.string()}, folder, limitSeconds);
        printRow("unrtf --text", unrtf, bytes, limitSeconds, ours.ran ? &ours : nullptr);
        const Measured pandoc = launcher.run({"pandoc", "-f", "rtf", "-t", "plain", file.string()}, folder, limitSeconds);
        printRow("pandoc -f rtf -t plain", pandoc, bytes, limitSeconds, ours.ran ? &ours : nullptr);
        std::printf("\n");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
