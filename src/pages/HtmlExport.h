#pragma once
// The HTML export's pages as lines: the node pages, the index, the one-file page, and the
// names pages get. Text from notes, node names, keywords and the description shows as
// written: "&", "<" and ">" are escaped, and '"' too in an attribute value, so that a note
// quoting markup or a script shows it instead of running it. The user's own page parts
// ("metatags", "f1.html", "f2.html") are markup and go in as they are.

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <optional>

namespace webpages {

// The first META line of every page written.
inline constexpr QLatin1String kCharsetLine("<META http-equiv=Content-Type content=\"text/html; charset=windows-1251\">");
inline constexpr QLatin1String kTopInclude("<!--#include file=\"f1.html\"-->");
inline constexpr QLatin1String kBottomInclude("<!--#include file=\"f2.html\"-->");

// Cyrillic letters of both cases to Latin lower-case ones, the blank to "_", A to Z to
// lower case; every other character stays.
QString ChangeLiters(const QString& name);
// The name of a node's page before its extension: the node name, transliterated when asked.
QString pageBaseName(const QString& name, bool transliterate);

// A file name as an href value: "%", '"', "#" and "?" percent-encoded, so that a name can
// neither end its attribute nor be read as a query or a fragment.
QString hrefOf(const QString& fileName);

// The text as the content of an element: "&", "<" and ">" as character references.
QString htmlText(const QString& text);
// The text as an attribute value between double quotes: '"' escaped too.
QString htmlAttribute(const QString& text);

// The text with every character windows-1251 cannot hold as a numeric character reference
// ("&#9731;"), so that it reaches the page whole.
QString withCharacterReferences(const QString& text);

// The text lines of a note's file, one per paragraph (a line break inside a paragraph starts
// a new one): RTF when the bytes start as RTF, windows-1251 plain text otherwise. Nothing
// when the file cannot be read as either.
std::optional<QStringList> noteTextLines(QByteArrayView bytes);
// Whether the note shows any text: its lines trimmed and joined are not empty.
bool holdsText(const QStringList& lines);

// The user's lines around every node page: extra head lines ("metatags") and the lines at
// the top ("f1.html") and at the bottom ("f2.html"); empty ones stand as include lines.
struct PageParts {
    QStringList metatags;
    QStringList top;
    QStringList bottom;
};

// A node's page: head with keywords, description and title, the first text line as a
// heading and each further one as a paragraph.
QStringList nodePageLines(const QString& name, const QStringList& text, const QString& keywords,
                          const QString& description, const PageParts& parts);

// One node's part of the one-file page: a heading and a paragraph per further line; a line
// that begins, in any case, "material" shows as a centred picture of that address.
QStringList oneFileSection(const QStringList& text);
QStringList oneFilePageLines(const QStringList& sections);

// An index line: three no-break spaces per level (one fewer for a node without text), the
// name, linked when `href` is given; a node at level 0 or 1 starts a new paragraph.
QStringList indexEntryLines(int level, const QString& name, const QString& href);
// The index page: its head, the title heading and the entries.
QStringList indexPageLines(const QString& title, const QStringList& entries);

}  // namespace webpages
