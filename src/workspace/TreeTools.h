#pragma once
// What the tree tool windows decide: the node search over the tree file, the history list
// kept on close, and the move of a node with its children and their files into another
// project's tree.

#include "textfiles/TreeText.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace workspace {

// The search's case folding: A to Z lower-cased throughout, and a first character that is a
// capital Cyrillic letter of windows-1251 (А to Я, not Ё) made small. Other capitals stay.
QString foldSearchText(const QString& text);
// The key typed into the search box, trimmed and folded; empty when nothing is to be found.
QString searchKey(const QString& typed);
// One result per node of the tree file whose trimmed, folded text holds `key`: that text,
// " <", the node's absolute index and ">". The nodes are the tree file's lines as the tree
// reads them, so a line that holds no node is not counted.
QStringList searchTreeLines(const std::vector<textfiles::TreeLine>& treeFileNodes, const QString& key);
// The absolute index a result line names; -1 when it names none.
int searchResultIndex(const QString& result);

// The first of `nodeTexts` whose trimmed text equals `name`; -1 when none does.
int firstNodeNamed(const QStringList& nodeTexts, const QString& name);

// The history names written on close: the last 50.
constexpr int kHistoryLimit = 50;
QStringList namesToKeep(QStringList names);

// A node that moves with the node dragged: its level below it (0 for the dragged node
// itself), its text and its image.
struct MovingNode {
    int level = 0;
    QString text;
    int image = 0;
};

// Moves a node with all its children from the project in `projectDir` into the tree file
// "Menue" of the project in `targetDir`. `subtree` is the node and its children in pre-order.
// Every file of every node (any node file extension, whatever its case) moves to the target
// folder without replacing anything, and the subtree becomes the first child of the drop
// target, which is line `dropIndex` of `shownTree`, the target's tree as the window shows it.
// The target's tree is read again from its file first, so that nodes added there since it
// was shown stay; the drop target is found in it by its place (the texts of it and its
// ancestors). The target's icon file gets the moved nodes' images in their places, so they
// keep their icons and later icons stay with their nodes.
// A name the target already holds, as a node or as a node file of any extension (without
// regard to case), refuses the move: the target would open its file for the moved node; so
// does a name the node name rule refuses under the target's file system's limit.
// A file that a node staying in this project (`remainingTexts`, the source tree without the
// subtree) still names, in any case, stays for that node: the target gets a copy.
// All or nothing: when any file cannot move, the files moved so far go back. Nothing
// changes when the move fails; `message` then says why (empty when there is nothing to
// tell).
struct NodeMove {
    bool moved = false;
    QString message;
};
NodeMove moveNodeToProject(const QString& projectDir, const std::vector<MovingNode>& subtree, const QString& targetDir,
                           const std::vector<textfiles::TreeLine>& shownTree, int dropIndex,
                           const QStringList& remainingTexts);

// The line of `tree` that stands where line `index` of `shown` stands: the same texts from the
// top level down, each the same one of its equally named siblings. -1 when there is none.
int samePlace(const std::vector<textfiles::TreeLine>& shown, int index, const std::vector<textfiles::TreeLine>& tree);

}  // namespace workspace
