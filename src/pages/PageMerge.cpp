/*
 * Builds the page file written after a download from the old page's header run and the served
 * source. mergedPage first rejects empty or error-page sources. It then keeps the old leading
 * "<!-- " lines without the download mark and stamps the slot's time line. Next it makes sure the
 * source declares a charset, rewrites its links against a chosen base, and indents the source's
 * own comment lines so they cannot join the header. storableSource prepares the raw bytes on its
 * own.
 */
#include "pages/PageMerge.h"

#include "pages/LinkRewrite.h"
#include "pages/PageHeader.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace webpages {

namespace {

const QString kErrorText = QStringLiteral("Невозможно отобразить страницу");
const QString kErrorTitle = QStringLiteral("<title>Нет страницы для отображения </title>");

// How far into the source a charset declaration is looked for when no </head> comes first.
constexpr qsizetype kHeadLinesLooked = 1000;

}  // namespace

QString dataTimeLine(const QString& date, const QString& time) {
    return "<!-- DataTime=\"" + date + '/' + time + "\" -->";
}

QString dateTimeLine(const QString& date, const QString& time) { return "<!-- Date/Time= " + date + ' ' + time + " -->"; }

QStringList headerRun(const QStringList& page) {
    qsizetype n = 0;
    while (n < page.size() && page[n].startsWith(QLatin1String("<!-- "))) ++n;
    return page.first(n);
}

bool showsBrowserError(const QStringList& source, bool titleToo) {
    for (const QString& line : source) {
        if (line.contains(kErrorText) || (titleToo && line == kErrorTitle)) return true;
    }
    return false;
}

StorableSource storableSource(const QByteArray& bytes, const QString& charset) {
    static const QByteArray utf8Bom("\xEF\xBB\xBF");
    if (charset.startsWith(QLatin1String("utf-16"), Qt::CaseInsensitive) ||
        charset.startsWith(QLatin1String("utf-32"), Qt::CaseInsensitive)) {
        QStringDecoder decoder(charset.toLatin1().constData());
        // When no decoder exists for that name, the bytes pass through unchanged, still labelled
        // UTF-16 or UTF-32.
        if (decoder.isValid()) return {QString(decoder.decode(bytes)).toUtf8(), QStringLiteral("UTF-8")};
    }
    // Only the name "utf-8", in any case, has its byte order mark stripped, and the charset keeps
    // its spelling.
    if (charset.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0 && bytes.startsWith(utf8Bom))
        return {bytes.sliced(utf8Bom.size()), charset};
    return {bytes, charset};
}

QString declaredCharset(const QStringList& source) {
    // Matches both `<meta charset="x">` and an http-equiv content such as "text/html;
    // charset=windows-1251", whose captured token is "windows-1251".
    static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*\\bcharset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const qsizetype n = std::min(source.size(), kHeadLinesLooked);
    for (qsizetype i = 0; i < n; ++i) {
        const QString& line = source[i];
        const qsizetype headEnd = line.indexOf(QLatin1String("</head"), 0, Qt::CaseInsensitive);
        // Only text before "</head" on its line is searched, and that line is the last examined,
        // so a meta in the body is never taken.
        const QRegularExpressionMatch found = meta.match(headEnd < 0 ? line : line.left(headEnd));
        if (found.hasMatch()) return found.captured(1);
        if (headEnd >= 0) break;
    }
    return {};
}

QStringList withCharsetDeclared(const QStringList& source, const QString& charset) {
    if (charset.isEmpty() || !declaredCharset(source).isEmpty()) return source;
    const QString meta = "<meta charset=\"" + charset + "\">";
    QStringList out = source;
    // Example: `<!DOCTYPE html><html>` becomes `<!DOCTYPE html><meta charset="x"><html>`. A line
    // holding only the DOCTYPE gets the meta as line two, and a source without a DOCTYPE gets it
    // as line one.
    if (out.isEmpty() || !out.first().trimmed().startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive)) {
        out.prepend(meta);
        return out;
    }
    QString& first = out.first();
    const qsizetype close = first.indexOf(QLatin1Char('>'));
    if (close < 0 || first.mid(close + 1).trimmed().isEmpty()) {
        out.insert(1, meta);
    } else {
        first.insert(close + 1, meta);
    }
    return out;
}

QStringList withCommentsApartFromHeader(const QStringList& source) {
    QStringList out = source;
    for (QString& line : out) {
        if (line.startsWith(QLatin1String("<!--"))) line.prepend(QLatin1Char(' '));
    }
    return out;
}

std::optional<QStringList> mergedPage(const QStringList& page, const Download& download) {
    // An empty answer keeps the mark, and a download that keeps the mark changes nothing.
    if (download.source.isEmpty() || showsBrowserError(download.source, download.titleTest)) return std::nullopt;
    QStringList out = headerRun(page);
    out.removeAll(kDownloadPageLine);
    out.append(download.dateLine);
    const QStringList source = withCharsetDeclared(download.source, download.charset);
    // The charset is read back after declaring it, so links are rewritten with the charset the
    // saved page will declare. When the source had none, that is the one inserted above.
    const QString charset = declaredCharset(source);
    QString base = baseHref(source, download.finalUrl);
    if (base.isEmpty()) base = download.finalUrl.isEmpty() ? linkRewriteUrl(page) : download.finalUrl;
    out.append(withCommentsApartFromHeader(rewriteLinks(source, base, charset)));
    return out;
}

}  // namespace webpages
