#pragma once
// Harvesting the links of a page: the list the link window offers (mail links, the stop list
// and duplicates gone) and a download page written for every link no page carries yet.

#include <QString>
#include <QStringList>

#include <functional>

namespace webpages {

// The order the link window lists links and stop entries in: ignoring case, then exactly.
bool linkBefore(const QString& a, const QString& b);

// The links sorted, mail links dropped, "file://" stripped
// from local links (the path keeps its leading "/"), links that begin with a stop entry
// (case-sensitive; a blank entry matches nothing), as given or read with an ACE host label
// ("xn--...") in its own letters and the rest percent-decoded, dropped, and every link listed
// once.
QStringList harvestLinks(const QStringList& links, const QStringList& stopEntries);

// The links that begin with an entry of `mask` (case-sensitive); an empty mask keeps them all.
QStringList linksWithPrefix(const QStringList& links, const QString& mask);

// A link's page name: its characters 8 to 22 (the 15 after "http://") with "%", ".", ":",
// "/", "\", "*", "?", '"', "<", ">", "|" and control characters made "_", then "_" and the number.
QString harvestPageName(const QString& url, quint32 number);

// The header of a link's download page: the download mark and the address.
QStringList harvestPageLines(const QString& url);

// The "DownloadURL" values of the folder's pages (names ending "htm" or "tml"), each page's
// first such line.
QStringList folderDownloadUrls(const QString& projectDir);

struct HarvestRun {
    QStringList written;  // file paths, in order
    QStringList failed;   // file paths that could not be written
    QString reason;       // the system's reason for the first of them
};
// Writes a download page into the project folder for every link that no page of the folder
// carries as its address, once per link; a name that hits a file, whatever its letter case,
// is drawn again. The folder is listed once; the pages, each written whole or not at all,
// reach the disk together at the end (a folder that could not be flushed is named as failed).
HarvestRun writeHarvestPages(const QString& projectDir, const QStringList& links, const std::function<quint32()>& drawNumber);

}  // namespace webpages
