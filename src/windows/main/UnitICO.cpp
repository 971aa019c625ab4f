/*
 * Builds a window of the tree's pictures, one list item per image index, and a click on one gives
 * the main tree's current node that picture. The chosen picture becomes the node's normal image,
 * and the picture twenty places on becomes its selected image. The layer's files are then
 * rewritten. Nothing happens while the main window does not exist, or while no node or no item is
 * current.
 */
#include "windows/main/UnitICO.h"

#include "platform/WindowPlacement.h"
#include "windows/main/UnitDiziv.h"

#include <QAction>
#include <QListWidget>
#include <QVBoxLayout>

TFormICO* FormICO = nullptr;

TFormICO::TFormICO() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Icons"));
    resize(450, 60);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    LV1 = new QListWidget(this);
    LV1->setObjectName(QStringLiteral("LV1"));
    LV1->setViewMode(QListView::IconMode);
    LV1->setMovement(QListView::Static);
    LV1->setResizeMode(QListView::Adjust);
    LV1->setIconSize(QSize(16, 16));
    LV1->setGridSize(QSize(22, 22));
    // The position of an item is the image index it gives.
    for (int i = 0; i < TreeControl::kImageCount; ++i) {
        auto* item = new QListWidgetItem(QIcon(TreeControl::image(i)), QString(), LV1);
        // The tooltip shows the index, so the user can tell which number a picture gives.
        item->setToolTip(QString::number(i));
    }
    connect(LV1, &QListWidget::itemClicked, this, &TFormICO::LV1Click);
    LV1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* close1 = new QAction(QStringLiteral("close"), LV1);
    close1->setObjectName(QStringLiteral("close1Click"));
    connect(close1, &QAction::triggered, this, &TFormICO::close1Click);
    LV1->addAction(close1);
    layout->addWidget(LV1);
    FormCreate();
}

void TFormICO::FormCreate() { placeWindow(this, QPoint(x(), 0)); }

void TFormICO::LV1Click() {
    if (!FormDiziv) return;
    TreeControl* tree = FormDiziv->Tree1;
    QTreeWidgetItem* node = tree->currentItem();
    const int position = LV1->currentRow();
    if (!node || position < 0) return;
    TreeControl::setImageIndex(node, position);
    // The selected image is the chosen one plus 20: picking the item at position 3 sets image 3
    // and selected image 23.
    TreeControl::setSelectedIndex(node, position + 20);
    // Repaints the visible tree so that the new picture appears at once.
    tree->viewport()->update();
    // Unlike the other tree commands, the chooser writes a tree of one node too.
    if (tree->count() > 0) FormDiziv->writeLayerFiles();
}

void TFormICO::close1Click() { close(); }
