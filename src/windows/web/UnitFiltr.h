#pragma once
// The category filter: the header lines of every saved page of the project as one category
// tree, the categories the user marks, and the pages whose header values hold a marked
// category; clicking a page shows its node in the main window.

#include "platform/TreeControl.h"

#include <QStringList>
#include <QWidget>

class QListWidget;
class QMenu;
class QTabBar;

class TFormFiltr : public QWidget {
    Q_OBJECT
public:
    TFormFiltr();
    ~TFormFiltr() override;
    // Shown by a command, the window comes to the front, also when it was open behind another.
    void setVisible(bool visible) override;

    // The tabs "Categorys", "Selected" and "Files", each showing one of the panels.
    QTabBar* PC1;
    QWidget* Panel2;
    QWidget* Panel3;
    QWidget* Panel4;
    TreeControl* TreeKat;
    TreeControl* TreeView1;
    QListWidget* ListFiles;
    QMenu* PopupMenu1;

    // The folder the tree was last filled from, its page files, and the marked categories'
    // paths shown under "Selected".
    QString FiltrProjectPath;
    QStringList KategoryFiles;
    QStringList SelectedKategories;

    // A marked category's node shows image 4.
    static constexpr int kMarkImage = 4;

    // Fills the category tree from the header lines of the main window's project's pages.
    void FillTree();
    void SelectClick();
    void ClearClick();
    void PC1Change(int index);
    void TreeView1DblClick();
    void ListFilesClick();
    // Adds the selected category to the "Selected" tree.
    void SelectKategory();
    // Places the window at the main window's tree, and fills the tree when it is empty or the
    // main window opened another project since.
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void prepareSelected();
    void searchFiles();
    void placeAtTree();
    void fillWhenStale();
    bool projectChanged() const;
};

extern TFormFiltr* FormFiltr;
