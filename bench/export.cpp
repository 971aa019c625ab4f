// The HTML export and the category filter on large projects: export a layer of N nodes, half
// of them with a 2 KB note, and fill the filter's category tree from N pages of ten header
// lines, at 1,000 and 10,000 in one run. The ratio of the two times stays near 10 while every
// step is linear in the number of nodes or pages.
// Usage: bench_export  (runs offscreen in a temporary folder)

#include "platform/Registry.h"
#include "textfiles/Files.h"
#include "windows/main/Settings.h"
#include "windows/main/UnitDiziv.h"
#include "windows/web/UnitFiltr.h"
#include "windows/web/UnitHTML.h"

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The projects are made with plain writes: the benchmark times the export, not its set-up.
void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// About 2 KB of RTF text in paragraphs of Cyrillic words.
QByteArray note(int i) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 Note " + QByteArray::number(i) + "\\par\r\n";
    while (rtf.size() < 2048) rtf += "\\'d2\\'e5\\'ea\\'f1\\'f2 text of the note, line by line\\par\r\n";
    return rtf + "}";
}

// A layer of `count` nodes three levels deep; every other node has a note.
void writeNotesProject(const QString& project, int count) {
    QByteArray tree;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "node " + QByteArray::number(i);
        tree += QByteArray(i == 0 ? 0 : 1 + i % 3 / 2, '\t') + name + "\r\n";
        if (i % 2 == 0) put(project + name + ".rtf", note(i));
    }
    put(project + "Menue", tree);
    put(project + "CurrentMenue", "Menue\r\n");
}

// `count` pages of ten header lines each, with categories shared and of their own.
void writePagesProject(const QString& project, int count) {
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray page = "<!-- DownloadPage=\"True\"-->\r\n<!-- SearchWords=\"phrase " + QByteArray::number(i % 50) + "\"-->\r\n"
                          "<!-- DownloadURL=\"http://site" + QByteArray::number(i % 200) + ".example/page" + n + "\" -->\r\n"
                          "<!-- UserKeywords=\"music, jazz; k" + QByteArray::number(i % 100) + "\" -->\r\n"
                          "<!-- UserDescription=\"page " + n + "\" -->\r\n<!-- TreeKategory=\"Menue/Web/" +
                          QByteArray::number(i % 20) + "/\"-->\r\n<!-- DataTime=\"01.02.2026/10:00:00\" -->\r\n"
                          "<!-- HidePage=\"True\"-->\r\n<!-- StopList -->\r\n<!-- UserKategory=\"c" + QByteArray::number(i % 7) +
                          "\" -->\r\n<html><body><p>page</p></body></html>\r\n";
        put(project + "page " + n + ".htm", page);
    }
}

struct Times {
    double exportSeconds = 0;
    double fillSeconds = 0;
};

Times secondsFor(int count) {
    QTemporaryDir program;
    const QString programDir = program.path() + '/';
    const QString notes = programDir + "P/";
    const QString pages = programDir + "Q/";
    textfiles::createFolder(notes);
    textfiles::createFolder(pages);
    put(programDir + "dir", "P/\r\n");
    put(programDir + "menue_clear", "Menue\r\n");
    writeNotesProject(notes, count);
    writePagesProject(pages, count);
    Registry::writeString(SettingKey::ProjectDir, notes);

    auto window = std::make_unique<TFormDiziv>(TFormDiziv::StartOptions{programDir, {}});
    FormDiziv = window.get();
    auto html = std::make_unique<TFormHTML>();
    FormHTML = html.get();
    html->show();
    html->CheckBox1->setChecked(false);
    Times times;
    QElapsedTimer clock;
    clock.start();
    html->MakeHTML();
    times.exportSeconds = clock.nsecsElapsed() / 1e9;
    const int pagesWritten = static_cast<int>(textfiles::listFolder(notes + "html/").size());
    if (pagesWritten != count / 2 + 2) std::fprintf(stderr, "wrote %d pages for %d nodes\n", pagesWritten, count);

    auto filter = std::make_unique<TFormFiltr>();
    FormFiltr = filter.get();
    window->ProjectDir = pages;
    clock.restart();
    filter->FillTree();
    times.fillSeconds = clock.nsecsElapsed() / 1e9;
    if (filter->KategoryFiles.size() != count) std::fprintf(stderr, "filter found %lld of %d pages\n", static_cast<long long>(filter->KategoryFiles.size()), count);

    filter.reset();
    html.reset();
    window.reset();
    FormFiltr = nullptr;
    FormHTML = nullptr;
    FormDiziv = nullptr;
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A first small run pays the one-time costs (fonts, tables) that would swell the smaller size.
    secondsFor(100);
    const Times small = secondsFor(1000);
    const Times large = secondsFor(10000);
    std::printf("HTML export, half the nodes with 2 KB notes:  1,000 nodes %.3f s   10,000 nodes %.3f s (limit 5)   ratio %.1f (linear: 10, limit 12)\n",
                small.exportSeconds, large.exportSeconds, large.exportSeconds / small.exportSeconds);
    std::printf("filter fill, pages of ten header lines:       1,000 pages %.3f s   10,000 pages %.3f s (limit 2)   ratio %.1f (linear: 10, limit 12)\n",
                small.fillSeconds, large.fillSeconds, large.fillSeconds / small.fillSeconds);
    return 0;
}
