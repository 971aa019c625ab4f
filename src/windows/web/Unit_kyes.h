#pragma once
// The search-phrase window: the project's search phrases, their query URLs and the download
// pages written for them.

#include "textfiles/ShownLines.h"

#include <QCheckBox>
#include <QWidget>

#include <functional>

class QAction;
class QLineEdit;
class QListWidget;
class QPushButton;

class TForm_keys : public QWidget {
    Q_OBJECT
public:
    TForm_keys();
    ~TForm_keys() override;
    // Shown by a command, the window comes to the front, also when it was open behind another.
    void setVisible(bool visible) override;

    QListWidget* ListBox1;
    QLineEdit* Edit1;
    QCheckBox* CheckBox1;
    QLineEdit* EditS1;
    QLineEdit* EditS2;
    QPushButton* ButtonMakeFile;
    QAction* Downloadmanager1;

    // The link the web panel makes a page for on entry; the last page written, by its whole
    // name, or empty, after `Check_html_files`.
    QString NewPageName;
    // `Check_html_files` handles the last entry only.
    bool LastLineOnly = false;
    // The numbers that make page names unique; the process-wide generator unless a test sets one.
    std::function<quint32()> randomNumber;

    // S holds a phrase on entry and its query URL on return.
    void MakeURL(QString& s) const;
    // Writes the list to "keywords" and every entry's query URL to "UrlsForDownload".
    void SaveU();
    // Shows "keywords" again when it changed since the list was read or written and the list
    // holds no unsaved changes (moves, Delete-key deletions, a link the web panel added).
    void ReRead();
    // Writes a download page for every entry no page of the project carries yet.
    void Check_html_files();
    // Sets `value` to the lower-cased value of `key` in the page's header lines; leaves it
    // unchanged when the file is missing or no line carries the key.
    void FindKomand(const QString& fileName, const QString& key, QString& value) const;

    void ButtonMakeFileClick();
    void InsertLineClick();
    void MoveLineUpClick();
    void MoveLineDownClick();
    void DelleteLineClick();
    void EditLineClick();
    void OpenListClick();
    void GoogleClick();
    void YandexClick();
    void AltaVistaClick();
    void CheckBox1Click();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString keywordsFile() const;
    QStringList entries() const;
    bool saveKeywords();
    void swapEntries(int row, int other);

    textfiles::ShownLines shown_;
};

extern TForm_keys* Form_keys;
