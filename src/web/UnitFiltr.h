/*
 * Declares TFormFiltr, a top-level window with only a constructor, and its global pointer.
 */
#pragma once

#include <QWidget>

class TFormFiltr : public QWidget {
    Q_OBJECT
public:
    TFormFiltr();
};

extern TFormFiltr* FormFiltr;
