#pragma once
// Page header lines: the "<!--" comment lines at the top of a saved page that carry what the
// program knows about it. Each reader of a key has its own rule; they are kept here apart,
// all over the page's lines.

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <optional>

namespace webpages {

// Page files. A node's page is the project folder, the node's text and an extension; a node
// may have several pages, and each reader looks for them in an order of its own and takes the
// first or the last that exists. The orders differ because each decides which page a window
// shows and writes, and pages made so far rely on them; they are named here once.

// A page node's pages: the web panel shows the last that exists (".html" over ".htm"), the
// shell opens the first, a node's rename and deletion look at these after its notes.
inline const QStringList kPageExtensions = {QStringLiteral(".htm"), QStringLiteral(".html")};
// The category window reads and writes the last that exists: ".htm" over ".html" over ".shtm".
inline const QStringList kCategoryPageOrder = {QStringLiteral(".shtm"), QStringLiteral(".html"),
                                               QStringLiteral(".htm")};
// The tree path line goes into the last that exists: ".html" over ".htm" over ".shtm".
inline const QStringList kTreePathPageOrder = {QStringLiteral(".shtm"), QStringLiteral(".htm"),
                                                   QStringLiteral(".html")};
// A node with none of the category window's pages gets a new one of this extension, which
// neither the web panel nor the rebuild counts as the node's page.
inline constexpr QLatin1String kNewCategoryPageExtension(".shtm");
// Download pages are written with this extension, and the tree's page commands (the marks a
// page's header gets, its stop record) look at it alone.
inline constexpr QLatin1String kDownloadPageExtension(".htm");
// A listing of the project folder takes a file for a page by the last four characters of its
// name: the rebuild without regard to case, the download queue's known addresses as spelled.
inline const QStringList kPageNameEnds = {QStringLiteral(".htm"), QStringLiteral("html")};
// The category filter looks for categories in the category window's pages as well, by the
// lower-cased last four characters.
inline const QStringList kFilterPageNameEnds = {QStringLiteral(".htm"), QStringLiteral("shtm"), QStringLiteral("html")};

// The fixed lines the program writes.
inline constexpr QLatin1String kDownloadPageLine("<!-- DownloadPage=\"True\"-->");
inline constexpr QLatin1String kHidePageLine("<!-- HidePage=\"True\"-->");
inline constexpr QLatin1String kStopListLine("<!-- StopList -->");
inline constexpr QLatin1String kUserKeywordsLine("<!-- UserKeywords=\" \" -->");
inline constexpr QLatin1String kUserDescriptionLine("<!-- UserDescription=\" \" -->");
inline constexpr QLatin1String kUserCategoryLine("<!-- UserKategory=\" \" -->");

QString searchWordsLine(const QString& phrase);
QString downloadUrlLine(const QString& url);
QString treePathLine(const QString& path);
// The tree path of a node: its ancestors' texts from the top level down, each followed by "/".
QString treePath(const QStringList& ancestors);

// Lower-cases the letters A to Z only, as the page readers compare.
QString asciiLower(const QString& text);
// Drops blanks and control characters from both ends (not the no-break space).
QString trimBlanks(const QString& text);

// The run of lines, from the first, that begin with "<!--".
QStringList headerBlock(const QStringList& lines);

// Whether the line begins, in any case, '<!-- urlfordownload="'.
bool isUrlForDownloadLine(const QString& line);

// The page's source address from the last header line that begins, in any case,
// '<!-- urlfordownload="': the line less its first 22 characters and its last 6 (the blank
// after the quote and ' " -->'). Empty when no line does.
QString pageSourceUrl(const QStringList& header);

// The case-insensitive reader: the lower-cased value of the first comment line, before the
// first "<html>" line, whose text after "<!--" begins with the key; nothing when none does.
std::optional<QString> readPageHeaderIgnoringCase(const QStringList& lines, const QString& key);

// The case-sensitive readers of the header block: the download queue's takes the last line
// that carries the key, the link window's the first. `downloadPage` tells whether the block
// holds the exact download mark.
struct PageHeaderValue {
    QString value;  // empty when no line carries the key
    bool downloadPage = false;
    bool operator==(const PageHeaderValue&) const = default;
};
PageHeaderValue readPageHeader(const QStringList& lines, const QString& key);
PageHeaderValue readPageHeaderFirst(const QStringList& lines, const QString& key);

// The address link rewriting works from: the first header line '<!-- DownloadURL="...' less
// its first 18 and last 5 characters; empty when there is none.
QString linkRewriteUrl(const QStringList& lines);

// The page with its tree path line: the first header line that begins "<!-- TreeKategory"
// replaced, or the line put first when there is none. Nothing when the line stands already.
std::optional<QStringList> withTreePathLine(const QStringList& lines, const QString& path);

// The category list without twins: a line whose first 30 characters (case counts) equal those
// of an earlier line goes, so of two such lines the earlier stays.
QStringList withoutTwins(const QStringList& lines);

// The category window's save: the new header, then the old page from its first line that
// is not a header line to its end.
QStringList withHeader(const QStringList& header, const QStringList& oldLines);

// A line put first ("insert", unless a header line equals it in any case) or every line
// equal to it removed ("dellete"). Nothing when the page does not change.
std::optional<QStringList> withHeaderLine(const QStringList& lines, const QString& line, const QString& word);

}  // namespace webpages
