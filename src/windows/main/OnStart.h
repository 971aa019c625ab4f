#pragma once
// The splash window: shown from before the first window is created until one second has
// passed and the message loop runs.

#include <QTimer>
#include <QWidget>

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    TSplashForm();

    QTimer* Timer1;
    QTimer* Timer2;

    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TSplashForm* SplashForm;
