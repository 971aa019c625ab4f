/*
 * Declares TFormHTML, a top-level window with only a constructor, and its global pointer.
 */
#pragma once

#include <QWidget>

class TFormHTML : public QWidget {
    Q_OBJECT
public:
    TFormHTML();
};

extern TFormHTML* FormHTML;
