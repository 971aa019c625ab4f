#pragma once
// Writing a downloaded page into its page file: the header lines stay, the time of the
// download is stamped, the download mark goes, and the served source follows as the body
// with its links made absolute.

#include <QString>
#include <QStringList>

#include <optional>

namespace webpages {

// A source larger than this is not taken: a page file is read and written whole.
inline constexpr qint64 kMaxSourceBytes = qint64(256) * 1024 * 1024;

// The three download slots write their time lines differently; stored pages hold both kinds.
QString dataTimeLine(const QString& date, const QString& time);  // slot 1
QString dateTimeLine(const QString& date, const QString& time);  // slots 2 and 3

// The leading lines that begin "<!-- " (the comment opener and one blank).
QStringList headerRun(const QStringList& page);

// Whether the source is the old browser's own error page: a line holding "Невозможно
// отобразить страницу", or, when `titleToo` (slot 1), a line that is exactly its title.
bool showsBrowserError(const QStringList& source, bool titleToo);

// The charset the source declares in a <meta> of its head; empty when it declares none.
QString declaredCharset(const QStringList& source);

// The source with `<meta charset>` declaring `charset` when it declares none itself: its own
// line first, after the DOCTYPE when the source opens with one (before it, the page would lose
// standards mode). A saved copy is read as a local file, which has no HTTP header.
QStringList withCharsetDeclared(const QStringList& source, const QString& charset);

// The source with a blank put before every line that begins "<!--": the page's own comments
// never pass for its header lines, which one reader looks for as far as an "<html>" line that
// many pages do not have.
QStringList withCommentsApartFromHeader(const QStringList& source);

// The served bytes as the page file holds them under its header lines, and their charset. A
// source the browser read as UTF-16 or UTF-32, whose bytes no reader of header lines could
// take one a character, becomes UTF-8; a byte order mark goes, since it would stand in the
// middle of the file, and the merge declares the charset instead.
struct StorableSource {
    QByteArray bytes;
    QString charset;
    bool operator==(const StorableSource&) const = default;
};
StorableSource storableSource(const QByteArray& bytes, const QString& charset);

struct Download {
    QStringList source;  // the served bytes as lines, one character a byte
    QString finalUrl;    // the address after redirects
    QString charset;     // the charset the browser read the source in
    QString dateLine;    // the slot's time line
    bool titleTest = false;  // the slot tests the error title too
};

// The page file after a completed download, or nothing when the source is empty or the
// browser's error page (the page then stays as it was, mark and body). Links resolve against the source's <base href>,
// else the final address, else the page's own "DownloadURL".
std::optional<QStringList> mergedPage(const QStringList& page, const Download& download);

}  // namespace webpages
