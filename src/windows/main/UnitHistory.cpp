/*
 * Keeps a window with a list of node names. Clicking a row, or stepping with Up and Down, selects
 * that node in the main window's tree and runs the main window's click handler, so the view
 * follows. A name that no node still has is dropped from the list when it is chosen. On close, the
 * list is cut to the count that workspace::namesToKeep returns and saved to the project's
 * "history" file.
 */
#include "windows/main/UnitHistory.h"

#include "platform/Dialogs.h"
#include "platform/Screen.h"
#include "platform/WindowPlacement.h"
#include "textfiles/TextList.h"
#include "windows/main/UnitDiziv.h"
#include "workspace/ProjectFolder.h"
#include "workspace/TreeTools.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormHistory* FormHistory = nullptr;

TFormHistory::TFormHistory() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("История работы"));
    resize(260, 320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ListBoxH = new QListWidget(this);
    ListBoxH->setObjectName(QStringLiteral("ListBoxH"));
    // The filter sends key presses to ListBoxHKeyPress. The actions context menu shows "Delete the
    // line" on a right click.
    ListBoxH->installEventFilter(this);
    ListBoxH->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ListBoxH, &QListWidget::itemClicked, this, &TFormHistory::OpenEditor);
    auto* deleteLine = new QAction(QStringLiteral("Delete the line"), ListBoxH);
    deleteLine->setObjectName(QStringLiteral("dellNode"));
    connect(deleteLine, &QAction::triggered, this, &TFormHistory::dellNode);
    ListBoxH->addAction(deleteLine);
    layout->addWidget(ListBoxH, 1);

    auto* buttons = new QHBoxLayout();
    const auto button = [this, buttons](const QString& caption, void (TFormHistory::*handler)()) {
        auto* b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    ButtonUp = button(QStringLiteral("Up"), &TFormHistory::up);
    ButtonDown = button(QStringLiteral("Down"), &TFormHistory::down);
    ButtonClear = button(QStringLiteral("Clear"), &TFormHistory::clear);
    layout->addLayout(buttons);
    // Placement runs only after the widgets are built, so the frame size is known.
    FormCreate();
}

void TFormHistory::FormCreate() {
    // The window goes at the left edge, with its top at the main window's height less one, pulled
    // up so the frame fits on screen. With main height 600, screen 1080 and frame 340, the top is
    // min(599, 740) = 599. With main height 900 it is 740. Without a main window it is 0.
    const int below = FormDiziv ? FormDiziv->height() - 1 : 0;
    placeWindow(this, [below](QSize frame) { return QPoint(0, std::max(0, std::min(below, screenSize().height() - frame.height()))); });
}

// Shows the node as a click in the tree would, so that its file, its view and the category
// list all follow; a name that no node has any more leaves the list.
void TFormHistory::OpenEditor() {
    QListWidgetItem* item = ListBoxH->currentItem();
    // Choosing the node already shown does nothing, so Tree1Click is not run again.
    if (!item || !FormDiziv || item->text() == FormDiziv->CurrentNodeName) return;
    TreeControl* tree = FormDiziv->Tree1;
    QStringList texts;
    // Names are gathered in preorder, so the index that firstNodeNamed returns is the absolute
    // index nodeByAbsoluteIndex expects.
    for (const QTreeWidgetItem* node : tree->preorder()) texts.append(node->text(0));
    QTreeWidgetItem* node = tree->nodeByAbsoluteIndex(workspace::firstNodeNamed(texts, item->text()));
    if (!node) {
        delete item;
        return;
    }
    tree->setCurrentItem(node);
    // setCurrentItem alone only selects; Tree1Click makes the main window load the node as on a
    // click.
    FormDiziv->Tree1Click();
}

void TFormHistory::selectAndOpen(int row) {
    // An empty list returns first, because std::clamp with an upper bound of -1 below 0 is
    // undefined.
    if (ListBoxH->count() == 0) return;
    // Up on row 0 gives -1, which clamps to 0. Down with no selection (row -1) gives row 0.
    ListBoxH->setCurrentRow(std::clamp(row, 0, ListBoxH->count() - 1));
    OpenEditor();
}

void TFormHistory::up() { selectAndOpen(ListBoxH->currentRow() - 1); }

void TFormHistory::down() { selectAndOpen(ListBoxH->currentRow() + 1); }

void TFormHistory::clear() { ListBoxH->clear(); }

void TFormHistory::dellNode() { delete ListBoxH->currentItem(); }

void TFormHistory::ListBoxHKeyPress(int character) {
    if (character == 30) dellNode();
}

bool TFormHistory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBoxH && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty()) ListBoxHKeyPress(text.at(0).unicode());
    }
    // The base result is returned, so the list still handles the key itself.
    return QWidget::eventFilter(watched, event);
}

void TFormHistory::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void TFormHistory::FormClose() {
    QStringList names;
    for (int i = 0; i < ListBoxH->count(); ++i) names.append(ListBoxH->item(i)->text());
    const QStringList kept = workspace::namesToKeep(names);
    while (ListBoxH->count() > kept.size()) delete ListBoxH->takeItem(0);
    // Without a main window there is no project folder, so the trimmed list is not written.
    if (!FormDiziv) return;
    const QString file = workspace::workspaceFile(FormDiziv->ProjectDir, QStringLiteral("history"));
    QString error;
    if (!textfiles::saveTextList(file, kept, &error)) dialogs().showMessage(QStringLiteral("Could not save \"%1\": %2").arg(file, error));
}
