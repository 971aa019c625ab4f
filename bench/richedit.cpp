// Loads and saves a generated 2 MB note through the rich-text control, offscreen: first in this
// process (load, save, best of 3), then as whole runs of `rtftool resave` beside whole runs of
// `soffice --headless --convert-to rtf` on the same file (best of 3 each, after one run of
// LibreOffice that makes its profile), with the ratio of the whole runs. Then a note holding a
// 50 MB file package: the insert through the insert-object box, the save and the reload, each
// timed in this process (best of 3).
// With --paragraphs, a note of that many short paragraphs instead (about 11 bytes each), or with
// --shown the prose note, goes into a shown control, which lays it out, scrolls to the end and
// paints: the time of it all and the peak and held memory per input byte above what the process
// held before the load.
// Usage: bench_richedit [megabytes] [package megabytes]
//        bench_richedit --paragraphs count
//        bench_richedit --shown megabytes

#include "rtf/HostileRtf.h"

#include "components/LgRichEd.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Whole-run time of a command, or a negative value when it is missing or fails.
double runTimed(const std::string& command) {
    const auto start = Clock::now();
    const int status = std::system((command + " > /dev/null 2>&1").c_str());
    const double seconds = secondsSince(start);
    return status == 0 ? seconds : -1;
}

double bestOf(int runs, const std::string& command) {
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        const double seconds = runTimed(command);
        if (seconds < 0) return -1;
        best = best < 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// The insert-object box answered with one file; no other box is asked for.
class InsertFileDialogs : public Dialogs {
public:
    explicit InsertFileDialogs(QString file) : file_(std::move(file)) { setDialogs(this); }
    ~InsertFileDialogs() override { setDialogs(nullptr); }
    void showMessage(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool confirm(const QString&, Buttons) override { return false; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    void showWarning(const QString& text) override { showMessage(text); }
    Answer askYesNoCancel(const QString&) override { return Answer::Cancel; }
    QString saveFileName(const QString&, const QString&) override { return {}; }
    bool chooseFont(QFont&, QColor&) override { return false; }
    bool choosePrinter(QPrinter&) override { return false; }
    QString chooseFolder(const QString&) override { return {}; }
    void showError(const QString&, const QString& text) override { showMessage(text); }
    bool insertObject(InsertObjectChoice& choice) override {
        choice.source = InsertObjectChoice::Source::FromFile;
        choice.file = file_;
        return true;
    }
    bool objectProperties(const ObjectPropertiesRequest&) override { return false; }

private:
    QString file_;
};

void packageNote(const QTemporaryDir& folder, double megabytes) {
    const QString file = folder.filePath(QStringLiteral("Отчёт.bin"));
    {
        std::mt19937_64 random(7);
        std::string bytes(static_cast<std::size_t>(megabytes * 1024 * 1024), '\0');
        for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const std::uint64_t value = random();
            std::memcpy(&bytes[i], &value, 8);
        }
        std::ofstream(file.toStdString(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    InsertFileDialogs dialogs(file);
    const QString note = folder.filePath(QStringLiteral("package.rtf"));
    double insert = 1e9;
    double save = 1e9;
    double reload = 1e9;
    for (int run = 0; run < 3; ++run) {
        TLgRichEdit control;
        control.Lines.SetTextStr(QStringLiteral("A note with a file: \r\n"));
        control.SetSelection(20, 20, false);
        auto start = Clock::now();
        if (!control.ShowInsertObjectDialog()) {
            std::printf("package note: the insert failed\n");
            return;
        }
        insert = std::min(insert, secondsSince(start));
        start = Clock::now();
        control.Lines.SaveToFile(note);
        save = std::min(save, secondsSince(start));
        TLgRichEdit reloaded;
        start = Clock::now();
        reloaded.Lines.LoadFromFile(note);
        reload = std::min(reload, secondsSince(start));
    }
    std::printf("package note: %.1f MB file, %.1f MB note\n", megabytes, static_cast<double>(QFileInfo(note).size()) / (1024 * 1024));
    std::printf("%-44s %9.3f s insert, %.3f s save, %.3f s reload\n", "ours in process (best of 3)", insert, save, reload);
}

// A field of /proc/self/status in bytes (the kernel gives kilobytes).
double statusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) return std::atof(line.c_str() + std::strlen(field)) * 1024;
    }
    return 0;
}

// The kernel's peak of this process starts again from what it holds now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Short paragraphs of a number each, as a list typed line by line.
std::string shortParagraphs(int count) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\r\n";
    for (int paragraph = 1; paragraph <= count; ++paragraph) rtf += std::to_string(paragraph) + "\\par\r\n";
    return rtf + "}\r\n";
}

void pressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(&widget, &release);
}

int shownNote(const std::string& what, std::string (*make)()) {
    QTemporaryDir folder;
    const QString note = folder.filePath(QStringLiteral("note.rtf"));
    double inputBytes = 0;
    {
        const std::string rtf = make();
        inputBytes = static_cast<double>(rtf.size());
        std::ofstream(note.toStdString(), std::ios::binary).write(rtf.data(), static_cast<std::streamsize>(rtf.size()));
    }
    TLgRichEdit control;
    control.resize(800, 600);
    control.show();
    QCoreApplication::processEvents();
    resetPeak();
    const double before = statusBytes("VmRSS:");
    const auto start = Clock::now();
    control.Lines.LoadFromFile(note);
    const double loaded = secondsSince(start);
    QCoreApplication::processEvents();
    pressKey(control, Qt::Key_End, Qt::ControlModifier);
    const bool atEnd = control.textCursor().atEnd() && control.viewport()->rect().contains(control.cursorRect());
    control.repaint();
    QCoreApplication::processEvents();
    const double seconds = secondsSince(start);
    const double peak = statusBytes("VmHWM:") - before;
    const double held = statusBytes("VmRSS:") - before;
    std::printf("input: %s, %.1f MB, %.0f pixels tall\n", what.c_str(), inputBytes / (1024 * 1024), control.document()->size().height());
    if (!atEnd) std::printf("the view did not reach the end\n");
    std::printf("%-44s %9.3f s (load %.3f s)\n", "load, lay out, scroll to the end, paint", seconds, loaded);
    std::printf("%-44s %9.1f MB   %5.1f bytes per input byte\n", "peak above start-up (VmHWM)", peak / (1024 * 1024), peak / inputBytes);
    std::printf("%-44s %9.1f MB   %5.1f bytes per input byte\n", "held after it (VmRSS)", held / (1024 * 1024), held / inputBytes);
    std::printf("%-44s %9s      %5d bytes per input byte, 10 s\n", "goal", "", 30);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    if (argc > 2 && std::string_view(argv[1]) == "--paragraphs") {
        static const int count = std::atoi(argv[2]);
        return shownNote(std::to_string(count) + " short paragraphs", [] { return shortParagraphs(count); });
    }
    if (argc > 2 && std::string_view(argv[1]) == "--shown") {
        static const double megabytes = std::atof(argv[2]);
        return shownNote("prose", [] { return hostilertf::prose(static_cast<std::size_t>(megabytes * 1024 * 1024)); });
    }
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 2.0;
    const std::string rtf = hostilertf::prose(static_cast<std::size_t>(megabytes * 1024 * 1024));
    QTemporaryDir folder;
    const std::string in = folder.filePath(QStringLiteral("note.rtf")).toStdString();
    const std::string out = folder.filePath(QStringLiteral("ours.rtf")).toStdString();
    std::ofstream(in, std::ios::binary).write(rtf.data(), static_cast<std::streamsize>(rtf.size()));

    double load = 1e9;
    double save = 1e9;
    for (int run = 0; run < 3; ++run) {
        TLgRichEdit control;
        auto start = Clock::now();
        control.Lines.LoadFromFile(QString::fromStdString(in));
        load = std::min(load, secondsSince(start));
        start = Clock::now();
        control.Lines.SaveToFile(QString::fromStdString(out));
        save = std::min(save, secondsSince(start));
    }
    std::printf("input: %.1f MB\n", static_cast<double>(rtf.size()) / (1024 * 1024));
    std::printf("%-44s %9.3f s load, %.3f s save\n", "ours in process (best of 3)", load, save);

    const std::string bin = QCoreApplication::applicationDirPath().toStdString();
    const double ours = bestOf(3, "'" + bin + "/rtftool' resave '" + in + "' '" + out + "'");
    std::printf("%-44s %9.3f s\n", "ours: rtftool resave (whole run, best of 3)", ours);
    const std::string office = "soffice -env:UserInstallation=file://" + folder.path().toStdString() + "/profile --headless --convert-to rtf --outdir '" +
                               folder.path().toStdString() + "/office' '" + in + "'";
    const double reference = runTimed(office) < 0 ? -1 : bestOf(3, office);
    if (reference < 0 || ours < 0) {
        std::printf("%-44s   not run (missing or failed)\n", "soffice --headless --convert-to rtf");
    } else {
        std::printf("%-44s %9.3f s   %7.1fx ours\n", "soffice --headless --convert-to rtf", reference, reference / ours);
    }
    packageNote(folder, argc > 2 ? std::atof(argv[2]) : 50.0);
    return 0;
}
