#pragma once
// The search-phrase window.

#include <QCheckBox>
#include <QWidget>

class TForm_keys : public QWidget {
    Q_OBJECT
public:
    TForm_keys();
    QCheckBox* CheckBox1;
};

extern TForm_keys* Form_keys;
