#pragma once
// The HTML export of a layer's tree into an export folder: an index page, a page for every
// node whose ".rtf" note can be read, byte-for-byte copies of the nodes' ".htm" and ".html"
// pages, and one page with every note's text. Every page is written whole or not at all, and
// no page is written over another written in the same run.

#include <QString>
#include <QStringList>

#include <vector>

namespace webpages {

// A node of the layer's tree as the export needs it.
struct ExportNode {
    int level = 0;
    QString text;
    int image = 0;
    // The node's files are exported; its index line stays either way.
    bool exported = true;
};

struct SiteExport {
    QString projectDir;  // ends with "/"
    QString exportDir;   // ends with "/"
    std::vector<ExportNode> nodes;  // the tree in pre-order; the first node titles the index
    bool transliterate = true;
    QString keywords;
    QString description;
};

struct SiteExportResult {
    // The export folder is the project folder: nothing was written.
    bool refused = false;
    QStringList written;  // files written, in order
    QStringList failed;   // files that could not be written
    QString reason;       // the system's reason for the first of them
};

// Whether two folder paths name one folder on disk (links resolved, ".." taken out).
bool sameFolder(const QString& a, const QString& b);

SiteExportResult exportSite(const SiteExport& job);

// The command scripts of the hidden "WRD" button: for every level-0 or level-1 node a script
// named after it with ".rtf", that clears the section's file in "e:/1c/" and adds to it the
// note of every following node of the section that has an ".rtf" file and whose image is not
// 1; all commands together go to "_ALL.rtf".
SiteExportResult writeWrdScripts(const QString& projectDir, const QString& exportDir, const std::vector<ExportNode>& nodes);

}  // namespace webpages
