#pragma once
// Page header lines: the "<!--" comment lines at the top of a saved page that carry what the
// program knows about it. Each reader of a key has its own rule; they are kept here apart.

#include <QString>
#include <QStringList>

#include <optional>

// Lower-cases the letters A to Z only, as the page readers compare.
QString asciiLower(const QString& text);

// The case-insensitive reader: the lower-cased value of the first comment line, before the
// first "<html>" line, whose text after "<!--" begins with the key; nothing when none does.
std::optional<QString> findKomand(const QStringList& lines, const QString& key);
