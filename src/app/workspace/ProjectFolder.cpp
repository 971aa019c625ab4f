/*
 * Decides which folder holds the current project and seeds it with the folders and files the main
 * window reads, then turns folder and layer names into file paths. prepareProjectFolder creates
 * what is missing and overwrites only an empty Menue file. The path helpers find files through
 * findNoCase, so names match regardless of case, and the icon helpers convert between the
 * one-number-per-line _ind format and integers.
 */
#include "app/workspace/ProjectFolder.h"

#include "platform/text/Files.h"
#include "platform/text/TextList.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Appends the slash the folder-path rule needs, so later names can be joined directly.
QString folder(const QString& parent, const QString& name) { return workspaceFile(parent, name) + QLatin1Char('/'); }

// Writes only when no file is found, so existing content is never replaced.
void writeIfMissing(const QString& path, const QStringList& lines) {
    if (!fileExists(path)) saveTextList(path, lines);
}

}  // namespace

bool isReadOnlyMode(const QString& programDir) { return fileExists(workspaceFile(programDir, QStringLiteral("RunFromHere"))); }

// Read-only mode returns the program folder at once and creates nothing; otherwise an empty or
// unreadable folder falls back to the program folder.
PreparedProject prepareProjectFolder(const QString& programDir, const QString& projectDirIn) {
    if (isReadOnlyMode(programDir)) return {programDir, true};

    QString projectDir = projectDirIn;
    if (projectDir.isEmpty() || !folderReadable(projectDir)) projectDir = programDir;

    createFolder(projectDir);
    createFolder(folder(programDir, QStringLiteral("temp")));
    createFolder(folder(projectDir, QStringLiteral("temp")));
    createFolder(folder(projectDir, QStringLiteral("deleteditems")));

    const QString dirList = workspaceFile(programDir, QStringLiteral("dir"));
    // With no dir list in the program folder, Project1 and Help are created and Project1 becomes
    // the project, whatever folder was requested.
    if (!fileExists(dirList)) {
        saveTextList(dirList, {QStringLiteral("Project1/"), QStringLiteral("Help/")});
        createFolder(folder(programDir, QStringLiteral("Help")));
        const QString project1 = folder(programDir, QStringLiteral("Project1"));
        createFolder(project1);
        createFolder(folder(project1, QStringLiteral("temp")));
        projectDir = project1;
    }

    writeIfMissing(workspaceFile(programDir, QStringLiteral("menue_clear")), {QStringLiteral("Menue")});
    writeIfMissing(workspaceFile(projectDir, QStringLiteral("StopList")), {QStringLiteral("Menue")});

    const QString layerList = workspaceFile(projectDir, QStringLiteral("CurrentMenue"));
    writeIfMissing(layerList, {QStringLiteral("Menue")});
    // If the layer list still cannot be found after the write, the program folder is used instead.
    if (!fileExists(layerList)) projectDir = programDir;

    const QString menue = workspaceFile(projectDir, QStringLiteral("Menue"));
    // A missing tree gets one root line "Menue"; an existing but empty one gets "first item".
    if (!fileExists(menue))
        saveTextList(menue, {QStringLiteral("Menue")});
    else if (loadTextList(menue).isEmpty())
        saveTextList(menue, {QStringLiteral("first item")});
    writeIfMissing(workspaceFile(projectDir, QStringLiteral("Menue_ind")), {QStringLiteral("0")});
    return {projectDir, false};
}

// Takes the path by value and normalises it: "C:\data" becomes "C:/data/"; an empty path stays
// empty instead of becoming "/".
QString asFolderPath(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

// A relative argument is resolved against the current working folder.
QString projectDirFromArgument(const QString& argument) { return asFolderPath(QFileInfo(argument).absoluteFilePath()); }

QString workspaceFile(const QString& folder, const QString& name) { return findNoCase(folder, name); }

// Returns an empty path when isPlainFileName rejects the layer name; callers treat that as no
// file.
QString layerFile(const QString& projectDir, const QString& layerName, const QString& suffix) {
    if (!isPlainFileName(layerName)) return {};
    return findNoCase(projectDir, layerName + suffix);
}

// Whitespace around each number is ignored and a line that is not a number gives 0: " 5 " gives 5
// and "x" gives 0.
QList<int> parseIconLines(const QStringList& lines) {
    QList<int> out;
    out.reserve(lines.size());
    for (const QString& line : lines) out.append(line.trimmed().toInt());
    return out;
}

// Inverse of parseIconLines: one decimal number per line.
QStringList formatIconLines(const QList<int>& images) {
    QStringList lines;
    lines.reserve(images.size());
    for (const int image : images) lines.append(QString::number(image));
    return lines;
}
