/*
 * Builds a top-level window with no title or children of its own.
 */
#include "app/UnitICO.h"

TFormICO* FormICO = nullptr;

TFormICO::TFormICO() : QWidget(nullptr, Qt::Window) {
}
