/*
 * Shows the main window's project stop list in a plain-text memo and keeps the two in step. Typing
 * copies the memo's lines into stopList. showLines copies stopList into the memo under the
 * showing_ guard, so the fill is not read back as typing. Pending changes are written on close, on
 * destruction, on a mouse press in the memo and before another project's list is opened. Showing
 * the window reopens the list when the main window's project changed.
 */
#include "windows/web/UnitStopList.h"

#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "windows/main/UnitDiziv.h"
#include "windows/web/PageFiles.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

TFormStopList* FormStopList = nullptr;

namespace {

QString projectDir() { return FormDiziv ? FormDiziv->ProjectDir : QString(); }

}  // namespace

TFormStopList::TFormStopList() : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Stop URL list"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MemoStop = new QPlainTextEdit(this);
    MemoStop->setObjectName(QStringLiteral("MemoStop"));
    MemoStop->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Mouse presses land on the viewport, not on the memo itself, so the filter watches the
    // viewport.
    MemoStop->viewport()->installEventFilter(this);
    layout->addWidget(MemoStop);
    // The first fill happens before textChanged is connected.
    LoadStopList();
    connect(MemoStop, &QPlainTextEdit::textChanged, this, &TFormStopList::MemoStopChange);
}

TFormStopList::~TFormStopList() { SaveStopList(); }

void TFormStopList::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (visible) bringToFront(this);
}

void TFormStopList::showLines() {
    // While the guard is set, MemoStopChange ignores the text being put into the memo.
    showing_ = true;
    MemoStop->setPlainText(stopList.lines().join(QLatin1Char('\n')));
    showing_ = false;
}

// The lines as they stand in the memo: its plain text would turn a no-break space into a
// blank.
void TFormStopList::MemoStopChange() {
    if (showing_) return;
    const QTextDocument* document = MemoStop->document();
    QStringList lines;
    // An empty document gives no lines instead of one empty line.
    if (!document->isEmpty()) {
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) lines.append(block.text());
    }
    stopList.setLines(lines);
}

void TFormStopList::LoadStopList() {
    // When pending changes cannot be written, the old list stays open and shown instead of being
    // replaced and lost.
    if (!SaveStopList()) return;
    stopList.open(projectDir());
    showLines();
}

bool TFormStopList::SaveStopList() {
    QString reason;
    if (stopList.save(&reason)) return true;
    tellNotWritten({webpages::StopList::fileName(stopList.folder())}, reason);
    return false;
}

void TFormStopList::ChangeStopList(const QStringList& lines) {
    stopList.setLines(lines);
    showLines();
    SaveStopList();
}

void TFormStopList::followProject() {
    if (stopList.folder() != projectDir()) LoadStopList();
}

void TFormStopList::showEvent(QShowEvent* event) {
    followProject();
    QWidget::showEvent(event);
}

void TFormStopList::closeEvent(QCloseEvent* event) {
    SaveStopList();
    event->accept();
}

bool TFormStopList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MemoStop->viewport() && event->type() == QEvent::MouseButtonPress) SaveStopList();
    return QWidget::eventFilter(watched, event);
}
