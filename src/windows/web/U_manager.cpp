/*
 * Runs a download queue of page files paired with addresses through three slots, each with its own
 * hidden browser, progress bar and "Use" box. "Prepare list" fills the two lists from the project
 * folder. Each started slot takes the queue's head, fetches it, saves the source to its own temp
 * file when the page completes, merges that into the page file and takes the next head. A slot's
 * `loading` flag and page name decide whether a completion or a late save still counts, so
 * stopping or deleting sets them first. A one-minute timer closes the window and rebuilds the main
 * tree once the queue is empty.
 */
#include "windows/web/U_manager.h"

#include "windows/main/UnitDiziv.h"
#include "platform/Dialogs.h"
#include "platform/NamedAction.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"
#include "platform/WindowPlacement.h"
#include "windows/web/PageFiles.h"
#include "windows/web/UnitHtmlKategory.h"
#include "pages/DownloadQueue.h"
#include "pages/PageHeader.h"
#include "pages/PageMerge.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

TFormM* FormM = nullptr;

namespace {

// The end check runs once a minute, so the window can stay open up to 60 s after the last page was
// taken from the queue.
constexpr int kEndTimerInterval = 60000;

// Empty when the main window does not exist; B_PrepareClick then queues nothing.
QString projectDir() { return FormDiziv ? FormDiziv->ProjectDir : QString(); }

}  // namespace

TFormM::TFormM() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Download manager"));
    DownloadDir = projectDir();
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    using F = TFormM;
    namedAction(this, menus, "B_PrepareClick", "Prepare list", &F::B_PrepareClick);
    namedAction(this, menus, "StartDownloadClick", "Start Download", &F::StartDownloadClick);
    NStop1 = namedAction(this, menus, "NStop1", "Stop download", &F::StopDownloadClick);
    NStop1->setVisible(false);
    namedAction<F>(this, menus, "Close1", "Close", nullptr);
    namedAction(this, menus, "OneStepClick", "One step", &F::OneStepClick);

    PanelControl = new QWidget(this);
    PanelControl->setObjectName(QStringLiteral("PanelControl"));
    // Disabled until startRun, so the per-slot Load, Stop, Show and Use controls do nothing before
    // "Start Download" or "One step".
    PanelControl->setEnabled(false);
    layout->addWidget(PanelControl);
    auto* body = new QHBoxLayout();
    LB_files = new QListWidget(this);
    LB_files->setObjectName(QStringLiteral("LB_files"));
    LB_files->setToolTip(QStringLiteral("Files for download"));
    LB_files->setContextMenuPolicy(Qt::ActionsContextMenu);
    namedAction(this, LB_files, "DeleteFromDownloadClick", "Delete from download", &F::DeleteFromDownloadClick);
    namedAction(this, LB_files, "DeleteTaskFileClick", "Delete task file", &F::DeleteTaskFileClick);
    namedAction(this, LB_files, "ShowKategoryFormClick", "Show kategory form", &F::ShowKategoryFormClick);
    connect(LB_files, &QListWidget::itemClicked, this, &F::LB_filesClick);
    LB_URLs = new QListWidget(this);
    LB_URLs->setObjectName(QStringLiteral("LB_URLs"));
    // The addresses stay hidden; row k here belongs to row k of LB_files, and every removal takes
    // the same row from both lists.
    LB_URLs->hide();
    auto* browsers = new QWidget(this);
    new QVBoxLayout(browsers);
    browsers->layout()->setContentsMargins(0, 0, 0, 0);
    body->addWidget(LB_files, 2);
    body->addWidget(browsers, 3);
    layout->addLayout(body, 1);

    new QGridLayout(PanelControl);
    // Slots are numbered 1 to 3; their row in the control grid and the digit in their object names
    // and captions come from that number.
    for (int i = 0; i < 3; ++i) {
        slots_[i].number = i + 1;
        buildSlot(slots_[i], browsers);
    }
    // Only one browser is visible at a time, slot 1's first.
    showSlot(slots_[0]);
    setWindowTitle(QStringLiteral("Download manager"));
    // Wide enough for the pages' full paths beside a readable page.
    resize(900, 600);

    // Started only by startRun and stopped only by Timer1Timer.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kEndTimerInterval);
    connect(Timer1, &QTimer::timeout, this, &F::Timer1Timer);
}

TFormM::~TFormM() {
    // Closing the program leaves every page as it was: no slot merges any more.
    for (DownloadSlot& slot : slots_) stopSlot(slot);
}

void TFormM::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (visible) bringToFront(this);
}

// Builds one slot's row and browser: slot 2 gets "Load 2", "Stop 2", "Show 2", "Use 2" and its bar
// in row 1, columns 0 to 4, the bar's column stretching. The lambdas keep a reference to the slot,
// which holds because slots_ is a fixed array member that lives as long as the window.
void TFormM::buildSlot(DownloadSlot& slot, QWidget* browsers) {
    const QString n = QString::number(slot.number);
    auto* grid = static_cast<QGridLayout*>(PanelControl->layout());
    const int row = slot.number - 1;
    const auto button = [&](const QString& name, const QString& caption, int column) {
        auto* b = new QPushButton(caption + n, PanelControl);
        b->setObjectName(name);
        grid->addWidget(b, row, column);
        return b;
    };
    connect(button("Down" + n, "Load ", 0), &QPushButton::clicked, this, [this, &slot] { startSlot(slot); });
    connect(button("ButtonStop" + n, "Stop ", 1), &QPushButton::clicked, this, [this, &slot] { stopSlot(slot); });
    connect(button(slot.number == 1 ? QStringLiteral("ButtonSow1") : "ButtonShow" + n, "Show ", 2), &QPushButton::clicked, this,
            [this, &slot] { showSlot(slot); });
    slot.use = new QCheckBox("Use " + n, PanelControl);
    slot.use->setObjectName("CheckBox" + n);
    slot.use->setChecked(true);
    grid->addWidget(slot.use, row, 3);
    // The user's click only: "One step" sets the boxes without starting anything.
    connect(slot.use, &QCheckBox::clicked, this, [this, &slot](bool checked) {
        if (checked) startSlot(slot);
    });
    slot.bar = new QProgressBar(PanelControl);
    slot.bar->setObjectName("ProgressBar" + n);
    // The browser reports progress as a percent, shown as it comes.
    slot.bar->setRange(0, 100);
    slot.bar->setValue(0);
    grid->addWidget(slot.bar, row, 4);
    grid->setColumnStretch(4, 1);

    slot.browser = createBrowser(browsers);
    slot.browser->view()->setObjectName("WB" + n);
    slot.browser->setPopupMenu(nullptr);
    browsers->layout()->addWidget(slot.browser->view());
    slot.browser->onProgress([&slot](int percent) { slot.bar->setValue(percent); });
    slot.browser->onCompleted([this, &slot](const NavigationResult& result) { DocumentComplete(slot, result); });
    // Each slot saves into its own temp file, "download1.html" to "download3.html", so two slots
    // finishing together never write the same file.
    slot.SlotTempName = "download" + n + ".html";
}

// Takes queue heads until one can be fetched or the slot's box is cleared. Each head leaves both
// lists before the fetch, so no other slot takes it. An empty address ends the slot's run there,
// that entry already dropped; an address that downloadAddress turns into an empty URL is skipped
// and the next head tried. Only a started fetch leaves `loading` true.
void TFormM::startSlot(DownloadSlot& slot) {
    // An unchecked "Use" box keeps the slot from taking more, which is how "One step" limits each
    // slot to one fetch.
    while (LB_URLs->count() > 0 && slot.use->isChecked()) {
        slot.SlotURL = webpages::trimBlanks(LB_URLs->item(0)->text());
        slot.SlotPageFile = LB_files->item(0)->text();
        delete LB_URLs->takeItem(0);
        delete LB_files->takeItem(0);
        slot.loading = false;
        if (slot.SlotURL.isEmpty()) return;
        const QUrl url = webpages::downloadAddress(slot.SlotURL);
        if (url.isEmpty()) continue;
        slot.loading = true;
        slot.bar->setValue(0);
        slot.browser->fetch(url.toString(QUrl::FullyEncoded), webpages::kMaxSourceBytes);
        return;
    }
}

// `loading` is cleared before the stop, so any completion the stop still brings is ignored by
// DocumentComplete; the page the slot held is not put back in the queue.
void TFormM::stopSlot(DownloadSlot& slot) {
    slot.loading = false;
    slot.browser->stop();
}

// The title shows the slot's number and current address, e.g. "#2 " and slot 2's address; only
// that slot's browser is made visible.
void TFormM::showSlot(const DownloadSlot& shown) {
    setWindowTitle('#' + QString::number(shown.number) + ' ' + shown.SlotURL);
    for (const DownloadSlot& slot : slots_) slot.browser->view()->setVisible(&slot == &shown);
}

// Called after the slots have started, also with an empty queue; the timer then closes the window
// on its first tick.
void TFormM::startRun() {
    PanelControl->setEnabled(true);
    NStop1->setVisible(true);
    Timer1->start();
}

void TFormM::StartDownloadClick() {
    for (DownloadSlot& slot : slots_) {
        if (slot.use->isChecked()) startSlot(slot);
    }
    startRun();
}

// The boxes are checked before starting, since startSlot takes nothing for an unchecked slot, and
// cleared afterwards, so a slot whose fetch completes or fails takes no further head: each slot
// fetches at most one page. setChecked emits no click, so no slot is started twice.
void TFormM::OneStepClick() {
    for (DownloadSlot& slot : slots_) slot.use->setChecked(true);
    for (DownloadSlot& slot : slots_) startSlot(slot);
    startRun();
    for (DownloadSlot& slot : slots_) slot.use->setChecked(false);
}

// Slots are stopped first, so the blank page each browser then loads is not taken for a finished
// download; the queue is kept.
void TFormM::StopDownloadClick() {
    for (DownloadSlot& slot : slots_) stopSlot(slot);
    for (DownloadSlot& slot : slots_) slot.browser->navigate(QStringLiteral("about:blank"));
}

// Ignores completions of a slot that is not loading. A failed navigation drops that page and takes
// the next head. A successful one saves the source asynchronously; the callback merges only if the
// slot still loads the same page, removes the temp file either way and, while still current, takes
// the next head.
void TFormM::DocumentComplete(DownloadSlot& slot, const NavigationResult& result) {
    if (!slot.loading) return;
    if (!result.ok) {
        slot.loading = false;
        startSlot(slot);
        return;
    }
    // The "temp/" folder is created when needed, and any earlier copy of the slot's temp file is
    // removed before the save writes it.
    textfiles::createFolder(DownloadDir + "temp/");
    const QString tempFile = DownloadDir + "temp/" + slot.SlotTempName;
    textfiles::removeFile(tempFile);
    const QString page = slot.SlotPageFile;
    // `page` is captured by value so the callback can compare it with the page the slot holds when
    // the save finishes.
    slot.browser->saveSource(tempFile, [this, &slot, page, tempFile, result](const SavedSource& saved) {
        // A slot stopped or sent elsewhere meanwhile leaves the page as it was.
        const bool current = slot.loading && slot.SlotPageFile == page;
        if (current && saved.result == SavedSource::Failed)
            dialogs().showMessage(saved.reason.isEmpty() ? QStringLiteral("Fail to save HTML source")
                                                         : QStringLiteral("Fail to save HTML source: %1").arg(saved.reason));
        if (current && saved.result == SavedSource::Saved) mergeSource(slot, tempFile, saved.charset, result.finalUrl);
        textfiles::removeFile(tempFile);
        if (!current) return;
        slot.loading = false;
        startSlot(slot);
    });
}

// Reads the saved source and the page file, converts the bytes and charset to their stored form,
// and hands the parsed lines, final address, charset, date line and whether this is slot 1 to
// mergedPage. Nothing is written when either file can't be read or mergedPage gives no result.
void TFormM::mergeSource(const DownloadSlot& slot, const QString& tempFile, const QString& charset, const QUrl& finalUrl) {
    const std::optional<QByteArray> bytes = textfiles::readWholeFile(tempFile);
    if (!bytes) return dialogs().showMessage(QStringLiteral("Fail to save HTML source"));
    const std::optional<QStringList> page = readTextListOrTell(slot.SlotPageFile);
    if (!page) return;
    const webpages::StorableSource source = webpages::storableSource(*bytes, charset);
    const webpages::Download download{textfiles::parseTextList(source.bytes), finalUrl.toString(QUrl::FullyEncoded),
                                      source.charset, dateLine(slot), slot.number == 1};
    if (const std::optional<QStringList> merged = webpages::mergedPage(*page, download)) saveTextListOrTell(slot.SlotPageFile, *merged);
}

// Date in the system locale's short format, time in its long format; slot 1's line is built by
// dataTimeLine, the other slots' by dateTimeLine.
QString TFormM::dateLine(const DownloadSlot& slot) const {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    // The value stands between double quotes in slot 1's line.
    const QString date = locale.toString(now.date(), QLocale::ShortFormat).remove(QLatin1Char('"'));
    const QString time = locale.toString(now.time(), QLocale::LongFormat).remove(QLatin1Char('"'));
    return slot.number == 1 ? webpages::dataTimeLine(date, time) : webpages::dateTimeLine(date, time);
}

// Rebuilds the queue from scratch: rereads the project folder, hides "Stop download", clears both
// lists and passes the page files slots are loading now to prepareDownloadQueue. Each reported
// error is appended to its page; each queued item adds one row to both lists, keeping them paired.
void TFormM::B_PrepareClick() {
    DownloadDir = projectDir();
    NStop1->setVisible(false);
    LB_files->clear();
    LB_URLs->clear();
    if (DownloadDir.isEmpty()) return;
    QSet<QString> loading;
    for (const DownloadSlot& slot : slots_) {
        if (slot.loading) loading.insert(slot.SlotPageFile);
    }
    const webpages::PreparedQueue queue = webpages::prepareDownloadQueue(DownloadDir, loading);
    for (const auto& [page, message] : queue.errors) WriteError(page, message);
    for (const webpages::QueueItem& entry : queue.items) {
        LB_files->addItem(entry.pageFile);
        LB_URLs->addItem(entry.url);
    }
}

// A page that no longer exists gets no error line and is not created anew.
void TFormM::WriteError(const QString& fileName, const QString& message) {
    if (!textfiles::fileExists(fileName)) return;
    std::optional<QStringList> lines = readTextListOrTell(fileName);
    if (!lines) return;
    lines->append(webpages::errorLine(message));
    saveTextListOrTell(fileName, *lines);
}

void TFormM::EmptyQueue() {
    LB_files->clear();
    LB_URLs->clear();
}

// The same row leaves both lists so that every remaining row still pairs a page with its own
// address.
void TFormM::DeleteFromDownloadClick() {
    const int row = LB_files->currentRow();
    if (row < 0) return;
    delete LB_files->takeItem(row);
    delete LB_URLs->takeItem(row);
}

// After confirmation, closes the category window, deletes the selected page file, stops any slot
// loading it, rebuilds the queue and selects the row above: deleting row 3 selects row 2, deleting
// row 0 leaves no row selected.
void TFormM::DeleteTaskFileClick() {
    const int row = LB_files->currentRow();
    if (row < 0) return;
    if (!dialogs().confirm(QStringLiteral("Delete file?"), Dialogs::Buttons::OkCancel)) return;
    closeCategoryWindow();
    const QString page = LB_files->item(row)->text();
    // A page already gone is as good as deleted.
    if (QString reason; !textfiles::removeFile(page, &reason) && textfiles::fileExists(page))
        return dialogs().showMessage(QStringLiteral("Could not delete \"%1\": %2").arg(page, reason));
    // No merge may write the deleted page anew.
    for (DownloadSlot& slot : slots_) {
        if (slot.loading && slot.SlotPageFile == page) stopSlot(slot);
    }
    B_PrepareClick();
    LB_files->setCurrentRow(row - 1);
}

// Closing the category window first makes it reopen with the node set here: the selected page and
// its node name within the project become the main window's current node.
void TFormM::ShowKategoryFormClick() {
    closeCategoryWindow();
    const QListWidgetItem* entry = LB_files->currentItem();
    if (!entry || !FormDiziv || !FormHTMLKategory) return;
    FormDiziv->CurrentNodeFile = entry->text();
    FormDiziv->CurrentNodeName = webpages::kategoryNodeName(FormDiziv->ProjectDir, entry->text());
    FormHTMLKategory->show();
}

// Keeps the address list's row on the clicked page, and the category window follows the click only
// while it is open.
void TFormM::LB_filesClick() {
    LB_URLs->setCurrentRow(LB_files->currentRow());
    if (FormHTMLKategory && FormHTMLKategory->isVisible()) ShowKategoryFormClick();
}

// While any page is queued nothing happens; once the queue is empty the timer stops itself, the
// main window rebuilds its tree and this window closes.
void TFormM::Timer1Timer() {
    if (LB_files->count() > 0) return;
    Timer1->stop();
    if (FormDiziv) FormDiziv->Tree_prog();
    close();
}

void TFormM::closeCategoryWindow() {
    if (FormHTMLKategory) FormHTMLKategory->close();
}

// Activating the manager closes the category window, as closing the manager does.
void TFormM::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) closeCategoryWindow();
    QWidget::changeEvent(event);
}

void TFormM::closeEvent(QCloseEvent* event) {
    closeCategoryWindow();
    QWidget::closeEvent(event);
}
