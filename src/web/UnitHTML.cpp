/*
 * Defines the TFormHTML window's global pointer and its plain top-level constructor.
 */
#include "web/UnitHTML.h"

TFormHTML* FormHTML = nullptr;

TFormHTML::TFormHTML() : QWidget(nullptr, Qt::Window) {
}
