/*
 * Defines the TFormM window's global pointer and its top-level constructor.
 */
#include "web/U_manager.h"

TFormM* FormM = nullptr;

TFormM::TFormM() : QWidget(nullptr, Qt::Window) {
}

void TFormM::B_PrepareClick() {}
