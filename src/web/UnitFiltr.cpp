/*
 * Defines the TFormFiltr window's global pointer and its plain top-level constructor.
 */
#include "web/UnitFiltr.h"

TFormFiltr* FormFiltr = nullptr;

TFormFiltr::TFormFiltr() : QWidget(nullptr, Qt::Window) {
}
