/*
 * Builds the search-words window, with its start-up checkbox read from settings, and looks up a
 * header key in a page file.
 */
#include "web/Unit_kyes.h"

#include "platform/text/Files.h"
#include "app/Settings.h"
#include "platform/Registry.h"
#include "platform/text/TextList.h"
#include "web/pages/PageHeader.h"

TForm_keys* Form_keys = nullptr;

TForm_keys::TForm_keys() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Search words form"));
    CheckBox1 = new QCheckBox(QStringLiteral("Do not show this form at start"), this);
    CheckBox1->setChecked(Registry::readBool(SettingKey::ShowWordsForm, false));
}

// A missing file leaves value as it was. An existing but unreadable file reads as an empty list,
// which finds nothing and also leaves it unchanged.
void TForm_keys::FindKomand(const QString& fileName, const QString& key, QString& value) const {
    if (!fileExists(fileName)) return;
    if (const std::optional<QString> found = findKomand(loadTextList(fileName), key)) value = *found;
}
