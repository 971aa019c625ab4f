#include "windows/web/PageFiles.h"

#include "platform/Dialogs.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"

std::optional<QStringList> readTextListOrTell(const QString& file) {
    if (!textfiles::fileExists(file)) return QStringList();
    std::optional<QStringList> lines = textfiles::readTextList(file);
    if (!lines) dialogs().showMessage("Could not read " + file);
    return lines;
}

bool saveTextListOrTell(const QString& file, const QStringList& lines) {
    if (textfiles::saveTextList(file, lines)) return true;
    dialogs().showMessage("Could not write " + file);
    return false;
}
