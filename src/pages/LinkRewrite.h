#pragma once
// Making a downloaded page's links absolute, so that the copy kept in the project folder
// still leads where the served page led. References are resolved as RFC 3986 says and
// written percent-encoded, so the result reads the same whatever the page's charset.

#include <QString>
#include <QStringList>

namespace webpages {

// The reference resolved against an absolute base address (RFC 3986, section 5.2, with
// dot segments removed). A reference with a scheme comes back as it is.
QString resolveReference(const QString& base, const QString& reference);

// Whether the reference begins with a scheme ("http:", "mailto:", "HTTP:", ...).
bool hasScheme(QStringView reference);

// The address with every character that may not stand in one percent-encoded: the query in
// the page's charset (as a browser sends it), everything else in UTF-8. "%" stays.
QString percentEncodedUrl(const QString& url, const QString& charset);

// The text of a link as the page means it: the line holds the page's bytes one character
// each (windows-1251 read byte for byte), the page's charset says what they are.
QString decodedLinkText(const QString& text, const QString& charset);

// The address of the first <base href> in the lines, resolved against `pageUrl`; empty when
// there is none.
QString baseHref(const QStringList& lines, const QString& pageUrl);

// Every href attribute (quoted either way or bare) whose value is a relative reference,
// resolved against `base` and percent-encoded; "#..." and values with a scheme stay, and so
// does every other character of the line.
QStringList rewriteLinks(const QStringList& lines, const QString& base, const QString& charset);

}  // namespace webpages
