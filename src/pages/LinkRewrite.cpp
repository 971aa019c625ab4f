/*
 * Makes the href values of a downloaded page absolute and percent-encoded. splitUri and joinUri
 * take a reference apart and put it back together, and resolveReference combines the parts of a
 * base and a reference through mergePaths and removeDotSegments. rewriteLinks finds each value
 * with nextHrefValue, decodes it with decodedLinkText, resolves it against a base (which baseHref
 * may supply), and encodes it with percentEncodedUrl, which works through encodedIn and
 * appendEncoded.
 */
#include "pages/LinkRewrite.h"

#include "textfiles/Cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace webpages {

namespace {

// A URI reference split as RFC 3986, appendix B, reads it.
struct UriParts {
    bool hasScheme = false;
    QString scheme;
    bool hasAuthority = false;
    QString authority;
    QString path;
    bool hasQuery = false;
    QString query;
    bool hasFragment = false;
    QString fragment;
};

bool isSchemeChar(QChar ch, bool first) {
    const char16_t c = ch.unicode();
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

qsizetype schemeLength(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A ":" at position 0 gives no scheme, and any non-scheme character before the colon gives
        // none either, so "a/b:c" has no scheme.
        if (ch == QLatin1Char(':')) return i > 0 ? i : -1;
        if (!isSchemeChar(ch, i == 0)) return -1;
    }
    return -1;
}

UriParts splitUri(QStringView text) {
    UriParts parts;
    qsizetype pos = 0;
    const qsizetype scheme = schemeLength(text);
    if (scheme > 0) {
        parts.hasScheme = true;
        parts.scheme = text.first(scheme).toString();
        pos = scheme + 1;
    }
    if (text.sliced(pos).startsWith(QLatin1String("//"))) {
        pos += 2;
        qsizetype end = pos;
        while (end < text.size() && text[end] != '/' && text[end] != '?' && text[end] != '#') ++end;
        parts.hasAuthority = true;
        parts.authority = text.sliced(pos, end - pos).toString();
        pos = end;
    }
    qsizetype end = pos;
    while (end < text.size() && text[end] != '?' && text[end] != '#') ++end;
    parts.path = text.sliced(pos, end - pos).toString();
    pos = end;
    if (pos < text.size() && text[pos] == '?') {
        end = ++pos;
        while (end < text.size() && text[end] != '#') ++end;
        parts.hasQuery = true;
        parts.query = text.sliced(pos, end - pos).toString();
        pos = end;
    }
    if (pos < text.size() && text[pos] == '#') {
        parts.hasFragment = true;
        parts.fragment = text.sliced(pos + 1).toString();
    }
    return parts;
}

QString joinUri(const UriParts& parts) {
    QString out;
    if (parts.hasScheme) out += parts.scheme + QLatin1Char(':');
    if (parts.hasAuthority) out += QLatin1String("//") + parts.authority;
    out += parts.path;
    if (parts.hasQuery) out += QLatin1Char('?') + parts.query;
    if (parts.hasFragment) out += QLatin1Char('#') + parts.fragment;
    return out;
}

// RFC 3986, section 5.2.4.
QString removeDotSegments(QStringView path) {
    QStringList output;
    bool trailingSlash = false;
    qsizetype pos = 0;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    if (absolute) pos = 1;
    // The "<=" test runs the empty segment after a final "/", which keeps the trailing slash:
    // "/a/b/" yields the segments a, b and "" and joins back to "/a/b/".
    while (pos <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('/'), pos);
        if (end < 0) end = path.size();
        const QStringView segment = path.sliced(pos, end - pos);
        const bool last = end == path.size();
        // A ".." drops the last kept segment and a "." drops itself, and either one at the end
        // leaves a trailing slash: "/a/b/../c" gives "/a/c", "/a/b/.." gives "/a/", and "/a/.."
        // gives "/".
        if (segment == QLatin1String("..")) {
            if (!output.isEmpty()) output.removeLast();
            trailingSlash = true;
        } else if (segment == QLatin1String(".")) {
            trailingSlash = true;
        } else {
            output.append(segment.toString());
            trailingSlash = false;
        }
        if (last) break;
        pos = end + 1;
    }
    QString out = absolute ? QStringLiteral("/") : QString();
    out += output.join(QLatin1Char('/'));
    if (trailingSlash && !output.isEmpty()) out += QLatin1Char('/');
    return out;
}

// RFC 3986, section 5.2.3.
QString mergePaths(const UriParts& base, const QString& reference) {
    // A base with an authority and an empty path gives "/" plus the reference; otherwise the
    // reference replaces everything after the base path's last "/": "/x/y.html" with "z.html"
    // gives "/x/z.html".
    if (base.hasAuthority && base.path.isEmpty()) return QLatin1Char('/') + reference;
    const qsizetype slash = base.path.lastIndexOf(QLatin1Char('/'));
    return base.path.left(slash + 1) + reference;
}

bool mayStandInUrl(char16_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // The c < 0x80 test stops the char cast from folding a wider code unit onto one of these ASCII
    // characters.
    return QByteArrayView("-._~:/?#[]@!$&'()*+,;=%").contains(char(c)) && c < 0x80;
}

void appendEncoded(QString& out, QByteArrayView bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // Every other byte, including each byte of 0x80 or above, becomes "%" and two upper-case
        // hex digits, so a space becomes "%20".
        if (b < 0x80 && mayStandInUrl(b)) {
            out += QLatin1Char(char(b));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        }
    }
}

bool isCharset(const QString& charset, const char* name) { return charset.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

bool isWindows1251(const QString& charset) { return isCharset(charset, "windows-1251") || isCharset(charset, "cp1251"); }

QByteArray encodedIn(QStringView text, const QString& charset) {
    // An empty charset means UTF-8, and an unknown charset or text the encoder cannot write falls
    // back to UTF-8.
    if (isCharset(charset, "utf-8") || charset.isEmpty()) return text.toUtf8();
    if (isWindows1251(charset)) return textfiles::encodeCp1251(text);
    QStringEncoder encoder(charset.toLatin1().constData());
    if (!encoder.isValid()) return text.toUtf8();
    QByteArray bytes = encoder.encode(text);
    return encoder.hasError() ? text.toUtf8() : bytes;
}

// The text's parts percent-encoded; an ASCII run stays a run, so the common case copies.
QString encodedPart(QStringView text, const QString& charset) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 && mayStandInUrl(c)) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !(text[end].unicode() < 0x80 && mayStandInUrl(text[end].unicode()))) ++end;
        appendEncoded(out, encodedIn(text.sliced(i, end - i), charset));
        i = end;
    }
    return out;
}

bool isSpace(QChar ch) {
    const char16_t c = ch.unicode();
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool needsRewrite(QStringView value) {
    const QStringView trimmed = value.trimmed();
    // A "#..." link within the page stays, as does a value with a scheme; an empty value has
    // neither and resolves to the base without a fragment.
    if (trimmed.startsWith(QLatin1Char('#'))) return false;
    return !hasScheme(trimmed);
}

// Where the href attribute's value starts in the line at `from` or after, and its length; the
// quote, when there is one, is not part of it. -1 when no further attribute stands there.
struct ValueSpan {
    qsizetype start = -1;
    qsizetype length = 0;
};

ValueSpan nextHrefValue(const QString& line, qsizetype from) {
    static const QLatin1String href("href");
    for (qsizetype at = line.indexOf(href, from, Qt::CaseInsensitive); at >= 0;
         at = line.indexOf(href, at + 4, Qt::CaseInsensitive)) {
        // "href" must start the line or follow whitespace, so "data-href" is passed over, and the
        // search resumes four characters on.
        if (at > 0 && !isSpace(line[at - 1])) continue;
        qsizetype pos = at + 4;
        while (pos < line.size() && isSpace(line[pos])) ++pos;
        if (pos >= line.size() || line[pos] != QLatin1Char('=')) continue;
        ++pos;
        while (pos < line.size() && isSpace(line[pos])) ++pos;
        if (pos >= line.size()) return {};
        const QChar quote = line[pos];
        if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
            const qsizetype close = line.indexOf(quote, pos + 1);
            // An unclosed quote, like a line that ends after "=", gives no value, which ends the
            // caller's scan of this line.
            if (close < 0) return {};
            return {pos + 1, close - pos - 1};
        }
        qsizetype end = pos;
        while (end < line.size() && !isSpace(line[end]) && line[end] != QLatin1Char('>')) ++end;
        return {pos, end - pos};
    }
    return {};
}

}  // namespace

bool hasScheme(QStringView reference) { return schemeLength(reference) > 0; }

QString resolveReference(const QString& base, const QString& reference) {
    const UriParts r = splitUri(reference);
    if (r.hasScheme) return reference;
    const UriParts b = splitUri(base);
    UriParts t;
    t.hasScheme = b.hasScheme;
    t.scheme = b.scheme;
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;
    if (r.hasAuthority) {
        t.hasAuthority = true;
        t.authority = r.authority;
        t.path = removeDotSegments(r.path);
        t.hasQuery = r.hasQuery;
        t.query = r.query;
        return joinUri(t);
    }
    t.hasAuthority = b.hasAuthority;
    t.authority = b.authority;
    if (r.path.isEmpty()) {
        t.path = b.path;
        t.hasQuery = r.hasQuery || b.hasQuery;
        t.query = r.hasQuery ? r.query : b.query;
    } else {
        t.path = removeDotSegments(r.path.startsWith(QLatin1Char('/')) ? r.path : mergePaths(b, r.path));
        t.hasQuery = r.hasQuery;
        t.query = r.query;
    }
    return joinUri(t);
}

QString percentEncodedUrl(const QString& url, const QString& charset) {
    const qsizetype query = url.indexOf(QLatin1Char('?'));
    const qsizetype fragment = url.indexOf(QLatin1Char('#'));
    // A "#" before the first "?" puts that "?" in the fragment, so the whole address is encoded in
    // UTF-8.
    if (query < 0 || (fragment >= 0 && fragment < query)) return encodedPart(url, {});
    const qsizetype queryEnd = fragment < 0 ? url.size() : fragment;
    // The query slice includes its "?", which stays as it is, and it is the only part encoded in
    // the page's charset.
    return encodedPart(QStringView(url).first(query), {}) + encodedPart(QStringView(url).sliced(query, queryEnd - query), charset) +
           encodedPart(QStringView(url).sliced(queryEnd), {});
}

QString decodedLinkText(const QString& text, const QString& charset) {
    bool ascii = true;
    for (const QChar ch : text) ascii = ascii && ch.unicode() < 0x80;
    // ASCII reads the same in every charset, and on a windows-1251 page the characters already are
    // the meant text.
    if (ascii || isWindows1251(charset)) return text;
    // Encoding back to windows-1251 recovers the page's bytes: "я" on a UTF-8 page is the bytes D1
    // 8F, held as two characters, and fromUtf8 turns them back into "я".
    const QByteArray bytes = textfiles::encodeCp1251(text);
    if (isCharset(charset, "utf-8")) return QString::fromUtf8(bytes);
    QStringDecoder decoder(charset.toLatin1().constData());
    if (!decoder.isValid()) return text;
    QString decoded = decoder.decode(bytes);
    return decoder.hasError() ? text : decoded;
}

QString baseHref(const QStringList& lines, const QString& pageUrl) {
    for (const QString& line : lines) {
        const qsizetype tag = line.indexOf(QLatin1String("<base"), 0, Qt::CaseInsensitive);
        if (tag < 0) continue;
        const ValueSpan value = nextHrefValue(line, tag + 5);
        if (value.start < 0) continue;
        // The base value is resolved against the page's own address, so a relative base becomes
        // absolute as well.
        return resolveReference(pageUrl, line.mid(value.start, value.length).trimmed());
    }
    return {};
}

QStringList rewriteLinks(const QStringList& lines, const QString& base, const QString& charset) {
    QStringList out = lines;
    for (QString& line : out) {
        // A minified page holds all its links on one line: the line is built once, left to
        // right, and is only copied when a link in it changes.
        QString rewritten;
        bool changed = false;
        qsizetype copied = 0;
        for (ValueSpan value = nextHrefValue(line, 0); value.start >= 0;
             value = nextHrefValue(line, value.start + value.length)) {
            const QStringView text(line.constData() + value.start, value.length);
            if (!needsRewrite(text)) continue;
            // The first change reserves a quarter more room, because encoded addresses are usually
            // longer than the text they replace.
            if (!changed) rewritten.reserve(line.size() + line.size() / 4);
            changed = true;
            rewritten += QStringView(line).sliced(copied, value.start - copied);
            // The value is decoded from the page's charset before it is resolved and encoded
            // after, so its query ends up in that charset again.
            rewritten += percentEncodedUrl(resolveReference(base, decodedLinkText(text.trimmed().toString(), charset)), charset);
            copied = value.start + value.length;
        }
        // A line with no rewritten value keeps its original string; otherwise the tail after the
        // last value is appended.
        if (!changed) continue;
        rewritten += QStringView(line).sliced(copied);
        line = std::move(rewritten);
    }
    return out;
}

}  // namespace webpages
