/*
 * Finds the pages of a folder marked for download, with their addresses. prepareDownloadQueue
 * lists the folder, keeps names passing isQueuedPageName and skips paths already loading. It then
 * reads each header with readHeaderLines and files the page under items or errors by queueVerdict.
 * readHeaderLines grows its buffer in 16 KiB blocks until headerEnded sees a complete non-header
 * line or the file ends.
 */
#include "pages/DownloadQueue.h"

#include "pages/PageHeader.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"

#include <QFile>

namespace webpages {

namespace {

// Header lines are short; a block read is many of them.
constexpr qint64 kHeaderReadBlock = 16 * 1024;

// Whether the bytes hold a whole line that does not begin "<!--": the header ends before it.
bool headerEnded(QByteArrayView bytes) {
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        // A last line with no line break yet may be a header line cut by the block, so it does not
        // end the header.
        if (end == bytes.size()) return false;
        if (!bytes.sliced(start, end - start).startsWith("<!--")) return true;
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return false;
}

}  // namespace

bool isQueuedPageName(const QString& name) {
    return name.endsWith(QLatin1String("htm")) || name.endsWith(QLatin1String("tml"));
}

QUrl downloadAddress(const QString& value) {
    const QUrl url = QUrl::fromUserInput(trimBlanks(value));
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    return web && !url.host().isEmpty() ? url : QUrl();
}

QString errorLine(const QString& message) { return "<h1>" + message + "</h1>"; }

QueueVerdict queueVerdict(const QStringList& lines) {
    const PageHeaderValue url = readPageHeader(lines, QStringLiteral("DownloadURL"));
    // The checks run in this order: a page without the download mark is skipped whatever its
    // value. The queued text is the value as written, not the URL that downloadAddress builds.
    if (!url.downloadPage) return {};
    if (url.value.isEmpty()) return {QueueVerdict::Error, kNoAddressError};
    if (downloadAddress(url.value).isEmpty()) return {QueueVerdict::Error, kLocalPageError};
    return {QueueVerdict::Queue, url.value};
}

QStringList readHeaderLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes;
    while (!file.atEnd() && !headerEnded(bytes)) {
        const QByteArray block = file.read(kHeaderReadBlock);
        // An empty read while the file is not at its end stops the loop instead of spinning.
        if (block.isEmpty()) break;
        bytes += block;
    }
    return headerBlock(textfiles::parseTextList(bytes));
}

PreparedQueue prepareDownloadQueue(const QString& folder, const QSet<QString>& loading) {
    PreparedQueue queue;
    for (const QString& name : textfiles::listFolder(folder)) {
        if (!isQueuedPageName(name)) continue;
        const QString path = folder + name;
        // loading holds full paths, so the check uses folder + name, which needs folder's trailing
        // "/".
        if (loading.contains(path)) continue;
        const QueueVerdict verdict = queueVerdict(readHeaderLines(path));
        if (verdict.kind == QueueVerdict::Queue) queue.items.append({path, verdict.text});
        if (verdict.kind == QueueVerdict::Error) queue.errors.append({path, verdict.text});
    }
    return queue;
}

QString kategoryNodeName(const QString& projectDir, const QString& pageFile) {
    QString name = pageFile.startsWith(projectDir) ? pageFile.mid(projectDir.size()) : pageFile;
    // Only the first matching extension is removed, and the match is case-sensitive: "a.htm.html"
    // gives "a.htm", and "A.HTM" stays whole.
    for (const char* extension : {".shtml", ".shtm", ".html", ".htm"}) {
        if (!name.endsWith(QLatin1String(extension))) continue;
        name.chop(qsizetype(strlen(extension)));
        break;
    }
    return name;
}

}  // namespace webpages
