/*
 * Creates the global link window, holding one address edit box.
 */
#include "web/U_Internet.h"

#include <QVBoxLayout>

TFormI* FormI = nullptr;

TFormI::TFormI() : QWidget(nullptr, Qt::Window) {
    auto* layout = new QVBoxLayout(this);
    EditURL = new QLineEdit(this);
    layout->addWidget(EditURL);
}
