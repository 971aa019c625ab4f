#pragma once
// The node reorganizer: another project's folder chosen in a folder tree, its tree shown
// below; a node dragged from the main tree onto it moves there with its file.

#include "platform/ShellFolderTree.h"
#include "platform/TreeControl.h"

#include <QWidget>

class QPushButton;

class TFormMove : public QWidget {
    Q_OBJECT
public:
    TFormMove();

    ShellFolderTree* dl;
    TreeControl* TV;
    QPushButton* Panel1;
    // The folder chosen in `dl`, ending with "/".
    QString MoveTargetDir;

    void FormCreate();
    void FormActivate();
    void FileTree();
    void TVDragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    void Panel1Click();
    // Shows the tree file of `MoveTargetDir` as it stands on disk.
    void showTargetTree();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TFormMove* FormMove;
