/*
 * Runs the main window: buildLayout creates every widget and action, then FormCreate restores size
 * and splitter width from the registry, picks the project folder from the stored path or the first
 * argument, and calls LoadMenue. LoadMenue prepares the folder, fills the tab bar with layer names
 * and loads the last layer's tree through LoadTree. Picking another tab reloads through TNChange,
 * while code that changes tabs itself blocks the bar's signals to skip that reload. One second
 * after start, Timer1Timer opens the companion windows. The destructor stores geometry and, unless
 * read-only, the layer list and the current layer.
 */
#include "app/UnitDiziv.h"

#include "app/About.h"
#include "app/ProjectFolder.h"
#include "app/UnitDir.h"
#include "app/UnitHistory.h"
#include "editor/REMain.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/TextList.h"
#include "web/U_manager.h"
#include "web/Unit_kyes.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

TFormDiziv* FormDiziv = nullptr;

namespace {

// Falls back to 1024 by 768 when Qt reports no primary screen, so the default window size is never
// computed from a null screen.
QSize screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

}  // namespace

// The program folder gets forward slashes and a trailing slash; mid(1) drops the program name, so
// an empty list means no project argument.
TFormDiziv::StartOptions TFormDiziv::StartOptions::fromApplication() {
    return {asFolderPath(QCoreApplication::applicationDirPath()), QCoreApplication::arguments().mid(1)};
}

// buildLayout must run first, because FormCreate reads Splitter1, TN, Tree1 and the timers it
// creates.
TFormDiziv::TFormDiziv(const StartOptions& options) : QMainWindow(nullptr) {
    ProgramDir = options.programDir;
    buildLayout();
    FormCreate(options.arguments);
}

// Window state and the current layer are persisted here on destruction, not on close.
TFormDiziv::~TFormDiziv() { FormDestroy(); }

// Every action is parented to the window, so the owner only displays it and never deletes it; a
// null handler leaves the action unconnected, as for n_i31, n_i2 and n_i1.
QAction* TFormDiziv::makeAction(QWidget* owner, const QString& name, const QString& caption, void (TFormDiziv::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (handler) connect(action, &QAction::triggered, this, handler);
    if (owner) owner->addAction(action);
    return action;
}

void TFormDiziv::buildLayout() {
    StandardToolBar = new QToolBar(QStringLiteral("StandardToolBar"), this);
    StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
    StandardToolBar->setMovable(false);
    addToolBar(StandardToolBar);
    ToolDir = makeAction(StandardToolBar, QStringLiteral("Dir_prog"), QStringLiteral("Open dir"), &TFormDiziv::Dir_prog);
    ToolUndo = makeAction(StandardToolBar, QStringLiteral("undo"), QStringLiteral("Undo"), &TFormDiziv::undo);
    ToolUndo->setVisible(false);
    StandardToolBar->addSeparator();
    n_i31 = makeAction(StandardToolBar, QStringLiteral("n_i31"), QStringLiteral("Search form"), nullptr);
    n_i2 = makeAction(StandardToolBar, QStringLiteral("n_i2"), QString(), nullptr);
    n_i2->setToolTip(QStringLiteral("Web download manager"));
    n_i1 = makeAction(StandardToolBar, QStringLiteral("n_i1"), QString(), nullptr);
    n_i1->setToolTip(QStringLiteral("Load all links"));
    n_i1->setEnabled(false);
    StandardToolBar->addSeparator();
    ToolHelp = makeAction(StandardToolBar, QStringLiteral("Help_prog"), QStringLiteral("Help"), &TFormDiziv::Help_prog);
    ToolExit = makeAction(StandardToolBar, QStringLiteral("Exit_prog"), QStringLiteral("Exit"), &TFormDiziv::Exit_prog);
    ToolExit->setToolTip(QStringLiteral("Quit"));

    N6 = menuBar()->addMenu(QStringLiteral("Operations whith tree"));
    N6->setObjectName(QStringLiteral("N6"));
    makeAction(N6, QStringLiteral("Dir_prog"), QStringLiteral("Coose project catalog form"), &TFormDiziv::Dir_prog);
    N9 = menuBar()->addMenu(QStringLiteral("?"));
    N9->setObjectName(QStringLiteral("N9"));
    makeAction(N9, QStringLiteral("Help_prog"), QStringLiteral("Help"), &TFormDiziv::Help_prog);
    makeAction(N9, QStringLiteral("N32Click"), QStringLiteral("Author"), &TFormDiziv::N32Click);
    makeAction(N9, QStringLiteral("Exit_prog"), QStringLiteral("Exit"), &TFormDiziv::Exit_prog);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TN = new QTabBar(central);
    TN->setObjectName(QStringLiteral("TN"));
    TN->hide();
    TN->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each user tab change reloads that layer's tree; setLayers, LoadMenue and the layer edits
    // below block this signal while they change tabs.
    connect(TN, &QTabBar::currentChanged, this, &TFormDiziv::TNChange);
    layout->addWidget(TN);

    PopTN = new QMenu(this);
    makeAction(PopTN, QStringLiteral("ADD_Page"), QStringLiteral("Add the layer"), &TFormDiziv::ADD_Page);
    makeAction(PopTN, QStringLiteral("Dell_Page"), QStringLiteral("Delete the layer"), &TFormDiziv::Dell_Page);
    makeAction(PopTN, QStringLiteral("N20Click"), QStringLiteral("Rename the layer"), &TFormDiziv::N20Click);
    makeAction(PopTN, QStringLiteral("ShiftLeft"), QStringLiteral("Move to left"), &TFormDiziv::ShiftLeft);
    makeAction(PopTN, QStringLiteral("ShiftRight"), QStringLiteral("Shift to right"), &TFormDiziv::ShiftRight);
    makeAction(PopTN, QStringLiteral("N23Click"), QStringLiteral("Delete all layers"), &TFormDiziv::N23Click);
    // PopTN is never popped itself; its actions reach the user through the tab bar's
    // ActionsContextMenu right-click menu.
    TN->addActions(PopTN->actions());

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Tree1 = new TreeControl(Splitter1);
    Tree1->setObjectName(QStringLiteral("Tree1"));
    QFont treeFont = Tree1->font();
    treeFont.setPixelSize(17);
    Tree1->setFont(treeFont);
    Tree1->setContextMenuPolicy(Qt::ActionsContextMenu);
    PopTree1 = new QMenu(this);
    makeAction(PopTree1, QStringLiteral("DelTopLevel"), QStringLiteral("Cut first level"), &TFormDiziv::DelTopLevel)
        ->setVisible(false);
    makeAction(PopTree1, QStringLiteral("undo"), QStringLiteral("Undo"), &TFormDiziv::undo)->setVisible(false);
    // Both tree-menu actions are hidden, so the tree's right-click menu starts with nothing
    // visible.
    Tree1->addActions(PopTree1->actions());

    auto* right = new QWidget(Splitter1);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    PanelWeb = new QWidget(right);
    PanelWeb->setObjectName(QStringLiteral("PanelWeb"));
    PanelEditor = new QWidget(right);
    PanelEditor->setObjectName(QStringLiteral("PanelEditor"));
    rightLayout->addWidget(PanelWeb);
    rightLayout->addWidget(PanelEditor);
    // Index 1 is the right pane, so resizing the window widens or narrows the panels while the
    // tree keeps its width.
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);
    setCentralWidget(central);

    // The layer name boxes stand over the top of the window when in use.
    Edit1 = new QLineEdit(central);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();
    // eventFilter hands this box's key presses to Edit1KeyDown and consumes Return, Enter and
    // Escape; Edit2 below works the same way with Edit2KeyDown.
    Edit1->installEventFilter(this);
    Edit2 = new QLineEdit(central);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->hide();
    Edit2->installEventFilter(this);

    // A single-shot one-second delay after FormCreate starts it, so Timer1Timer runs once, with
    // the event loop running and the window built.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFormDiziv::Timer1Timer);
    TimerTree = new QTimer(this);
    TimerTree->setInterval(60000);
}

void TFormDiziv::FormCreate(const QStringList& arguments) {
    setWindowTitle(QStringLiteral("Ledgrove"));
    EditorShown = false;

    // Reading with "=" as the default tells a missing key apart; a missing key, or one holding
    // "=", is set to "1".
    for (const char* name : {"ShowDirForm", "ShowWordsForm"}) {
        if (Registry::readString(QLatin1String(name), QStringLiteral("=")) == QLatin1String("="))
            Registry::writeString(QLatin1String(name), QStringLiteral("1"));
    }

    const QSize screen = screenSize();
    move(Registry::readInteger(QStringLiteral("formDiziv_Left"), 0), Registry::readInteger(QStringLiteral("formDiziv_top"), 0));
    const int treeWidth = Registry::readInteger(QStringLiteral("formDiziv_tree_width"), 180);
    // The default size is three quarters of the screen, divided first: a 1366-pixel-wide screen
    // gives 1366/4*3 = 341*3 = 1023.
    resize(Registry::readInteger(QStringLiteral("formDiziv_width"), screen.width() / 4 * 3),
           Registry::readInteger(QStringLiteral("formDiziv_height"), screen.height() / 4 * 3));
    // The tree pane gets the stored width and the rest goes to the right pane, clamped at zero
    // when the window is narrower than the tree width.
    Splitter1->setSizes({treeWidth, std::max(0, width() - treeWidth)});

    // An empty stored path stays empty here; PreCreation later replaces an empty or unreadable
    // folder with the program folder.
    ProjectDir = asFolderPath(Registry::readString(QStringLiteral("path"), QString()));
    // Absolute node index that LoadTree reselects when the tree has more nodes than this value.
    CurrentNodeIndex = Registry::readInteger(QStringLiteral("index2"), 0);

    if (Registry::readInteger(QStringLiteral("Admin"), 0) == kRestrictedModeCode) {
        n_i31->setVisible(false);
        n_i2->setVisible(false);
        n_i1->setVisible(false);
    }

    // A non-empty first argument overrides the stored path; a relative one is resolved against the
    // current working folder and gets a trailing slash.
    if (!arguments.isEmpty() && !arguments.first().isEmpty()) ProjectDir = projectDirFromArgument(arguments.first());

    // LoadMenue runs before the timers start, so Timer1Timer sees a loaded project.
    LoadMenue();
    Timer1->start();
    TimerTree->start();
}

// True whenever a RunFromHere file is found in the program folder; Dir_prog, Help_prog and
// DelTopLevel then return at once and FormDestroy skips saving layers.
bool TFormDiziv::readOnly() const { return isReadOnlyMode(ProgramDir); }

// prepareProjectFolder may swap in another folder (the program folder, or a new Project1 on a
// first run), so ProjectDir is final only after this call. In read-only mode the tool bar and both
// menus are hidden and both show-flags are forced to "1".
void TFormDiziv::PreCreation() {
    const PreparedProject prepared = prepareProjectFolder(ProgramDir, ProjectDir);
    ProjectDir = prepared.projectDir;
    if (prepared.readOnly) {
        StandardToolBar->hide();
        N6->menuAction()->setVisible(false);
        N9->menuAction()->setVisible(false);
        Registry::writeString(QStringLiteral("ShowDirForm"), QStringLiteral("1"));
        Registry::writeString(QStringLiteral("ShowWordsForm"), QStringLiteral("1"));
    }
}

// PreCreation comes first because it may change ProjectDir and creates the layer list and Menue
// files read below.
void TFormDiziv::LoadMenue() {
    move(0, 0);
    PreCreation();
    setWindowTitle(ProjectDir);
    // Nothing may act on the previous project's node after the switch.
    CurrentNodeName.clear();
    CurrentNodeFile.clear();
    const QString layerList = workspaceFile(ProjectDir, QStringLiteral("CurrentMenue"));
    // When the list file is missing, tabs already in the bar stay as they were; only an empty bar
    // falls back to the single Menue layer.
    if (fileExists(layerList)) setLayers(loadTextList(layerList));
    if (TN->count() == 0) setLayers({QStringLiteral("Menue")});
    // The last tab becomes current: with layers "Menue" and "Notes", MenueIndex is 1 and
    // MenueFileName is "Notes".
    MenueIndex = TN->count() - 1;
    MenueFileName = TN->tabText(MenueIndex);
    {
        // Blocked so TNChange does not load the tree too; LoadTree below loads it once.
        const QSignalBlocker block(TN);
        TN->setCurrentIndex(MenueIndex);
    }
    LoadTree();
    const QString history = workspaceFile(ProjectDir, QStringLiteral("history"));
    // Until startup is done, Timer1Timer fills the history list, so only reloads after that refill
    // it here.
    if (startupDone_ && FormHistory && fileExists(history)) {
        FormHistory->ListBoxH->clear();
        FormHistory->ListBoxH->addItems(loadTextList(history));
    }
}

// Signals stay blocked so clearing and refilling the bar never calls TNChange.
void TFormDiziv::setLayers(const QStringList& names) {
    const QSignalBlocker block(TN);
    while (TN->count() > 0) TN->removeTab(0);
    for (const QString& name : names) TN->addTab(name);
}

// Tab texts in display order, the form FormDestroy saves as the layer list.
QStringList TFormDiziv::layerNames() const {
    QStringList names;
    for (int i = 0; i < TN->count(); ++i) names.append(TN->tabText(i));
    return names;
}

// Loads the file into Tree1 and reports only the first line with an invalid level, in one message.
void TFormDiziv::loadTreeFile(const QString& path) {
    const ParsedTree tree = Tree1->loadFromFile(path);
    // Every node is kept, one level below the line before, so a later save loses nothing.
    if (tree.firstBadLine >= 0)
        dialogs().showMessage(QStringLiteral("Invalid level (%1) for item \"%2\"").arg(tree.badLevel).arg(tree.badText));
}

// Resolves the layer's tree file by name without regard to case; a missing file, or a name that is
// not a plain file name, loads the program folder's menue_clear template instead.
void TFormDiziv::LoadTree() {
    const QString treeFile = layerFile(ProjectDir, MenueFileName);
    if (!treeFile.isEmpty() && fileExists(treeFile)) {
        loadTreeFile(treeFile);
        // Reselects the stored node only when it exists: with 5 nodes an index of 4 is restored
        // and 5 is not.
        if (Tree1->count() > CurrentNodeIndex) Tree1->setCurrentItem(Tree1->nodeByAbsoluteIndex(CurrentNodeIndex));
    } else {
        loadTreeFile(workspaceFile(ProgramDir, QStringLiteral("menue_clear")));
    }
    const QString iconFile = layerFile(ProjectDir, MenueFileName, QStringLiteral("_ind"));
    if (iconFile.isEmpty() || !fileExists(iconFile)) return;
    // Line i of the _ind file holds the image of the i-th node in preorder; the loop stops at the
    // shorter list, so with 3 lines and 4 nodes the fourth node keeps its icon.
    const QList<int> images = parseIconLines(loadTextList(iconFile));
    const std::vector<QTreeWidgetItem*> nodes = Tree1->preorder();
    for (qsizetype i = 0; i < images.size() && i < static_cast<qsizetype>(nodes.size()); ++i) {
        TreeControl::setImageIndex(nodes[i], images[i]);
        // The selected-state image is the normal image plus 20, so image 3 shows as 23 when
        // selected.
        TreeControl::setSelectedIndex(nodes[i], images[i] + 20);
    }
}

// A layer name that layerFile rejects yields an empty path and nothing is written; otherwise the
// icon file gets one number per preorder node, the format LoadTree reads back.
void TFormDiziv::SaveLayer() {
    if (Tree1->count() <= 1) return;
    const QString treeFile = layerFile(ProjectDir, MenueFileName);
    if (treeFile.isEmpty()) return;
    Tree1->saveToFile(treeFile);
    QStringList images;
    for (const QTreeWidgetItem* node : Tree1->preorder()) images.append(QString::number(TreeControl::imageIndex(node)));
    saveTextList(layerFile(ProjectDir, MenueFileName, QStringLiteral("_ind")), images);
}

void TFormDiziv::closeEditor() {
    if (FormEdit) FormEdit->close();
}

// Geometry and the node index are stored even in read-only mode; the layer list and current layer
// are saved only when writable and the tree holds more than one node, so a cleared tree never
// overwrites a layer.
void TFormDiziv::FormDestroy() {
    if (EditorShown) closeEditor();
    Registry::writeInteger(QStringLiteral("index2"), CurrentNodeIndex);
    Registry::writeInteger(QStringLiteral("formDiziv_Left"), x());
    Registry::writeInteger(QStringLiteral("formDiziv_top"), y());
    // Uses the splitter's first pane, falling back to the tree's own width if the splitter reports
    // no sizes.
    Registry::writeInteger(QStringLiteral("formDiziv_tree_width"), Splitter1->sizes().value(0, Tree1->width()));
    Registry::writeInteger(QStringLiteral("formDiziv_width"), width());
    Registry::writeInteger(QStringLiteral("formDiziv_height"), height());
    if (readOnly() || Tree1->count() <= 1) return;
    saveTextList(workspaceFile(ProjectDir, QStringLiteral("currentmenue")), layerNames());
    SaveLayer();
}

// Runs once: startupDone_ lets later LoadMenue calls refill the history. Form_keys opens
// non-modally, but FormDir->exec is modal, so the history list is filled only after that dialog
// closes.
void TFormDiziv::Timer1Timer() {
    Timer1->stop();
    startupDone_ = true;
    if (Form_keys && !Form_keys->CheckBox1->isChecked()) Form_keys->show();
    if (FormDir && !FormDir->CheckBox1->isChecked()) FormDir->exec();
    const QString history = workspaceFile(ProjectDir, QStringLiteral("history"));
    if (FormHistory && fileExists(history)) {
        FormHistory->ListBoxH->clear();
        FormHistory->ListBoxH->addItems(loadTextList(history));
    }
}

// Restores the tree from the project's menue_undo file when the tree has nodes and the file
// exists; ToolUndo is disabled either way.
void TFormDiziv::undo() {
    const QString undoFile = workspaceFile(ProjectDir, QStringLiteral("menue_undo"));
    if (Tree1->count() > 0 && fileExists(undoFile)) loadTreeFile(undoFile);
    ToolUndo->setEnabled(false);
}

void TFormDiziv::Dir_prog() {
    if (readOnly()) return;
    // When no layer is current, the first tab's name is taken so SaveLayer below has a file to
    // write.
    if (MenueFileName.isEmpty() && TN->count() > 0) MenueFileName = TN->tabText(0);
    createFolder(ProjectDir);
    SaveLayer();
    closeEditor();
    if (FormHistory) FormHistory->close();
    if (Form_keys) Form_keys->close();
    if (FormM) FormM->close();
    // After clearing, SaveLayer sees at most one node and writes nothing, so the layer files on
    // disk stay intact.
    Tree1->clear();
    if (FormDir) FormDir->show();
    // The tab bar is reset to a single Menue layer with signals blocked, so no tree is loaded
    // here.
    setLayers({QStringLiteral("Menue")});
}

// Saves the current layer before ProjectDir switches to the help folder under the program folder,
// then reloads everything from there.
void TFormDiziv::Help_prog() {
    if (readOnly()) return;
    SaveLayer();
    PanelWeb->hide();
    closeEditor();
    ProjectDir = workspaceFile(ProgramDir, QStringLiteral("help")) + QLatin1Char('/');
    createFolder(ProjectDir);
    LoadMenue();
}

void TFormDiziv::Exit_prog() { close(); }

void TFormDiziv::N32Click() {
    if (FormA) FormA->show();
}

// Removes the first character of every line of the layer's tree file; a file with one line or none
// is not rewritten. LoadMenue then reloads the project and reopens the last layer in the tab bar.
void TFormDiziv::DelTopLevel() {
    if (readOnly()) return;
    const QString treeFile = layerFile(ProjectDir, MenueFileName);
    if (!treeFile.isEmpty()) {
        QStringList lines = loadTextList(treeFile);
        for (QString& line : lines) line.remove(0, 1);
        if (lines.size() > 1) saveTextList(treeFile, lines);
    }
    LoadMenue();
}

// The box sits one pixel below the tab bar's top edge and starts empty; Enter in Edit1KeyDown adds
// the typed name as a tab.
void TFormDiziv::ADD_Page() {
    Edit1->clear();
    Edit1->move(0, TN->y() + 1);
    Edit1->show();
    Edit1->raise();
    Edit1->setFocus();
}

// Any text becomes a tab, even empty or repeated; signals are blocked so a first tab added to an
// empty bar does not load a tree. Escape hides and clears the box; other keys are left to the box.
void TFormDiziv::Edit1KeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Edit1->hide();
        const QSignalBlocker block(TN);
        TN->addTab(Edit1->text());
    } else if (key == Qt::Key_Escape) {
        Edit1->hide();
        Edit1->clear();
    }
}

// Removes only the first tab named like the current layer; no files are deleted, and with signals
// blocked MenueFileName, MenueIndex and the shown tree stay as they were.
void TFormDiziv::Dell_Page() {
    const QSignalBlocker block(TN);
    for (int i = 0; i < TN->count(); ++i) {
        if (TN->tabText(i) == MenueFileName) {
            TN->removeTab(i);
            return;
        }
    }
}

// OldMenueFileName keeps the name so Edit2KeyDown can find the layer's files after the tab is
// renamed.
void TFormDiziv::N20Click() {
    Edit2->setText(MenueFileName);
    OldMenueFileName = MenueFileName;
    Edit2->move(0, 0);
    Edit2->show();
    Edit2->raise();
    Edit2->setFocus();
}

// Escape cancels with no change, and keys other than Return or Enter are left to the box. On Enter
// the tab at MenueIndex takes the new name, then the tree file and its _ind file are renamed:
// "Notes" to "Plans" moves ProjectDir+"Notes" to ProjectDir+"Plans" and "Notes_ind" to
// "Plans_ind".
void TFormDiziv::Edit2KeyDown(int key) {
    if (key == Qt::Key_Escape) {
        Edit2->hide();
        Edit2->clear();
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    Edit2->hide();
    MenueFileName = Edit2->text();
    {
        const QSignalBlocker block(TN);
        if (MenueIndex >= 0 && MenueIndex < TN->count()) TN->setTabText(MenueIndex, MenueFileName);
    }
    for (const QString suffix : {QString(), QStringLiteral("_ind")}) {
        const QString from = layerFile(ProjectDir, OldMenueFileName, suffix);
        // The target path is built from the typed name as is, so the file takes exactly its case;
        // a name that is not a plain file name leaves both files alone.
        const QString to = isPlainFileName(MenueFileName) ? ProjectDir + MenueFileName + suffix : QString();
        if (from.isEmpty() || to.isEmpty() || from == to || !fileExists(from)) continue;
        // An existing target is never replaced: the message is shown and that file keeps its old
        // name, while the tab still shows the new one.
        if (renameNoReplace(from, to) == RenameResult::TargetExists)
            dialogs().showMessage(QStringLiteral("The file \"%1\" already exists; the layer's files keep their names").arg(to));
    }
}

// Index -1 comes when the bar empties and is ignored; otherwise the chosen layer becomes current
// and its tree is loaded.
void TFormDiziv::TNChange(int index) {
    if (index < 0) return;
    MenueFileName = TN->tabText(index);
    MenueIndex = index;
    LoadTree();
}

// Swaps the two tabs' texts while the current index stays put: with A, B, C and B current,
// ShiftRight gives A, C, B, index 1 stays current and C's tree is loaded. A neighbour past either
// end does nothing.
void TFormDiziv::swapLayer(int neighbour) {
    if (neighbour < 0 || neighbour >= TN->count() || MenueIndex < 0 || MenueIndex >= TN->count()) return;
    const QSignalBlocker block(TN);
    const QString mine = TN->tabText(MenueIndex);
    TN->setTabText(MenueIndex, TN->tabText(neighbour));
    TN->setTabText(neighbour, mine);
    MenueFileName = TN->tabText(MenueIndex);
    LoadTree();
}

void TFormDiziv::ShiftLeft() { swapLayer(MenueIndex - 1); }

void TFormDiziv::ShiftRight() { swapLayer(MenueIndex + 1); }

// Only hides the bar; the layers and their files stay.
void TFormDiziv::N23Click() { TN->hide(); }

// Always accepts and only emits closed; saving happens in the destructor.
void TFormDiziv::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

bool TFormDiziv::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == Edit1 || watched == Edit2)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == Edit1)
            Edit1KeyDown(key);
        else
            Edit2KeyDown(key);
        // Return, Enter and Escape are consumed so the line edit does not handle them as well; all
        // other keys reach it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
