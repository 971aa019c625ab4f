#pragma once

#include <QWidget>

class TFormSearch : public QWidget {
    Q_OBJECT
public:
    TFormSearch();
};

extern TFormSearch* FormSearch;
