#pragma once
// The node text editor: the rich-text control `Editor` under a menu, a format bar and a ruler
// with the paragraph's indent marks, and a status bar with the caret's place, "Modified" and
// every hint of the program. It lives in the main window's editor panel; the main window asks
// it to save the text shown before and to load the current node's file.

#include <QWidget>

#include <cstdint>
#include <stdexcept>

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class TLgRichEdit;
class TLgTextAttributes;
class TLgUpDown;

// The platform's conversion error: a text that is not a number where one is needed.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TFormEdit : public QWidget {
    Q_OBJECT
public:
    TFormEdit();
    ~TFormEdit() override;

    QMenuBar* MainMenu;
    QToolBar* StandardToolBar;
    QWidget* Ruler;
    QFrame* Bevel1;
    QFrame* RulerLine;
    QLabel* FirstInd;
    QLabel* LeftInd;
    QLabel* RightInd;
    TLgRichEdit* Editor = nullptr;
    QStatusBar* StatusBar;

    QAction* FileNewCmd;
    QAction* FileOpenCmd;
    QAction* FileSaveCmd;
    QAction* FilePrintCmd;
    QAction* FileExitCmd;
    QAction* FileSaveAsCmd;
    QAction* EditUndoCmd;
    QAction* EditCutCmd;
    QAction* EditCopyCmd;
    QAction* EditPasteCmd;
    QAction* EditFontCmd;
    QAction* ToolButton3;
    QAction* ToolButton4;
    QAction* ProtectedItem;
    QAction* DisabledItem;
    QAction* HiddenItem;
    QAction* Executeselection1;

    QComboBox* FontName;
    QLineEdit* FontSize;
    TLgUpDown* UpDown1;
    QAction* BoldButton;
    QAction* ItalicButton;
    QAction* UnderlineButton;
    QAction* LeftAlign;
    QAction* CenterAlign;
    QAction* RightAlign;
    QAction* BulletsBtn;

    // The text of a status bar panel: 0 the caret's place, 1 "Modified" while the text has
    // unsaved changes, 2 empty.
    QString StatusPanelText(int index) const;
    QString EditFileName() const { return EditFileName_; }
    bool UpdatingControls() const { return UpdatingControls_; }
    int DragOffset() const { return DragOffset_; }
    bool Dragging() const { return Dragging_; }

    // What the main window calls.
    bool FileSave();
    void EditFileFromTree();

    // Handlers.
    void FormCreate();
    void FormShow();
    void FileNew();
    void FileOpen();
    bool FileSaveAs();
    void FilePrint();
    void FileExit();
    void EditUndo();
    void EditCut();
    void EditCopy();
    void EditPaste();
    void ActionList2Update();
    void SelectFont();
    void Font1Click();
    void Paragraph1Click();
    void Picture1Click();
    void Object1Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void Editor1TextNotFound(const QString& FindText);
    void Editor1URLClick(const QString& URLText, int Button);
    void Executeselection1Click();
    void ProtectedItemClick();
    void DisabledItemClick();
    void HiddenItemClick();
    void RichEditChange();
    void ShowHint(const QString& Hint);
    // Files dropped on the editor: only the first is opened.
    void WMDropFiles(const QStringList& FileNames);
    void PerformFileOpen(const QString& FileName);
    // The save question; raises the silent abort when the user cancels, also by cancelling the
    // save box that Yes opens for an untitled text.
    void CheckFileSave();

    // Format bar and ruler.
    void SelectionChange();
    void FontNameChange();
    void FontSizeChange();
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void AlignButtonClick(int Tag);
    void BulletsBtnClick();
    void RulerItemMouseDown(QLabel* Mark, int X);
    void RulerItemMouseMove(QLabel* Mark, int X);
    void FirstIndMouseUp(int X);
    void LeftIndMouseUp(int X);
    void RightIndMouseUp(int X);
    void RulerResize();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenusAndBar();
    void buildFormatBar();
    void buildRuler();
    QAction* makeAction(const char* name, const QString& caption, const QString& hint, const QKeySequence& shortcut,
                        void (TFormEdit::*handler)());
    TLgTextAttributes& CurrText();
    // The format bar's style buttons and the Format menu's attribute items.
    void setStyleBit(const QAction* Button, std::uint32_t Effect);
    void toggleAttribute(QAction* Item, bool (TLgTextAttributes::*Get)() const, void (TLgTextAttributes::*Set)(bool));
    void SetFileName(const QString& FileName);
    void UpdateCursorPos();
    void SetEditRect();
    void GetFontNames();
    void SetupRuler();
    void markSaved();
    // False, with a message, for a file in a project another program has open: that project
    // is only read here, whatever command would write into it.
    bool mayWrite(const QString& FileName) const;
    bool mayDropCharacters(const QString& FileName) const;
    // The save of a program that ends with nobody to ask (unattendedSave in EditorRules.h):
    // the file with no question, the whole text in a recovery file where the file cannot
    // keep it. False when the text could be kept nowhere.
    bool saveUnattended();
    // The whole text in a new file of the recovery folder, named on standard error.
    bool writeRecoveryFile();
    // False for a mark released where it was pressed, which writes nothing.
    bool markMoved(QLabel* Mark, int X) const;

    QString EditFileName_;
    bool UpdatingControls_ = false;
    int DragOffset_ = 0;
    bool Dragging_ = false;
    int pressedAt_ = 0;  // ruler position of the press on a mark
    QString OpenDialogFolder_;
    QLabel* panels_[3];
};

extern TFormEdit* FormEdit;
