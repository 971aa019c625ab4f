#pragma once
// The main window: the node tree of the current layer, the project state the other windows
// read and set, and the commands on the project, its layers and its tree.

#include "platform/TreeControl.h"

#include <QMainWindow>
#include <QStringList>

class QAction;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabBar;
class QTimer;
class QToolBar;

class TFormDiziv : public QMainWindow {
    Q_OBJECT
public:
    // Where the program runs from and what it was started with; tests give their own.
    struct StartOptions {
        QString programDir;  // the program file's folder, ending with "/"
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

    TreeControl* Tree1;
    QTabBar* TN;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QToolBar* StandardToolBar;
    QMenu* N6;
    QMenu* N9;
    QMenu* PopTree1;
    QMenu* PopTN;
    QSplitter* Splitter1;
    QWidget* PanelWeb;
    QWidget* PanelEditor;
    QTimer* Timer1;
    QTimer* TimerTree;

    // Tool bar and menu actions; the object name of each is its handler's name.
    QAction* ToolDir;
    QAction* ToolUndo;
    QAction* ToolHelp;
    QAction* ToolExit;
    QAction* n_i31;
    QAction* n_i2;
    QAction* n_i1;

    // The "Admin" value that hides the search-form, download-manager and load-all-links buttons.
    static constexpr int kRestrictedModeCode = 37;

    bool readOnly() const;

    void FormCreate(const QStringList& arguments);
    void PreCreation();
    void LoadMenue();
    void LoadTree();
    // Writes the current layer's tree file and icon file when the tree holds more than one node.
    void SaveLayer();
    void FormDestroy();
    void Timer1Timer();
    void undo();
    void Dir_prog();
    void Help_prog();
    void Exit_prog();
    void N32Click();
    void DelTopLevel();

    // Layers.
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

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QAction* makeAction(QWidget* owner, const QString& name, const QString& caption, void (TFormDiziv::*handler)());
    void setLayers(const QStringList& names);
    void loadTreeFile(const QString& path);
    void swapLayer(int neighbour);
    void closeEditor();

    bool startupDone_ = false;
};

extern TFormDiziv* FormDiziv;
