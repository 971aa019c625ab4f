// The main window on large projects, each at two sizes, one a tenth of the other, in one run:
// - a tree of N nodes three levels deep under one top-level node: open, rebuild from the
//   folder (which visits every node) and save;
// - a tree of N nodes in N/2 top-level pairs: open (tree file and icon file);
// - a layer list of N layers: open.
// Each ratio of the two times stays near 10 while every step is linear in N.
// Usage: bench_tree  (runs offscreen in a temporary folder)

#include "windows/main/UnitDiziv.h"
#include "windows/main/Settings.h"
#include "platform/Registry.h"
#include "textfiles/Files.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

enum class Shape { Deep, Pairs, Layers };

// The project's tree file and icon file, or its layer list, for `count` nodes or layers.
void writeProject(const QString& project, Shape shape, int count) {
    QByteArray tree, icons, layers = "Menue\r\n";
    for (int i = 0; i < count; ++i) {
        if (shape == Shape::Layers) {
            layers = "layer " + QByteArray::number(i) + "\r\n" + layers;
            continue;
        }
        const int level = shape == Shape::Deep ? (i == 0 ? 0 : 1 + i % 3 / 2) : i % 2;
        tree += QByteArray(level, '\t') + "node " + QByteArray::number(i) + "\r\n";
        icons += QByteArray::number(i % 20) + "\r\n";
    }
    if (shape == Shape::Layers) tree = "A\r\n\tB\r\n";
    textfiles::writeFileAtomically(project + "Menue", tree);
    textfiles::writeFileAtomically(project + "Menue_ind", icons);
    textfiles::writeFileAtomically(project + "CurrentMenue", layers);
}

double secondsFor(Shape shape, int count) {
    QTemporaryDir program;
    const QString programDir = program.path() + '/';
    const QString project = programDir + "P/";
    textfiles::createFolder(project);
    textfiles::writeFileAtomically(programDir + "dir", "P/\r\n");
    textfiles::writeFileAtomically(programDir + "menue_clear", "Menue\r\n");
    writeProject(project, shape, count);
    Registry::writeString(SettingKey::ProjectDir, project);

    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<TFormDiziv>(TFormDiziv::StartOptions{programDir, {}});
    const int loaded = shape == Shape::Layers ? window->TN->count() - 1 : window->Tree1->count();
    if (loaded != count) std::fprintf(stderr, "loaded %d of %d\n", loaded, count);
    if (shape == Shape::Deep) window->Tree_prog();
    const double seconds = clock.nsecsElapsed() / 1e9;
    window.reset();
    return seconds;
}

void report(const char* what, Shape shape, int small, int large) {
    const double smallSeconds = secondsFor(shape, small);
    const double largeSeconds = secondsFor(shape, large);
    std::printf("%-40s %7d: %.3f s   %7d: %.3f s   ratio %.1f (linear: 10, limit 12)\n", what, small, smallSeconds, large,
                largeSeconds, largeSeconds / smallSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    secondsFor(Shape::Deep, 100);  // the first window pays for fonts and styles
    report("open, rebuild and save, one top node", Shape::Deep, 10000, 100000);
    report("open with icons, top-level pairs", Shape::Pairs, 10000, 100000);
    report("open a layer list", Shape::Layers, 10000, 100000);
    return 0;
}
