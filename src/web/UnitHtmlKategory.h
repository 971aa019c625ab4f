/*
 * Declares TFormHTMLKategory, a top-level window with only a constructor, and its global pointer.
 */
#pragma once

#include <QWidget>

class TFormHTMLKategory : public QWidget {
    Q_OBJECT
public:
    TFormHTMLKategory();
};

extern TFormHTMLKategory* FormHTMLKategory;
