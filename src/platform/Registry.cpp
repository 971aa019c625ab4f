#include "platform/Registry.h"

#include "platform/Dialogs.h"
#include "textfiles/Files.h"

#include <QSettings>

#include <optional>

namespace {

const QString kSection = QStringLiteral("Ledgrove");

// One object per access, as the store is specified; sync() reloads a file another
// process changed since the last access.
struct Section {
    QSettings settings{QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vostrel"), QStringLiteral("Ledgrove")};
    Section() {
        settings.sync();
        settings.beginGroup(kSection);
    }
};

}  // namespace

QString Registry::readString(const QString& name, const QString& defaultValue) {
    const QVariant value = Section().settings.value(name);
    if (!value.isValid()) return defaultValue;
    // A value written by hand with an unquoted comma reads back as a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

int Registry::readInteger(const QString& name, int defaultValue) {
    bool ok = false;
    const int value = readString(name, QString()).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool Registry::readBool(const QString& name, bool defaultValue) {
    const QString value = readString(name, QString()).trimmed();
    if (value == QLatin1String("1")) return true;
    if (value == QLatin1String("0")) return false;
    return defaultValue;
}

// The settings are written in passing, never as a save the user asked for: a failure is told
// on standard error. Qt leaves the old file whole but names no reason; the old bytes written
// again through our writer learn it.
void Registry::writeString(const QString& name, const QString& value) {
    Section section;
    section.settings.setValue(name, value);
    section.settings.sync();
    if (section.settings.status() == QSettings::NoError) return;
    const QString file = section.settings.fileName();
    QString reason = QStringLiteral("the settings could not be written");
    if (const std::optional<QByteArray> old = textfiles::readWholeFile(file)) textfiles::writeFileAtomically(file, *old, &reason);
    tellStandardError(QStringLiteral("Could not save \"%1\" (%2): %3").arg(file, name, reason));
}

void Registry::writeInteger(const QString& name, int value) { writeString(name, QString::number(value)); }

void Registry::writeBool(const QString& name, bool value) { writeString(name, value ? QStringLiteral("1") : QStringLiteral("0")); }

QString Registry::fileName() { return Section().settings.fileName(); }
