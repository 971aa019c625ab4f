/*
 * Keeps an always-on-top window that shows the current project's stop list as editable text. Edits
 * flow from the text box into stopList line by line. The list is written on a click in the box, on
 * close, on destruction, after ChangeStopList, and before another project's list is loaded. A load
 * goes ahead only once the current list is saved, so unsaved lines of one project are never
 * replaced by another's.
 */
#include "web/UnitStopList.h"

#include "app/UnitDiziv.h"
#include "platform/Dialogs.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormStopList* FormStopList = nullptr;

namespace {

// With no main window, the project folder reads as empty.
QString projectDir() { return FormDiziv ? FormDiziv->ProjectDir : QString(); }

}  // namespace

TFormStopList::TFormStopList() : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Stop URL list"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MemoStop = new QPlainTextEdit(this);
    MemoStop->setObjectName(QStringLiteral("MemoStop"));
    MemoStop->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoStop->viewport()->installEventFilter(this);
    layout->addWidget(MemoStop);
    LoadStopList();
    // This is connected after the first load, and showing_ also keeps later fills from being read
    // back as edits.
    connect(MemoStop, &QPlainTextEdit::textChanged, this, &TFormStopList::MemoStopChange);
}

TFormStopList::~TFormStopList() { SaveStopList(); }

void TFormStopList::showLines() {
    // showing_ marks a fill made by the code, so MemoStopChange ignores the textChanged that
    // setPlainText emits.
    showing_ = true;
    MemoStop->setPlainText(stopList.lines().join(QLatin1Char('\n')));
    showing_ = false;
}

void TFormStopList::MemoStopChange() {
    if (showing_) return;
    const QString text = MemoStop->toPlainText();
    // An empty box gives an empty list rather than one empty line; any other text splits at each
    // newline.
    stopList.setLines(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
}

void TFormStopList::LoadStopList() {
    // If the current list cannot be written, the switch is abandoned and the unsaved lines stay
    // shown.
    if (!SaveStopList()) return;
    stopList.open(projectDir());
    showLines();
}

bool TFormStopList::SaveStopList() {
    if (stopList.save()) return true;
    dialogs().showMessage("Could not write " + webpages::StopList::fileName(stopList.folder()));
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
