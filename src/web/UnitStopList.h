/*
 * Declares the stop-list window and its global pointer.
 */
#pragma once

#include <QWidget>

class TFormStopList : public QWidget {
    Q_OBJECT
public:
    TFormStopList();
};

extern TFormStopList* FormStopList;
