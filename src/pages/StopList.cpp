/*
 * Keeps one project's stop list in memory, tied to the folder it was read from, and writes it back
 * only after setLines changed it; open clears the pending flag whenever it reads or empties the
 * list. The two free functions only compute: one picks the address a record is about, the other
 * builds the new list, which the caller then stores with setLines.
 */
#include "pages/StopList.h"

#include "pages/PageHeader.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"

namespace webpages {

QString StopList::fileName(const QString& projectDir) {
    return textfiles::findNoCase(projectDir, QStringLiteral("StopList"));
}

void StopList::open(const QString& projectDir) {
    // An empty folder is never looked up, so it counts as a folder with no file.
    const QString file = projectDir.isEmpty() ? QString() : fileName(projectDir);
    if (!file.isEmpty() && textfiles::fileExists(file)) {
        lines_ = textfiles::loadTextList(file);
    } else if (projectDir != folder_) {
        lines_.clear();
    } else {
        // Same folder and no file: the lines and any pending change stay as they were.
        return;
    }
    folder_ = projectDir;
    changed_ = false;
}

void StopList::setLines(const QStringList& lines) {
    if (lines == lines_) return;
    lines_ = lines;
    changed_ = true;
}

bool StopList::save(QString* error) {
    if (!changed_) return true;
    if (folder_.isEmpty()) {
        if (error) *error = QStringLiteral("no project is open");
        return false;
    }
    // The file is looked up again whatever its case; on failure changed_ stays set, so the next
    // save tries again.
    if (!textfiles::saveTextList(fileName(folder_), lines_, error)) return false;
    changed_ = false;
    return true;
}

QString stopRecordAddress(const QString& nodeText, const QStringList& pageLines) {
    for (const QString& line : pageLines) {
        if (!isUrlForDownloadLine(line)) continue;
        // Skips the 21 characters of '<!-- urlfordownload="': '<!-- urlfordownload="a.com/x" -->'
        // gives 'a.com/x'.
        QString address = line.mid(21);
        if (address.endsWith(QLatin1String("\" -->"))) address.chop(5);
        return address;
    }
    return nodeText;
}

std::optional<QStringList> withStopRecord(const QStringList& lines, const QString& address, const QString& word) {
    if (word == QLatin1String("insert")) {
        for (const QString& line : lines) {
            if (line.toLower() == address) return std::nullopt;
        }
        return QStringList{address} + lines;
    }
    if (word == QLatin1String("dellete")) {
        QStringList out = lines;
        out.removeAll(address);
        return out;
    }
    return std::nullopt;
}

}  // namespace webpages
