#pragma once
// The history window: a list of node names kept in the project folder's "history" file; a
// click on a name shows that node in the main window.

#include <QWidget>

class QListWidget;
class QPushButton;

class TFormHistory : public QWidget {
    Q_OBJECT
public:
    TFormHistory();

    QListWidget* ListBoxH;
    QPushButton* ButtonUp;
    QPushButton* ButtonDown;
    QPushButton* ButtonClear;

    void FormCreate();
    void OpenEditor();
    void up();
    void down();
    void clear();
    void dellNode();
    void ListBoxHKeyPress(int character);
    void FormClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectAndOpen(int row);
};

extern TFormHistory* FormHistory;
