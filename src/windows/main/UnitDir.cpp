/*
 * Keeps the user's list of project folders in a dialog: the list is read from the program folder
 * when the dialog is built and written back when it is destroyed, unless the main window is
 * read-only. The window title doubles as the current choice: selecting a row copies its text
 * there, and OK turns the title into FormDiziv->ProjectDir and asks the main window to load it.
 * Add Dir swaps the list for a folder tree, whose Select adds and opens a folder, while NewDir
 * creates a subfolder from a typed name. Closing without OK reloads the current project when the
 * main window has none open.
 */
#include "windows/main/UnitDir.h"

#include "platform/Dialogs.h"
#include "workspace/ProjectFolder.h"
#include "windows/main/UnitDiziv.h"
#include "windows/editor/REMain.h"
#include "textfiles/Files.h"
#include "windows/main/Settings.h"
#include "platform/Registry.h"
#include "platform/ShellFolderTree.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

// The single chooser window; every use in the main window checks it for null first.
TFormDir* FormDir = nullptr;

// Absolute entries are used as they stand; others are resolved inside programDir. For example
// programDir "/opt/app/" with entry "\Work" gives "/opt/app/Work/", and "Work" gives the same.
QString chooserProjectDir(const QString& programDir, const QString& entry) {
    if (entry.startsWith(QLatin1Char('/'))) return workspace::asFolderPath(entry);
    const QString relative = entry.startsWith(QLatin1Char('\\')) ? entry.mid(1) : entry;
    return workspace::asFolderPath(programDir + relative);
}

TFormDir::TFormDir() : QDialog(nullptr) {
    setWindowTitle(QStringLiteral("Project catalog form"));
    resize(420, 330);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        // Centred across and put at about half the height: with a 1080-pixel screen and a
        // 330-pixel window, (1080 - 330) / 4 * 2 is 187 * 2 = 374, the integer division dropping
        // the remainder.
        move((desktop.width() - width()) / 2, (desktop.height() - height()) / 4 * 2);
    }

    memo1 = new QListWidget(this);
    memo1->installEventFilter(this);
    memo1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(memo1, &QListWidget::itemClicked, this, &TFormDir::memo1Click);
    connect(memo1, &QListWidget::itemDoubleClicked, this, &TFormDir::OK);
    connect(memo1, &QListWidget::currentRowChanged, this, &TFormDir::memo1Click);
    const auto menuItem = [this](const QString& name, const QString& caption, void (TFormDir::*handler)()) {
        auto* action = new QAction(caption, memo1);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        memo1->addAction(action);
    };
    menuItem(QStringLiteral("ADD_Dir"), QStringLiteral("Add"), &TFormDir::ADD_Dir);
    menuItem(QStringLiteral("OK"), QStringLiteral("Select"), &TFormDir::OK);
    menuItem(QStringLiteral("Dlete"), QStringLiteral("Delete"), &TFormDir::Dlete);
    menuItem(QStringLiteral("MoveUp1Click"), QStringLiteral("Move Up"), &TFormDir::MoveUp1Click);
    menuItem(QStringLiteral("MoveDown1Click"), QStringLiteral("Move Down"), &TFormDir::MoveDown1Click);

    dl = new ShellFolderTree(this);
    dlModel = dl->folders();
    dl->hide();

    Edit1 = new QLineEdit(this);
    Edit1->installEventFilter(this);
    Edit1->hide();

    // Buttons never become auto-default, so Enter goes to the list or Edit1 and their filter
    // rather than pressing a focused button.
    const auto button = [this](const QString& caption, void (TFormDir::*handler)(), bool enabled) {
        auto* b = new QPushButton(caption, this);
        b->setEnabled(enabled);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    Button1 = button(QStringLiteral("Add Dir"), &TFormDir::ADD_Dir, true);
    ButtonSelect = button(QStringLiteral("Select"), &TFormDir::Choice, false);
    Button3 = button(QStringLiteral("Cancel"), &TFormDir::No_Choice, false);
    Button4 = button(QStringLiteral("OK"), &TFormDir::OK, true);
    ButtonDir = button(QStringLiteral("NewDir"), &TFormDir::ButtonDirClick, false);

    CheckBox1 = new QCheckBox(QStringLiteral("Do not show this form at stat"), this);
    connect(CheckBox1, &QCheckBox::clicked, this, &TFormDir::CheckBox1Click);
    // With the stored flag on, or no flag stored yet, the box is checked and CheckBox1Click writes
    // the flag and the current project folder back at once.
    if (Registry::readBool(SettingKey::ShowDirForm, true)) {
        CheckBox1->setChecked(true);
        CheckBox1Click();
    }

    if (FormDiziv) {
        memo1->addItems(workspace::loadProjectList(FormDiziv->ProgramDir));
        if (memo1->count() == 0) memo1->addItem(FormDiziv->ProgramDir + QStringLiteral("Project1/"));
    }
}

TFormDir::~TFormDir() {
    if (!FormDiziv || FormDiziv->readOnly()) return;
    QStringList folders;
    for (int i = 0; i < memo1->count(); ++i) folders.append(memo1->item(i)->text());
    // The program is ending: standard error is left to tell.
    QString error;
    if (!workspace::saveProjectList(FormDiziv->ProgramDir, folders, &error))
        tellStandardError(QStringLiteral("Could not save \"%1\": %2").arg(workspace::workspaceFile(FormDiziv->ProgramDir, QStringLiteral("dir")), error));
}

void TFormDir::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    opened_ = false;
    FormActivate();
}

void TFormDir::FormActivate() {
    if (FormEdit) FormEdit->close();
    if (!FormDiziv) return;
    setWindowTitle(FormDiziv->ProjectDir);
    int row = 0;
    for (int i = 0; i < memo1->count(); ++i) {
        if (memo1->item(i)->text() == FormDiziv->ProjectDir) row = i;
    }
    // The title names the open project, and the row whose text equals it exactly is made current:
    // the last such row if several match, row 0 if none does. Signals are blocked so selecting the
    // row does not run memo1Click and replace that title.
    const QSignalBlocker block(memo1);
    memo1->setCurrentRow(memo1->count() > 0 ? row : -1);
}

void TFormDir::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const QRect area(0, 0, width() - 10, height() - 90);
    if (!memo1->isHidden() || dl->isHidden()) memo1->setGeometry(area);
    dl->setGeometry(area);
    Edit1->setGeometry(0, height() - 110, width() - 10, 22);
    CheckBox1->move(5, height() - 50);
    int left = 5;
    // Five buttons in one row, 80 pixels apart: left edges 5, 85, 165, 245 and 325.
    for (QPushButton* b : {Button1, ButtonSelect, Button3, Button4, ButtonDir}) {
        b->setGeometry(left, height() - 80, 76, 25);
        left += 80;
    }
}

void TFormDir::memo1Click() {
    if (QListWidgetItem* item = memo1->currentItem()) setWindowTitle(item->text());
}

bool TFormDir::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return, Enter and Escape are consumed after Edit1KeyDown handles them, so the dialog does
    // not treat them as accept or reject.
    if (watched == Edit1) {
        Edit1KeyDown(key);
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    }
    if (watched == memo1) {
        if (key == Qt::Key_Delete) {
            Dlete();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OK();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// An empty title or no main window opens nothing. The node index is reset so the new project's
// tree starts at its first node, and CheckBox1Click stores the new ProjectDir before LoadMenue
// loads it.
void TFormDir::OK() {
    const QString caption = windowTitle();
    if (caption.isEmpty() || !FormDiziv) return;
    FormDiziv->ProjectDir = chooserProjectDir(FormDiziv->ProgramDir, caption);
    FormDiziv->CurrentNodeIndex = 0;
    CheckBox1Click();
    FormDiziv->LoadMenue();
    // Set before close so closeEvent does not load the project a second time.
    opened_ = true;
    close();
}

void TFormDir::closeEvent(QCloseEvent* event) {
    setWindowTitle(QStringLiteral("Project form"));
    CheckBox1Click();
    // Choosing another project empties the main tree first: closing without a choice opens
    // the current project again.
    if (!opened_ && FormDiziv && !FormDiziv->projectOpen()) FormDiziv->LoadMenue();
    QDialog::closeEvent(event);
}

void TFormDir::CheckBox1Click() {
    Registry::writeBool(SettingKey::ShowDirForm, CheckBox1->isChecked());
    if (FormDiziv) Registry::writeString(SettingKey::ProjectDir, FormDiziv->ProjectDir);
}

// The tree opens at the selected entry only when that entry is an absolute path; otherwise openAt
// gets an empty path.
void TFormDir::ADD_Dir() {
    const QListWidgetItem* item = memo1->currentItem();
    dl->openAt(item && item->text().startsWith(QLatin1Char('/')) ? item->text() : QString());
    memo1->hide();
    dl->show();
    dl->setEnabled(true);
    Button1->setEnabled(false);
    Button4->setEnabled(false);
    ButtonSelect->setEnabled(true);
    Button3->setEnabled(true);
    ButtonDir->setEnabled(true);
}

QString TFormDir::shellFolder() const { return dl->folder(); }

// The title is set before No_Choice and OK because OK reads the chosen folder from it; the list
// gets the new entry whether or not it was there already.
void TFormDir::Choice() {
    const QString folder = workspace::asFolderPath(shellFolder());
    setWindowTitle(folder);
    memo1->addItem(folder);
    ButtonSelect->setEnabled(false);
    ButtonDir->setEnabled(false);
    No_Choice();
    OK();
}

void TFormDir::No_Choice() {
    dl->hide();
    memo1->show();
    memo1->setGeometry(0, 0, width() - 10, 185);
    Button1->setEnabled(true);
    Button4->setEnabled(true);
    ButtonSelect->setEnabled(false);
    Button3->setEnabled(false);
}

void TFormDir::ButtonDirClick() {
    memo1->setEnabled(false);
    Edit1->clear();
    Edit1->show();
    Edit1->setFocus();
}

// Escape drops the typed name. Enter creates a folder of that name inside the folder the title
// names, adds it to the list and returns to the list: title "/data/work/" and name "Notes" create
// "/data/work/Notes" and add "/data/work/Notes/".
void TFormDir::Edit1KeyDown(int key) {
    if (key == Qt::Key_Escape) {
        memo1->setEnabled(true);
        Edit1->hide();
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    const QString name = Edit1->text();
    const QString parent =
        FormDiziv ? chooserProjectDir(FormDiziv->ProgramDir, windowTitle()) : workspace::asFolderPath(windowTitle());
    textfiles::createFolder(parent + name);
    memo1->setEnabled(true);
    Edit1->hide();
    ButtonSelect->setEnabled(false);
    ButtonDir->setEnabled(false);
    memo1->addItem(workspace::asFolderPath(windowTitle()) + name + QLatin1Char('/'));
    No_Choice();
}

void TFormDir::Dlete() {
    delete memo1->takeItem(memo1->currentRow());
}

// Moves the current row by offset only when both rows exist: row 0 moved up gives other = -1, and
// the last row moved down reaches count, so neither changes anything.
void TFormDir::moveItem(int offset) {
    const int row = memo1->currentRow();
    const int other = row + offset;
    if (row < 0 || other < 0 || other >= memo1->count()) return;
    QListWidgetItem* item = memo1->takeItem(row);
    memo1->insertItem(other, item);
    memo1->setCurrentRow(other);
}

void TFormDir::MoveUp1Click() { moveItem(-1); }

void TFormDir::MoveDown1Click() { moveItem(1); }
