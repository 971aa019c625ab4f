/*
 * Keeps the project's list of search phrases and turns them into query addresses and download
 * pages. The list widget mirrors the project's "keywords" file: ReRead fills it on activation
 * unless unsaved edits would be lost. Most edits write the file back through SaveU, which also
 * rewrites "UrlsForDownload" with each phrase placed between the prefix in EditS1 and the suffix
 * in EditS2. Check_html_files makes the download pages for the phrases and hands the folder to the
 * download manager window. The engine menu only sets prefix and suffix, which the registry keeps
 * along with the start-up checkbox.
 */
#include "windows/web/Unit_kyes.h"

#include "pages/PageHeader.h"
#include "pages/SearchPhrases.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/NamedAction.h"
#include "platform/Registry.h"
#include "platform/WindowPlacement.h"
#include "textfiles/Cp1251.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"
#include "windows/main/Settings.h"
#include "windows/main/UnitDiziv.h"
#include "windows/web/PageFiles.h"
#include "windows/web/U_manager.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

TForm_keys* Form_keys = nullptr;

namespace {

constexpr QLatin1String kGoogleHost("www.google.com");
constexpr QLatin1String kYandexHost("www.yandex.ru");
constexpr QLatin1String kAltaVistaHost("www.altavista.com");

QString projectDir() { return FormDiziv ? FormDiziv->ProjectDir : QString(); }

}  // namespace

TForm_keys::TForm_keys() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Search words form"));
    // Kept as a member so that writeDownloadPages draws its numbers through it; the default gives
    // 0 to 99999999.
    randomNumber = [] { return QRandomGenerator::global()->bounded(100000000u); };
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    using F = TForm_keys;
    const auto item = [this](QMenu* menu, const QString& name, const QString& caption, void (F::*handler)()) {
        return namedAction(this, menu, name, caption, handler);
    };
    QMenu* options = menus->addMenu(QStringLiteral("Options"));
    Downloadmanager1 = item(options, "Downloadmanager1", "Download manager", &F::Check_html_files);
    // Disabled until Check_html_files has run once; it calls the same handler as "Make files".
    Downloadmanager1->setEnabled(false);
    item(options, "OpenListClick", "Open list on text editor", &F::OpenListClick);
    item(options, "Check_html_files", "Make files", &F::Check_html_files);
    QMenu* engines = menus->addMenu(QStringLiteral("Search engine"));
    item(engines, "GoogleClick", "Google", &F::GoogleClick);
    item(engines, "YandexClick", "Yandex", &F::YandexClick);
    item(engines, "AltaVistaClick", "AltaVista", &F::AltaVistaClick);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->installEventFilter(this);
    ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* popup = new QMenu(this);
    item(popup, "InsertLineClick", "Insert line", &F::InsertLineClick);
    item(popup, "MoveLineUpClick", "Move line Up", &F::MoveLineUpClick);
    item(popup, "MoveLineDownClick", "Move line Down", &F::MoveLineDownClick);
    item(popup, "DelleteLineClick", "Dellete line", &F::DelleteLineClick);
    item(popup, "EditLineClick", "Edit line", &F::EditLineClick);
    ListBox1->addActions(popup->actions());
    layout->addWidget(ListBox1, 1);

    auto* edits = new QHBoxLayout();
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->installEventFilter(this);
    ButtonMakeFile = new QPushButton(QStringLiteral("Make file"), this);
    connect(ButtonMakeFile, &QPushButton::clicked, this, &F::ButtonMakeFileClick);
    edits->addWidget(Edit1, 1);
    edits->addWidget(ButtonMakeFile);
    layout->addLayout(edits);
    auto* query = new QHBoxLayout();
    EditS1 = new QLineEdit(this);
    EditS1->setObjectName(QStringLiteral("EditS1"));
    EditS2 = new QLineEdit(this);
    EditS2->setObjectName(QStringLiteral("EditS2"));
    query->addWidget(EditS1, 2);
    query->addWidget(EditS2, 1);
    layout->addLayout(query);
    CheckBox1 = new QCheckBox(QStringLiteral("Do not show this form at start"), this);
    layout->addWidget(CheckBox1);

    // Placed at x equal to the main window's width, y 0; at 0 when there is no main window.
    placeWindow(this, QPoint(FormDiziv ? FormDiziv->width() : 0, 0));
    CheckBox1->setChecked(Registry::readBool(SettingKey::ShowWordsForm, false));
    // The stored value is applied before the signal is connected, and CheckBox1Click writes it
    // straight back, which also stores the default false on first start.
    CheckBox1Click();
    connect(CheckBox1, &QCheckBox::clicked, this, &F::CheckBox1Click);
    // Defaults to the Google prefix with an empty suffix, the same pair GoogleClick sets.
    EditS1->setText(Registry::readString(SettingKey::SearchWords1, "http://" + kGoogleHost + "/search?q="));
    EditS2->setText(Registry::readString(SettingKey::SearchWords2, QString()));
    ReRead();
}

TForm_keys::~TForm_keys() {
    // Prefix and suffix are written to the registry only here, when the window is destroyed.
    Registry::writeString(SettingKey::SearchWords1, EditS1->text());
    Registry::writeString(SettingKey::SearchWords2, EditS2->text());
}

void TForm_keys::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (visible) bringToFront(this);
}

// The project's "keywords" file, found through findNoCase in the project folder.
QString TForm_keys::keywordsFile() const { return textfiles::findNoCase(projectDir(), QStringLiteral("keywords")); }

QStringList TForm_keys::entries() const {
    QStringList lines;
    for (int i = 0; i < ListBox1->count(); ++i) lines.append(ListBox1->item(i)->text());
    return lines;
}

bool TForm_keys::saveKeywords() {
    // Without a project nothing is written, and SaveU stops as well.
    if (projectDir().isEmpty()) return false;
    const QString file = keywordsFile();
    if (!saveTextListOrTell(file, entries())) return false;
    // Remembered as written, so ReRead does not take the file for a change on disk.
    shown_.remember(file, entries());
    return true;
}

// E.g. with the Yandex choice, a phrase becomes the search prefix, then the encoded phrase, then
// "&stype=www&nl=0".
void TForm_keys::MakeURL(QString& s) const { s = EditS1->text() + webpages::encodeQuery(s) + EditS2->text(); }

void TForm_keys::SaveU() {
    if (!saveKeywords()) return;
    const QString file = keywordsFile();
    // The phrases are read back from the file just written, so the addresses follow what the file
    // holds.
    QStringList urls = textfiles::loadTextList(file);
    for (QString& line : urls) MakeURL(line);
    saveTextListOrTell(textfiles::findNoCase(projectDir(), QStringLiteral("UrlsForDownload")), urls);
}

void TForm_keys::ReRead() {
    const QString file = projectDir().isEmpty() ? QString() : keywordsFile();
    // With no project or no file, the disk state counts as an empty list.
    const QStringList onDisk = textfiles::fileExists(file) ? textfiles::loadTextList(file) : QStringList();
    // The third argument says whether the list differs from what was last read or written;
    // takesAnew decides with it whether the disk lines replace the list.
    if (!shown_.takesAnew(file, onDisk, entries() != shown_.lines())) return;
    ListBox1->clear();
    ListBox1->addItems(onDisk);
    shown_.remember(file, onDisk);
}

void TForm_keys::Check_html_files() {
    // Cleared first, so a run without a project leaves no old page name behind.
    NewPageName.clear();
    Downloadmanager1->setEnabled(true);
    const QString dir = projectDir();
    if (dir.isEmpty()) return;
    QStringList handled = entries();
    // With LastLineOnly, only the last phrase is handled; e.g. five entries give mid(4), a single
    // line, and an empty list stays empty.
    if (LastLineOnly) handled = handled.mid(std::max<qsizetype>(0, handled.size() - 1));
    const webpages::DownloadPagesRun run =
        webpages::writeDownloadPages(dir, handled, EditS1->text(), EditS2->text(), randomNumber);
    NewPageName = run.newPageName;
    tellNotWritten(run.failed, run.reason);
    // A phrase without a page name stops the run, and the download manager then does not get the
    // folder.
    if (!run.stoppedAt.isEmpty()) {
        dialogs().showMessage(
            QStringLiteral("The line \"%1\" gives no page name: no page was made for it or for the lines after it.").arg(run.stoppedAt));
        return;
    }
    if (FormM) FormM->DownloadDir = dir;
}

void TForm_keys::FindKomand(const QString& fileName, const QString& key, QString& value) const {
    // value is left untouched when the file is missing or the key is absent, so what it held
    // before serves as the default.
    if (!textfiles::fileExists(fileName)) return;
    if (const std::optional<QString> found = webpages::readPageHeaderIgnoringCase(textfiles::loadTextList(fileName), key))
        value = *found;
}

void TForm_keys::ButtonMakeFileClick() {
    Check_html_files();
    // The download manager prepares and shows the pages just made; closing afterwards saves the
    // list.
    if (FormM) {
        FormM->B_PrepareClick();
        FormM->show();
    }
    close();
}

// A character windows-1251 cannot hold would stand as "?" in the list file and the page,
// while the page name and the query kept it: such a phrase is not taken.
void TForm_keys::InsertLineClick() {
    if (const QString refused = textfiles::firstCharacterOutsideCp1251(Edit1->text()); !refused.isEmpty()) {
        dialogs().showMessage(
            QStringLiteral("The character \"%1\" cannot be stored in the search phrase list; please write the phrase without it.").arg(refused));
        return;
    }
    // Rereading first takes in changes made on disk while nothing here is unsaved; the new line is
    // then added and everything is saved.
    ReRead();
    ListBox1->addItem(Edit1->text());
    Edit1->clear();
    SaveU();
}

// Only the texts swap and the current row follows the moved line; nothing is saved until a later
// save or close.
void TForm_keys::swapEntries(int row, int other) {
    const QString text = ListBox1->item(row)->text();
    ListBox1->item(row)->setText(ListBox1->item(other)->text());
    ListBox1->item(other)->setText(text);
    ListBox1->setCurrentRow(other);
}

void TForm_keys::MoveLineUpClick() {
    const int row = ListBox1->currentRow();
    if (row >= 1) swapEntries(row, row - 1);
}

void TForm_keys::MoveLineDownClick() {
    const int row = ListBox1->currentRow();
    if (row >= 0 && row < ListBox1->count() - 1) swapEntries(row, row + 1);
}

void TForm_keys::DelleteLineClick() {
    const int row = ListBox1->currentRow();
    if (row < 0) return;
    delete ListBox1->takeItem(row);
    SaveU();
}

void TForm_keys::EditLineClick() {
    const int row = ListBox1->currentRow();
    if (row < 0) return;
    Edit1->setText(ListBox1->item(row)->text());
    // The line moves into the edit box and out of the list; Enter in the box adds it again at the
    // end.
    delete ListBox1->takeItem(row);
    SaveU();
}

void TForm_keys::OpenListClick() {
    // Closing first writes the list, so the editor opens the current file.
    close();
    launcher().startProgram("notepad.exe " + keywordsFile());
}

void TForm_keys::GoogleClick() {
    EditS1->setText("http://" + kGoogleHost + "/search?q=");
    EditS2->clear();
}

void TForm_keys::YandexClick() {
    EditS1->setText("http://" + kYandexHost + "/yandsearch?text=");
    EditS2->setText(QStringLiteral("&stype=www&nl=0"));
}

void TForm_keys::AltaVistaClick() {
    EditS1->setText("http://" + kAltaVistaHost + "/web/results?q=");
    EditS2->setText(QStringLiteral("&kgs=0&kls=0"));
}

void TForm_keys::CheckBox1Click() { Registry::writeBool(SettingKey::ShowWordsForm, CheckBox1->isChecked()); }

void TForm_keys::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) ReRead();
    QWidget::changeEvent(event);
}

void TForm_keys::closeEvent(QCloseEvent* event) {
    saveKeywords();
    event->accept();
}

bool TForm_keys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == Edit1 && enter) {
        // Enter in the edit box adds the phrase as "Insert line" does.
        InsertLineClick();
        return true;
    }
    if (watched == ListBox1 && ListBox1->currentRow() >= 0) {
        if (key == Qt::Key_Delete) {
            // Delete removes the line without saving at once; the file is written on close or by
            // the next edit that saves.
            delete ListBox1->takeItem(ListBox1->currentRow());
            return true;
        }
        if (enter) {
            // Enter on a line copies it into the edit box and leaves it in the list, unlike "Edit
            // line".
            Edit1->setText(ListBox1->currentItem()->text());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
