#pragma once
// The download manager's queue: which pages of a folder wait to be downloaded, what their
// address is, and what a page with no address to fetch is told.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace webpages {

inline constexpr QLatin1String kLocalPageError("Error. This file is lokal");
inline constexpr QLatin1String kNoAddressError("Error. The file is no file to download");

// A page file the queue looks at: its name ends in "htm" or "tml" (so ".htm", ".html",
// ".shtm", ".shtml"; upper-case extensions do not count).
bool isQueuedPageName(const QString& name);

// The address a slot fetches for a page's "DownloadURL" value, read as a user's typed address
// is ("www.example.org/p" is an http address); empty unless it is http or https with a host.
// A slot fetches pages of the web only: a local path or an anchor is never read.
QUrl downloadAddress(const QString& value);

// The line a page that cannot be downloaded gets at its end.
QString errorLine(const QString& message);

// What "Prepare list" does with one page, from its lines: pass it over (no download mark),
// queue its address, or tell it why it cannot be downloaded (no address, or one that is not of
// the web, which counts as local).
struct QueueVerdict {
    enum Kind { Skip, Queue, Error } kind = Skip;
    QString text;  // the address to queue, or the error message
    bool operator==(const QueueVerdict&) const = default;
};
QueueVerdict queueVerdict(const QStringList& lines);

// The leading comment lines of a page file, read without reading the rest of the file; none
// when it cannot be read.
QStringList readHeaderLines(const QString& path);

struct QueueItem {
    QString pageFile;
    QString url;
    bool operator==(const QueueItem&) const = default;
};
struct PreparedQueue {
    QList<QueueItem> items;                         // in listing order
    QList<std::pair<QString, QString>> errors;      // page file and message
};
// The download pages of `folder` (ending in "/"), in listing order, less the pages in
// `loading`: a page a slot is loading is not queued a second time.
PreparedQueue prepareDownloadQueue(const QString& folder, const QSet<QString>& loading);

// The node name a queued page belongs to: the path less the project folder and the page
// extension.
QString kategoryNodeName(const QString& projectDir, const QString& pageFile);

}  // namespace webpages
