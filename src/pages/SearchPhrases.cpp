/*
 * Turns search entries into download pages in a project folder. writeDownloadPages lists the
 * folder and collects the addresses its pages already carry. For each new entry it builds the URL
 * (encodeQuery for phrases), a file name from downloadPageStem plus a drawn number, and the header
 * lines of downloadPageLines. Outcomes collect in the returned DownloadPagesRun, and one folder
 * sync follows all writes.
 */
#include "pages/SearchPhrases.h"

#include "pages/PageHeader.h"
#include "textfiles/Cp1251.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"

#include <QFileInfo>
#include <QSet>

#include <cstring>

namespace webpages {

namespace {

bool isPlainLetterOrDigit(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
}

// The URLs the folder's pages carry already, lower-cased as `readPageHeaderIgnoringCase` gives them.
QSet<QString> knownUrls(const QString& projectDir) {
    QSet<QString> known;
    for (const QString& name : textfiles::listFolder(projectDir)) {
        // The name is appended with no separator, so projectDir must end with one.
        const QString path = projectDir + name;
        const QString end = name.right(4);
        if (QFileInfo(path).isDir() || !kPageNameEnds.contains(end)) continue;
        known.insert(readPageHeaderIgnoringCase(textfiles::loadTextList(path), QStringLiteral("DownloadURL")).value_or(QString()));
    }
    return known;
}

}  // namespace

QString encodeQuery(const QString& phrase) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : textfiles::encodeCp1251(phrase)) {
        const auto byte = static_cast<unsigned char>(ch);
        if (isPlainLetterOrDigit(byte) || byte == '@' || byte == '*' || byte == '.') {
            out += QLatin1Char(ch);
        } else if (byte == ' ') {
            out += QLatin1Char('+');
        } else if (byte >= 0xC0 || (byte != 0 && std::strchr(kEscapedCharacters, ch))) {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[byte >> 4]);
            out += QLatin1Char(kHex[byte & 15]);
        }
    }
    return out;
}

bool isUrlEntry(const QString& entry) { return entry.left(4).toLower() == QLatin1String("url:"); }

QString entryUrl(const QString& entry, const QString& prefix, const QString& suffix) {
    return isUrlEntry(entry) ? entry.mid(4) : prefix + encodeQuery(entry) + suffix;
}

QStringList downloadPageLines(const QString& entry, const QString& url) {
    return {kDownloadPageLine, searchWordsLine(entry), downloadUrlLine(url)};
}

QString downloadPageStem(const QString& entry) {
    // A "url:" entry skips its first seven characters (the four of the prefix and three more) and
    // keeps at most the next 50.
    QString name = isUrlEntry(entry) ? entry.mid(7, 50) : entry;
    if (trimBlanks(name).isEmpty()) return {};
    for (QChar& ch : name) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || QStringLiteral("%/\\:@.*?").contains(ch)) ch = QLatin1Char('_');
    }
    return name;
}

// Example: a 60-character name keeps characters 10 to 60, so its "_number" ending survives.
QString downloadPageFileBase(const QString& name) { return name.size() > 50 ? name.right(51) : name; }

DownloadPagesRun writeDownloadPages(const QString& projectDir, const QStringList& entries, const QString& prefix,
                                    const QString& suffix, const std::function<quint32()>& drawNumber) {
    DownloadPagesRun run;
    textfiles::FolderListing folder(projectDir);
    const QSet<QString> known = knownUrls(projectDir);
    for (const QString& entry : entries) {
        const QString t = trimBlanks(entry);
        if (t.isEmpty()) continue;
        const QString url = entryUrl(t, prefix, suffix);
        // The URL is trimmed and lower-cased to match the form in which knownUrls stored the
        // addresses.
        if (known.contains(asciiLower(trimBlanks(url)))) continue;
        const QString stem = downloadPageStem(t);
        if (stem.isEmpty()) {
            run.stoppedAt = t;
            break;
        }
        QString name;
        QString fileName;
        do {
            name = stem + QLatin1Char('_') + QString::number(drawNumber());
            fileName = downloadPageFileBase(name) + kDownloadPageExtension;
        } while (!folder.existing(fileName).isEmpty());
        const QString file = projectDir + fileName;
        QString reason;
        if (!textfiles::writeFileAtomicallyUnsynced(file, textfiles::formatTextList(downloadPageLines(t, url)), &reason)) {
            run.failed.append(file);
            if (run.reason.isEmpty()) run.reason = reason;
            continue;
        }
        // Adding the name keeps later entries of this run from drawing it. A failed write adds
        // nothing, so its name may be drawn again.
        folder.add(fileName);
        run.newPageName = name;
        run.written.append(file);
    }
    QString reason;
    // The sync runs only when some page was written, and if it fails the folder itself is listed
    // among the failed paths.
    if (!run.written.isEmpty() && !textfiles::syncFolder(projectDir, &reason)) {
        run.failed.append(projectDir);
        if (run.reason.isEmpty()) run.reason = reason;
    }
    return run;
}

}  // namespace webpages
