/*
 * A one-column tree widget built from indented tree lines and written back as them. Each node
 * holds an image index and a selected-image index in its item data, and its icon is drawn from
 * both. A pre-order list and a position map, rebuilt lazily after any model change, give nodes by
 * absolute index. Drags carry the current node and record their source tree in a static pointer.
 * Drops only emit signals and leave the move to the window.
 */
#include "platform/TreeControl.h"

#include "textfiles/Files.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPointer>
#include <QTreeWidgetItemIterator>

#include <utility>

namespace {

// Column-0 roles for the two image indexes; setting either one rebuilds the icon from both.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedRole = Qt::UserRole + 2;

// One drag loop for all trees; when it is set, startDrag hands it the drag instead of calling
// exec.
TreeControl::DragLoop& dragLoop() {
    static TreeControl::DragLoop loop;
    return loop;
}

// The tree whose node is being dragged; a drop finds the node there.
QPointer<TreeControl>& dragSource() {
    static QPointer<TreeControl> source;
    return source;
}

// Twenty pictures in two rows: a coloured page or folder shape for each of 20 colours, the
// second row (index + 20, the selected images) drawn filled.
QPixmap drawImage(int index) {
    static const QColor colours[20] = {
        {120, 120, 120}, {200, 160, 40}, {40, 120, 200}, {60, 160, 60}, {200, 60, 60},   {150, 80, 180}, {0, 150, 150},
        {220, 120, 0},   {90, 90, 200},  {160, 120, 70}, {230, 80, 160}, {100, 170, 220}, {120, 60, 40}, {20, 100, 60},
        {180, 40, 100},  {80, 80, 80},   {240, 200, 0},  {0, 90, 160},   {140, 180, 40},  {200, 100, 100}};
    // Indexes 20 and up draw the filled form of colour index % 20. Even indexes draw a rounded
    // page and odd ones a plain rectangle.
    const bool selected = index >= 20;
    const QColor colour = colours[index % 20];
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(selected ? colour : colour.lighter(170));
    if (index % 2 == 0)
        painter.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 2, 2);
    else
        painter.drawRect(QRectF(1.5, 3.5, 13, 10));
    painter.setPen(selected ? Qt::white : colour.darker(150));
    painter.drawLine(QPointF(5, 6.5), QPointF(11, 6.5));
    painter.drawLine(QPointF(5, 9.5), QPointF(11, 9.5));
    return pixmap;
}

void applyIcon(QTreeWidgetItem* item) {
    QIcon icon;
    const QPixmap normal = TreeControl::image(TreeControl::imageIndex(item));
    const QPixmap selected = TreeControl::image(TreeControl::selectedIndex(item));
    if (!normal.isNull()) icon.addPixmap(normal, QIcon::Normal);
    if (!selected.isNull()) icon.addPixmap(selected, QIcon::Selected);
    item->setIcon(0, icon);
}

QTreeWidgetItem* newNode(const QString& text, int image = 0, int selected = 0) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedRole, selected);
    applyIcon(item);
    return item;
}

}  // namespace

TreeControl::TreeControl(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    header()->hide();
    setIndentation(19);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The pre-order is kept until the tree's shape changes, so that a command walking every
    // node by index stays linear.
    const auto forget = [this] { orderKnown_ = false; };
    connect(model(), &QAbstractItemModel::rowsInserted, this, forget);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, forget);
    connect(model(), &QAbstractItemModel::rowsMoved, this, forget);
    connect(model(), &QAbstractItemModel::modelReset, this, forget);
    connect(model(), &QAbstractItemModel::layoutChanged, this, forget);
}

// The view's destructor still clears its model, which would tell a control already gone.
TreeControl::~TreeControl() { model()->disconnect(this); }

// Walks every item in pre-order and records the list and each item's position in it. It returns at
// once until a model signal clears orderKnown_.
void TreeControl::knowOrder() const {
    if (orderKnown_) return;
    order_.clear();
    positions_.clear();
    for (QTreeWidgetItemIterator it(const_cast<TreeControl*>(this)); *it; ++it) {
        positions_.insert(*it, static_cast<int>(order_.size()));
        order_.push_back(*it);
    }
    orderKnown_ = true;
}

bool TreeControl::isWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
    for (const QTreeWidgetItem* p = item; p; p = p->parent()) {
        if (p == ancestor) return true;
    }
    return false;
}

bool TreeControl::moveToLastChild(QTreeWidgetItem* node, QTreeWidgetItem* target) {
    // A target equal to or below the node would make the node its own ancestor, so nothing moves
    // and false is returned.
    if (isWithin(target, node)) return false;
    QTreeWidgetItem* parent = node->parent();
    // The node is taken out of its place first, because addChild does not move an item that
    // already has a parent.
    if (parent)
        parent->takeChild(parent->indexOfChild(node));
    else
        takeTopLevelItem(indexOfTopLevelItem(node));
    target->addChild(node);
    return true;
}

void TreeControl::setDragLoop(DragLoop loop) { dragLoop() = std::move(loop); }

// The drag carries the current node, the one the press made current; the drop decides what
// it does, so the drag never removes it here.
void TreeControl::startDrag(Qt::DropActions supportedActions) {
    // The press that started the drag made this node current, and dropEvent reads that same
    // current node from the source tree.
    QTreeWidgetItem* node = currentItem();
    if (!node) return;
    // A QPointer, because the drag loop or exec may delete the drag; deleteLater is asked for only
    // if it still exists.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(mimeData({node}));
    drag->setPixmap(viewport()->grab(visualItemRect(node)));
    // dragSource is set only while the drag runs, so a drop coming from outside any tree finds no
    // node and does nothing.
    dragSource() = this;
    if (dragLoop())
        dragLoop()(*drag);
    else
        drag->exec(supportedActions, Qt::MoveAction);
    dragSource() = nullptr;
    if (drag) drag->deleteLater();
    emit dragFinished();
}

void TreeControl::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void TreeControl::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

// The tree does not move the node itself: the window decides what a drop does. The node
// dragged is the one the drag started on, which is the source tree's current node.
void TreeControl::dropEvent(QDropEvent* event) {
    // IgnoreAction tells the drag's source that nothing was moved or copied.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    TreeControl* source = dragSource();
    QTreeWidgetItem* dragged = source ? source->currentItem() : nullptr;
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* target = itemAt(at);
    // A drop where no item is, or left of the target's item rectangle, does nothing.
    if (!dragged || !target || at.x() < visualItemRect(target).left()) return;
    if (source == this)
        emit nodeDropped(dragged, target);
    else
        emit nodeDroppedFrom(source, dragged, target);
}

void TreeControl::setLines(const std::vector<textfiles::TreeLine>& lines, const QList<int>& images) {
    clear();
    std::vector<QTreeWidgetItem*> parents;  // parents[level] = last node at that level
    QList<QTreeWidgetItem*> topLevel;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const textfiles::TreeLine& line = lines[i];
        // A jump of several levels is clamped: a line at level 3 after a level-0 line becomes that
        // node's child at level 1.
        const int level = std::min<int>(line.level, static_cast<int>(parents.size()));
        // Images apply by line position. Lines past the list get 0 for both states, and the
        // selected image is the image plus 20, its filled form.
        const bool hasImage = std::cmp_less(i, images.size());
        const int image = hasImage ? images[static_cast<qsizetype>(i)] : 0;
        QTreeWidgetItem* item = newNode(line.text, image, hasImage ? image + 20 : 0);
        if (level == 0)
            topLevel.append(item);
        else
            parents[level - 1]->addChild(item);
        // Deeper entries are dropped so the stack holds only this node's ancestors, then the node
        // itself for the children that follow.
        parents.resize(level);
        parents.push_back(item);
    }
    addTopLevelItems(topLevel);
}

std::vector<textfiles::TreeLine> TreeControl::lines() const {
    knowOrder();
    std::vector<textfiles::TreeLine> out;
    out.reserve(order_.size());
    std::vector<const QTreeWidgetItem*> path;  // the node's ancestors, top level first
    for (const QTreeWidgetItem* item : order_) {
        while (!path.empty() && path.back() != item->parent()) path.pop_back();
        out.push_back({static_cast<int>(path.size()), item->text(0)});
        path.push_back(item);
    }
    return out;
}

textfiles::ParsedTree TreeControl::loadFromFile(const QString& path) {
    // A file that cannot be read parses as empty bytes rather than failing.
    const std::optional<QByteArray> bytes = textfiles::readWholeFile(path);
    textfiles::ParsedTree tree = textfiles::parseTreeText(bytes ? *bytes : QByteArray());
    setLines(tree.lines);
    return tree;
}

bool TreeControl::saveToFile(const QString& path, QString* error) const {
    return textfiles::writeFileAtomically(path, textfiles::formatTreeText(lines()), error);
}

int TreeControl::count() const {
    knowOrder();
    return static_cast<int>(order_.size());
}

std::vector<QTreeWidgetItem*> TreeControl::preorder() const {
    knowOrder();
    // Returns a copy, so a later rebuild of the cache leaves the caller's list as it was.
    return order_;
}

int TreeControl::absoluteIndex(const QTreeWidgetItem* item) const {
    knowOrder();
    return positions_.value(item, -1);
}

QTreeWidgetItem* TreeControl::nodeByAbsoluteIndex(int index) const {
    knowOrder();
    return index >= 0 && index < static_cast<int>(order_.size()) ? order_[index] : nullptr;
}

QTreeWidgetItem* TreeControl::addChildFirst(QTreeWidgetItem* parent, const QString& text) {
    QTreeWidgetItem* item = newNode(text);
    // The new node goes first among the parent's children, or first at the top level when the
    // parent is null.
    if (parent)
        parent->insertChild(0, item);
    else
        insertTopLevelItem(0, item);
    return item;
}

int TreeControl::imageIndex(const QTreeWidgetItem* item) { return item->data(0, kImageRole).toInt(); }

int TreeControl::selectedIndex(const QTreeWidgetItem* item) { return item->data(0, kSelectedRole).toInt(); }

void TreeControl::setImageIndex(QTreeWidgetItem* item, int index) {
    item->setData(0, kImageRole, index);
    applyIcon(item);
}

void TreeControl::setSelectedIndex(QTreeWidgetItem* item, int index) {
    item->setData(0, kSelectedRole, index);
    applyIcon(item);
}

QPixmap TreeControl::image(int index) {
    // Every picture is drawn once, on first use, and shared from then on; indexes out of range
    // give a null pixmap.
    static const std::vector<QPixmap> images = [] {
        std::vector<QPixmap> all;
        for (int i = 0; i < kImageCount; ++i) all.push_back(drawImage(i));
        return all;
    }();
    return index >= 0 && index < kImageCount ? images[index] : QPixmap();
}
