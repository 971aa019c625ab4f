#include "web/U_manager.h"

TFormM* FormM = nullptr;

TFormM::TFormM() : QWidget(nullptr, Qt::Window) {
}
