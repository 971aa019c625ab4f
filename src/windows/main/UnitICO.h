#pragma once
// The icon chooser: the tree's pictures in a list; a click gives the main tree's selected
// node that picture and writes the layer's tree and icon files.

#include <QWidget>

class QListWidget;

class TFormICO : public QWidget {
    Q_OBJECT
public:
    TFormICO();

    QListWidget* LV1;

    void FormCreate();
    void LV1Click();
    void close1Click();
};

extern TFormICO* FormICO;
