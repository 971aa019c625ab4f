/*
 * Builds a frameless, always-on-top splash window of a fixed 396 by 146 pixels, with a bold
 * centred caption and a wait cursor, centred on the primary screen. A one-second timer starts at
 * construction. closeEvent refuses every close while that timer is active, so the window stays up
 * until Timer1Timer stops it and then closes.
 */
#include "windows/main/OnStart.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TSplashForm* SplashForm = nullptr;

TSplashForm::TSplashForm() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
    setWindowTitle(QStringLiteral("On Start form"));
    setCursor(Qt::WaitCursor);
    setFixedSize(396, 146);
    auto* panel = new QLabel(QStringLiteral("Ledgrove"), this);
    QFont font = panel->font();
    font.setBold(true);
    font.setPixelSize(32);
    panel->setFont(font);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TSplashForm::Timer1Timer);
    Timer1->start();
    Timer2 = new QTimer(this);
}

void TSplashForm::Timer1Timer() {
    // Stopping comes first because closeEvent ignores any close request while the timer is still
    // active.
    Timer1->stop();
    close();
}

void TSplashForm::closeEvent(QCloseEvent* event) {
    if (Timer1->isActive())
        event->ignore();
    else
        event->accept();
}
