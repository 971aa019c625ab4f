#pragma once
// The project folder and the program folder on disk: what opening a project prepares, and
// where each workspace file stands. Plain functions over the file system, no windows.

#include <QString>
#include <QStringList>

#include <vector>

namespace workspace {

struct PreparedProject {
    QString projectDir;
    bool readOnly = false;
    QStringList unwritten;  // files it had to make and could not
    QString reason;         // the system's reason for the first of them
};

// True while the read-only marker "RunFromHere" stands in the program folder.
bool isReadOnlyMode(const QString& programDir);

// The folder that opening `projectDir` leads to, found without writing anything: the folder
// itself, the program folder when it is missing or unreadable, or "Project1/" in the
// program folder on a first start (no "dir" list yet) unless the folder was `given` on the
// command line.
QString projectFolderToOpen(const QString& programDir, const QString& projectDir, bool given = false);

// Makes the folders and the default files a project needs, falling back to the program
// folder where the given one cannot be read or written; returns the folder to open. A first
// start makes "Project1/" and opens it, or the folder `given` on the command line.
PreparedProject prepareProjectFolder(const QString& programDir, const QString& projectDir, bool given = false);

// The folder a start opens before any fall-back. A folder given on the command line is made,
// with its parents, when missing, and a first start opens it too; else the remembered folder
// opens, never made: one that vanished (a removed disk) stays missing. `problem` names the
// folder that cannot be opened and the system's reason; the program folder then opens.
struct StartFolder {
    QString projectDir;
    bool given = false;  // given on the command line and there
    QString problem;     // empty when `projectDir` can be opened, or is empty
};
StartFolder startFolder(const QString& remembered, const QString& argument);

// A folder path as the program keeps it: "/" separators and a trailing "/".
QString asFolderPath(QString path);
// A project folder given on the command line: kept in its case, made absolute.
QString projectDirFromArgument(const QString& argument);

// Path of a fixed workspace file or folder, spelled as it exists on disk.
QString workspaceFile(const QString& folder, const QString& name);
// An archive extracted into a project gives the project's own files (its tree files, icon
// files and lists: every name without a node file's extension) first and the node files after,
// so that a pass cut short leaves no restored note whose node the tree on disk lacks. True for
// an entry (a name in the archive, folders before it) of that first part; a name holding a
// wildcard letter of the archive's name selection ("*", "?", "<") goes with the node files.
bool extractedBeforeNodeFiles(const QString& entryName);
// Path of a layer's tree file (icon file with suffix "_ind"); empty when the layer name
// would address a file outside the project folder.
QString layerFile(const QString& projectDir, const QString& layerName, const QString& suffix = QString());

// The chooser's list of project folders ("dir"). Folder paths on Linux may hold characters
// windows-1251 cannot: such a list is written whole in UTF-8, any other in windows-1251 as
// the program always wrote it. Reading takes valid UTF-8 as UTF-8, anything else as
// windows-1251.
QStringList parseProjectList(QByteArrayView bytes);
QByteArray formatProjectList(const QStringList& folders);
// The list file in the program folder, found whatever its case; a missing file is empty.
QStringList loadProjectList(const QString& programDir);
bool saveProjectList(const QString& programDir, const QStringList& folders, QString* error = nullptr);

// Icon file lines to image indexes: a line that is not an index of the tree's image list
// (0 to 39) reads as 0.
QList<int> parseIconLines(const QStringList& lines);
// The image of each node of a tree read from a tree file: the icon line of the tree file line
// the node was read from. Nodes past the icon file's end get none.
QList<int> nodeImages(const QList<int>& iconLines, const std::vector<int>& fileLines);
QStringList formatIconLines(const QList<int>& images);

}  // namespace workspace
