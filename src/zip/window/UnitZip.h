/*
 * Declares an empty top-level form class and a global pointer to it.
 */
#pragma once

#include <QWidget>

class TFormZip : public QWidget {
    Q_OBJECT
public:
    TFormZip();
};

extern TFormZip* FormZip;
