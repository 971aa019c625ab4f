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

// Why a node may not take the name the user typed, or empty when it may. A name is needed;
// every character must fit windows-1251, the tree file's encoding; the name must be able to
// name the node's files; and no node file may answer to it yet under any node extension,
// whatever its case, since the node would then show, and with it delete, that file.
// `ownName` is the node's name so far (empty for a new node): its own files, found under
// another case of the name, belong to no other node.
QString nodeNameRefusal(const QString& projectDir, const QString& name, const QString& ownName);

// Renames a node's file after its text changed from `oldName` to `newName` (a name
// `nodeNameRefusal` let through): the first of its ".rtf", ".txt", ".htm" and ".html" files
// that exists moves to the new name with its extension as spelled on disk. A file that cannot
// be moved refuses the rename, named in the message; the node then keeps its name.
struct NodeRename {
    bool refused = false;  // nothing moved; the node keeps its name
    QString message;       // what to show; empty when all went well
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

// The file "Delete node" erases with a node named `name`: the last of its ".txt", ".rtf",
// ".htm" and ".html" files that exists. None while another node of the tree (`remainingTexts`,
// the tree without the deleted nodes) bears the name in any case: that node still shows the file.
QString fileToErase(const QString& projectDir, const QString& name, const QStringList& remainingTexts);

// "Cut first level": every line of the tree file loses its first character, moving every
// node one level up. Nothing to write when the result would hold one line or none.
std::optional<QByteArray> cutFirstLevel(QByteArrayView treeFile);

// The rebuild's new nodes: the names of `rebuildCandidates`, as the tree can hold them, that
// no node is named after yet in any case, each once, in the order they are added as the first child of
// the first node.
QStringList rebuildAdditions(const QStringList& nodeTexts, const QStringList& fileNames);

}  // namespace workspace
