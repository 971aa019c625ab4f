// The main window on a large tree: open a project whose layer holds N nodes (tree file and
// icon file), rebuild the tree from the folder (which visits every node) and save, at 10,000
// and 100,000 nodes in one run. The ratio of the two times stays near 10 while every step is
// linear in the number of nodes.
// Usage: bench_tree  (runs offscreen in a temporary folder)

#include "app/UnitDiziv.h"
#include "app/Settings.h"
#include "platform/Registry.h"
#include "platform/text/Files.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// A tree of `count` nodes three levels deep, and its icon file.
void writeProject(const QString& project, int count) {
    QByteArray tree, icons;
    for (int i = 0; i < count; ++i) {
        tree += QByteArray(i == 0 ? 0 : 1 + i % 3 / 2, '\t') + "node " + QByteArray::number(i) + "\r\n";
        icons += QByteArray::number(i % 20) + "\r\n";
    }
    textfiles::writeFileAtomically(project + "Menue", tree);
    textfiles::writeFileAtomically(project + "Menue_ind", icons);
    textfiles::writeFileAtomically(project + "CurrentMenue", "Menue\r\n");
}

double secondsFor(int count) {
    QTemporaryDir program;
    const QString programDir = program.path() + '/';
    const QString project = programDir + "P/";
    textfiles::createFolder(project);
    textfiles::writeFileAtomically(programDir + "dir", "P/\r\n");
    textfiles::writeFileAtomically(programDir + "menue_clear", "Menue\r\n");
    writeProject(project, count);
    Registry::writeString(SettingKey::ProjectDir, project);

    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<TFormDiziv>(TFormDiziv::StartOptions{programDir, {}});
    if (window->Tree1->count() != count) std::fprintf(stderr, "loaded %d of %d nodes\n", window->Tree1->count(), count);
    window->Tree_prog();
    const double seconds = clock.nsecsElapsed() / 1e9;
    window.reset();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const double small = secondsFor(10000);
    const double large = secondsFor(100000);
    std::printf("load, rebuild and save:  10,000 nodes %.3f s   100,000 nodes %.3f s   ratio %.1f (linear: 10, limit 12)\n",
                small, large, large / small);
    return 0;
}
