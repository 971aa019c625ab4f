#pragma once
// The desktop's entry and association files ("*.desktop", "mimeapps.list", "mimeinfo.cache"):
// "[group]" lines, each followed by "key=value" lines; UTF-8, "#" begins a comment line.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace textfiles {

// The value of `key` in `[group]`, split at ";" with empty parts dropped; nothing when the
// group or the key is missing. Blanks around "=" do not count; where a key stands twice in a
// group, the first stands.
QStringList desktopEntryValues(QByteArrayView bytes, const QString& group, const QString& key);

}  // namespace textfiles
