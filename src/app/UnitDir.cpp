/*
 * Builds the dialog whose check box starts from the stored ShowDirForm flag, checked when the key
 * is absent.
 */
#include "app/UnitDir.h"

#include "platform/Registry.h"

TFormDir* FormDir = nullptr;

TFormDir::TFormDir() : QDialog(nullptr) {
    setWindowTitle(QStringLiteral("Project catalog form"));
    CheckBox1 = new QCheckBox(QStringLiteral("Do not show this form at stat"), this);
    CheckBox1->setChecked(Registry::readBool(QStringLiteral("ShowDirForm"), true));
}
