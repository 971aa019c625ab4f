#pragma once
// The node search window: finds the typed text in the current layer's tree file and selects
// the node of a result in the main tree.

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFormSearch : public QWidget {
    Q_OBJECT
public:
    TFormSearch();

    QLabel* Label1;
    QLineEdit* Edit1;
    QListWidget* ListFind;
    QPushButton* Button3;

    void FormCreate();
    void Find_the_key();
    void ListFindClick();
    void Button3Click();
    void FormCanResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TFormSearch* FormSearch;
