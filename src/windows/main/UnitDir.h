#pragma once
// The project chooser: the user's list of project folders ("dir" in the program folder), a
// folder tree to add one, and OK to open the chosen folder in the main window.

#include "platform/ShellFolderTree.h"

#include <QDialog>

class QCheckBox;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The folder a chooser entry names: an absolute path as it stands, anything else inside the
// program folder (a leading "\" dropped); with "/" separators and a trailing "/".
QString chooserProjectDir(const QString& programDir, const QString& entry);

class TFormDir : public QDialog {
    Q_OBJECT
public:
    TFormDir();
    ~TFormDir() override;

    QListWidget* memo1;
    ShellFolderTree* dl;
    QFileSystemModel* dlModel;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* ButtonSelect;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* ButtonDir;
    QCheckBox* CheckBox1;

    void FormActivate();
    void OK();
    void ADD_Dir();
    void Choice();
    void No_Choice();
    void ButtonDirClick();
    void Edit1KeyDown(int key);
    void Dlete();
    void MoveUp1Click();
    void MoveDown1Click();
    void memo1Click();
    void CheckBox1Click();
    // The folder shown in the shell folder tree.
    QString shellFolder() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveItem(int offset);
    bool opened_ = false;  // OK opened a project since the window was shown
};

extern TFormDir* FormDir;
