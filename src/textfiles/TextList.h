#pragma once
// Text lists: ordered lines of windows-1251 text, read and written whole. Every line ends
// with CR LF, the last one too; CR LF, LF or a lone CR all end a line when reading.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace textfiles {

QStringList parseTextList(QByteArrayView bytes);
QByteArray formatTextList(const QStringList& lines);

// A missing or unreadable file reads as an empty list.
QStringList loadTextList(const QString& path);
// Nothing when the file cannot be read, for callers that rewrite the file from what they read.
std::optional<QStringList> readTextList(const QString& path);
// Replaces the file only when the whole list is written; false when it could not be, with
// the system's reason in `error` when given.
bool saveTextList(const QString& path, const QStringList& lines, QString* error = nullptr);

}  // namespace textfiles
