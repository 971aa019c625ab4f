/*
 * Declares the link window, its address field and its global pointer.
 */
#pragma once
// The link window.

#include <QLineEdit>
#include <QWidget>

class TFormI : public QWidget {
    Q_OBJECT
public:
    TFormI();
    QLineEdit* EditURL;
};

extern TFormI* FormI;
