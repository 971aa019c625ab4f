#pragma once
// What the tree and layer commands do to the project's files, decided apart from the main
// window: the window asks, shows the messages returned and changes the tree.

#include "workspace/NodeFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace workspace {

// The files a node shows: its page when it has one, else its note.
struct NodeView {
    enum class Kind { None, Page, Text };
    Kind kind = Kind::None;
    QString file;  // empty for None
};
NodeView nodeViewFor(const QString& projectDir, const QString& nodeText);

// What keeps a text from being a node name, whatever the folder holds. A node name is
// needed; every character must fit windows-1251, the tree file's encoding; no character may
// be a control character (a line break or a TAB would change the tree's shape when its file
// is read back); it may neither begin nor end with a blank (the tree file would read a
// leading one as a level, and the rename drops them); the text before a "%" (all of it when
// there is none) must be a plain file name; and a text that names files must leave room in
// the file system's limit `fileNameLimit` for the node's extensions and the temporary a
// save writes beside a node file, counting the bytes the name takes on disk (UTF-8). A
// description node ("%") that names no file (a path after the "%") has no file to fit.
enum class NameFault { None, Empty, OutsideCp1251, ControlCharacter, OuterBlank, NoFile, TooLong };
NameFault nodeNameFault(const QString& name, int fileNameLimit);
// Why the name cannot be a node's, said of the name ("holds ..."), for a list of names
// refused; empty for NameFault::None.
QString nameFaultReason(NameFault fault, const QString& name, int fileNameLimit);

// Why a node may not take the name the user typed, or empty when it may: a fault above, with
// the limit of the project folder's file system; a "%" added to the name of a node that has
// a node file ("%" marks a description node, which would no longer show that file); or a
// node file of any extension that answers to the name already, whatever its case, since
// the node would then show, and with it delete, that file. `ownName` is the node's name so
// far (empty for a new node): its own files, found under another case of the name, belong
// to no other node.
QString nodeNameRefusal(const QString& projectDir, const QString& name, const QString& ownName);

// The text "Add node from file structure" gives the node of a file chosen anywhere: its name,
// " % " and its full path, a description node that names no file of the project.
QString fileStructureNodeText(const QString& path);

// Moves a node's files after its text changed from `oldName` to `newName` (a name
// `nodeNameRefusal` let through): every one of its ".rtf", ".txt", ".htm", ".html" and
// ".shtm" files moves to the new name with its extension as spelled on disk, all or none.
// While another node (`otherTexts`, every node of the tree but the renamed one) bears the
// old name in any case, that node still shows the files: the renamed node takes copies.
// A "%" name addresses no file and moves none. A file that cannot be moved or copied
// refuses the rename, named in the message, and what was done goes back; the node then
// keeps its name.
struct NodeRename {
    bool refused = false;  // nothing moved; the node keeps its name
    QString message;       // what to show; empty when all went well
};
NodeRename renameNodeFile(const QString& projectDir, const QString& oldName, const QString& newName,
                          const QStringList& otherTexts);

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

// The rebuild's new nodes: the names of `rebuildCandidates` that no node is named after yet
// in any case, each once, in the order they are added as the first child of the first node;
// and the files whose names the node name rule refuses (under the file system's limit
// `fileNameLimit`), each with the reason, which get no node.
struct RebuildAdditions {
    QStringList names;
    QStringList skipped;  // "file" and why, one line each
};
RebuildAdditions rebuildAdditions(const QStringList& nodeTexts, const std::vector<RebuildCandidate>& candidates,
                                  int fileNameLimit);
// The message naming the files a rebuild skipped; empty when it skipped none.
QString skippedFilesMessage(const QStringList& skipped);
// A file name as a message can show it: a line break, a TAB or another control character
// stands written out in angle brackets.
QString visibleFileName(const QString& name);

}  // namespace workspace
