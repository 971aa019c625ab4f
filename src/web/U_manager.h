#pragma once

#include <QWidget>

class TFormM : public QWidget {
    Q_OBJECT
public:
    TFormM();
};

extern TFormM* FormM;
