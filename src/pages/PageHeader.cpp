/*
 * Parses and rewrites the "<!--" comment lines that open a page held as a list of lines. Most
 * functions take the header to be the leading run of lines beginning "<!--", found by headerBlock
 * or by the same test in readHeader. The case-insensitive reader instead skips non-comment lines
 * and stops only at an "<html>" line. The line builders write the formats that some readers cut
 * apart again by fixed offsets, so a change to one side needs the other. Edits return a new list,
 * and the optional ones give nothing when the page would stay as it is.
 */
#include "pages/PageHeader.h"

#include <QSet>

namespace webpages {

namespace {

constexpr QLatin1String kCommentStart("<!--");

bool isHeaderLine(const QString& line) { return line.startsWith(kCommentStart); }

// A matching line's value: what follows the key and the one character after it (normally
// "="), less a leading quote and a closing "-->" with the character before it, trimmed, less
// one trailing quote.
QString cutValue(const QString& rest, qsizetype keyLength) {
    QString s = rest.mid(keyLength + 1);
    if (s.startsWith(QLatin1Char('"'))) s.remove(0, 1);
    if (s.endsWith(QLatin1String("-->"))) s.chop(4);
    s = trimBlanks(s);
    if (s.endsWith(QLatin1Char('"'))) s.chop(1);
    return s;
}

PageHeaderValue readHeader(const QStringList& lines, const QString& key, bool firstMatch) {
    PageHeaderValue result;
    for (const QString& line : lines) {
        if (line == kDownloadPageLine) result.downloadPage = true;
        if (line.startsWith(QLatin1String("<html>")) || !isHeaderLine(line)) break;
        const QString rest = trimBlanks(line.mid(4));
        // The key is matched as a prefix of the text after "<!--", so a key also matches any
        // longer key that begins with it.
        if (!rest.startsWith(key)) continue;
        result.value = cutValue(rest, key.size());
        // Returning here means downloadPage reflects only the lines up to the match. Without
        // firstMatch the whole block is scanned and the last matching line wins.
        if (firstMatch) return result;
    }
    result.value = trimBlanks(result.value);
    return result;
}

}  // namespace

QString searchWordsLine(const QString& phrase) { return "<!-- SearchWords=\"" + phrase + "\"-->"; }

QString downloadUrlLine(const QString& url) { return "<!-- DownloadURL=\"" + url + "\" -->"; }

QString treePathLine(const QString& path) { return "<!-- TreeKategory=\"" + path + "\"-->"; }

QString treePath(const QStringList& ancestors) {
    QString path;
    for (const QString& text : ancestors) path += text + QLatin1Char('/');
    return path;
}

QString asciiLower(const QString& text) {
    QString out = text;
    for (QChar& ch : out) {
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ch = QChar(ch.unicode() + 32);
    }
    return out;
}

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ') ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ') --end;
    return text.mid(begin, end - begin);
}

QStringList headerBlock(const QStringList& lines) {
    QStringList header;
    for (const QString& line : lines) {
        if (!isHeaderLine(line)) break;
        header.append(line);
    }
    return header;
}

bool isUrlForDownloadLine(const QString& line) {
    return asciiLower(line.left(21)) == QLatin1String("<!-- urlfordownload=\"");
}

QString pageSourceUrl(const QStringList& header) {
    QString url;
    for (const QString& line : header) {
        if (!isUrlForDownloadLine(line)) continue;
        // Example: a 40-character line gives mid(22, 12), which skips the character after the
        // quote and the last six. A line of 28 characters or fewer gives an empty address. A later
        // matching line overrides an earlier one.
        url = line.size() > 28 ? line.mid(22, line.size() - 28) : QString();
    }
    return url;
}

std::optional<QString> readPageHeaderIgnoringCase(const QStringList& lines, const QString& key) {
    const QString k = asciiLower(key);
    for (const QString& line : lines) {
        // Only comment lines are lower-cased whole; of any other line its first six characters.
        if (isHeaderLine(line)) {
            const QString rest = trimBlanks(asciiLower(line).mid(4));
            if (rest.startsWith(k)) return cutValue(rest, k.size());
        } else if (asciiLower(line.left(6)) == QLatin1String("<html>")) {
            break;
        }
    }
    return std::nullopt;
}

PageHeaderValue readPageHeader(const QStringList& lines, const QString& key) { return readHeader(lines, key, false); }

PageHeaderValue readPageHeaderFirst(const QStringList& lines, const QString& key) {
    return readHeader(lines, key, true);
}

QString linkRewriteUrl(const QStringList& lines) {
    for (const QString& line : headerBlock(lines)) {
        if (!line.startsWith(QLatin1String("<!-- DownloadURL=\""))) continue;
        return line.size() > 23 ? line.mid(18, line.size() - 23) : QString();
    }
    return {};
}

std::optional<QStringList> withTreePathLine(const QStringList& lines, const QString& path) {
    const QString newLine = treePathLine(path);
    const qsizetype headerSize = headerBlock(lines).size();
    QStringList out = lines;
    for (qsizetype i = 0; i < headerSize; ++i) {
        if (!lines[i].startsWith(QLatin1String("<!-- TreeKategory"))) continue;
        if (lines[i] == newLine) return std::nullopt;
        out[i] = newLine;
        return out;
    }
    out.prepend(newLine);
    return out;
}

QStringList withoutTwins(const QStringList& lines) {
    constexpr qsizetype kComparedLength = 30;
    QSet<QString> seen;
    QStringList out;
    for (const QString& line : lines) {
        // Lines shorter than 30 characters are compared whole. Lines that differ only after
        // character 30 count as twins, and the later one goes.
        if (!seen.contains(line.left(kComparedLength))) out.append(line);
        seen.insert(line.left(kComparedLength));
    }
    return out;
}

QStringList withHeader(const QStringList& header, const QStringList& oldLines) {
    return header + oldLines.mid(headerBlock(oldLines).size());
}

std::optional<QStringList> withHeaderLine(const QStringList& lines, const QString& line, const QString& word) {
    if (word == QLatin1String("insert")) {
        for (const QString& present : headerBlock(lines)) {
            // The duplicate test covers only the header block and ignores case, so a line that
            // equals one further down is still put first.
            if (present.compare(line, Qt::CaseInsensitive) == 0) return std::nullopt;
        }
        return QStringList{line} + lines;
    }
    if (word == QLatin1String("dellete")) {
        QStringList out = lines;
        // Deletion, unlike insertion, is exact in case and reaches every line of the page. Any
        // word other than the two gives nothing.
        if (out.removeAll(line) == 0) return std::nullopt;
        return out;
    }
    return std::nullopt;
}

}  // namespace webpages
