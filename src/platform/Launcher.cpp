/*
 * Maps the Windows program names that callers pass to programs found on the PATH, and falls back
 * to the desktop's URL handler when none is found. It also reads freedesktop association files to
 * name the program that handles a URL scheme. launcher() returns either the replacement given to
 * setLauncher or a function-local DesktopLauncher; this module does not own the replacement.
 * startProgram and openInWordProcessor both take the first installed candidate and otherwise pass
 * the file or address to shellOpen. schemeProgramIn gathers desktop entry ids from mimeapps.list
 * files and then from mimeinfo.cache files, and returns the Name of the first id that is
 * installed.
 */
#include "platform/Launcher.h"

#include "textfiles/DesktopEntry.h"
#include "textfiles/Files.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The replacement set by setLauncher; null makes launcher() return the built-in DesktopLauncher.
// It is not owned here, so the caller must reset it before destroying that object.
Launcher* current = nullptr;

// Pairs a Windows program name, which startProgram compares case-insensitively, with the local
// programs tried in order for it.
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

// Returns the full path of the first candidate found on the PATH, or empty when none is found;
// with only kate installed, the notepad list yields kate's path.
QString installedProgram(const QStringList& candidates) {
    for (const QString& name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty()) return path;
    }
    return {};
}

// The values of `key` in `[group]` of a desktop entry or association file; nothing when the
// file cannot be read.
QStringList keyValues(const QString& file, const QString& group, const QString& key) {
    const std::optional<QByteArray> bytes = textfiles::readWholeFile(file);
    return bytes ? textfiles::desktopEntryValues(*bytes, group, key) : QStringList();
}

// The "Name" of the installed desktop entry `id`, empty when none is installed.
QString desktopEntryName(const QString& id, const QStringList& dataFolders) {
    for (const QString& folder : dataFolders) {
        // Only the first data folder that holds the id counts; several Name values are joined with
        // ';'.
        const QStringList names = keyValues(folder + QLatin1String("/applications/") + id, QStringLiteral("Desktop Entry"), QStringLiteral("Name"));
        if (!names.isEmpty()) return names.join(QLatin1Char(';'));
    }
    return {};
}

}  // namespace

QString schemeProgramIn(const QString& scheme, const QStringList& configFolders, const QStringList& dataFolders) {
    // Scheme handlers are listed under a pseudo MIME type: "mailto" becomes
    // "x-scheme-handler/mailto".
    const QString type = QLatin1String("x-scheme-handler/") + scheme;
    QStringList lists;
    // Config-folder lists come before data-folder lists, and each keeps the folder order given, so
    // earlier defaults are tried first.
    for (const QString& folder : configFolders) lists.append(folder + QLatin1String("/mimeapps.list"));
    for (const QString& folder : dataFolders) lists.append(folder + QLatin1String("/applications/mimeapps.list"));
    QStringList candidates;
    for (const QString& list : lists) candidates += keyValues(list, QStringLiteral("Default Applications"), type);
    // Cache entries follow every explicit default, so they are used only when no default resolves
    // to an installed entry.
    for (const QString& folder : dataFolders)
        candidates += keyValues(folder + QLatin1String("/applications/mimeinfo.cache"), QStringLiteral("MIME Cache"), type);
    for (const QString& id : candidates) {
        if (const QString name = desktopEntryName(id, dataFolders); !name.isEmpty()) return name;
    }
    return {};
}

Launcher& launcher() {
    static DesktopLauncher real;
    // The static is built on the first call whether or not a replacement is set.
    return current ? *current : real;
}

void setLauncher(Launcher* service) { current = service; }

void DesktopLauncher::startProgram(const QString& commandLine) {
    // Splits at the first blank only: "notepad.exe C:/x y.txt" gives the name notepad.exe and the
    // argument "C:/x y.txt", so a path with spaces stays whole.
    const qsizetype blank = commandLine.indexOf(QLatin1Char(' '));
    const QString name = blank < 0 ? commandLine : commandLine.left(blank);
    const QString argument = blank < 0 ? QString() : commandLine.mid(blank + 1);
    QString program;
    for (const ProgramMap& map : kPrograms) {
        // An unknown name leaves program empty, and so does a known name whose candidates are all
        // missing.
        if (name.compare(QLatin1String(map.windowsName), Qt::CaseInsensitive) == 0) program = installedProgram(map.candidates);
    }
    // With no program, the desktop opens the argument instead; an unmatched name with no argument
    // does nothing.
    if (program.isEmpty()) {
        if (!argument.isEmpty()) shellOpen(argument);
        return;
    }
    QProcess::startDetached(program, argument.isEmpty() ? QStringList() : QStringList{argument});
}

void DesktopLauncher::shellOpen(const QString& target) {
    // An existing path becomes a file URL so it is not parsed as an address; anything else goes
    // through Qt's reading of a typed address.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl::fromUserInput(target);
    QDesktopServices::openUrl(url);
}

void DesktopLauncher::openAddress(const QUrl& address) { QDesktopServices::openUrl(address); }

void Launcher::startCommandLine(const QString& commandLine) {
    // Uses shell-like quoting; an empty command line gives no words and starts nothing.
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
    // lowriter opens Writer by itself; libreoffice and soffice get --writer before the document.
    if (!program.endsWith(QLatin1String("/lowriter"))) arguments.prepend(QStringLiteral("--writer"));
    QProcess::startDetached(program, arguments);
}

QString DesktopLauncher::schemeProgram(const QString& scheme) {
    // Qt gives each list in precedence order, with the user's own folder first.
    return schemeProgramIn(scheme, QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation),
                           QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
}
