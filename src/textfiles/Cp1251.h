#pragma once
// windows-1251 text in memory as QString; see core/CodePages.h for the table.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace textfiles {

QString decodeCp1251(QByteArrayView bytes);
// A character windows-1251 cannot hold becomes "?".
QByteArray encodeCp1251(QStringView text);
// The text as it will stand on disk: every character windows-1251 cannot hold becomes "?".
QString fitCp1251(QStringView text);
// The first character of the text that windows-1251 cannot hold, a surrogate pair whole;
// empty when every character fits.
QString firstCharacterOutsideCp1251(QStringView text);
// Every character of the text that windows-1251 cannot hold, each once, in the order of
// their first place in the text, a surrogate pair whole.
QStringList charactersOutsideCp1251(QStringView text);

}  // namespace textfiles
