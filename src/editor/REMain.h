/*
 * Declares the editor window class and its global pointer.
 */
#pragma once

#include <QWidget>

class TFormEdit : public QWidget {
    Q_OBJECT
public:
    TFormEdit();
};

extern TFormEdit* FormEdit;
