/*
 * Declares the window's text box and results list as public members.
 */
#pragma once
// The node search window.

#include <QListWidget>
#include <QLineEdit>
#include <QWidget>

class TFormSearch : public QWidget {
    Q_OBJECT
public:
    TFormSearch();
    QLineEdit* Edit1;
    QListWidget* ListFind;
};

extern TFormSearch* FormSearch;
