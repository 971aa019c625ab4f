#include "web/Unit_kyes.h"

#include "platform/Registry.h"

TForm_keys* Form_keys = nullptr;

TForm_keys::TForm_keys() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Search words form"));
    CheckBox1 = new QCheckBox(QStringLiteral("Do not show this form at start"), this);
    CheckBox1->setChecked(Registry::readBool(QStringLiteral("ShowWordsForm"), false));
}
