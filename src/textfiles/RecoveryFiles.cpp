/*
 * Builds paths for recovery files under the user's generic data location. Each name is the text
 * file's base name cut to at most 200 UTF-8 bytes, then a space, then the moment to the second. A
 * numbered suffix is added while that name is taken.
 */
#include "textfiles/RecoveryFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace textfiles {

namespace {

// Room for the moment, a number and the extension within the system's 255 bytes of a name.
constexpr qsizetype kMaxBaseBytes = 200;

QString cutToBytes(const QString& text, qsizetype maxBytes) {
    QString cut;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate followed by any other QChar is taken as a pair, so it is never split.
        // The loop stops before the first character that would pass the limit: at 2 bytes each, at
        // most 100 Cyrillic letters fit in 200 bytes.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        bytes += character.toUtf8().size();
        if (bytes > maxBytes) break;
        cut += character;
        i += length;
    }
    return cut;
}

}  // namespace

QString recoveryFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return {};
    // cleanPath drops any doubled or trailing slash. The "/" added afterwards lets callers append
    // a file name directly.
    return QDir::cleanPath(data + QStringLiteral("/Vostrel/Ledgrove/recovery")) + QLatin1Char('/');
}

QString recoveryFileName(const QString& folder, const QString& textFile, const QDateTime& at) {
    const QString base = cutToBytes(QFileInfo(textFile).completeBaseName(), kMaxBaseBytes) + QLatin1Char(' ') +
                         at.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    QString path = folder + base + QStringLiteral(".rtf");
    // The unnumbered name is tried first, then " (2)", " (3)" and so on, until no file has the
    // name.
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = folder + base + QStringLiteral(" (%1).rtf").arg(number);
    return path;
}

}  // namespace textfiles
