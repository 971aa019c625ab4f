#pragma once
// The stop-list window: the project's stop list in a memo.

#include "pages/StopList.h"

#include <QWidget>

class QPlainTextEdit;

class TFormStopList : public QWidget {
    Q_OBJECT
public:
    TFormStopList();
    ~TFormStopList() override;
    // Shown by a command, the window comes to the front, also when it was open behind another.
    void setVisible(bool visible) override;

    QPlainTextEdit* MemoStop;
    // The one stop list of the project open in the main window; the memo shows it.
    webpages::StopList stopList;

    // Reads the list of the main window's project folder into the memo, after writing
    // pending changes (kept when they cannot be written).
    void LoadStopList();
    // Writes the list when it changed; false, after telling the user, when it could not.
    bool SaveStopList();
    // Shows the lines and writes them when they differ from the list.
    void ChangeStopList(const QStringList& lines);
    // Opens the main window's project folder when it is not the one shown.
    void followProject();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLines();
    void MemoStopChange();

    bool showing_ = false;
};

extern TFormStopList* FormStopList;
