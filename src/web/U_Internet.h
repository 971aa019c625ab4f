#pragma once

#include <QWidget>

class TFormI : public QWidget {
    Q_OBJECT
public:
    TFormI();
};

extern TFormI* FormI;
