/*
 * Declares the dialog, its public check box and the global FormDir pointer.
 */
#pragma once
// The project chooser.

#include <QCheckBox>
#include <QDialog>

class TFormDir : public QDialog {
    Q_OBJECT
public:
    TFormDir();
    QCheckBox* CheckBox1;
};

extern TFormDir* FormDir;
