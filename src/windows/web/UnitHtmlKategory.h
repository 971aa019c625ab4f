#pragma once
// The category window: the header lines of the current node's page as an editable list,
// written back into the page when the main window moves on, when a command saves and when
// the window closes.

#include "textfiles/ShownLines.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;

// The list differs from the page file and must be written back.
extern bool KategoryChanged;
// The page's source address from its "urlfordownload" line, or empty.
extern QString PageSourceUrl;

class TFormHTMLKategory : public QWidget {
    Q_OBJECT
public:
    TFormHTMLKategory();
    ~TFormHTMLKategory() override;

    QWidget* PanelKategory;
    QListWidget* ListKategory;
    QMenu* PopupMenuKategory;
    QLabel* LabelKategory1;
    QLineEdit* EditKategory;

    // Fills the list from the header of the main window's current node's page.
    void LoadHTMLList();
    // Writes the list back into the page it was loaded for, when it changed.
    void HTMLSave();
    // Removes every later item whose first 30 characters equal those of an earlier one.
    void Dubli();
    // The page of `nodeName` moved from `fromDir` to `toDir`: when it is the page the list
    // belongs to, the list's save goes there.
    void pageMoved(const QString& fromDir, const QString& nodeName, const QString& toDir);

    // The list's menu.
    void DownloadAllURLsClick();
    void AddUserDescriptionClick();
    void AddUserKeywordsClick();
    void ReLoad1Click();
    void UserKategoryClick();
    void StopListClick();
    void DeleteItemClick();
    void HidePageClick();
    void TreeKategoryClick();

    void ListKategoryDblClick();
    void ListKategoryKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void EditKategoryKeyDown(int key);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // On activation: pending edits are written, and the list is read again when the main
    // window moved to another page, or when its page's header changed on disk and nothing
    // typed here is unsaved (the list's edits or a line half-typed in the edit box).
    void refreshOnActivation();
    bool showsCurrentPage() const;
    void addLine(const QString& line);
    void fitEditBox();
    QStringList items() const;
    void setItems(const QStringList& lines);
    void stopEditing();

    // The project folder and node the list was loaded for; its save goes there.
    QString listDir_;
    QString listNode_;
    // The page's header as the list last read or wrote it.
    textfiles::ShownLines shownHeader_;
};

extern TFormHTMLKategory* FormHTMLKategory;
