#include "web/U_Internet.h"

TFormI* FormI = nullptr;

TFormI::TFormI() : QWidget(nullptr, Qt::Window) {
}
