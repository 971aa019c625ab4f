#include "pages/LinkHarvest.h"

#include "pages/PageHeader.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"

#include <QSet>
#include <QUrl>

#include <algorithm>
#include <map>
#include <vector>

namespace webpages {

namespace {

// The stop entries by length, each length's entries sorted, so a link is tested with one
// search per length instead of one comparison per entry.
class StopPrefixes {
public:
    // Entries that trimBlanks leaves empty are skipped, so a blank entry matches nothing.
    explicit StopPrefixes(const QStringList& entries) {
        for (const QString& entry : entries) {
            if (trimBlanks(entry).isEmpty()) continue;
            byLength_[entry.size()].push_back(entry);
        }
        for (auto& [length, list] : byLength_) std::sort(list.begin(), list.end());
    }
    bool matches(QStringView link) const {
        for (const auto& [length, list] : byLength_) {
            // The map runs through lengths in ascending order, so once an entry length exceeds the
            // link no later one can fit.
            if (length > link.size()) break;
            const QStringView head = link.first(length);
            const auto found = std::lower_bound(list.begin(), list.end(), head,
                                                [](const QString& entry, QStringView key) { return entry < key; });
            if (found != list.end() && *found == head) return true;
        }
        return false;
    }

private:
    std::map<qsizetype, std::vector<QString>> byLength_;
};

// The address as the user reads and types it: a host label in ACE form ("xn--...") in its own
// letters and the rest percent-decoded, letter case otherwise kept; the browser gives links
// encoded, while a stop entry may be written in Cyrillic.
QString readableAddress(const QString& link) {
    const qsizetype scheme = link.indexOf(QLatin1String("://"));
    if (scheme < 0) return link;
    const qsizetype hostStart = scheme + 3;
    qsizetype hostEnd = hostStart;
    while (hostEnd < link.size() && !QStringView(u"/?#").contains(link[hostEnd])) ++hostEnd;
    QString host = link.mid(hostStart, hostEnd - hostStart);
    if (host.contains(QLatin1String("xn--"), Qt::CaseInsensitive)) {
        const qsizetype port = host.lastIndexOf(QLatin1Char(':'));
        const QString name = port < 0 ? host : host.left(port);
        host = QUrl::fromAce(name.toLatin1(), QUrl::IgnoreIDNWhitelist) + (port < 0 ? QString() : host.mid(port));
    }
    QString rest = link.mid(hostEnd);
    // The rest is read as UTF-8 bytes, so a percent-encoded UTF-8 sequence becomes its character.
    if (rest.contains(QLatin1Char('%'))) rest = QUrl::fromPercentEncoding(rest.toUtf8());
    return link.left(hostStart) + host + rest;
}

}  // namespace

// Ties ignoring case are broken exactly, which gives a total order: "Ab" and "ab" are equal
// ignoring case, so "Ab" comes first because 'A' < 'a'.
bool linkBefore(const QString& a, const QString& b) {
    const int noCase = a.compare(b, Qt::CaseInsensitive);
    return noCase != 0 ? noCase < 0 : a < b;
}

QStringList harvestLinks(const QStringList& links, const QStringList& stopEntries) {
    QStringList sorted = links;
    std::sort(sorted.begin(), sorted.end(), linkBefore);
    const StopPrefixes stop(stopEntries);
    QStringList out;
    out.reserve(sorted.size());
    QSet<QString> listed;
    for (QString& link : sorted) {
        if (link.startsWith(QLatin1String("file://"))) link.remove(0, 7);
        if (link.left(6).toLower() == QLatin1String("mailto")) continue;
        if (link.isEmpty() || listed.contains(link)) continue;
        if (stop.matches(link)) continue;
        // The readable form is tested only when it differs, so a stop entry written in Cyrillic or
        // decoded form also catches the encoded link; the original link is what gets listed.
        if (const QString readable = readableAddress(link); readable != link && stop.matches(readable)) continue;
        listed.insert(link);
        out.append(link);
    }
    return out;
}

QStringList linksWithPrefix(const QStringList& links, const QString& mask) {
    QStringList out;
    for (const QString& link : links)
        if (link.startsWith(mask)) out.append(link);
    return out;
}

QString harvestPageName(const QString& url, quint32 number) {
    QString name = url.mid(7, 15);
    for (QChar& ch : name) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || QStringLiteral("%.:/\\*?\"<>|").contains(ch))
            ch = QLatin1Char('_');
    }
    return name + QLatin1Char('_') + QString::number(number);
}

QStringList harvestPageLines(const QString& url) { return {kDownloadPageLine, downloadUrlLine(url)}; }

QStringList folderDownloadUrls(const QString& projectDir) {
    QStringList urls;
    for (const QString& name : textfiles::listFolder(projectDir)) {
        if (!name.endsWith(QLatin1String("htm")) && !name.endsWith(QLatin1String("tml"))) continue;
        // Only a page's first "DownloadURL" line counts, and pages without one are skipped.
        const QString url = readPageHeaderFirst(textfiles::loadTextList(projectDir + name), QStringLiteral("DownloadURL")).value;
        if (!url.isEmpty()) urls.append(url);
    }
    return urls;
}

HarvestRun writeHarvestPages(const QString& projectDir, const QStringList& links, const std::function<quint32()>& drawNumber) {
    HarvestRun run;
    textfiles::FolderListing folder(projectDir);
    // The known set holds the folder's addresses and every link handled so far, so a link repeated
    // in `links` gets one page.
    const QStringList existing = folderDownloadUrls(projectDir);
    QSet<QString> known(existing.begin(), existing.end());
    for (const QString& link : links) {
        if (known.contains(link)) continue;
        known.insert(link);
        QString name;
        // Each written name is added to the listing, so two links with the same first characters
        // cannot draw the same free name.
        do {
            name = harvestPageName(link, drawNumber()) + QStringLiteral(".htm");
        } while (!folder.existing(name).isEmpty());
        const QString file = projectDir + name;
        QString reason;
        if (textfiles::writeFileAtomicallyUnsynced(file, textfiles::formatTextList(harvestPageLines(link)), &reason)) {
            folder.add(name);
            run.written.append(file);
        } else {
            run.failed.append(file);
            if (run.reason.isEmpty()) run.reason = reason;
        }
    }
    QString reason;
    // The folder is synced once, and only when something was written; a failed sync puts the
    // folder itself among the failures.
    if (!run.written.isEmpty() && !textfiles::syncFolder(projectDir, &reason)) {
        run.failed.append(projectDir);
        if (run.reason.isEmpty()) run.reason = reason;
    }
    return run;
}

}  // namespace webpages
