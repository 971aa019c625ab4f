/*
 * Turns the leading "<!--" header lines of saved pages into category paths and one sorted tree,
 * and finds the pages whose category values contain given texts. headerOfFile parses a first 64
 * KiB piece with headerLines and reads the rest only when the header runs past it. categoryValue
 * cleans each line, and categoryPaths splits "UserKeywords/" lists. categoryTree splits paths with
 * segmentsOf, orders them with pathBefore and emits only the levels a path does not share with the
 * one before it. filesWithCategoryText runs headerOfFile and categoryValue over each file and
 * names the matches through listedName.
 */
#include "pages/CategoryFilter.h"

#include "pages/PageHeader.h"
#include "textfiles/Cp1251.h"
#include "textfiles/Files.h"

#include <QFile>

#include <algorithm>

namespace webpages {

namespace {

// categoryPaths puts this prefix back before every keyword, so each keyword becomes a child of the
// "UserKeywords" node.
constexpr QLatin1String kKeywordsPrefix("UserKeywords/");

bool isSeparator(QChar ch) { return ch == QLatin1Char('/') || ch == QLatin1Char('\\'); }

// The path's nodes from the top: one segment per separator; a separator at the end closes
// the last node and starts no new one.
QStringList segmentsOf(const QString& path) {
    QStringList segments;
    qsizetype start = 0;
    // Traced: "a/b/" gives ["a", "b"], but "/a" gives ["", "a"] and "a//b" gives ["a", "", "b"],
    // because a leading or doubled separator yields an empty segment.
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isSeparator(path[i])) continue;
        segments.append(path.mid(start, i - start));
        start = i + 1;
    }
    if (start < path.size()) segments.append(path.mid(start));
    return segments;
}

int compareSegments(const QString& a, const QString& b) {
    // Segments that differ only in case stay distinct but sort together, capitals first by code
    // unit: "Web" before "web", and both before "Zoo".
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded : a.compare(b);
}

// Paths in tree order: a node before its children, siblings as compareSegments orders them.
bool pathBefore(const QStringList& a, const QStringList& b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int c = compareSegments(a[i], b[i])) return c < 0;
    }
    // With all shared segments equal, the shorter path (the parent) comes first. Equal lists are
    // neither before the other, which std::unique relies on.
    return a.size() < b.size();
}

// A page's header ends at its first line that does not begin "<!--"; the first piece read
// nearly always holds it whole.
constexpr qint64 kFirstPiece = 64 * 1024;

// The header lines of `bytes`; `ended` tells whether a line that is not a header line, or
// the end of the file, was reached.
QStringList headerLines(QByteArrayView bytes, bool atEnd, bool& ended) {
    QStringList lines;
    qsizetype start = 0;
    ended = false;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        // Unless the file's end was read, an unterminated last line may be a header line cut off
        // by the piece. It is left for a longer read, and ended stays false.
        if (end == bytes.size() && !atEnd) return lines;
        const QByteArrayView line = bytes.sliced(start, end - start);
        if (!line.startsWith("<!--")) {
            ended = true;
            return lines;
        }
        lines.append(textfiles::decodeCp1251(line));
        if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
        start = end + 1;
    }
    ended = atEnd;
    return lines;
}

}  // namespace

std::optional<QString> categoryValue(const QString& line) {
    // Worked: `<!-- DownloadPage="True" -->` (28 characters) gives mid(5, 20) =
    // `DownloadPage="True" `. The '="' becomes "/", trimming drops the space and the trailing
    // quote is chopped, leaving "DownloadPage/True". Lines of 8 characters or fewer give nothing.
    QString s = line.size() > 8 ? line.mid(5, line.size() - 8) : QString();
    const qsizetype http = s.indexOf(QLatin1String("http://"));
    if (http >= 0) s.remove(http, 7);
    const qsizetype assignment = s.indexOf(QLatin1String("=\""));
    if (assignment >= 0) s.replace(assignment, 2, QLatin1String("/"));
    s = trimBlanks(s);
    if (s.endsWith(QLatin1Char('"'))) s.chop(1);
    if (s.endsWith(QLatin1Char('-'))) s.chop(1);
    if (s.isEmpty()) return std::nullopt;
    return s;
}

QStringList categoryPaths(const QStringList& header) {
    QStringList paths;
    for (const QString& line : header) {
        const std::optional<QString> value = categoryValue(line);
        if (!value) continue;
        if (!value->startsWith(kKeywordsPrefix)) {
            paths.append(*value);
            continue;
        }
        const QString keywords = value->mid(kKeywordsPrefix.size());
        qsizetype start = 0;
        // Letting i reach keywords.size() makes the end of the text close the last piece like a
        // separator. "UserKeywords/ music; ,art" gives "UserKeywords/music" and
        // "UserKeywords/art", and the blank middle piece is dropped.
        for (qsizetype i = 0; i <= keywords.size(); ++i) {
            if (i < keywords.size() && keywords[i] != QLatin1Char(',') && keywords[i] != QLatin1Char(';')) continue;
            const QString piece = trimBlanks(keywords.mid(start, i - start));
            if (!piece.isEmpty()) paths.append(kKeywordsPrefix + piece);
            start = i + 1;
        }
    }
    return paths;
}

std::vector<textfiles::TreeLine> categoryTree(const QStringList& paths) {
    // Most pages share their categories: equal paths go before anything is split or sorted.
    QStringList distinct = paths;
    distinct.removeDuplicates();
    std::vector<QStringList> nodes;
    nodes.reserve(static_cast<std::size_t>(distinct.size()));
    for (const QString& path : distinct) {
        if (!path.isEmpty()) nodes.push_back(segmentsOf(path));
    }
    std::sort(nodes.begin(), nodes.end(), pathBefore);
    // Sorting places equal segment lists side by side, so unique drops paths that differ only by a
    // trailing separator, such as "a/b" and "a/b/".
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    // In tree order each path adds the nodes below what it shares with the path before it.
    std::vector<textfiles::TreeLine> lines;
    const QStringList* previous = nullptr;
    for (const QStringList& node : nodes) {
        qsizetype shared = 0;
        if (previous) {
            while (shared < previous->size() && shared < node.size() && (*previous)[shared] == node[shared]) ++shared;
        }
        // Worked: after "Menue/Art" gives lines (0 "Menue") and (1 "Art"), "Menue/Web" shares one
        // segment and adds only (1 "Web"). Sharing uses exact equality, so "menue/x" starts a new
        // level-0 node.
        for (qsizetype level = shared; level < node.size(); ++level)
            lines.push_back({static_cast<int>(level), node[level]});
        previous = &node;
    }
    return lines;
}

QStringList pageFiles(const QString& folder) {
    QStringList files;
    for (const QString& name : textfiles::listFolder(folder)) {
        const QString end = name.right(4).toLower();
        if (kFilterPageNameEnds.contains(end)) files.append(folder + name);
    }
    return files;
}

QStringList headerOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.read(kFirstPiece);
    bool ended = false;
    QStringList lines = headerLines(bytes, file.atEnd(), ended);
    if (ended) return lines;
    // The header runs past the first piece, so the rest of the file is appended and the whole
    // buffer is parsed again with atEnd true. The first parse's lines are discarded, and a read
    // error gives no header at all.
    bytes += file.readAll();
    if (file.error() != QFileDevice::NoError) return {};
    return headerLines(bytes, true, ended);
}

QString listedName(const QString& folder, const QString& path) {
    // Worked: folder "/p/" with "/p/Art/x.shtm" gives "Art/x", and "/p/y.html" gives "y"; a path
    // outside folder keeps its whole text.
    QString name = path.startsWith(folder) ? path.mid(folder.size()) : path;
    if (name.endsWith(QLatin1String("shtm")) || name.endsWith(QLatin1String("html")))
        name.chop(std::min<qsizetype>(5, name.size()));
    else if (name.endsWith(QLatin1String(".htm")))
        name.chop(4);
    return name;
}

QStringList filesWithCategoryText(const QString& folder, const QStringList& files, const QStringList& texts) {
    QStringList listed;
    if (texts.isEmpty()) return listed;
    for (const QString& file : files) {
        const QStringList header = headerOfFile(file);
        // Each whole value from categoryValue is searched, not the pieces categoryPaths would
        // split, so a text can span keywords: "UserKeywords/a, b" contains "a, b". With no texts,
        // no file is opened at all.
        const bool holds = std::any_of(header.begin(), header.end(), [&texts](const QString& line) {
            const std::optional<QString> value = categoryValue(line);
            return value && std::any_of(texts.begin(), texts.end(), [&value](const QString& text) { return value->contains(text); });
        });
        if (holds) listed.append(listedName(folder, file));
    }
    return listed;
}

}  // namespace webpages
