/*
 * Declares that window and the global FormMove pointer, null at start.
 */
#pragma once

#include <QWidget>

class TFormMove : public QWidget {
    Q_OBJECT
public:
    TFormMove();
};

extern TFormMove* FormMove;
