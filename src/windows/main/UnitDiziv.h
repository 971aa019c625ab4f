#pragma once
// The main window: the node tree of the current layer, the project state the other windows
// read and set, and the commands on the project, its layers and its tree.
// Its widgets and menus are built in DizivLayout.cpp; members for the editor panel are defined in
// editor/DizivEditor.cpp, those for the web panel in web/DizivWeb.cpp.

#include "platform/Browser.h"
#include "platform/ProjectLock.h"
#include "platform/TabStrip.h"
#include "platform/TreeControl.h"
#include "textfiles/FileState.h"

#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <QStringList>

#include <functional>

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTimer;
class QToolBar;

class TFormDiziv : public QMainWindow {
    Q_OBJECT
public:
    // Where the program runs from and what it was started with; tests give their own.
    struct StartOptions {
        QString programDir;     // the program file's folder, ending with "/"
        QStringList arguments;  // the command-line arguments after the program name
        static StartOptions fromApplication();
    };

    explicit TFormDiziv(const StartOptions& options);
    ~TFormDiziv() override;

    // Project state other windows read and set.
    bool EditorShown = false;
    QString ProjectDir;
    QString ProgramDir;
    QString CurrentNodeName;
    QString CurrentNodeFile;
    QString OldNodeName;
    QString MenueFileName;
    int MenueIndex = 0;
    QString OldMenueFileName;
    int CurrentNodeIndex = 0;

    TreeControl* Tree1 = nullptr;
    TabStrip* TN = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QToolBar* StandardToolBar = nullptr;
    QMenu* N6 = nullptr;
    QMenu* N9 = nullptr;
    QMenu* n_i4 = nullptr;
    QMenu* PopTree1 = nullptr;
    QMenu* PopTN = nullptr;
    QMenu* Popup_internet = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* PanelWeb = nullptr;
    Browser* WB1 = nullptr;
    QWidget* PanelEditor = nullptr;
    QFrame* Panel1 = nullptr;
    QLineEdit* wrd = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* TimerTree = nullptr;

    // Tool bar buttons and check items that commands change.
    QAction* ToolUndo = nullptr;
    QAction* n_i31 = nullptr;
    QAction* n_i2 = nullptr;
    QAction* n_i1 = nullptr;
    QAction* N_FormOnTop = nullptr;
    QAction* N_exEditor = nullptr;
    // The web panel's "Undo deleting", shown once a deletion can be undone.
    QAction* ButtonReturn1 = nullptr;
    QPushButton* DeleteStyleHTML = nullptr;

    // The "Admin" value that hides the search-form, download-manager and load-all-links buttons.
    static constexpr int kRestrictedModeCode = 37;

    // The program's read-only rules hold: "RunFromHere" in the program folder, or a project
    // that another program has open.
    bool readOnly() const;
    // The project is open in another program and was opened here read-only: nothing of it is
    // written, not even by the commands the read-only rules leave to the user.
    bool projectHeldElsewhere() const { return heldElsewhere_; }
    // False from "Open dir" until a project is loaded again: the tree is empty and nothing
    // may be written into the project folder.
    bool projectOpen() const { return projectOpen_; }

    // Project, layers and start-up.
    void FormCreate(const QStringList& arguments);
    // False when the project is open in another program and the user chose to pick another.
    bool PreCreation();
    void LoadMenue();
    void LoadTree();
    // Writes the current layer's tree file and icon file when the tree holds more than one node.
    void SaveLayer();
    // Writes what the windows hold of the project: the tree, a modified note, the page's header
    // lines (nothing in read-only mode).
    void writeHeldWork();
    // Writes them whatever the number of nodes.
    void writeLayerFiles();
    // A termination signal: what the windows hold is written with no question (a failure goes
    // to standard error) and the program ends, also from within a command that was asking.
    void endUnattended();
    void FormDestroy();
    void Timer1Timer();
    void undo();
    void Dir_prog();
    void Help_prog();
    void Exit_prog();
    void N32Click();
    void DelTopLevel();
    QStringList layerNames() const;
    void ADD_Page();
    void Edit1KeyDown(int key);
    void Dell_Page();
    void N20Click();
    void Edit2KeyDown(int key);
    void TNChange(int index);
    void ShiftLeft();
    void ShiftRight();
    void N23Click();

    // Node commands.
    void Tree1Click();
    void Tree1KeyDown(int key);
    void Tree1KeyPress(int character);
    void ADD_Node();
    void Edit_node();
    void RenameFile();
    void Button2Click();
    void Dell_node();
    // Moves `dragged` with its children to be the last child of `target`.
    void Tree1DragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    // Selects the current node, the one whose content is shown: a drag ends there whatever
    // became of it, so the commands never act on a node the editor does not show.
    void selectShownNode();
    void Move_UP();
    void Find_node();
    void ICO();
    void OpenFile();
    void OpenExEditor();
    void OpenExployer1Click();
    void ButtonTXT();
    void ShowStopList();
    void Calculator1Click();
    void DownloadAllurls1Click();
    void ButtonReReadFileClick();
    void N_FormOnTopClick();
    void N_exEditorClick();
    void Tree_prog();
    // The tree rebuilt from the folder; the files it gives no node are named in a message
    // when the user `asked` for it, else on standard error.
    void rebuildTree(bool asked);
    void TimerTreeTimer();

    // Menu items that show other windows.
    void SearchWordsform1Click();
    void Searchwordsform2Click();
    void zip();
    void unZip();
    void ShowTheHistory();
    void HTMLmaker();
    void Restruct1Click();
    void Filrtreebykategory1Click();
    void Downloadmanager1Click();
    void Addlinks1Click();
    void ButtonHTMLKategoryClick();
    void Showdownloadmanager1Click();
    void ButtonStopListClick();

    // Page commands (web/DizivWeb.cpp).
    // Shows the current node's file in the web panel; the page commands act on that file.
    void NavigateWebPanel();
    // The page's text from the line holding the selected text on, with a copy to undo that.
    void ButtonDelSelection1Click();
    // Puts the copy back onto the page it was taken from.
    void ButtonReturn1Click();
    // Breaks the page's script and style keywords so the page shows without them, with a copy
    // to undo that.
    void DeleteStyleHTMLClick();
    // Makes a child node, waiting for download, of the link that shows the selected text.
    void DownloadselectedURL1Click();
    // Writes a download page for the search-phrase window's `NewPageName` and gives it a node.
    void MakeChildNodeClick();
    // Writes the selected node's tree path line into the current node's page file.
    void LoadTreeKategory();
    // Puts `line` first in the page file of the node at CurrentNodeIndex ("insert") or
    // removes it ("dellete").
    void InsertKomandInToHTMLfile(const QString& line, const QString& word);
    // Toggles the selected node's stop mark and puts the current node's address into the
    // stop list ("insert") or takes it out ("dellete").
    void MakeStopRecord(const QString& word);

    // A note node: shown in the editor docked in `PanelEditor`, or handed to the word
    // processor while "Use only external Editor" is checked.
    void showNote(bool reorganizing);
    // Closes the editor, dropping its changes: its file was replaced on disk.
    void closeEditorUnsaved();
    // The editor window lives in `PanelEditor` while the main window does.
    void dockEditor();
    void undockEditor();
    // Saves the text the editor shows when it has changes; false when it could not be saved
    // (a failed write, or a save box cancelled), and the text is then kept, marked modified.
    bool saveShownNote();
    // Makes the node whose note the editor shows current and selected again, with the editor
    // in view; `previousIndex` is where that node stood.
    void backToShownNote(int previousIndex);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildMenus();
    void buildWebPanel();
    void setLayers(const QStringList& names);
    // Loads a tree file, each node with its image from the icon file when one is given.
    void loadTreeFile(const QString& path, const QString& iconFile = QString());
    void showTree(const textfiles::ParsedTree& tree, const QString& iconFile);
    // The template tree; one node "Menue" when the template is missing or empty.
    void loadTemplate(const QString& iconFile = QString());
    void swapLayer(int neighbour);
    // False when the user keeps the editor open (a cancelled save question): the command stops.
    bool closeEditor();
    void hideEditorAndWeb();
    void writeUndoCopy(const QString& name);
    void loadHistory();
    void setOnTop(bool onTop);
    // Tells the user that a save failed, naming the file and the system's reason.
    void reportSaveFailure(const QString& file, const QString& reason);
    // Hides the rename panel; a node just added that is left without a name is removed.
    // True when that node was the selected one, so a command on it has nothing more to do.
    bool hideRenamePanel();
    // Selects a node, with its parents expanded and scrolled into view.
    void selectVisibly(QTreeWidgetItem* node);

    // Empties the window when no project is open.
    void showNoProject();

    // Runs a page command on the page the panel shows: header edits saved first, the
    // category list read again after.
    void onShownPage(const std::function<void(const QString& page)>& command);
    // Keeps the page's bytes for "Undo deleting"; false, after telling the user, when it cannot.
    bool keepUndoCopy(const QString& page, const QByteArray& bytes);

    // What the layer list, the tree file and the icon file held when this program last read or
    // wrote them: the shut-down save writes none that something else (an extraction cut short,
    // another program) has written since, and says so on standard error.
    void rememberOnDisk(const QString& file);
    bool mayWriteAtShutDown(const QStringList& files);
    QHash<QString, textfiles::FileState> seenOnDisk_;
    QSet<QString> toldNotWritten_;
    bool shuttingDown_ = false;

    ProjectLock projectLock_;
    // The page the web panel shows, and the page the undo copy was taken from with that copy.
    QString shownPage_;
    QString undoPage_;
    QString undoCopy_;
    bool heldElsewhere_ = false;
    // The node whose note the editor shows, and the text's revision when its save last failed.
    QString shownNoteName_;
    int unsavedRevision_ = -1;
    bool startupDone_ = false;
    // The project folder was given on the command line: a first start opens it, not "Project1/".
    bool startFolderGiven_ = false;
    bool projectOpen_ = false;
    bool unnamedNodePending_ = false;
};

extern TFormDiziv* FormDiziv;
