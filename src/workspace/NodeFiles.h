#pragma once
// A node's files: the project folder, the node's text and an extension, found whatever the
// case of the name and the extension on disk (a project made on Windows spells them as it
// likes). A text that would address a file outside the project folder ("a/b", "..") or that
// holds a control character has no file.

#include <QString>
#include <QStringList>

namespace workspace {

// The extensions of a node's note (its pages' are in pages/PageHeader.h): the editor
// shows the last that exists, ".txt" over ".rtf".
extern const QStringList kTextExtensions;  // ".rtf", ".txt"
// Every extension a node's file may have: the note's, the page's and ".shtm".
extern const QStringList kNodeFileExtensions;

// Whether a node may bear this text: its files must stay in the project folder under a name
// the disk takes. The text before a "%" (all of it when there is none) is a plain file name,
// short enough with any extension; the description after a "%" may be a path. No part may
// hold a control character, which the tree file cannot carry either.
bool canNameNodeFiles(const QString& text);

// The file as it is spelled on disk, or as given when none exists; empty when the text has no file.
QString nodeFile(const QString& projectDir, const QString& nodeText, const QString& extension);
// The first, or the last, of the node's files with these extensions (in this order) that
// exists; empty when none does.
QString firstNodeFile(const QString& projectDir, const QString& nodeText, const QStringList& extensions);
QString lastNodeFile(const QString& projectDir, const QString& nodeText, const QStringList& extensions);
// The node's file under any extension a node file may have, whatever its case: a name that
// has one is taken, since a node given it would open that file. Empty when the name is free.
QString anyNodeFile(const QString& projectDir, const QString& nodeText);

// The names a tree rebuild gives nodes to: every ".rtf", ".htm" and ".html" file of the
// folder (by the lower-cased end of its name), less the extension, in listing order. A page
// whose header says HidePage="true" is left out.
QStringList rebuildCandidates(const QString& projectDir);

}  // namespace workspace
