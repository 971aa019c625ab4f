/*
 * Defines the global editor pointer and a top-level window constructor.
 */
#include "editor/REMain.h"

TFormEdit* FormEdit = nullptr;

TFormEdit::TFormEdit() : QWidget(nullptr, Qt::Window) {
}
