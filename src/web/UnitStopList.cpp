#include "web/UnitStopList.h"

TFormStopList* FormStopList = nullptr;

TFormStopList::TFormStopList() : QWidget(nullptr, Qt::Window) {
}
