/*
 * Shows a folder-only QFileSystemModel from "/" down, in a single column. openAt records a pending
 * folder, and showPending selects and centres it again each time the model finishes loading a
 * directory. Any mouse press or key press drops the pending folder, so the user's own moves are
 * not undone by later loads.
 */
#include "platform/ShellFolderTree.h"

#include <QFileInfo>
#include <QFileSystemModel>

ShellFolderTree::ShellFolderTree(QWidget* parent) : QTreeView(parent) {
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    setModel(folders_);
    // Only the name column stays visible.
    for (int column = 1; column < folders_->columnCount(); ++column) hideColumn(column);
    setHeaderHidden(true);
    connect(folders_, &QFileSystemModel::directoryLoaded, this, &ShellFolderTree::showPending);
}

void ShellFolderTree::openAt(const QString& folder) {
    folders_->setRootPath(QStringLiteral("/"));
    setRootIndex(folders_->index(QStringLiteral("/")));
    // A path that is empty or not a folder leaves nothing pending, and showPending then does
    // nothing.
    pending_ = folder.isEmpty() || !QFileInfo(folder).isDir() ? QString() : folder;
    showPending();
}

void ShellFolderTree::showPending() {
    if (pending_.isEmpty()) return;
    const QModelIndex index = folders_->index(pending_);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

QString ShellFolderTree::folder() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? folders_->filePath(index) : folders_->rootPath();
}

void ShellFolderTree::mousePressEvent(QMouseEvent* event) {
    pending_.clear();
    QTreeView::mousePressEvent(event);
}

void ShellFolderTree::keyPressEvent(QKeyEvent* event) {
    pending_.clear();
    QTreeView::keyPressEvent(event);
}
