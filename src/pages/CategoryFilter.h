#pragma once
// The category filter's rules: the header lines of saved pages as category paths
// ('DownloadPage/True', 'UserKeywords/music', 'TreeKategory/Menue/Web/'), the paths as one
// tree, and the pages whose header values hold a marked category.

#include "textfiles/TreeText.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace webpages {

// A header line's category path: the line less its first 5 and last 3 characters (the
// "<!-- " and the "-->"), less its first "http://", with its first '="' made "/", trimmed,
// less one trailing quote and then one trailing "-". Nothing when no text is left.
std::optional<QString> categoryValue(const QString& line);

// The category paths of a page's header lines. A "UserKeywords/" value gives one path per
// keyword: the text after it cut at every "," and ";", each piece trimmed, empty ones left out.
QStringList categoryPaths(const QStringList& header);

// The tree of category paths: one level per "/" or "\" ('a/b' and 'a/b/' are the same node
// 'b' under 'a'), each node once, siblings sorted without regard to case and, when equal so,
// by case.
std::vector<textfiles::TreeLine> categoryTree(const QStringList& paths);

// The page files of a folder: every entry whose name ends, in any case, in ".htm", "shtm" or
// "html", as full paths in listing order.
QStringList pageFiles(const QString& folder);

// The header block of a page file, read only as far as it goes; empty when the file cannot
// be read.
QStringList headerOfFile(const QString& path);

// The name the file search lists a page by: its path relative to `folder`, less a
// "shtm"/"html" ending and the character before it, or less ".htm"; these endings are
// compared as written, so "A.HTM" stays "A.HTM".
QString listedName(const QString& folder, const QString& path);

// The listed names of the files whose header holds a category value that contains one of
// `texts` (case-sensitive), in the order of `files`.
QStringList filesWithCategoryText(const QString& folder, const QStringList& files, const QStringList& texts);

}  // namespace webpages
