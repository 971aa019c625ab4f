/*
 * Runs the main window: a tree of nodes for one project folder, split into layers shown as tabs,
 * each layer stored as a tree file plus an "_ind" file holding one icon line per node. LoadMenue
 * opens ProjectDir: PreCreation claims the folder's lock or falls back to read-only, the layer
 * list picks the last tab, and LoadTree fills the tree. Node commands edit the tree, write an undo
 * copy first and save the layer through SaveLayer. Layer files and the layer list are remembered
 * with their disk state when read or written, so writes during shutdown leave alone any of them
 * that changed on disk since. Two timers finish start-up and run rebuild requests found in the
 * settings.
 */
#include "windows/main/UnitDiziv.h"

#include "pages/PageHeader.h"
#include "platform/Dialogs.h"
#include "platform/ExceptionGuard.h"
#include "platform/Launcher.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "platform/WindowPlacement.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"
#include "windows/archive/UnitZip.h"
#include "windows/editor/REMain.h"
#include "windows/main/About.h"
#include "windows/main/Settings.h"
#include "windows/main/UnitDir.h"
#include "windows/main/UnitHistory.h"
#include "windows/main/UnitICO.h"
#include "windows/main/UnitMove.h"
#include "windows/main/UnitSearch.h"
#include "windows/web/U_Internet.h"
#include "windows/web/U_manager.h"
#include "windows/web/UnitFiltr.h"
#include "windows/web/UnitHTML.h"
#include "windows/web/UnitHtmlKategory.h"
#include "windows/web/UnitStopList.h"
#include "windows/web/Unit_kyes.h"
#include "workspace/NodeFiles.h"
#include "workspace/ProjectFolder.h"
#include "workspace/TreeCommands.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>

// The chooser reads and sets the project through this pointer, checking it for null first.
TFormDiziv* FormDiziv = nullptr;

namespace {

// Marks the node that "Add node" made until it gets its name.
constexpr int kUnnamedRole = Qt::UserRole + 10;

// The character a key makes in the tree: Ctrl with a letter gives its control code whether
// or not the platform put it into the event's text.
int pressedCharacter(const QKeyEvent* key) {
    // Ctrl+R gives Qt::Key_R - Qt::Key_A + 1 = 18, the code that Tree1KeyPress maps to re-reading
    // the file.
    if ((key->modifiers() & Qt::ControlModifier) && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
        return key->key() - Qt::Key_A + 1;
    if (key->key() == Qt::Key_Tab) return 9;
    // Keys without text give 0, and the caller then skips Tree1KeyPress.
    return key->text().isEmpty() ? 0 : key->text().at(0).unicode();
}

}  // namespace

TFormDiziv::StartOptions TFormDiziv::StartOptions::fromApplication() {
    // The program folder in folder form, and the arguments without the program's own name at index
    // 0.
    return {workspace::asFolderPath(QCoreApplication::applicationDirPath()), QCoreApplication::arguments().mid(1)};
}

// FormCreate uses the splitter, menu items and timers, so it runs after the layout and menus are
// built.
TFormDiziv::TFormDiziv(const StartOptions& options) : QMainWindow(nullptr) {
    ProgramDir = options.programDir;
    buildLayout();
    buildMenus();
    FormCreate(options.arguments);
}

TFormDiziv::~TFormDiziv() {
    FormDestroy();
    undockEditor();
}

void TFormDiziv::FormCreate(const QStringList& arguments) {
    setWindowTitle(QStringLiteral("Ledgrove"));
    EditorShown = false;

    // A setting that reads back as the "=" default is stored as "1"; one already stored keeps its
    // value.
    for (const QLatin1String name : {SettingKey::ShowDirForm, SettingKey::ShowWordsForm}) {
        if (Registry::readString(name, QStringLiteral("=")) == QLatin1String("="))
            Registry::writeString(name, QStringLiteral("1"));
    }

    // With no stored size the window takes three quarters of the screen, e.g. 1920 / 4 * 3 = 1440
    // wide; a stored size is cut to the screen size.
    const QSize screen = screenSize();
    const int treeWidth = Registry::readInteger(SettingKey::TreeWidth, 180);
    // A size stored on a larger screen would put the window's close button off this one.
    resize(std::min(Registry::readInteger(SettingKey::Width, screen.width() / 4 * 3), screen.width()),
           std::min(Registry::readInteger(SettingKey::Height, screen.height() / 4 * 3), screen.height()));
    placeWindow(this, QPoint(Registry::readInteger(SettingKey::Left, 0), Registry::readInteger(SettingKey::Top, 0)));
    // The tree pane keeps its stored width and the rest goes to the other pane, never below 0.
    Splitter1->setSizes({treeWidth, std::max(0, width() - treeWidth)});

    CurrentNodeIndex = Registry::readInteger(SettingKey::NodeIndex, 0);

    if (Registry::readInteger(SettingKey::Admin, 0) == kRestrictedModeCode) {
        n_i31->setVisible(false);
        n_i2->setVisible(false);
        n_i1->setVisible(false);
    }

    // The stored project folder and the first command-line argument decide the start folder;
    // start.given is kept for PreCreation, which passes it on to the workspace functions.
    const workspace::StartFolder start = workspace::startFolder(
        workspace::asFolderPath(Registry::readString(SettingKey::ProjectDir, QString())), arguments.value(0));
    ProjectDir = start.projectDir;
    startFolderGiven_ = start.given;

    LoadMenue();
    // Told once the event loop runs, over the window, where a termination signal can end it.
    if (!start.problem.isEmpty()) {
        const QString message = QStringLiteral("%1. The project \"%2\" is open in its place.").arg(start.problem, ProjectDir);
        QTimer::singleShot(0, this, [message] { dialogs().showMessage(message); });
    }
    // The timers start only after the first project is loaded; Timer1 then runs once and TimerTree
    // polls for rebuild requests.
    Timer1->start();
    TimerTree->start();
}

// True when another program holds the project's lock, or when the program folder is in read-only
// mode.
bool TFormDiziv::readOnly() const { return heldElsewhere_ || workspace::isReadOnlyMode(ProgramDir); }

// Returns false only when the lock is held elsewhere and the user declines to open read-only;
// every other path ends with the project prepared or opened read-only, and the toolbar and edit
// menus shown to match.
bool TFormDiziv::PreCreation() {
    heldElsewhere_ = false;
    const bool programFolderOnly = workspace::isReadOnlyMode(ProgramDir);
    if (programFolderOnly) {
        // In read-only mode no folder is claimed and projectLock_ is released.
        projectLock_.release();
    } else {
        const QString folder = workspace::projectFolderToOpen(ProgramDir, ProjectDir, startFolderGiven_);
        // The folder is created before it is claimed, so a folder that did not exist yet can be
        // claimed.
        textfiles::createFolder(folder);
        if (projectLock_.claim(folder) == ProjectLock::Result::HeldElsewhere) {
            const QString question = QStringLiteral(
                "The project \"%1\" is open in another Ledgrove program.\n"
                "Yes: open it here read-only; nothing is saved to it.\nNo: choose another project.").arg(folder);
            if (!dialogs().confirm(question, Dialogs::Buttons::YesNo)) return false;
            // Yes opens the held folder read-only: heldElsewhere_ makes readOnly() true and skips
            // the preparation below.
            ProjectDir = folder;
            heldElsewhere_ = true;
        }
    }
    if (!heldElsewhere_) {
        const workspace::PreparedProject prepared = workspace::prepareProjectFolder(ProgramDir, ProjectDir, startFolderGiven_);
        ProjectDir = prepared.projectDir;
        if (!prepared.unwritten.isEmpty()) reportSaveFailure(prepared.unwritten.join(QStringLiteral("\", \"")), prepared.reason);
        // A folder that could not be prepared falls back to the program folder, held in its place.
        if (!programFolderOnly) heldElsewhere_ = projectLock_.claim(ProjectDir) == ProjectLock::Result::HeldElsewhere;
    }
    StandardToolBar->setVisible(!readOnly());
    N6->menuAction()->setVisible(!readOnly());
    N9->menuAction()->setVisible(!readOnly());
    if (programFolderOnly) {
        Registry::writeString(SettingKey::ShowDirForm, QStringLiteral("1"));
        Registry::writeString(SettingKey::ShowWordsForm, QStringLiteral("1"));
    }
    return true;
}

// Either opens ProjectDir or, when PreCreation refuses, shows an empty window and offers the
// chooser again.
void TFormDiziv::LoadMenue() {
    placeWindow(this, QPoint(0, 0));
    if (!PreCreation()) {
        showNoProject();
        // Once the chooser that may have asked is gone.
        QTimer::singleShot(0, this, [this] {
            if (FormDir && !projectOpen_) FormDir->show();
        });
        return;
    }
    projectOpen_ = true;
    setWindowTitle(ProjectDir);
    // Nothing may act on the previous project's node after the switch; its header edits are
    // written first.
    if (FormHTMLKategory) FormHTMLKategory->HTMLSave();
    CurrentNodeName.clear();
    CurrentNodeFile.clear();
    const QString layerList = workspace::workspaceFile(ProjectDir, QStringLiteral("CurrentMenue"));
    // A missing layer list leaves the tabs as they are; its disk state is remembered either way,
    // so mayWriteAtShutDown has something to compare against.
    if (textfiles::fileExists(layerList)) setLayers(textfiles::loadTextList(layerList));
    rememberOnDisk(layerList);
    if (TN->count() == 0) setLayers({QStringLiteral("Menue")});
    // The last tab is the one opened: with three tabs, MenueIndex is 2.
    MenueIndex = TN->count() - 1;
    MenueFileName = TN->tabText(MenueIndex);
    {
        // Blocked so TNChange does not load the tree; LoadTree runs once, just below.
        const QSignalBlocker block(TN);
        TN->setCurrentIndex(MenueIndex);
    }
    LoadTree();
    // During start-up the start-up timer loads the history instead.
    if (startupDone_) loadHistory();
}

void TFormDiziv::showNoProject() {
    projectOpen_ = false;
    hideEditorAndWeb();
    Tree1->clear();
    // One tab named Menue, as with a project that has no layer list.
    setLayers({QStringLiteral("Menue")});
    CurrentNodeName.clear();
    CurrentNodeFile.clear();
    setWindowTitle(QStringLiteral("Ledgrove"));
}

void TFormDiziv::loadHistory() {
    if (!FormHistory) return;
    // A project without a history starts with none, so closing the window never writes
    // another project's names into it.
    FormHistory->ListBoxH->clear();
    FormHistory->ListBoxH->addItems(
        textfiles::loadTextList(workspace::workspaceFile(ProjectDir, QStringLiteral("history"))));
}

void TFormDiziv::setLayers(const QStringList& names) {
    const QSignalBlocker block(TN);
    TN->setTabs(names);
}

QStringList TFormDiziv::layerNames() const {
    QStringList names;
    for (int i = 0; i < TN->count(); ++i) names.append(TN->tabText(i));
    return names;
}

void TFormDiziv::loadTreeFile(const QString& path, const QString& iconFile) {
    // A file that cannot be read parses as empty.
    showTree(textfiles::parseTreeText(textfiles::readWholeFile(path).value_or(QByteArray())), iconFile);
}

void TFormDiziv::showTree(const textfiles::ParsedTree& tree, const QString& iconFile) {
    QList<int> images;
    // Icons come only from an icon file that exists, matched to the nodes through tree.fileLines;
    // otherwise images stays empty.
    if (!iconFile.isEmpty() && textfiles::fileExists(iconFile))
        images = workspace::nodeImages(workspace::parseIconLines(textfiles::loadTextList(iconFile)), tree.fileLines);
    Tree1->setLines(tree.lines, images);
    // Every node is kept, one level below the line before, so a later save loses nothing.
    if (tree.firstBadLine >= 0)
        dialogs().showMessage(QStringLiteral("Invalid level (%1) for item \"%2\"").arg(tree.badLevel).arg(tree.badText));
}

void TFormDiziv::loadTemplate(const QString& iconFile) {
    const QString file = workspace::workspaceFile(ProgramDir, QStringLiteral("menue_clear"));
    textfiles::ParsedTree tree = textfiles::parseTreeText(textfiles::readWholeFile(file).value_or(QByteArray()));
    // Without a usable template in the program folder, the tree gets one node, Menue.
    if (tree.lines.empty()) tree = textfiles::parseTreeText("Menue\r\n");
    showTree(tree, iconFile);
}

void TFormDiziv::LoadTree() {
    const QString treeFile = workspace::layerFile(ProjectDir, MenueFileName);
    const QString iconFile = workspace::layerFile(ProjectDir, MenueFileName, QStringLiteral("_ind"));
    if (!treeFile.isEmpty() && textfiles::fileExists(treeFile)) {
        loadTreeFile(treeFile, iconFile);
        // The stored node is selected only when it exists: with 5 nodes, index 5 selects nothing.
        if (Tree1->count() > CurrentNodeIndex) selectVisibly(Tree1->nodeByAbsoluteIndex(CurrentNodeIndex));
    } else {
        loadTemplate(iconFile);
    }
    // A layer without a file name has nothing to remember.
    if (treeFile.isEmpty()) return;
    rememberOnDisk(treeFile);
    rememberOnDisk(iconFile);
}

void TFormDiziv::rememberOnDisk(const QString& file) { seenOnDisk_.insert(file, textfiles::FileState::onDisk(file)); }

// Outside shutdown everything may be written. During it, a file never remembered passes; the first
// remembered file found changed on disk refuses the whole set and is reported on standard error
// once per file.
bool TFormDiziv::mayWriteAtShutDown(const QStringList& files) {
    if (!shuttingDown_) return true;
    for (const QString& file : files) {
        const auto seen = seenOnDisk_.constFind(file);
        if (seen == seenOnDisk_.constEnd() || !textfiles::changedOnDisk(*seen, file)) continue;
        if (!toldNotWritten_.contains(file)) {
            toldNotWritten_.insert(file);
            tellStandardError(QStringLiteral("\"%1\" not written: \"%2\" changed on disk since this program last read or wrote "
                                             "it (an extraction or another program wrote it), and what is there stays")
                                  .arg(files.join(QStringLiteral("\" and \"")), file));
        }
        return false;
    }
    return true;
}

void TFormDiziv::selectVisibly(QTreeWidgetItem* node) {
    if (!node) return;
    // Every ancestor is expanded first so the node can be scrolled into view.
    for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent()) parent->setExpanded(true);
    Tree1->setCurrentItem(node);
    Tree1->scrollToItem(node);
}

void TFormDiziv::reportSaveFailure(const QString& file, const QString& reason) {
    dialogs().showMessage(QStringLiteral("Could not save \"%1\": %2").arg(file, reason));
}

void TFormDiziv::SaveLayer() {
    // A tree of one node, such as the template, is not written.
    if (Tree1->count() > 1) writeLayerFiles();
}

void TFormDiziv::writeHeldWork() {
    if (readOnly() || !projectOpen_) return;
    SaveLayer();
    // The editor is saved only when its second status panel reads Modified.
    if (FormEdit && EditorShown && FormEdit->StatusPanelText(1) == QLatin1String("Modified")) FormEdit->FileSave();
    if (FormHTMLKategory) FormHTMLKategory->HTMLSave();
}

void TFormDiziv::endUnattended() {
    // A running archive pass stops at once, at its next check, before anything is written; the
    // windows go only after it returns.
    if (FormZip) FormZip->cancelPass();
    // Set before writing, so mayWriteAtShutDown compares each file with its remembered disk state.
    shuttingDown_ = true;
    try {
        writeHeldWork();
    } catch (const std::exception& error) {
        showException(error);
    }
    // Not through close(): a close under way, whose question was just cancelled, would refuse
    // to end. The windows go once the event loop ends.
    emit closed();
}

void TFormDiziv::writeLayerFiles() {
    // Nothing is written for a project held by another program.
    if (!projectOpen_ || heldElsewhere_) return;
    const QString treeFile = workspace::layerFile(ProjectDir, MenueFileName);
    if (treeFile.isEmpty()) return;
    const QString iconFile = workspace::layerFile(ProjectDir, MenueFileName, QStringLiteral("_ind"));
    // The icon file's lines are the tree's nodes: the two are written together or not at all.
    if (!mayWriteAtShutDown({treeFile, iconFile})) return;
    QString error;
    // One message for one failed save: the icon file is not tried once the tree failed.
    if (!Tree1->saveToFile(treeFile, &error)) {
        reportSaveFailure(treeFile, error);
        return;
    }
    rememberOnDisk(treeFile);
    QList<int> images;
    // One icon index per node, taken in preorder.
    for (const QTreeWidgetItem* node : Tree1->preorder()) images.append(TreeControl::imageIndex(node));
    if (!textfiles::saveTextList(iconFile, workspace::formatIconLines(images), &error))
        reportSaveFailure(iconFile, error);
    // The icon file's state is remembered even when its save failed, so a later shutdown write
    // compares against what is actually there.
    rememberOnDisk(iconFile);
}

// True when there is no editor or it agreed to close; false when its close was refused.
bool TFormDiziv::closeEditor() { return !FormEdit || FormEdit->close(); }

void TFormDiziv::FormDestroy() {
    // Set first, so every file write below goes through mayWriteAtShutDown.
    shuttingDown_ = true;
    hideRenamePanel();
    if (EditorShown) closeEditor();
    Registry::writeInteger(SettingKey::NodeIndex, CurrentNodeIndex);
    Registry::writeInteger(SettingKey::Left, x());
    Registry::writeInteger(SettingKey::Top, y());
    // A splitter with no sizes falls back to the tree's own width.
    Registry::writeInteger(SettingKey::TreeWidth, Splitter1->sizes().value(0, Tree1->width()));
    Registry::writeInteger(SettingKey::Width, width());
    Registry::writeInteger(SettingKey::Height, height());
    // Settings are stored in all cases; files only for a writable open project with more than one
    // node.
    if (readOnly() || !projectOpen_ || Tree1->count() <= 1) return;
    const QString layerList = workspace::workspaceFile(ProjectDir, QStringLiteral("currentmenue"));
    if (mayWriteAtShutDown({layerList})) {
        QString error;
        if (!textfiles::saveTextList(layerList, layerNames(), &error)) {
            reportSaveFailure(layerList, error);
            // A failed layer list also skips SaveLayer.
            return;
        }
        rememberOnDisk(layerList);
    }
    SaveLayer();
}

void TFormDiziv::Timer1Timer() {
    // Stopped at once so start-up runs a single time.
    Timer1->stop();
    startupDone_ = true;
    // The search-phrase window writes its list into the project when it closes.
    if (Form_keys && !Form_keys->CheckBox1->isChecked() && !heldElsewhere_) Form_keys->show();
    // exec is modal: loadHistory runs only after the chooser closes, so it reads the history of
    // the project chosen there.
    if (FormDir && !FormDir->CheckBox1->isChecked()) FormDir->exec();
    loadHistory();
}

void TFormDiziv::undo() {
    if (!projectOpen_) return;
    const QString undoFile = workspace::workspaceFile(ProjectDir, QStringLiteral("menue_undo"));
    // Loads the snapshot from menue_undo; Undo is then disabled.
    if (Tree1->count() > 0 && textfiles::fileExists(undoFile)) loadTreeFile(undoFile);
    ToolUndo->setEnabled(false);
}

// Saves the layer, then closes the editor and stops if the editor refuses; only then is the
// project marked closed, its side windows shut, the tree emptied and the chooser shown without
// waiting for it.
void TFormDiziv::Dir_prog() {
    if (readOnly()) return;
    hideRenamePanel();
    // SaveLayer needs a layer name to find the file.
    if (MenueFileName.isEmpty() && TN->count() > 0) MenueFileName = TN->tabText(0);
    textfiles::createFolder(ProjectDir);
    SaveLayer();
    if (!closeEditor()) return;
    projectOpen_ = false;
    if (FormHistory) FormHistory->close();
    if (Form_keys) Form_keys->close();
    if (FormM) {
        FormM->close();
        FormM->EmptyQueue();
    }
    Tree1->clear();
    if (FormDir) FormDir->show();
    setLayers({QStringLiteral("Menue")});
}

void TFormDiziv::Help_prog() {
    if (readOnly()) return;
    hideRenamePanel();
    SaveLayer();
    PanelWeb->hide();
    if (!closeEditor()) return;
    // The help project is the "help" folder in the program folder, created if needed and opened
    // like any other.
    ProjectDir = workspace::workspaceFile(ProgramDir, QStringLiteral("help")) + QLatin1Char('/');
    textfiles::createFolder(ProjectDir);
    LoadMenue();
}

void TFormDiziv::Exit_prog() { close(); }

void TFormDiziv::N32Click() {
    if (FormA) FormA->show();
}

void TFormDiziv::DelTopLevel() {
    if (readOnly() || !projectOpen_) return;
    const QString treeFile = workspace::layerFile(ProjectDir, MenueFileName);
    // A cut that returns nothing writes nothing; either way LoadMenue reloads the project from
    // disk.
    if (!treeFile.isEmpty()) {
        QString error;
        if (const auto cut = workspace::cutFirstLevel(textfiles::readWholeFile(treeFile).value_or(QByteArray()));
            cut && !textfiles::writeFileAtomically(treeFile, *cut, &error))
            reportSaveFailure(treeFile, error);
    }
    LoadMenue();
}

void TFormDiziv::ADD_Page() {
    Edit1->clear();
    // The name field is laid over the tabs.
    Edit1->move(0, TN->y() + 1);
    Edit1->show();
    Edit1->raise();
    Edit1->setFocus();
}

void TFormDiziv::Edit1KeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Edit1->hide();
        const QSignalBlocker block(TN);
        // Signals are blocked so adding the tab does not switch the tree to it.
        TN->addTab(Edit1->text());
    } else if (key == Qt::Key_Escape) {
        Edit1->hide();
        Edit1->clear();
    }
}

// Removes the first tab named after the current layer; no file is removed here, and the tree stays
// loaded.
void TFormDiziv::Dell_Page() {
    const QSignalBlocker block(TN);
    for (int i = 0; i < TN->count(); ++i) {
        if (TN->tabText(i) == MenueFileName) {
            TN->removeTab(i);
            return;
        }
    }
}

void TFormDiziv::N20Click() {
    if (!projectOpen_) return;
    Edit2->setText(MenueFileName);
    // The old name is kept so Edit2KeyDown can rename that layer's files.
    OldMenueFileName = MenueFileName;
    Edit2->move(0, 0);
    Edit2->show();
    Edit2->raise();
    Edit2->setFocus();
}

void TFormDiziv::Edit2KeyDown(int key) {
    if (key == Qt::Key_Escape) {
        Edit2->hide();
        Edit2->clear();
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    Edit2->hide();
    if (!projectOpen_) return;
    // The files are renamed before the tab; on refusal, the tab and MenueFileName keep the old
    // name.
    const workspace::LayerRename rename = workspace::renameLayerFiles(ProjectDir, OldMenueFileName, Edit2->text());
    for (const QString& message : rename.messages) dialogs().showMessage(message);
    // A refused name would send the next save to another layer's file.
    if (rename.refused) return;
    MenueFileName = Edit2->text();
    const QSignalBlocker block(TN);
    if (MenueIndex >= 0 && MenueIndex < TN->count()) TN->setTabText(MenueIndex, MenueFileName);
}

void TFormDiziv::TNChange(int index) {
    // -1 comes when the last tab goes; nothing loads while no project is open.
    if (index < 0 || !projectOpen_) return;
    hideRenamePanel();
    MenueFileName = TN->tabText(index);
    MenueIndex = index;
    LoadTree();
}

// Exchanges the two tab names, not the files; the current index stays, so the layer that now bears
// that name loads. With tabs A, B, C and B current, ShiftLeft gives B, A, C with index 1 current
// and loads A's tree.
void TFormDiziv::swapLayer(int neighbour) {
    if (!projectOpen_ || neighbour < 0 || neighbour >= TN->count() || MenueIndex < 0 || MenueIndex >= TN->count()) return;
    hideRenamePanel();
    const QSignalBlocker block(TN);
    const QString mine = TN->tabText(MenueIndex);
    TN->setTabText(MenueIndex, TN->tabText(neighbour));
    TN->setTabText(neighbour, mine);
    MenueFileName = TN->tabText(MenueIndex);
    LoadTree();
}

void TFormDiziv::ShiftLeft() { swapLayer(MenueIndex - 1); }

void TFormDiziv::ShiftRight() { swapLayer(MenueIndex + 1); }

void TFormDiziv::N23Click() { TN->hide(); }

void TFormDiziv::closeEvent(QCloseEvent* event) {
    // The editor's text is saved or given up while the windows still stand (the editor goes
    // before this window at the end); a cancel keeps the program open.
    if (EditorShown && FormEdit && !FormEdit->close()) {
        event->ignore();
        return;
    }
    // A running archive pass stops at its next check; the windows go only after it returns.
    if (FormZip) FormZip->cancelPass();
    event->accept();
    emit closed();
}

void TFormDiziv::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Keeps the rename panel centred vertically and the tabs 15 pixels narrower than the window.
    Panel1->move(Panel1->x(), (height() - Panel1->height()) / 2);
    TN->setFixedWidth(std::max(0, width() - 15));
}

bool TFormDiziv::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == Edit1 || watched == Edit2)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == Edit1)
            Edit1KeyDown(key);
        else
            Edit2KeyDown(key);
        // These three keys are consumed after handling; other keys reach the line edits as typing.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
    }
    // Escape leaves the rename panel as a cancel.
    if (watched == wrd && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        hideRenamePanel();
        return true;
    }
    // A right-click shows the pop-up menu for the highlighted node, the one its commands act
    // on; the highlight stays where it is.
    if (watched == Tree1->viewport() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;
    // Every key pressed in the tree is swallowed after its command, so the tree never moves
    // its selection by keyboard.
    if (watched == Tree1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            Tree1KeyDown(key->key());
            if (const int character = pressedCharacter(key)) Tree1KeyPress(character);
        }
        // Accepting ShortcutOverride keeps window shortcuts from taking keys pressed in the tree,
        // so they arrive as KeyPress instead.
        event->accept();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Node commands.

void TFormDiziv::writeUndoCopy(const QString& name) {
    const QString file = workspace::workspaceFile(ProjectDir, name);
    QString error;
    if (Tree1->saveToFile(file, &error)) return;
    // An older copy left in place would make Undo bring back a tree from further back. The
    // copy is the program's own, not a save the user asked for: no box holds up the command.
    textfiles::removeFile(file);
    tellStandardError(QStringLiteral("Could not save \"%1\": %2").arg(file, error));
}

void TFormDiziv::hideEditorAndWeb() {
    closeEditor();
    PanelWeb->hide();
}

bool TFormDiziv::hideRenamePanel() {
    Panel1->hide();
    // Returns true only when the pending node was deleted while it was the current node; Move_UP
    // and Dell_node rely on that.
    if (!unnamedNodePending_) return false;
    unnamedNodePending_ = false;
    // Only the first flagged node found is handled; a node given a name keeps it and loses just
    // the flag.
    for (QTreeWidgetItem* node : Tree1->preorder()) {
        if (!node->data(0, kUnnamedRole).toBool()) continue;
        node->setData(0, kUnnamedRole, QVariant());
        if (!node->text(0).trimmed().isEmpty()) return false;
        // It has no file yet: nothing but the node goes.
        QTreeWidgetItem* parent = node->parent();
        const bool wasCurrent = Tree1->currentItem() == node;
        delete node;
        if (wasCurrent && parent) Tree1->setCurrentItem(parent);
        SaveLayer();
        return wasCurrent;
    }
    return false;
}

void TFormDiziv::Tree1Click() {
    hideRenamePanel();
    const int count = Tree1->count();
    if (count > 0) {
        // The stored index is clamped to the last node: with 4 nodes, index 7 becomes 3. That
        // node's selected image index is then set to its image index plus 20, e.g. 3 gives 23.
        if (CurrentNodeIndex > count - 1) CurrentNodeIndex = count - 1;
        if (QTreeWidgetItem* previous = Tree1->nodeByAbsoluteIndex(CurrentNodeIndex))
            TreeControl::setSelectedIndex(previous, TreeControl::imageIndex(previous) + 20);
    }
    n_i1->setEnabled(false);
    n_i4->setEnabled(false);
    QTreeWidgetItem* selected = Tree1->currentItem();
    if (count == 0 || !selected) return;
    if (FormHTMLKategory) FormHTMLKategory->HTMLSave();
    const int previousIndex = CurrentNodeIndex;
    // The index is updated even for a node with blank text, which then shows nothing.
    CurrentNodeIndex = Tree1->absoluteIndex(selected);
    const QString text = selected->text(0);
    if (text.trimmed().isEmpty()) return;
    const bool reorganizing = FormMove && FormMove->isVisible();
    // Clicking the current node again changes nothing more while its text or page is on
    // screen; one that a command closed or hid since is shown again.
    const bool shown = PanelWeb->isVisibleTo(this) || !FormEdit || !FormEdit->isHidden();
    // Leaves early for the same node while it is shown, while the reorganizing window is open, or
    // while N_exEditor is checked.
    if (text == CurrentNodeName && (shown || reorganizing || N_exEditor->isChecked())) return;
    const workspace::NodeView view = workspace::nodeViewFor(ProjectDir, text);
    // The text shown before is saved before another node is shown, a page as a note; a text
    // that could not be saved stays shown, with its node selected.
    if (!reorganizing && !N_exEditor->isChecked() && !saveShownNote()) {
        backToShownNote(previousIndex);
        return;
    }
    CurrentNodeName = text;
    if (FormEdit) FormEdit->setWindowTitle(CurrentNodeName);
    Registry::writeString(SettingKey::NodeName, CurrentNodeName);
    CurrentNodeFile = view.file;
    // A page enables n_i1 and n_i4 and, unless the reorganizing window is open, replaces the
    // editor with the web panel.
    if (view.kind == workspace::NodeView::Kind::Page) {
        n_i1->setEnabled(true);
        n_i4->setEnabled(true);
        if (reorganizing) return;
        ButtonReturn1->setVisible(false);
        if (FormHTMLKategory) FormHTMLKategory->LoadHTMLList();
        PanelEditor->hide();
        if (FormEdit) FormEdit->hide();
        PanelWeb->show();
        NavigateWebPanel();
        return;
    }
    showNote(reorganizing);
}

void TFormDiziv::Tree1KeyDown(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Tree1Click();
        break;
    case Qt::Key_Insert:
        // Insert asks first; Delete's question is asked in Dell_node.
        if (dialogs().confirm(QStringLiteral("Add node?"), Dialogs::Buttons::YesNo)) ADD_Node();
        break;
    case Qt::Key_Delete:
        Dell_node();
        break;
    default:
        break;
    }
}

void TFormDiziv::Tree1KeyPress(int character) {
    switch (character) {
    // Codes from pressedCharacter: Ctrl with a letter gives its position in the alphabet, and Tab
    // gives 9.
    case 18:  // Ctrl+R
        ButtonReReadFileClick();
        break;
    case 20:  // Ctrl+T
        ButtonTXT();
        break;
    case 11:  // Ctrl+K
        ButtonHTMLKategoryClick();
        break;
    case 9:  // Tab
        ICO();
        break;
    default:
        break;
    }
}

void TFormDiziv::ADD_Node() {
    if (readOnly() || !projectOpen_) return;
    // The new node is named in a panel that replaces the editor.
    if (!closeEditor()) return;
    hideRenamePanel();
    writeUndoCopy(QStringLiteral("menue_undo"));
    // An empty tree gets the template instead of a new node.
    if (Tree1->count() == 0) {
        loadTemplate();
        return;
    }
    QTreeWidgetItem* selected = Tree1->currentItem();
    if (!selected) return;
    // The new node becomes the selected node's first child, flagged unnamed until RenameFile names
    // it or hideRenamePanel removes it.
    QTreeWidgetItem* node = Tree1->addChildFirst(selected, QString());
    node->setData(0, kUnnamedRole, true);
    unnamedNodePending_ = true;
    selected->setExpanded(true);
    Tree1->setCurrentItem(node);
    // The tree is saved once the node has a name: a name refused or left adds nothing.
    Edit_node();
}

void TFormDiziv::Edit_node() {
    if (FormHTMLKategory) FormHTMLKategory->close();
    if (readOnly() || !projectOpen_) return;
    if (!closeEditor()) return;
    if (Tree1->count() > 0) {
        // The undo copy is written before the name changes, and Undo is enabled for it.
        writeUndoCopy(QStringLiteral("menue_undo.txt"));
        ToolUndo->setEnabled(true);
    }
    QTreeWidgetItem* selected = Tree1->currentItem();
    if (!selected) return;
    const QString text = selected->text(0);
    if (text.contains(QLatin1Char('%')))
        dialogs().showMessage(QStringLiteral("Редактировать можно только ту часть описания, что находится до символа\"%\""));
    wrd->setText(text);
    OldNodeName = text;
    // The panel is centred vertically and as wide as the tree less 10 pixels, at least 60: a
    // 200-pixel tree gives 190.
    Panel1->setGeometry(4, (height() - Panel1->sizeHint().height()) / 2, std::max(60, Tree1->width() - 10),
                        Panel1->sizeHint().height());
    wrd->setFixedWidth(std::max(40, Panel1->width() - 10 - 2 * Panel1->layout()->contentsMargins().left()));
    Panel1->show();
    Panel1->raise();
    wrd->setFocus();
}

void TFormDiziv::RenameFile() {
    if (readOnly() || !projectOpen_) return;
    QTreeWidgetItem* selected = Tree1->currentItem();
    if (!selected) return;
    // Surrounding spaces are dropped before the name is checked and used.
    const QString name = wrd->text().trimmed();
    // A refused name changes nothing: the node keeps its name and the panel stays open.
    const QString refusal = workspace::nodeNameRefusal(ProjectDir, name, OldNodeName);
    if (!refusal.isEmpty()) {
        dialogs().showMessage(refusal);
        return;
    }
    // Every other node's text goes to renameNodeFile, which may refuse the rename.
    QStringList others;
    for (const QTreeWidgetItem* node : Tree1->preorder()) {
        if (node != selected) others.append(node->text(0));
    }
    const workspace::NodeRename rename = workspace::renameNodeFile(ProjectDir, OldNodeName, name, others);
    if (rename.refused) {
        dialogs().showMessage(rename.message);
        return;
    }
    selected->setText(0, name);
    hideRenamePanel();
    SaveLayer();
    // CurrentNodeFile is cleared and Tree1Click runs, so the renamed node is shown with its new
    // file.
    CurrentNodeFile.clear();
    Tree1Click();
}

void TFormDiziv::Button2Click() {
    const QString file = dialogs().openFileName(ProjectDir, QString());
    if (file.isEmpty()) return;
    const QString name = QFileInfo(file).fileName().trimmed();
    // Takes the file name without its last four characters: "notes.rtf" gives "notes", and a name
    // of four characters or fewer gives an empty one.
    wrd->setText(name.chopped(std::min<qsizetype>(4, name.size())));
}

void TFormDiziv::Dell_node() {
    // The question comes before any other step, even in a read-only window.
    if (!dialogs().confirm(QStringLiteral("Delete node?"), Dialogs::Buttons::OkCancel)) return;
    if (!closeEditor()) return;
    if (readOnly() || !projectOpen_) return;
    // Deleting the node still being named is leaving its name.
    if (hideRenamePanel()) {
        hideEditorAndWeb();
        return;
    }
    // Category edits waiting for the page go in before it is erased; left waiting, they would
    // be written later as a new page of the deleted node.
    if (FormHTMLKategory) FormHTMLKategory->close();
    writeUndoCopy(QStringLiteral("menue_undo"));
    QTreeWidgetItem* selected = Tree1->currentItem();
    if (Tree1->count() > 0 && selected) {
        // The file goes first: a file that stays keeps its node, so the tree matches the disk.
        QStringList remaining;
        // remaining holds the nodes outside the deleted subtree, so fileToErase can see which
        // names stay.
        for (const QTreeWidgetItem* node : Tree1->preorder())
            if (!TreeControl::isWithin(node, selected)) remaining.append(node->text(0));
        // An empty result erases no file; the node is still deleted.
        const QString file = workspace::fileToErase(ProjectDir, selected->text(0), remaining);
        QString error;
        if (!file.isEmpty() && !textfiles::removeFile(file, &error)) {
            dialogs().showMessage(QStringLiteral("Could not delete \"%1\": %2").arg(file, error));
            return;
        }
        // Deleting the item removes its whole subtree from the tree.
        delete selected;
        SaveLayer();
    }
    hideEditorAndWeb();
}

void TFormDiziv::selectShownNode() {
    if (QTreeWidgetItem* shown = Tree1->nodeByAbsoluteIndex(CurrentNodeIndex)) Tree1->setCurrentItem(shown);
}

void TFormDiziv::Tree1DragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
    if (readOnly() || !projectOpen_) return;
    // The shown node is found before the move and its index recomputed after it, since the move
    // shifts preorder indexes.
    QTreeWidgetItem* current = Tree1->nodeByAbsoluteIndex(CurrentNodeIndex);
    if (!Tree1->moveToLastChild(dragged, target)) return;
    target->setExpanded(true);
    if (current) {
        CurrentNodeIndex = Tree1->absoluteIndex(current);
        Tree1->setCurrentItem(current);
    }
    SaveLayer();
}

void TFormDiziv::Move_UP() {
    if (readOnly() || !projectOpen_ || hideRenamePanel()) return;
    // Exchanges the texts of the selected node and the node just before it in preorder; the tree's
    // shape stays. Index 0, the first node, has nothing above it.
    const int i = Tree1->absoluteIndex(Tree1->currentItem());
    if (i < 1) return;
    QTreeWidgetItem* above = Tree1->nodeByAbsoluteIndex(i - 1);
    QTreeWidgetItem* node = Tree1->nodeByAbsoluteIndex(i);
    const QString text = node->text(0);
    // An exchange that the tree file could not hold (a node without text at the top level)
    // would change the tree's shape when it is read back.
    const auto level = [](const QTreeWidgetItem* item) {
        // Counts ancestors: a top-level node has level 0.
        int n = 0;
        for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++n;
        return n;
    };
    if (!textfiles::keepsItsPlace(level(above), text) || !textfiles::keepsItsPlace(level(node), above->text(0))) return;
    node->setText(0, above->text(0));
    above->setText(0, text);
    Tree1->setCurrentItem(above);
    SaveLayer();
}

void TFormDiziv::Find_node() {
    if (Tree1->count() == 0) return;
    if (FormSearch) {
        FormSearch->Edit1->clear();
        FormSearch->ListFind->clear();
        placeWindow(FormSearch, QPoint(x() + 10, FormSearch->y()));
        FormSearch->show();
        FormSearch->raise();
        FormSearch->activateWindow();
    }
    // The editor closes whether or not the search window exists.
    closeEditor();
}

void TFormDiziv::ICO() {
    if (!FormICO || heldElsewhere_) return;
    FormICO->show();
    FormICO->raise();
    FormICO->activateWindow();
}

void TFormDiziv::OpenFile() {
    if (readOnly() || !projectOpen_) return;
    const QString file = dialogs().openFileName(ProjectDir, QString());
    QTreeWidgetItem* selected = Tree1->currentItem();
    if (file.isEmpty() || !selected) return;
    const QString text = workspace::fileStructureNodeText(file);
    // The node text from the file is checked like a typed name; a refused one adds nothing.
    if (const QString refusal = workspace::nodeNameRefusal(ProjectDir, text, QString()); !refusal.isEmpty()) {
        dialogs().showMessage(refusal);
        return;
    }
    QTreeWidgetItem* node = Tree1->addChildFirst(selected, text);
    Tree1->setCurrentItem(node);
    SaveLayer();
}

void TFormDiziv::OpenExEditor() {
    const QString page = workspace::firstNodeFile(ProjectDir, CurrentNodeName, webpages::kPageExtensions);
    if (!page.isEmpty()) {
        launcher().shellOpen(page);
        return;
    }
    const QString rtf = workspace::firstNodeFile(ProjectDir, CurrentNodeName, {".rtf"});
    // The rtf file is opened externally only when the built-in editor agrees to close.
    if (rtf.isEmpty() || !closeEditor()) return;
    launcher().shellOpen(rtf);
}

void TFormDiziv::OpenExployer1Click() { launcher().shellOpen(CurrentNodeFile); }

void TFormDiziv::ButtonTXT() { launcher().startProgram("notepad.exe " + CurrentNodeFile); }

void TFormDiziv::ShowStopList() {
    launcher().startProgram("notepad.exe " + workspace::workspaceFile(ProjectDir, "stoplist"));
}

void TFormDiziv::Calculator1Click() { launcher().startProgram(QStringLiteral("calc.exe")); }

void TFormDiziv::DownloadAllurls1Click() {
    if (!FormI || heldElsewhere_) return;
    FormI->EditURL->setText(CurrentNodeFile);
    FormI->ButtonLoadLinksClick();
    FormI->show();
}

void TFormDiziv::ButtonReReadFileClick() {
    if (heldElsewhere_) return;
    if (FormHTMLKategory) FormHTMLKategory->ReLoad1Click();
    QTreeWidgetItem* node = Tree1->nodeByAbsoluteIndex(CurrentNodeIndex);
    if (!node) return;
    TreeControl::setImageIndex(node, 19);
    TreeControl::setSelectedIndex(node, 39);
}

void TFormDiziv::setOnTop(bool onTop) {
    const bool visible = isVisible();
    // Changing window flags hides a visible window, so it is shown again.
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) show();
}

void TFormDiziv::N_FormOnTopClick() { setOnTop(N_FormOnTop->isChecked()); }

void TFormDiziv::N_exEditorClick() {
    N_FormOnTop->setChecked(N_exEditor->isChecked());
    setOnTop(N_exEditor->isChecked());
}

void TFormDiziv::Tree_prog() { rebuildTree(true); }

void TFormDiziv::rebuildTree(bool asked) {
    if (!projectOpen_) return;
    hideRenamePanel();
    const std::vector<workspace::RebuildCandidate> candidates = workspace::rebuildCandidates(ProjectDir);
    if (Tree1->count() == 0) loadTemplate();
    QStringList texts;
    for (const QTreeWidgetItem* node : Tree1->preorder()) texts.append(node->text(0));
    QTreeWidgetItem* first = Tree1->nodeByAbsoluteIndex(0);
    const workspace::RebuildAdditions additions =
        workspace::rebuildAdditions(texts, candidates, workspace::fileNameLimit(ProjectDir));
    // Each name goes in as the first child of the first node, so they end up in reverse order: X
    // then Y leaves Y above X.
    for (const QString& name : additions.names) {
        Tree1->setCurrentItem(first);
        QTreeWidgetItem* node = Tree1->addChildFirst(first, name);
        TreeControl::setImageIndex(node, 14);
        TreeControl::setSelectedIndex(node, 34);
    }
    // FormDestroy saves the tree with its new nodes, along with the window settings and layer
    // list, under its usual conditions.
    FormDestroy();
    if (const QString skipped = workspace::skippedFilesMessage(additions.skipped); !skipped.isEmpty()) {
        // Asked from the menu, skipped files are shown in a box; from the timer, they go to
        // standard error.
        if (asked)
            dialogs().showMessage(skipped);
        else
            tellStandardError(skipped);
    }
}

void TFormDiziv::TimerTreeTimer() {
    // The request waits while no project is loaded.
    if (!projectOpen_) return;
    // A request is the Redraw setting equal to 1; it is reset before the rebuild so each request
    // runs once.
    if (Registry::readInteger(SettingKey::Redraw, 0) != 1) return;
    Registry::writeInteger(SettingKey::Redraw, 0);
    rebuildTree(false);
}

// Menu items that show other windows.

void TFormDiziv::SearchWordsform1Click() {
    if (Form_keys) Form_keys->show();
}

void TFormDiziv::Searchwordsform2Click() {
    hideEditorAndWeb();
    if (Form_keys) Form_keys->show();
}

// A window already open may lie behind the main window: it comes to the front.
static void showArchiveWindow() {
    // Callers check FormZip for null before calling.
    FormZip->show();
    FormZip->raise();
    FormZip->activateWindow();
}

void TFormDiziv::zip() {
    if (!FormZip) return;
    // Only the button for the chosen direction is shown.
    FormZip->ButtonZip->show();
    FormZip->ButtonUnZip->hide();
    showArchiveWindow();
}

void TFormDiziv::unZip() {
    if (!FormZip) return;
    FormZip->ButtonUnZip->show();
    FormZip->ButtonZip->hide();
    showArchiveWindow();
}

void TFormDiziv::ShowTheHistory() {
    if (FormHistory) FormHistory->show();
}

void TFormDiziv::HTMLmaker() {
    if (FormHTML) FormHTML->show();
}

void TFormDiziv::Restruct1Click() {
    hideEditorAndWeb();
    if (FormMove) FormMove->show();
}

void TFormDiziv::Filrtreebykategory1Click() {
    if (FormFiltr) FormFiltr->show();
}

void TFormDiziv::Downloadmanager1Click() {
    hideEditorAndWeb();
    if (!FormM) return;
    FormM->B_PrepareClick();
    FormM->show();
}

void TFormDiziv::Addlinks1Click() {
    if (!FormI || heldElsewhere_) return;
    FormI->EditURL->setText(CurrentNodeFile);
    FormI->show();
}

// The page windows below write into the project.

void TFormDiziv::ButtonHTMLKategoryClick() {
    // These windows stay closed while another program holds the project.
    if (FormHTMLKategory && !heldElsewhere_) FormHTMLKategory->show();
}

void TFormDiziv::Showdownloadmanager1Click() {
    if (FormM && !heldElsewhere_) FormM->show();
}

void TFormDiziv::ButtonStopListClick() {
    if (FormStopList && !heldElsewhere_) FormStopList->show();
}
