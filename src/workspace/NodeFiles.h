#pragma once
// A node's files: the project folder, the node's text and an extension, found whatever the
// case of the name and the extension on disk (a project made on Windows spells them as it
// likes). A text that would address a file outside the project folder ("a/b", "..") or that
// holds a control character has no file.

#include "textfiles/Files.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace workspace {

// The extensions of a node's note (its pages' are in pages/PageHeader.h): the editor
// shows the last that exists, ".txt" over ".rtf".
extern const QStringList kTextExtensions;  // ".rtf", ".txt"
// Every extension a node's file may have: the note's, the page's and ".shtm".
extern const QStringList kNodeFileExtensions;

// The longest node file extension, ".html" or ".shtm", in bytes.
inline constexpr int kLongestNodeExtension = 5;
// The most a temporary file, which a save writes beside a node file before it takes the
// file's place, adds to that file's name, in bytes.
inline constexpr int kTemporaryNameGrowth = 24;
// What a node file's name needs beyond the node's name: a name that leaves no room for the
// extension and the save's temporary beside it would be taken, and its note never saved.
inline constexpr int kNodeFileNameReserve = kLongestNodeExtension + kTemporaryNameGrowth;

// The longest file name, in bytes, the file system holding `folder` takes; 255 when it
// cannot be told.
int fileNameLimit(const QString& folder);
// The longest node name, in bytes of UTF-8 as it is stored on disk, whose files and their
// temporaries fit that limit.
int longestNodeName(int fileNameLimit);

// The file as it is spelled on disk, or as given when none exists; empty when the text has no file.
QString nodeFile(const QString& projectDir, const QString& nodeText, const QString& extension);
// The first, or the last, of the node's files with these extensions (in this order) that
// exists; empty when none does.
QString firstNodeFile(const QString& projectDir, const QString& nodeText, const QStringList& extensions);
QString lastNodeFile(const QString& projectDir, const QString& nodeText, const QStringList& extensions);
// The node's file under any extension a node file may have, whatever its case: a name that
// has one is taken, since a node given it would open that file. Empty when the name is free.
QString anyNodeFile(const QString& projectDir, const QString& nodeText);


// A file a tree rebuild may give a node to, and the node's name: the file name less its
// extension.
struct RebuildCandidate {
    QString file;
    QString name;
};
// Every ".rtf", ".htm" and ".html" file of the folder (by the lower-cased end of its name),
// in listing order. A page whose header says HidePage="true" is left out.
std::vector<RebuildCandidate> rebuildCandidates(const QString& projectDir);

}  // namespace workspace
