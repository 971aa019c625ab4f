#pragma once
// The shell's folder tree: every folder from the root "/" down, as the project chooser and the
// node reorganizer show it.

#include <QTreeView>

class QFileSystemModel;

class ShellFolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit ShellFolderTree(QWidget* parent = nullptr);

    QFileSystemModel* folders() const { return folders_; }
    // Roots the tree at "/" and opens it at `folder` when that is a folder.
    void openAt(const QString& folder);
    // The folder selected, the root when none is.
    QString folder() const;

private:
    QFileSystemModel* folders_;
};
