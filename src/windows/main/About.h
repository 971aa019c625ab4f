/*
 * The about dialog: a version label, two link labels, an OK button and its global pointer.
 */
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TFormA : public QDialog {
    Q_OBJECT
public:
    TFormA();

    QLabel* LabelVersion;
    QLabel* LabelMail;
    QLabel* LabelWeb;
    QPushButton* Button1;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TFormA* FormA;
