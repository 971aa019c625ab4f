// Loads and saves a generated 2 MB note through the rich-text control, offscreen: first in this
// process (load, save, best of 3), then as whole runs of `rtftool resave` beside whole runs of
// `soffice --headless --convert-to rtf` on the same file (best of 3 each, after one run of
// LibreOffice that makes its profile), with the ratio of the whole runs.
// Usage: bench_richedit [megabytes]

#include "GeneratedRtf.h"

#include "components/LgRichEd.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

double bestOf(int runs, const std::string& command) {
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        const double seconds = bench::runTimed(command);
        if (seconds < 0) return -1;
        best = best < 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 2.0;
    const std::string rtf = bench::generateRtf(static_cast<std::size_t>(megabytes * 1024 * 1024));
    QTemporaryDir folder;
    const std::string in = folder.filePath(QStringLiteral("note.rtf")).toStdString();
    const std::string out = folder.filePath(QStringLiteral("ours.rtf")).toStdString();
    std::ofstream(in, std::ios::binary).write(rtf.data(), static_cast<std::streamsize>(rtf.size()));

    double load = 1e9;
    double save = 1e9;
    for (int run = 0; run < 3; ++run) {
        TLgRichEdit control;
        auto start = bench::Clock::now();
        control.Lines.LoadFromFile(QString::fromStdString(in));
        load = std::min(load, bench::secondsSince(start));
        start = bench::Clock::now();
        control.Lines.SaveToFile(QString::fromStdString(out));
        save = std::min(save, bench::secondsSince(start));
    }
    std::printf("input: %.1f MB\n", static_cast<double>(rtf.size()) / (1024 * 1024));
    std::printf("%-44s %9.3f s load, %.3f s save\n", "ours in process (best of 3)", load, save);

    const std::string bin = QCoreApplication::applicationDirPath().toStdString();
    const double ours = bestOf(3, "'" + bin + "/rtftool' resave '" + in + "' '" + out + "'");
    std::printf("%-44s %9.3f s\n", "ours: rtftool resave (whole run, best of 3)", ours);
    const std::string office = "soffice -env:UserInstallation=file://" + folder.path().toStdString() + "/profile --headless --convert-to rtf --outdir '" +
                               folder.path().toStdString() + "/office' '" + in + "'";
    const double reference = bench::runTimed(office) < 0 ? -1 : bestOf(3, office);
    if (reference < 0 || ours < 0) {
        std::printf("%-44s   not run (missing or failed)\n", "soffice --headless --convert-to rtf");
    } else {
        std::printf("%-44s %9.3f s   %7.1fx ours\n", "soffice --headless --convert-to rtf", reference, reference / ours);
    }
    return 0;
}
