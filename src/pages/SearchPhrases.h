#pragma once
// Search phrases and their query URLs, and the download pages written for them: one page per
// phrase or "url:" entry, marked for download, named after the entry and a random number.

#include <QString>
#include <QStringList>

#include <functional>

namespace webpages {

// The phrase as a query: on its windows-1251 bytes, letters, digits, "@", "*" and "." stay,
// the blank becomes "+", Cyrillic letters (0xC0 to 0xFF) and the characters of
// `kEscapedCharacters` become "%" and two upper-case hex digits, and every other byte goes.
QString encodeQuery(const QString& phrase);
inline constexpr char kEscapedCharacters[] = "!#$%^&()<>?,/;':\"[]{}`~";

// An entry "url:" + address (the prefix in any case) stands for the address itself.
bool isUrlEntry(const QString& entry);
// The query URL of an entry: the address of a "url:" entry, else prefix, encoded phrase, suffix.
QString entryUrl(const QString& entry, const QString& prefix, const QString& suffix);

// The three header lines of a new download page.
QStringList downloadPageLines(const QString& entry, const QString& url);

// The name a download page of an entry starts from: characters 8 to 57 of a "url:" entry,
// else the entry, with every character that cannot stand in a file name, and "@", "." and
// "*", made "_". Empty when nothing but blanks is left.
QString downloadPageStem(const QString& entry);
// A name longer than 50 characters keeps its last 51 on disk.
QString downloadPageFileBase(const QString& name);

struct DownloadPagesRun {
    QString newPageName;   // the last page written, its whole name without extension; empty when none
    QStringList written;   // file paths, in order
    QStringList failed;    // file paths that could not be written
    QString reason;        // the system's reason for the first of them
    QString stoppedAt;     // the entry whose page name came out empty, where the run ended
};
// Writes a download page into the project folder for every entry (trimmed; empty ones are
// skipped) whose URL no page of the folder carries yet. A page name is the stem, "_" and a
// number from `drawNumber`, drawn again while a file of that name exists, whatever its letter
// case. An entry that gives no page name ends the run: neither it nor any entry after it gets
// a page. The folder is listed once; the pages, each written whole or not at all, reach the
// disk together at the end (a folder that could not be flushed is named as failed).
DownloadPagesRun writeDownloadPages(const QString& projectDir, const QStringList& entries, const QString& prefix,
                                    const QString& suffix, const std::function<quint32()>& drawNumber);

}  // namespace webpages
