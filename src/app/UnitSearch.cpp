/*
 * Builds the search window: a text box above a results list, stacked vertically and filling the
 * window.
 */
#include "app/UnitSearch.h"

#include <QVBoxLayout>

TFormSearch* FormSearch = nullptr;

TFormSearch::TFormSearch() : QWidget(nullptr, Qt::Window) {
    auto* layout = new QVBoxLayout(this);
    Edit1 = new QLineEdit(this);
    ListFind = new QListWidget(this);
    layout->addWidget(Edit1);
    layout->addWidget(ListFind);
}
