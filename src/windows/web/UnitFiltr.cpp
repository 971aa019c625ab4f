/*
 * Builds one category tree from the header lines of all the project's page files, lets the user
 * mark categories with image kMarkImage, and finds the pages whose headers hold a marked
 * category's text. Each tab shows one panel: choosing "Selected" rebuilds its tree from the marks,
 * and choosing "Files" runs the search, refilling the tree first when the main window has another
 * project. Clicking a found page selects its node in the main window's tree. FiltrProjectPath
 * records the project the tree came from; an empty tree or a changed project is refilled when the
 * window shows or becomes active.
 */
#include "windows/web/UnitFiltr.h"

#include "pages/CategoryFilter.h"
#include "pages/PageHeader.h"
#include "platform/Dialogs.h"
#include "platform/NamedAction.h"
#include "platform/WindowPlacement.h"
#include "windows/main/UnitDiziv.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QShowEvent>
#include <QMenu>
#include <QTabBar>
#include <QVBoxLayout>

TFormFiltr* FormFiltr = nullptr;

namespace {

// A node's path: the texts from its top-level node down to itself, each followed by "/".
QString fullPath(const QTreeWidgetItem* node) {
    // For example, a node "b" under top-level "a" gives "a/b/".
    QString path;
    for (const QTreeWidgetItem* n = node; n; n = n->parent()) path.prepend(n->text(0) + QLatin1Char('/'));
    return path;
}

// Puts a title label above `control`, which is reparented into the new panel and takes its spare
// height; the panel is also handed out through `content`, so one call sets the member and gives
// the widget to add.
QWidget* titledPanel(QWidget* parent, const char* name, const QString& title, QWidget*& content, QWidget* control) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title, panel));
    control->setParent(panel);
    layout->addWidget(control, 1);
    content = panel;
    return panel;
}

// Holds the wait cursor for its lifetime, so every return from FillTree restores it.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

TFormFiltr::TFormFiltr() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Filtr form"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PC1 = new QTabBar(this);
    PC1->setObjectName(QStringLiteral("PC1"));
    PC1->addTab(QStringLiteral("Categorys"));
    PC1->addTab(QStringLiteral("Selected"));
    PC1->addTab(QStringLiteral("Files"));
    // The window takes the width of the main tree: the tabs shrink rather than scroll away.
    PC1->setUsesScrollButtons(false);
    PC1->setElideMode(Qt::ElideRight);
    layout->addWidget(PC1);

    TreeKat = new TreeControl();
    TreeKat->setObjectName(QStringLiteral("TreeKat"));
    TreeKat->setDragDropMode(QAbstractItemView::NoDragDrop);
    TreeKat->setContextMenuPolicy(Qt::ActionsContextMenu);
    TreeView1 = new TreeControl();
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setDragDropMode(QAbstractItemView::NoDragDrop);
    ListFiles = new QListWidget();
    ListFiles->setObjectName(QStringLiteral("ListFiles"));
    layout->addWidget(titledPanel(this, "Panel2", QStringLiteral("Category tree"), Panel2, TreeKat), 1);
    layout->addWidget(titledPanel(this, "Panel3", QStringLiteral("Selected category"), Panel3, TreeView1), 1);
    layout->addWidget(titledPanel(this, "Panel4", QStringLiteral("Selected files"), Panel4, ListFiles), 1);
    // Only the "Categorys" panel shows at first, matching tab 0.
    Panel3->hide();
    Panel4->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    namedAction(this, PopupMenu1, QStringLiteral("FillTree"), QStringLiteral("Fill the tree"), &TFormFiltr::FillTree);
    // Both menu entries rebuild the tree the same way.
    namedAction(this, PopupMenu1, QStringLiteral("RereadFilterTree"), QStringLiteral("Reread filter tree"), &TFormFiltr::FillTree);
    namedAction(this, PopupMenu1, QStringLiteral("SelectClick"), QStringLiteral("Select"), &TFormFiltr::SelectClick);
    namedAction(this, PopupMenu1, QStringLiteral("ClearClick"), QStringLiteral("Clear"), &TFormFiltr::ClearClick);
    // TreeKat shows the menu's actions as its context menu.
    TreeKat->addActions(PopupMenu1->actions());

    connect(PC1, &QTabBar::currentChanged, this, &TFormFiltr::PC1Change);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TFormFiltr::TreeView1DblClick);
    connect(ListFiles, &QListWidget::itemClicked, this, &TFormFiltr::ListFilesClick);
}

// The "Selected" tree stays beside the program; a run that never scanned a project leaves the
// last one's in place. The program is ending: a failed write is told on standard error.
TFormFiltr::~TFormFiltr() {
    if (FiltrProjectPath.isEmpty() || !FormDiziv || FormDiziv->ProgramDir.isEmpty()) return;
    const QString file = FormDiziv->ProgramDir + "treeview1";
    QString error;
    if (!TreeView1->saveToFile(file, &error)) tellStandardError(QStringLiteral("Could not save \"%1\": %2").arg(file, error));
}

void TFormFiltr::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (visible) bringToFront(this);
}

// False when the main window does not exist, so the tree is then never refilled for a project
// change.
bool TFormFiltr::projectChanged() const { return FormDiziv && FormDiziv->ProjectDir != FiltrProjectPath; }

// With no project open FiltrProjectPath and KategoryFiles become empty, and so does the tree.
// Otherwise each page file's header gives category paths, and all of them go into one tree.
void TFormFiltr::FillTree() {
    if (!FormDiziv) return;
    const BusyCursor busy;
    FiltrProjectPath = FormDiziv->projectOpen() ? FormDiziv->ProjectDir : QString();
    KategoryFiles = FiltrProjectPath.isEmpty() ? QStringList() : webpages::pageFiles(FiltrProjectPath);
    QStringList paths;
    for (const QString& file : KategoryFiles) paths += webpages::categoryPaths(webpages::headerOfFile(file));
    TreeKat->setLines(webpages::categoryTree(paths));
}

void TFormFiltr::SelectClick() {
    QTreeWidgetItem* node = TreeKat->currentItem();
    if (!node) return;
    // Both images are set: searchFiles and TreeView1DblClick read the normal one, prepareSelected
    // the selected one.
    TreeControl::setImageIndex(node, kMarkImage);
    TreeControl::setSelectedIndex(node, kMarkImage);
    TreeKat->viewport()->update();
}

void TFormFiltr::ClearClick() {
    QTreeWidgetItem* node = TreeKat->currentItem();
    if (!node) return;
    // Image 0 is the unmarked state every check in this window compares with.
    TreeControl::setImageIndex(node, 0);
    TreeControl::setSelectedIndex(node, 0);
    TreeKat->viewport()->update();
}

void TFormFiltr::PC1Change(int index) {
    // The Selected tree and the file list are recomputed each time their tab is chosen, before the
    // panel is shown.
    if (index == 1) prepareSelected();
    if (index == 2) searchFiles();
    Panel2->setVisible(index == 0);
    Panel3->setVisible(index == 1);
    Panel4->setVisible(index == 2);
}

// Rebuilds SelectedKategories from scratch from the marked nodes' full paths in preorder, so paths
// added by SelectKategory last only until this tab is chosen again.
void TFormFiltr::prepareSelected() {
    SelectedKategories.clear();
    for (const QTreeWidgetItem* node : TreeKat->preorder()) {
        if (TreeControl::selectedIndex(node) != 0) SelectedKategories.append(fullPath(node));
    }
    TreeView1->setLines(webpages::categoryTree(SelectedKategories));
}

void TFormFiltr::SelectKategory() {
    const QTreeWidgetItem* node = TreeKat->currentItem();
    if (!node) return;
    SelectedKategories.append(fullPath(node));
    TreeView1->setLines(webpages::categoryTree(SelectedKategories));
}

// Removes the double-clicked node and its children from the Selected tree, taking its path first,
// then unmarks every marked TreeKat node with that same full path.
void TFormFiltr::TreeView1DblClick() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    const QString path = fullPath(node);
    delete node;
    for (QTreeWidgetItem* marked : TreeKat->preorder()) {
        if (TreeControl::imageIndex(marked) != kMarkImage || fullPath(marked) != path) continue;
        TreeControl::setImageIndex(marked, 0);
        TreeControl::setSelectedIndex(marked, 0);
    }
    TreeKat->viewport()->update();
}

// Collects the texts of the marked nodes alone, not their paths, and lists those of KategoryFiles
// whose categories hold one of them.
void TFormFiltr::searchFiles() {
    // Pages of another project would select nodes of the wrong tree.
    if (projectChanged()) FillTree();
    ListFiles->clear();
    QStringList texts;
    for (const QTreeWidgetItem* node : TreeKat->preorder()) {
        if (TreeControl::imageIndex(node) != 0) texts.append(node->text(0));
    }
    ListFiles->addItems(webpages::filesWithCategoryText(FiltrProjectPath, KategoryFiles, texts));
}

// Compares the clicked name with the main tree's node texts, blanks trimmed, opening each match's
// parents; then places this window at the tree and lets the main window react as to a click on the
// current node.
void TFormFiltr::ListFilesClick() {
    const QListWidgetItem* clicked = ListFiles->currentItem();
    if (!FormDiziv || !clicked) return;
    const QString name = clicked->text();
    TreeControl* tree = FormDiziv->Tree1;
    // Every node of that name is selected in turn; the last one stays current.
    for (QTreeWidgetItem* node : tree->preorder()) {
        if (webpages::trimBlanks(node->text(0)) != name) continue;
        for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent()) parent->setExpanded(true);
        tree->setCurrentItem(node);
        tree->scrollToItem(node);
    }
    placeAtTree();
    FormDiziv->Tree1Click();
}

// Narrows the window to the main tree's width less 2 when the tree is narrower, e.g. tree 300 and
// window 400 give 298, and moves it 3 px right of the main window's left edge, keeping its
// vertical position.
void TFormFiltr::placeAtTree() {
    if (!FormDiziv) return;
    const int treeWidth = FormDiziv->Tree1->width();
    if (treeWidth > 2 && treeWidth < width()) resize(treeWidth - 2, height());
    placeWindow(this, QPoint(FormDiziv->x() + 3, y()));
}

void TFormFiltr::fillWhenStale() {
    if (TreeKat->count() == 0 || projectChanged()) FillTree();
}

void TFormFiltr::FormActivate() {
    placeAtTree();
    fillWhenStale();
}

// A tool window is not always made active when it is shown: it opens filled all the same. It
// is placed when it becomes active, once the window manager has placed it.
void TFormFiltr::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) fillWhenStale();
    QWidget::showEvent(event);
}

// Activation places the window, once the window manager has put it somewhere.
void TFormFiltr::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    QWidget::changeEvent(event);
}
