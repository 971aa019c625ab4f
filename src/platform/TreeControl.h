#pragma once
// The tree control of the main window and the tree tool windows: nodes with a text, an
// image index and a selected image index from a list of 40 pictures, loaded from and saved
// to tree text, addressed by absolute (pre-order) index.

#include "textfiles/TreeText.h"

#include <QHash>
#include <QTreeWidget>

#include <functional>
#include <vector>

class QDrag;

class TreeControl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kImageCount = textfiles::kTreeImageCount;

    explicit TreeControl(QWidget* parent = nullptr);
    ~TreeControl() override;

    // Replaces every node by the parsed lines. Node i gets image `images[i]` (an index of the
    // image list) and selected image 20 higher; nodes past the list's end get 0 and 0. The
    // images are set before the nodes join the tree, so a large tree loads in one pass.
    void setLines(const std::vector<textfiles::TreeLine>& lines, const QList<int>& images = {});
    std::vector<textfiles::TreeLine> lines() const;

    // Loads a tree file; the result tells whether a line had to be moved up a level.
    // A file that cannot be read leaves the tree empty.
    textfiles::ParsedTree loadFromFile(const QString& path);
    // False when the file could not be written, with the system's reason in `error`.
    bool saveToFile(const QString& path, QString* error = nullptr) const;

    int count() const;
    std::vector<QTreeWidgetItem*> preorder() const;
    int absoluteIndex(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* nodeByAbsoluteIndex(int index) const;

    // New node with the given text as the first child of `parent` (top level when null).
    QTreeWidgetItem* addChildFirst(QTreeWidgetItem* parent, const QString& text);

    static int imageIndex(const QTreeWidgetItem* item);
    static int selectedIndex(const QTreeWidgetItem* item);
    static void setImageIndex(QTreeWidgetItem* item, int index);
    static void setSelectedIndex(QTreeWidgetItem* item, int index);

    // Whether `item` is `ancestor` or one of its descendants; false for no item.
    static bool isWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor);
    // Moves a node with its children to be the last child of `target`; refused (false) when
    // the target is the node itself or one of its descendants.
    bool moveToLastChild(QTreeWidgetItem* node, QTreeWidgetItem* target);

    // The picture for an image index; a null pixmap outside 0..39.
    static QPixmap image(int index);

    // The loop a node drag runs until its drop: the platform's by default. The offscreen
    // platform runs none, so a test puts its own in place to end a drag on a widget of its
    // choosing; an empty loop puts the platform's back.
    using DragLoop = std::function<Qt::DropAction(QDrag&)>;
    static void setDragLoop(DragLoop loop);

signals:
    // A node dragged within the tree was dropped on another node (not on its indent).
    void nodeDropped(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    // A node dragged from another tree control was dropped on a node of this one.
    void nodeDroppedFrom(TreeControl* source, QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    // A drag of this tree's node ended: dropped, refused or cancelled. The press that began
    // it made the dragged node current.
    void dragFinished();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void knowOrder() const;

    mutable bool orderKnown_ = false;
    mutable std::vector<QTreeWidgetItem*> order_;
    mutable QHash<const QTreeWidgetItem*, int> positions_;
};
