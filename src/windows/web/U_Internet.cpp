/*
 * Loads a page off screen and lists its links, minus those on the project's stop list. The user
 * can move links between that list and the stop list, edit or delete entries, keep only links with
 * a given prefix, and write pages for the kept links before the download manager is shown. The
 * stop list itself lives in the stop-list window. This window's right-hand list is a sorted copy,
 * refreshed on show, on activation and after each page load, and every change made here goes
 * through that window.
 */
#include "windows/web/U_Internet.h"

#include "windows/main/Settings.h"
#include "windows/main/UnitDiziv.h"
#include "platform/Dialogs.h"
#include "platform/NamedAction.h"
#include "platform/Registry.h"
#include "textfiles/Files.h"
#include "platform/WindowPlacement.h"
#include "windows/web/PageFiles.h"
#include "windows/web/U_manager.h"
#include "windows/web/UnitStopList.h"
#include "pages/LinkHarvest.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <algorithm>

TFormI* FormI = nullptr;

namespace {

QStringList texts(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines.append(list->item(i)->text());
    return lines;
}

// Puts the text where the list's order wants it.
void insertSorted(QListWidget* list, const QString& text) {
    const QStringList lines = texts(list);
    // upper_bound needs the list already sorted by linkBefore, and it places a new text after
    // equal ones, e.g. b goes at row 1 in [a, c].
    const auto at = std::upper_bound(lines.begin(), lines.end(), text, webpages::linkBefore);
    list->insertItem(int(at - lines.begin()), text);
}

// Deletes the selected entry and selects the one that takes its place.
void deleteSelected(QListWidget* list) {
    const int row = list->currentRow();
    delete list->takeItem(row);
    // The row number is kept but clamped: deleting row 4 of 5 selects the new row 3, while a
    // middle row's number now holds the next entry.
    if (list->count() > 0) list->setCurrentRow(std::min(row, list->count() - 1));
}

}  // namespace

TFormI::TFormI() : QWidget(nullptr, Qt::Window) {
    using F = TFormI;
    setWindowTitle(QStringLiteral("Download all URLs from the page"));
    // randomNumber is handed to writeHarvestPages when files are made; here it draws any value
    // below 100000000 from the global generator.
    randomNumber = [] { return QRandomGenerator::global()->bounded(100000000u); };
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    namedAction(this, menus, "ButtonLoadLinksClick", "Define URLs", &F::ButtonLoadLinksClick);
    MakeFiles = namedAction(this, menus, "MakeFilesClick", "Make files", &F::MakeFilesClick);
    Downloadmanager1 = namedAction(this, menus, "Downloadmanager1Click", "Show Download manager", &F::Downloadmanager1Click);
    // Making files and showing the manager stay off until a page has been requested.
    MakeFiles->setEnabled(false);
    Downloadmanager1->setEnabled(false);

    EditURL = new QLineEdit(this);
    EditURL->setObjectName(QStringLiteral("EditURL"));
    layout->addWidget(EditURL);

    auto* lists = new QGridLayout();
    LB_url = new QListWidget(this);
    LB_url->setObjectName(QStringLiteral("LB_url"));
    LB_stop = new QListWidget(this);
    LB_stop->setObjectName(QStringLiteral("LB_stop"));
    EditURL1 = new QLineEdit(this);
    EditURL1->setObjectName(QStringLiteral("EditURL1"));
    EditStopURL = new QLineEdit(this);
    EditStopURL->setObjectName(QStringLiteral("EditStopURL"));
    ButtonTOstop = new QPushButton(QStringLiteral(">>"), this);
    ButtonTOstop->setObjectName(QStringLiteral("ButtonTOstop"));
    ButtonTOlist = new QPushButton(QStringLiteral("<<"), this);
    ButtonTOlist->setObjectName(QStringLiteral("ButtonTOlist"));
    Button1 = new QPushButton(QStringLiteral("This mask only"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* buttons = new QVBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ButtonTOstop);
    buttons->addWidget(ButtonTOlist);
    buttons->addStretch();
    lists->addWidget(LB_url, 0, 0);
    lists->addLayout(buttons, 0, 1);
    lists->addWidget(LB_stop, 0, 2);
    lists->addWidget(EditURL1, 1, 0);
    lists->addWidget(Button1, 1, 1);
    lists->addWidget(EditStopURL, 1, 2);
    lists->setColumnStretch(0, 3);
    lists->setColumnStretch(2, 2);
    layout->addLayout(lists, 1);

    // The page is only read, never shown.
    WB1 = createBrowser(this);
    WB1->view()->setObjectName(QStringLiteral("WB1"));
    // At 1x1 the view stays in the layout, where it loads pages, without taking up space.
    WB1->view()->setFixedSize(1, 1);
    WB1->setPopupMenu(nullptr);
    layout->addWidget(WB1->view());
    WB1->onCompleted([this](const NavigationResult&) { WB1DocumentComplete(); });

    connect(ButtonTOstop, &QPushButton::clicked, this, &F::ButtonTOstopClick);
    connect(ButtonTOlist, &QPushButton::clicked, this, &F::ButtonTOlistClick);
    connect(Button1, &QPushButton::clicked, this, &F::Button1Click);
    connect(LB_url, &QListWidget::itemClicked, this, &F::LB_urlClick);
    connect(LB_url, &QListWidget::itemDoubleClicked, this, &F::ButtonTOstopClick);
    connect(LB_stop, &QListWidget::itemClicked, this, &F::LB_stopClick);
    for (QWidget* watched : {static_cast<QWidget*>(EditURL1), static_cast<QWidget*>(EditStopURL),
                             static_cast<QWidget*>(LB_url), static_cast<QWidget*>(LB_stop)})
        watched->installEventFilter(this);

    const QString dir = Registry::readString(SettingKey::ProjectDir, {});
    const QString name = Registry::readString(SettingKey::NodeName, {});
    for (const QString& extension : {QStringLiteral(".htm"), QStringLiteral(".html")})
        if (!dir.isEmpty() && textfiles::fileExists(dir + name + extension)) EditURL->setText(dir + name + extension);
    showStopList();
    resize(640, 420);
}

TFormI::~TFormI() = default;

void TFormI::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (visible) bringToFront(this);
}

void TFormI::showStopList() {
    if (!FormStopList) return;
    FormStopList->followProject();
    QStringList lines = FormStopList->stopList.lines();
    std::sort(lines.begin(), lines.end(), webpages::linkBefore);
    // An unchanged list is not rebuilt, so the selection survives frequent refreshes. Otherwise
    // the old row number is kept, clamped to the new length.
    if (lines == texts(LB_stop)) return;
    const int row = LB_stop->currentRow();
    LB_stop->clear();
    LB_stop->addItems(lines);
    if (row >= 0 && LB_stop->count() > 0) LB_stop->setCurrentRow(std::min(row, LB_stop->count() - 1));
}

// Either part may be absent: a move to the stop list adds, a move back or a delete removes, and an
// edit does both. Only the first equal entry is removed, and the added text goes at the end
// because the copy shown here is sorted separately.
void TFormI::changeStopList(const std::optional<QString>& removed, const std::optional<QString>& added) {
    if (!FormStopList) return;
    FormStopList->followProject();
    QStringList lines = FormStopList->stopList.lines();
    if (removed) {
        const qsizetype at = lines.indexOf(*removed);
        if (at >= 0) lines.removeAt(at);
    }
    if (added) lines.append(*added);
    FormStopList->ChangeStopList(lines);
    showStopList();
}

void TFormI::showEvent(QShowEvent* event) {
    showStopList();
    QWidget::showEvent(event);
}

void TFormI::changeEvent(QEvent* event) {
    // The stop-list window may have changed the list while this one stood behind it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) showStopList();
    QWidget::changeEvent(event);
}

void TFormI::ButtonLoadLinksClick() {
    WB1->navigate(EditURL->text());
    // These turn on when navigation starts, before the page has loaded.
    MakeFiles->setEnabled(true);
    Downloadmanager1->setEnabled(true);
}

void TFormI::WB1DocumentComplete() {
    WB1->links([this](const QStringList& links) {
        showStopList();
        LB_url->clear();
        // The stop list is reread before filtering, so links added in the other window are left
        // out.
        LB_url->addItems(webpages::harvestLinks(links, texts(LB_stop)));
    });
}

void TFormI::MakeFilesClick() {
    const QString dir = FormDiziv ? FormDiziv->ProjectDir : QString();
    // Nothing is written without a project, or while another instance holds it.
    if (dir.isEmpty() || (FormDiziv && FormDiziv->projectHeldElsewhere())) return;
    const webpages::HarvestRun run = webpages::writeHarvestPages(dir, texts(LB_url), randomNumber);
    // Files that failed are reported in one message, with silence when none failed; the manager
    // opens either way.
    tellNotWritten(run.failed, run.reason);
    if (!FormM) return;
    FormM->DownloadDir = dir;
    FormM->show();
}

void TFormI::Downloadmanager1Click() {
    if (FormM) FormM->show();
}

void TFormI::ButtonTOstopClick() {
    const QListWidgetItem* link = LB_url->currentItem();
    if (!link) return;
    const QString text = link->text();
    // The visible lists change first; changeStopList then writes the stop list through its window
    // and refreshes LB_stop from it.
    insertSorted(LB_stop, text);
    deleteSelected(LB_url);
    changeStopList(std::nullopt, text);
}

void TFormI::ButtonTOlistClick() {
    const QListWidgetItem* entry = LB_stop->currentItem();
    if (!entry) return;
    const QString text = entry->text();
    insertSorted(LB_url, text);
    deleteSelected(LB_stop);
    changeStopList(text, std::nullopt);
}

void TFormI::Button1Click() {
    const QStringList kept = webpages::linksWithPrefix(texts(LB_url), EditURL1->text());
    LB_url->clear();
    LB_url->addItems(kept);
}

void TFormI::LB_urlClick() {
    if (const QListWidgetItem* link = LB_url->currentItem()) EditURL1->setText(link->text());
}

void TFormI::LB_stopClick() {
    if (const QListWidgetItem* entry = LB_stop->currentItem()) EditStopURL->setText(entry->text());
}

// While the user types in an edit field, its list is disabled so that the entry it will change
// cannot move. Escape re-enables the list without a change. Enter writes the text into the
// selected entry and, for the stop list, replaces the old entry in the stop-list window. Other
// keys return false and reach the field.
bool TFormI::editKey(QLineEdit* edit, QListWidget* list, int key) {
    if (key == Qt::Key_Escape) {
        list->setEnabled(true);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        list->setEnabled(true);
        if (QListWidgetItem* selected = list->currentItem()) {
            const QString old = selected->text();
            selected->setText(edit->text());
            if (list == LB_stop) changeStopList(old, edit->text());
        }
        return true;
    }
    list->setEnabled(false);
    return false;
}

bool TFormI::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are handled here; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == EditURL1) return editKey(EditURL1, LB_url, key);
    if (watched == EditStopURL) return editKey(EditStopURL, LB_stop, key);
    auto* list = qobject_cast<QListWidget*>(watched);
    // Delete on either list removes the current entry, but only a deletion from the stop list is
    // written back.
    if (list && key == Qt::Key_Delete && list->currentItem()) {
        const QString text = list->currentItem()->text();
        deleteSelected(list);
        if (list == LB_stop) changeStopList(text, std::nullopt);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
