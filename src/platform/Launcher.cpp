#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

Launcher* current = nullptr;

struct ProgramMap {
    const char* windowsName;
    QStringList candidates;
};

// First installed program of each list wins; none installed falls back to xdg-open.
const ProgramMap kPrograms[] = {
    {"notepad.exe", {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "pluma", "xed", "featherpad", "leafpad"}},
    {"calc.exe", {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}},
};
const QStringList kWordProcessors = {"lowriter", "libreoffice", "soffice"};

QString installedProgram(const QStringList& candidates) {
    for (const QString& name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty()) return path;
    }
    return {};
}

}  // namespace

Launcher& launcher() {
    static DesktopLauncher real;
    return current ? *current : real;
}

void setLauncher(Launcher* service) { current = service; }

void DesktopLauncher::startProgram(const QString& commandLine) {
    const qsizetype blank = commandLine.indexOf(QLatin1Char(' '));
    const QString name = blank < 0 ? commandLine : commandLine.left(blank);
    const QString argument = blank < 0 ? QString() : commandLine.mid(blank + 1);
    QString program;
    for (const ProgramMap& map : kPrograms) {
        if (name.compare(QLatin1String(map.windowsName), Qt::CaseInsensitive) == 0) program = installedProgram(map.candidates);
    }
    if (program.isEmpty()) {
        if (!argument.isEmpty()) shellOpen(argument);
        return;
    }
    QProcess::startDetached(program, argument.isEmpty() ? QStringList() : QStringList{argument});
}

void DesktopLauncher::shellOpen(const QString& target) {
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl::fromUserInput(target);
    QDesktopServices::openUrl(url);
}

void Launcher::startCommandLine(const QString& commandLine) {
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty()) return;
    const QString program = words.takeFirst();
    startProcess(program, words);
}

void DesktopLauncher::startProcess(const QString& program, const QStringList& arguments) { QProcess::startDetached(program, arguments); }

void DesktopLauncher::openInWordProcessor(const QString& document) {
    const QString program = installedProgram(kWordProcessors);
    if (program.isEmpty()) {
        shellOpen(document);
        return;
    }
    QStringList arguments{document};
    if (!program.endsWith(QLatin1String("/lowriter"))) arguments.prepend(QStringLiteral("--writer"));
    QProcess::startDetached(program, arguments);
}
