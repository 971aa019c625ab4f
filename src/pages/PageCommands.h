#pragma once
// The web panel's edits of the page file it shows, and the link chosen by its selected text.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace webpages {

// The page from the first line holding `selected` (case-sensitive), that line cut to begin
// with its first occurrence; every line before it, header lines included, goes. Nothing when
// no line holds it. The selection is the text the browser shows, so it is looked for as the
// charset the page declares writes it (windows-1251 when it declares none); the lines hold
// the page's bytes one character a byte. A declared charset whose declaration is cut away is
// declared again on a line of its own first.
std::optional<QStringList> cutBeforeSelection(const QStringList& lines, const QString& selected);

// Script and style keywords break with a "#" after their first character ("o#nclick",
// "s#tyle", "J#avaScript") so the browser no longer runs or applies them.
QString neutraliseKeywords(const QString& line);
// The page with every line's keywords broken; nothing when no line holds one.
std::optional<QStringList> withKeywordsNeutralised(const QStringList& lines);

// The links whose displayed text holds the selected text (case-sensitive), by their index
// among the page's links, in document order.
QList<qsizetype> linksShowing(const QStringList& linkTexts, const QString& selected);
// The text a link is marked with when several show the selection: "N" and its number from 1.
QString numberedLinkText(const QString& text, qsizetype number);

}  // namespace webpages
