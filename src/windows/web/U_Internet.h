#pragma once
// The link window: the links of a page loaded in a hidden browser, less mail links, stop-list
// prefixes and duplicates, edited by the user and written as download pages for the download
// manager.

#include "platform/Browser.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFormI : public QWidget {
    Q_OBJECT
public:
    TFormI();
    ~TFormI() override;
    // Shown by a command, the window comes to the front, also when it was open behind another.
    void setVisible(bool visible) override;

    QLineEdit* EditURL;
    Browser* WB1;
    QListWidget* LB_url;
    QListWidget* LB_stop;
    QLineEdit* EditURL1;
    QLineEdit* EditStopURL;
    QPushButton* ButtonTOstop;
    QPushButton* ButtonTOlist;
    QPushButton* Button1;
    QAction* MakeFiles;
    QAction* Downloadmanager1;
    // The numbers that make page names unique; the process-wide generator unless a test sets one.
    std::function<quint32()> randomNumber;

    // "Define URLs": loads the page of `EditURL`; its links fill the list when it has come.
    void ButtonLoadLinksClick();
    void WB1DocumentComplete();
    // "Make files": a download page for every listed link no page carries, then the manager.
    void MakeFilesClick();
    void Downloadmanager1Click();
    void ButtonTOstopClick();
    void ButtonTOlistClick();
    void Button1Click();
    void LB_urlClick();
    void LB_stopClick();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the project's stop list as the stop-list window holds it now, the same row selected.
    void showStopList();
    // Takes one entry out of the project's stop list and puts another in (either may be
    // missing), at once, so that no copy of this window's ever overwrites what the stop-list
    // window changed meanwhile.
    void changeStopList(const std::optional<QString>& removed, const std::optional<QString>& added);
    bool editKey(QLineEdit* edit, QListWidget* list, int key);
};

extern TFormI* FormI;
