#include "windows/main/UnitMove.h"

#include "platform/Dialogs.h"
#include "textfiles/Files.h"
#include "windows/main/UnitDiziv.h"
#include "windows/web/UnitHtmlKategory.h"
#include "workspace/ProjectFolder.h"
#include "workspace/TreeTools.h"

#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

TFormMove* FormMove = nullptr;

TFormMove::TFormMove() : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint) {
    resize(320, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    dl = new ShellFolderTree(split);
    dl->setObjectName(QStringLiteral("dl"));
    connect(dl, &QTreeView::clicked, this, &TFormMove::FileTree);
    TV = new TreeControl(split);
    TV->setObjectName(QStringLiteral("TV"));
    // Nodes come from the main tree; TV's own nodes stay where they are.
    TV->setDragEnabled(false);
    connect(TV, &TreeControl::nodeDroppedFrom, this,
            [this](TreeControl*, QTreeWidgetItem* dragged, QTreeWidgetItem* target) { TVDragDrop(dragged, target); });
    layout->addWidget(split, 1);
    Panel1 = new QPushButton(QStringLiteral("Close"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFlat(true);
    connect(Panel1, &QPushButton::clicked, this, &TFormMove::Panel1Click);
    layout->addWidget(Panel1);
    FormCreate();
}

void TFormMove::FormCreate() { setWindowTitle(QStringLiteral("Reorganizator node manager")); }

// Opening at the project each time the window is shown, not at every activation, keeps the
// folder the user went to while dragging from the main window.
void TFormMove::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormActivate();
}

// The target's tree may have changed while the window was away: it is shown as it stands.
void TFormMove::FormActivate() {
    dl->setEnabled(true);
    dl->show();
    dl->openAt(FormDiziv ? FormDiziv->ProjectDir : QString());
    showTargetTree();
}

void TFormMove::FileTree() {
    MoveTargetDir = workspace::asFolderPath(dl->folder());
    showTargetTree();
}

// A folder without a tree file shows an empty tree, so that no drop writes the tree of the
// folder seen before into it.
void TFormMove::showTargetTree() {
    const QString treeFile = MoveTargetDir.isEmpty() ? QString() : workspace::workspaceFile(MoveTargetDir, QStringLiteral("menue"));
    if (!treeFile.isEmpty() && textfiles::fileExists(treeFile))
        TV->loadFromFile(treeFile);
    else
        TV->clear();
    TV->expandAll();
}

namespace {

// The dragged node and its children in pre-order, each with its level below the dragged node.
std::vector<workspace::MovingNode> subtreeOf(QTreeWidgetItem* node) {
    std::vector<workspace::MovingNode> nodes;
    const auto add = [&nodes](const auto& self, QTreeWidgetItem* item, int level) -> void {
        nodes.push_back({level, item->text(0), TreeControl::imageIndex(item)});
        for (int i = 0; i < item->childCount(); ++i) self(self, item->child(i), level + 1);
    };
    add(add, node, 0);
    return nodes;
}

}  // namespace

void TFormMove::TVDragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
    if (!FormDiziv || !dragged || !target) return;
    TreeControl* tree = FormDiziv->Tree1;
    const QString projectDir = FormDiziv->ProjectDir;
    // Header edits waiting for the page are written before it leaves.
    if (FormHTMLKategory) FormHTMLKategory->HTMLSave();
    const std::vector<workspace::MovingNode> subtree = subtreeOf(dragged);
    QStringList remaining;
    for (const QTreeWidgetItem* node : tree->preorder()) {
        if (!TreeControl::isWithin(node, dragged)) remaining.append(node->text(0));
    }
    const workspace::NodeMove move =
        workspace::moveNodeToProject(projectDir, subtree, MoveTargetDir, TV->lines(), TV->absoluteIndex(target), remaining);
    if (!move.message.isEmpty()) dialogs().showMessage(move.message);
    showTargetTree();
    if (!move.moved) return;
    if (FormHTMLKategory) {
        for (const workspace::MovingNode& node : subtree) FormHTMLKategory->pageMoved(projectDir, node.text, MoveTargetDir);
    }

    // The current node keeps its place; when it left with the node moved, nothing is current.
    QTreeWidgetItem* current = tree->nodeByAbsoluteIndex(FormDiziv->CurrentNodeIndex);
    if (TreeControl::isWithin(current, dragged)) current = nullptr;
    delete dragged;
    if (current) {
        FormDiziv->CurrentNodeIndex = tree->absoluteIndex(current);
        tree->setCurrentItem(current);
    } else {
        FormDiziv->CurrentNodeIndex = 0;
        FormDiziv->CurrentNodeName.clear();
        FormDiziv->CurrentNodeFile.clear();
    }
    FormDiziv->SaveLayer();
}

void TFormMove::Panel1Click() { close(); }
