/*
 * Converts between windows-1251 bytes and lists of lines, and reads or writes such lists as whole
 * files. parseTextList and formatTextList do the conversion; the load, read and save functions
 * each wrap one of them around a single whole-file read or one atomic write.
 */
#include "textfiles/TextList.h"

#include "textfiles/Cp1251.h"
#include "textfiles/Files.h"

namespace textfiles {

QStringList parseTextList(QByteArrayView bytes) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        if (ch != '\r' && ch != '\n') continue;
        lines.append(decodeCp1251(bytes.sliced(start, i - start)));
        // A CR directly followed by LF is one line end, so "a\r\nb" gives two lines, while
        // "a\n\nb" gives an empty line between them.
        if (ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text after the last line end still forms a line; a file that ends with a line end adds no
    // empty line.
    if (start < bytes.size()) lines.append(decodeCp1251(bytes.sliced(start)));
    return lines;
}

QByteArray formatTextList(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) {
        out += encodeCp1251(line);
        out += "\r\n";
    }
    return out;
}

QStringList loadTextList(const QString& path) {
    const std::optional<QByteArray> bytes = readWholeFile(path);
    return bytes ? parseTextList(*bytes) : QStringList();
}

std::optional<QStringList> readTextList(const QString& path) {
    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes) return std::nullopt;
    return parseTextList(*bytes);
}

bool saveTextList(const QString& path, const QStringList& lines, QString* error) {
    return writeFileAtomically(path, formatTextList(lines), error);
}

}  // namespace textfiles
