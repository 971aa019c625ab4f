/*
 * Wraps text-list reading and writing with a message on failure. A missing file reads as an empty
 * list; an unreadable one gives nothing, so callers don't overwrite what they couldn't read.
 */
#include "web/PageFiles.h"

#include "platform/Dialogs.h"
#include "platform/text/Files.h"
#include "platform/text/TextList.h"

std::optional<QStringList> readTextListOrTell(const QString& file) {
    if (!fileExists(file)) return QStringList();
    std::optional<QStringList> lines = readTextList(file);
    if (!lines) dialogs().showMessage("Could not read " + file);
    return lines;
}

bool saveTextListOrTell(const QString& file, const QStringList& lines) {
    if (saveTextList(file, lines)) return true;
    dialogs().showMessage("Could not write " + file);
    return false;
}
