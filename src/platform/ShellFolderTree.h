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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The folders load in the background, each level moving the rows below it: the folder to
    // open is brought into view again as each one arrives, until the user takes over.
    void showPending();

    QFileSystemModel* folders_;
    QString pending_;
};
