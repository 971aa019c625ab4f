#pragma once
// Pages and lists the web windows read and rewrite, telling the user when that fails.

#include <QString>
#include <QStringList>

#include <optional>

// The file's lines (none for a missing file), or nothing, after telling the user, when an
// existing file cannot be read: a command must not rewrite a file it could not read whole.
std::optional<QStringList> readTextListOrTell(const QString& file);
// Writes the lines; false, after telling the user, when they could not be written.
bool saveTextListOrTell(const QString& file, const QStringList& lines);
// Writes the bytes whole; false, after telling the user, when they could not be written.
bool writeFileOrTell(const QString& file, const QByteArray& bytes);
// Tells the user, in one message, that these files could not be written and why.
void tellNotWritten(const QStringList& files, const QString& reason);
