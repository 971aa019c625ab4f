/*
 * Lays out a search window with a label, a text field, a result list and a close button. Each key
 * release in the field searches the current layer's tree file, which is read from disk each time.
 * A click on a result makes that node current in the main tree and closes the window. Widgets are
 * placed by hand from the window size, and this is redone after every resize.
 */
#include "windows/main/UnitSearch.h"

#include "platform/Dialogs.h"
#include "platform/Screen.h"
#include "platform/WindowPlacement.h"
#include "textfiles/Files.h"
#include "textfiles/TreeText.h"
#include "windows/main/UnitDiziv.h"
#include "workspace/ProjectFolder.h"
#include "workspace/TreeTools.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

TFormSearch* FormSearch = nullptr;

TFormSearch::TFormSearch() : QWidget(nullptr, Qt::Window) {
    resize(360, 300);
    Label1 = new QLabel(QStringLiteral("Search form"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->installEventFilter(this);
    ListFind = new QListWidget(this);
    ListFind->setObjectName(QStringLiteral("ListFind"));
    connect(ListFind, &QListWidget::itemClicked, this, &TFormSearch::ListFindClick);
    Button3 = new QPushButton(this);
    Button3->setObjectName(QStringLiteral("Button3"));
    connect(Button3, &QPushButton::clicked, this, &TFormSearch::Button3Click);
    FormCreate();
}

void TFormSearch::FormCreate() {
    setWindowTitle(QStringLiteral("Search form"));
    Button3->setText(QStringLiteral("Close"));
    placeWindow(this, [](QSize frame) {
        const QSize screen = screenSize();
        // Centres the window horizontally. The vertical place is the free height divided by 4 and
        // then doubled in integer steps, e.g. a free height of 301 gives 301/4 = 75, then 150.
        return QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 4 * 2);
    });
    FormCanResize();
}

void TFormSearch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormCanResize();
}

void TFormSearch::FormCanResize() {
    // Controls span the width less 15 pixels but never less than 40. The list takes the height
    // left after 57 pixels above and 40 below, again at least 40. E.g. a 360x300 window gives a
    // list 345 wide and 203 high, with the button at y 265.
    const int inner = std::max(40, width() - 15);
    Label1->setGeometry(5, 5, inner, 20);
    Edit1->setGeometry(5, 28, inner, 24);
    const int listTop = 57;
    ListFind->setGeometry(5, listTop, inner, std::max(40, height() - listTop - 40));
    Button3->setGeometry(5, ListFind->y() + ListFind->height() + 5, inner, 28);
}

bool TFormSearch::eventFilter(QObject* watched, QEvent* event) {
    // The search runs on release, when the field already holds the typed key; the base result is
    // returned, so keys still reach the field.
    if (watched == Edit1 && event->type() == QEvent::KeyRelease) Find_the_key();
    return QWidget::eventFilter(watched, event);
}

void TFormSearch::Find_the_key() {
    // Old results are cleared even when the new key is empty or no main window exists, so the list
    // never shows results for other text.
    ListFind->clear();
    const QString key = workspace::searchKey(Edit1->text());
    if (key.isEmpty() || !FormDiziv) return;
    const QString treeFile = workspace::layerFile(FormDiziv->ProjectDir, FormDiziv->MenueFileName);
    if (treeFile.isEmpty() || !textfiles::fileExists(treeFile)) {
        dialogs().showMessage(QStringLiteral("File CURRENT MENUE not exists"));
        return;
    }
    const textfiles::ParsedTree tree = textfiles::parseTreeText(textfiles::readWholeFile(treeFile).value_or(QByteArray()));
    ListFind->addItems(workspace::searchTreeLines(tree.lines, key));
}

// The node is selected, not shown: the user shows it with Enter or a click.
void TFormSearch::ListFindClick() {
    const QListWidgetItem* item = ListFind->currentItem();
    if (!item || !FormDiziv) return;
    // searchResultIndex reads a node's absolute index back from the result text; if no node has
    // that index, nothing is selected, but the window still closes.
    if (QTreeWidgetItem* node = FormDiziv->Tree1->nodeByAbsoluteIndex(workspace::searchResultIndex(item->text())))
        FormDiziv->Tree1->setCurrentItem(node);
    close();
}

void TFormSearch::Button3Click() { close(); }
