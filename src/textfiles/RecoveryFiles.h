#pragma once
// Where a text goes that the program had to end without saving whole (a termination signal
// with characters a plain-text note cannot hold, or a text that has no file yet).

#include <QDateTime>
#include <QString>

namespace textfiles {

// A folder of the program's own under the user's data folder ($XDG_DATA_HOME, by default
// ~/.local/share): "Vostrel/Ledgrove/recovery/", apart from every project; empty when the
// user has no data folder.
QString recoveryFolder();
// The path of a new recovery file in `folder` (ending with "/") for the text of `textFile`
// ("Untitled" for a text with no file): that file's name without folder and extension, the
// moment, and ".rtf", with " (2)", " (3)", ... while a file of that name exists. A long name is
// cut so that the file's name stays within 255 bytes.
QString recoveryFileName(const QString& folder, const QString& textFile, const QDateTime& at);

}  // namespace textfiles
