/*
 * Holds the global form pointer, initially null, and makes the form a top-level window.
 */
#include "zip/window/UnitZip.h"

TFormZip* FormZip = nullptr;

TFormZip::TFormZip() : QWidget(nullptr, Qt::Window) {
}
