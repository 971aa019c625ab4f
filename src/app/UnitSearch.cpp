#include "app/UnitSearch.h"

TFormSearch* FormSearch = nullptr;

TFormSearch::TFormSearch() : QWidget(nullptr, Qt::Window) {
}
