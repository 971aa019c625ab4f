/*
 * Declares that window with its public list and the global FormHistory pointer.
 */
#pragma once

#include <QListWidget>
#include <QWidget>

class TFormHistory : public QWidget {
    Q_OBJECT
public:
    TFormHistory();
    QListWidget* ListBoxH;
};

extern TFormHistory* FormHistory;
