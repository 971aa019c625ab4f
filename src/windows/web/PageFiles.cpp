/*
 * Wraps the text-file helpers so that each read or write failure becomes a message to the user and
 * a result the caller can stop on. Raw bytes go through the atomic whole-file write.
 */
#include "windows/web/PageFiles.h"

#include "platform/Dialogs.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"

std::optional<QStringList> readTextListOrTell(const QString& file) {
    // A missing file reads as an empty list rather than as a failure, so commands can go on to
    // create it.
    if (!textfiles::fileExists(file)) return QStringList();
    std::optional<QStringList> lines = textfiles::readTextList(file);
    if (!lines) dialogs().showMessage("Could not read " + file);
    return lines;
}

bool saveTextListOrTell(const QString& file, const QStringList& lines) {
    QString reason;
    if (textfiles::saveTextList(file, lines, &reason)) return true;
    tellNotWritten({file}, reason);
    return false;
}

bool writeFileOrTell(const QString& file, const QByteArray& bytes) {
    QString reason;
    if (textfiles::writeFileAtomically(file, bytes, &reason)) return true;
    tellNotWritten({file}, reason);
    return false;
}

void tellNotWritten(const QStringList& files, const QString& reason) {
    if (files.isEmpty()) return;
    dialogs().showMessage(QStringLiteral("Could not write %1: %2").arg(files.join(QStringLiteral(", ")), reason));
}
