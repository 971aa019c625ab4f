/*
 * Scans a desktop-entry file line by line for one key in one group and returns that key's value
 * split at ";". Lines are trimmed first, and blank lines and "#" lines are skipped.
 */
#include "textfiles/DesktopEntry.h"

namespace textfiles {

QStringList desktopEntryValues(QByteArrayView bytes, const QString& group, const QString& key) {
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    for (const QString& raw : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Every header line resets the state, so only keys under a header that matches exactly
            // are considered.
            inGroup = line == header;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals < 0 || line.left(equals).trimmed() != key) continue;
        // Returning at the first match gives a repeated key its first value, and "a;;b;" yields
        // ["a", "b"].
        return line.mid(equals + 1).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

}  // namespace textfiles
