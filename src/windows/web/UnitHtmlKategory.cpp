/*
 * Keeps the header lines of the main window's current node page in an editable list and writes
 * them back into that page. LoadHTMLList reads the header from the page chosen by the category
 * page order and records it in shownHeader_, together with the project folder and node it came
 * from. Edits, menu commands and keys change the list and set the global KategoryChanged flag.
 * HTMLSave merges the list into the whole page file; it runs on destruction, on close, on
 * activation and before commands that reread the page. Activation reloads the list when the main
 * window moved to another node, or when the page's header changed on disk while nothing here is
 * pending.
 */
#include "windows/web/UnitHtmlKategory.h"

#include "pages/PageHeader.h"
#include "platform/NamedAction.h"
#include "platform/Screen.h"
#include "platform/WindowPlacement.h"
#include "textfiles/TextList.h"
#include "windows/main/UnitDiziv.h"
#include "windows/web/PageFiles.h"
#include "windows/web/UnitStopList.h"
#include "workspace/NodeFiles.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

TFormHTMLKategory* FormHTMLKategory = nullptr;
// Cleared by LoadHTMLList and by a successful HTMLSave; set by each edit of the list (added,
// deleted, edited or twin-removed lines).
bool KategoryChanged = false;
QString PageSourceUrl;

namespace {

// The node's page the category window reads: empty when it has none.
QString shownPage(const QString& projectDir, const QString& nodeName) {
    // An empty result stands for "no page"; kategoryPage and headerOf both test for it.
    return workspace::lastNodeFile(projectDir, nodeName, webpages::kCategoryPageOrder);
}

// The node's page as the category window writes it.
QString kategoryPage(const QString& projectDir, const QString& nodeName) {
    // An existing page is written in place; when there is none, a new file with the new-category
    // extension is named, so the header still gets a file.
    const QString file = shownPage(projectDir, nodeName);
    return file.isEmpty() ? workspace::nodeFile(projectDir, nodeName, webpages::kNewCategoryPageExtension) : file;
}

// An empty path gives an empty header instead of being read.
QStringList headerOf(const QString& page) {
    return page.isEmpty() ? QStringList() : webpages::headerBlock(textfiles::loadTextList(page));
}

}  // namespace

TFormHTMLKategory::TFormHTMLKategory() : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("File category form"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PanelKategory = new QWidget(this);
    PanelKategory->setObjectName(QStringLiteral("PanelKategory"));
    outer->addWidget(PanelKategory);
    auto* layout = new QVBoxLayout(PanelKategory);
    layout->addWidget(new QLabel(QStringLiteral("File kategory"), PanelKategory));
    ListKategory = new QListWidget(PanelKategory);
    ListKategory->setObjectName(QStringLiteral("ListKategory"));
    // Key presses of the list and of the edit box reach eventFilter, which routes them to the two
    // KeyDown handlers.
    ListKategory->installEventFilter(this);
    // The popup's actions are added to the list below, so right-clicking the list shows them as
    // its context menu.
    ListKategory->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ListKategory, &QListWidget::itemDoubleClicked, this, &TFormHTMLKategory::ListKategoryDblClick);
    layout->addWidget(ListKategory, 1);
    auto* bottom = new QHBoxLayout();
    LabelKategory1 = new QLabel(QStringLiteral("Edit"), PanelKategory);
    EditKategory = new QLineEdit(PanelKategory);
    EditKategory->setObjectName(QStringLiteral("EditKategory"));
    EditKategory->installEventFilter(this);
    bottom->addWidget(LabelKategory1);
    bottom->addWidget(EditKategory);
    bottom->addStretch();
    layout->addLayout(bottom);

    PopupMenuKategory = new QMenu(this);
    PopupMenuKategory->setObjectName(QStringLiteral("PopupMenuKategory"));
    using F = TFormHTMLKategory;
    const auto item = [this](const QString& name, const QString& caption, void (F::*handler)()) {
        return namedAction(this, PopupMenuKategory, name, caption, handler);
    };
    item("DownloadAllURLsClick", "Download all URLs", &F::DownloadAllURLsClick);
    item("AddUserDescriptionClick", "Add \"UserDescription\"", &F::AddUserDescriptionClick);
    item("AddUserKeywordsClick", "Add \"User Key words\"", &F::AddUserKeywordsClick);
    item("ReLoad1Click", "ReLoad page", &F::ReLoad1Click);
    // The action is kept in the menu but hidden, so the popup never offers it.
    item("UserKategoryClick", "User kategory", &F::UserKategoryClick)->setVisible(false);
    item("StopListClick", "Stop list", &F::StopListClick);
    PopupMenuKategory->addSeparator();
    item("DeleteItemClick", "Delete item", &F::DeleteItemClick);
    item("HidePageClick", "Hide page", &F::HidePageClick);
    item("TreeKategoryClick", "TreeKategory", &F::TreeKategoryClick);
    ListKategory->addActions(PopupMenuKategory->actions());

    EditKategory->clear();
    // The edit box is enabled only while an item double-clicked in the list is being edited.
    EditKategory->setEnabled(false);
    // Centred horizontally, keeping the window's current top; e.g. a 1920-wide screen and a
    // 400-wide frame put the left edge at 760.
    placeWindow(this, [this](QSize frame) { return QPoint((screenSize().width() - frame.width()) / 2, y()); });
    fitEditBox();
}

// Pending edits are written when the window is destroyed as well as when it closes.
TFormHTMLKategory::~TFormHTMLKategory() { HTMLSave(); }

QStringList TFormHTMLKategory::items() const {
    QStringList lines;
    for (int i = 0; i < ListKategory->count(); ++i) lines.append(ListKategory->item(i)->text());
    return lines;
}

void TFormHTMLKategory::setItems(const QStringList& lines) {
    ListKategory->clear();
    ListKategory->addItems(lines);
}

void TFormHTMLKategory::LoadHTMLList() {
    ListKategory->clear();
    EditKategory->clear();
    stopEditing();
    // The flag is cleared without saving, so unsaved edits of the previous page would be dropped;
    // refreshOnActivation and TreeKategoryClick therefore call HTMLSave first.
    KategoryChanged = false;
    PageSourceUrl.clear();
    listDir_.clear();
    listNode_.clear();
    shownHeader_.remember(QString(), {});
    // A return here leaves an empty list bound to no node, which HTMLSave then skips.
    if (!FormDiziv || FormDiziv->CurrentNodeFile.isEmpty() || FormDiziv->CurrentNodeName.isEmpty()) return;
    listDir_ = FormDiziv->ProjectDir;
    listNode_ = FormDiziv->CurrentNodeName;
    setWindowTitle(listNode_);
    const QString file = shownPage(listDir_, listNode_);
    const QStringList header = headerOf(file);
    ListKategory->addItems(header);
    // Taken from the header just read, so StopListClick adds this page's address.
    PageSourceUrl = webpages::pageSourceUrl(header);
    shownHeader_.remember(file, header);
}

void TFormHTMLKategory::HTMLSave() {
    if (!KategoryChanged || listNode_.isEmpty()) return;
    const QString file = kategoryPage(listDir_, listNode_);
    if (file.isEmpty()) return;
    // A page that cannot be read whole is not replaced by its header alone.
    const std::optional<QStringList> old = readTextListOrTell(file);
    if (!old) return;
    // The list replaces the header block of the page read whole, and the rest of the page is kept.
    const QStringList written = webpages::withHeader(items(), *old);
    if (!saveTextListOrTell(file, written)) return;
    // Cleared only after a successful write, so a failed save is tried again at the next trigger;
    // the header as written becomes the remembered one, so activation does not take it for a
    // change on disk.
    KategoryChanged = false;
    shownHeader_.remember(file, webpages::headerBlock(written));
}

void TFormHTMLKategory::pageMoved(const QString& fromDir, const QString& nodeName, const QString& toDir) {
    // Only the folder changes; the list and its flag stay, so a pending save lands in the moved
    // page.
    if (listDir_ == fromDir && listNode_ == nodeName) listDir_ = toDir;
}

void TFormHTMLKategory::Dubli() {
    const QStringList lines = webpages::withoutTwins(items());
    // Items are compared by count: the list is replaced and marked changed only when withoutTwins
    // removed something.
    if (lines.size() == ListKategory->count()) return;
    setItems(lines);
    KategoryChanged = true;
}

void TFormHTMLKategory::addLine(const QString& line) {
    // With no row selected, DeleteItemClick and a double click do nothing until the user picks a
    // row again.
    ListKategory->clearSelection();
    ListKategory->addItem(line);
    KategoryChanged = true;
    // The new line is last, so when an earlier item has the same first 30 characters, Dubli
    // removes the new line again.
    Dubli();
}

void TFormHTMLKategory::DownloadAllURLsClick() {
    if (FormDiziv) FormDiziv->DownloadAllurls1Click();
}

void TFormHTMLKategory::AddUserDescriptionClick() { addLine(webpages::kUserDescriptionLine); }

void TFormHTMLKategory::AddUserKeywordsClick() { addLine(webpages::kUserKeywordsLine); }

void TFormHTMLKategory::ReLoad1Click() {
    addLine(webpages::kDownloadPageLine);
    // Saved at once, so the page file carries the download line without waiting for close or
    // activation.
    HTMLSave();
}

void TFormHTMLKategory::UserKategoryClick() { addLine(webpages::kUserCategoryLine); }

void TFormHTMLKategory::StopListClick() {
    addLine(webpages::kStopListLine);
    if (!FormStopList) return;
    // Reloading first writes the stop list's own pending changes and follows the current project;
    // ChangeStopList then shows the list with this page's address appended and writes it.
    FormStopList->LoadStopList();
    FormStopList->ChangeStopList(FormStopList->stopList.lines() + QStringList{PageSourceUrl});
}

void TFormHTMLKategory::DeleteItemClick() {
    const int row = ListKategory->currentRow();
    // A current row that is not selected (for instance after addLine) is left alone.
    if (row < 0 || !ListKategory->currentItem()->isSelected()) return;
    delete ListKategory->takeItem(row);
    KategoryChanged = true;
}

void TFormHTMLKategory::HidePageClick() {
    addLine(webpages::kHidePageLine);
    QStringList lines = items();
    // A hidden page keeps no download line: every one is removed after the hide line is added, and
    // the result is saved at once.
    lines.removeAll(webpages::kDownloadPageLine);
    setItems(lines);
    HTMLSave();
}

void TFormHTMLKategory::TreeKategoryClick() {
    // The tree path is written into the page file, so pending edits go there first.
    HTMLSave();
    if (FormDiziv) FormDiziv->LoadTreeKategory();
    // The main window's tree command changes the page file, so the list is read from it again.
    LoadHTMLList();
}

void TFormHTMLKategory::ListKategoryDblClick() {
    QListWidgetItem* selected = ListKategory->currentItem();
    if (!selected || !selected->isSelected()) return;
    // The list is disabled while editing, so the current item cannot change before Enter writes
    // the text back into it.
    ListKategory->setEnabled(false);
    EditKategory->setEnabled(true);
    EditKategory->setText(selected->text());
    EditKategory->setFocus();
}

void TFormHTMLKategory::stopEditing() {
    ListKategory->setEnabled(true);
    EditKategory->setEnabled(false);
}

void TFormHTMLKategory::EditKategoryKeyDown(int key) {
    // Escape drops the typed text and leaves the item unchanged.
    if (key == Qt::Key_Escape) {
        stopEditing();
        EditKategory->clear();
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    stopEditing();
    if (QListWidgetItem* selected = ListKategory->currentItem()) {
        selected->setText(EditKategory->text());
        KategoryChanged = true;
    }
    ListKategory->setFocus();
}

void TFormHTMLKategory::ListKategoryKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ControlModifier) {
        // Ctrl+R acts as the "ReLoad page" menu command and Ctrl+T hands over to the main window;
        // other Ctrl keys do nothing, and Delete counts only without Ctrl.
        if (key == Qt::Key_R) ReLoad1Click();
        if (key == Qt::Key_T && FormDiziv) FormDiziv->ButtonTXT();
        return;
    }
    if (key == Qt::Key_Delete) DeleteItemClick();
}

bool TFormHTMLKategory::showsCurrentPage() const {
    const bool currentPage = FormDiziv && !FormDiziv->CurrentNodeFile.isEmpty() && !FormDiziv->CurrentNodeName.isEmpty();
    // With no current page in the main window, the list counts as current only when it is bound to
    // no node; otherwise both folder and node must match.
    if (!currentPage) return listNode_.isEmpty();
    return listDir_ == FormDiziv->ProjectDir && listNode_ == FormDiziv->CurrentNodeName;
}

void TFormHTMLKategory::refreshOnActivation() {
    // Saving comes before the comparison, so switching node keeps the edits of the page being
    // left.
    HTMLSave();
    if (!showsCurrentPage()) {
        LoadHTMLList();
        return;
    }
    if (listNode_.isEmpty()) return;
    const QString file = shownPage(listDir_, listNode_);
    // The third argument says whether something here is unsaved (changed items or an open edit
    // box); with it and the header now on disk, takesAnew decides whether the list is read again.
    if (shownHeader_.takesAnew(file, headerOf(file), KategoryChanged || EditKategory->isEnabled())) LoadHTMLList();
}

void TFormHTMLKategory::changeEvent(QEvent* event) {
    // Only gaining activation triggers the refresh, not losing it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) refreshOnActivation();
    QWidget::changeEvent(event);
}

void TFormHTMLKategory::closeEvent(QCloseEvent* event) {
    HTMLSave();
    event->accept();
}

void TFormHTMLKategory::fitEditBox() {
    // The width leaves room for the label and a 40-pixel margin, never below 40; e.g. a 400-wide
    // window and a 50-wide label give 310.
    EditKategory->setFixedWidth(std::max(40, width() - LabelKategory1->sizeHint().width() - 40));
}

void TFormHTMLKategory::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitEditBox();
}

void TFormHTMLKategory::mousePressEvent(QMouseEvent* event) {
    // A click on the window itself drops twins, e.g. after an edit made two items match in their
    // first 30 characters.
    Dubli();
    QWidget::mousePressEvent(event);
}

bool TFormHTMLKategory::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == ListKategory) ListKategoryKeyDown(key->key(), key->modifiers());
        if (watched == EditKategory) {
            EditKategoryKeyDown(key->key());
            // Enter and Escape are consumed, so the edit box does not act on them as well; other
            // keys reach it.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) return true;
        }
    }
    // A double click in the edit box commits the text as Enter does.
    if (watched == EditKategory && event->type() == QEvent::MouseButtonDblClick) EditKategoryKeyDown(Qt::Key_Return);
    return QWidget::eventFilter(watched, event);
}
