/*
 * Declares the settings window type and its single global pointer.
 */
#pragma once

#include <QWidget>

class TFormSettings : public QWidget {
    Q_OBJECT
public:
    TFormSettings();
};

extern TFormSettings* FormSettings;
