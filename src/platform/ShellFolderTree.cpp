#include "platform/ShellFolderTree.h"

#include <QFileInfo>
#include <QFileSystemModel>

ShellFolderTree::ShellFolderTree(QWidget* parent) : QTreeView(parent) {
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column) hideColumn(column);
    setHeaderHidden(true);
}

void ShellFolderTree::openAt(const QString& folder) {
    folders_->setRootPath(QStringLiteral("/"));
    setRootIndex(folders_->index(QStringLiteral("/")));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    const QModelIndex index = folders_->index(folder);
    setCurrentIndex(index);
    scrollTo(index);
}

QString ShellFolderTree::folder() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? folders_->filePath(index) : folders_->rootPath();
}
