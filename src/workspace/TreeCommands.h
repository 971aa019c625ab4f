#pragma once
// What the tree and layer commands do to the project's files, decided apart from the main
// window: the window asks, shows the messages returned and changes the tree.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace workspace {

// The files a node shows: its page when it has one, else its note.
struct NodeView {
    enum class Kind { None, Page, Text };
    Kind kind = Kind::None;
    QString file;  // empty for None
};
NodeView nodeViewFor(const QString& projectDir, const QString& nodeText);

// Renames a node's file after its text changed from `oldName` to `newName`: the first of
// its ".rtf", ".txt", ".htm" and ".html" files that exists moves to the new name with its
// extension as spelled on disk, unless another node's file already has that name (in any
// case). A file that cannot be moved is named in the message.
struct NodeRename {
    bool nameTaken = false;  // nothing moved; the user is asked for another name
    QString message;         // what to show; empty when all went well
};
NodeRename renameNodeFile(const QString& projectDir, const QString& oldName, const QString& newName);

// Renames a layer's tree file and icon file after its tab changed name. Refused, with
// nothing moved, when the new name cannot be a file name or either new file exists already;
// then the layer keeps its old name, so that its tree is saved to its own file.
struct LayerRename {
    bool refused = false;
    QStringList messages;  // what to show, in order
};
LayerRename renameLayerFiles(const QString& projectDir, const QString& oldName, const QString& newName);

// "Cut first level": every line of the tree file loses its first character, moving every
// node one level up. Nothing to write when the result would hold one line or none.
std::optional<QByteArray> cutFirstLevel(QByteArrayView treeFile);

// The rebuild's new nodes: the names of `rebuildCandidates`, as the tree can hold them, that
// no node is named after yet in any case, each once, in the order they are added as the first child of
// the first node.
QStringList rebuildAdditions(const QStringList& nodeTexts, const QStringList& fileNames);

}  // namespace workspace
