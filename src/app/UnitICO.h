/*
 * Declares that bare window and the global FormICO pointer, null at start.
 */
#pragma once

#include <QWidget>

class TFormICO : public QWidget {
    Q_OBJECT
public:
    TFormICO();
};

extern TFormICO* FormICO;
