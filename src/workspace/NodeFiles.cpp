/*
 * Finds a node's files on disk from the project folder and the node's text, and lists the files a
 * tree rebuild may turn into nodes. Every lookup goes through nodeFile, which hands the name check
 * and the case-blind search to layerFile, so node and layer names follow one rule. firstNodeFile
 * tries the extensions in the order given and stops at the first existing file; lastNodeFile and
 * anyNodeFile only feed it another list. fileNameLimit asks the file system, and longestNodeName
 * turns that answer into the room left for a node's name.
 */
#include "workspace/NodeFiles.h"

#include "pages/PageHeader.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"
#include "workspace/ProjectFolder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <unistd.h>

namespace workspace {

const QStringList kTextExtensions = {QStringLiteral(".rtf"), QStringLiteral(".txt")};
const QStringList kNodeFileExtensions = kTextExtensions + webpages::kPageExtensions + QStringList{QStringLiteral(".shtm")};

int fileNameLimit(const QString& folder) {
    constexpr int kUsualLimit = 255;
    // pathconf returns -1 when the limit cannot be told, so any value that is not positive or does
    // not fit an int falls back to 255.
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 && limit < std::numeric_limits<int>::max() ? static_cast<int>(limit) : kUsualLimit;
}

// With the reserve of 5 + 24 = 29 bytes, a limit of 255 leaves 226 bytes for the name; a limit
// below 29 gives 0 rather than a negative length.
int longestNodeName(int fileNameLimit) { return std::max(0, fileNameLimit - kNodeFileNameReserve); }

// A node's file follows the same rule as a layer's: a plain name found whatever its case.
QString nodeFile(const QString& projectDir, const QString& nodeText, const QString& extension) {
    return layerFile(projectDir, nodeText, extension);
}

QString firstNodeFile(const QString& projectDir, const QString& nodeText, const QStringList& extensions) {
    for (const QString& extension : extensions) {
        const QString path = nodeFile(projectDir, nodeText, extension);
        // An empty path means the text has no file at all, so it is passed over without asking the
        // disk.
        if (!path.isEmpty() && textfiles::fileExists(path)) return path;
    }
    return {};
}

QString lastNodeFile(const QString& projectDir, const QString& nodeText, const QStringList& extensions) {
    // Searching the reversed list returns the last existing extension of the given order: with
    // both a ".rtf" and a ".txt" note, kTextExtensions yields the ".txt" file.
    QStringList reversed(extensions.rbegin(), extensions.rend());
    return firstNodeFile(projectDir, nodeText, reversed);
}

QString anyNodeFile(const QString& projectDir, const QString& nodeText) {
    return firstNodeFile(projectDir, nodeText, kNodeFileExtensions);
}

std::vector<RebuildCandidate> rebuildCandidates(const QString& projectDir) {
    std::vector<RebuildCandidate> candidates;
    for (const QString& name : textfiles::listFolder(projectDir)) {
        const QString path = projectDir + name;
        if (QFileInfo(path).isDir()) continue;
        // Only the last four characters, lower-cased, decide: "Note.HTML" ends in "html" and
        // "Note.Htm" in ".htm".
        const QString end = name.right(4).toLower();
        if (webpages::kPageNameEnds.contains(end)) {
            // Only files whose end is a page's are read for their header; any HidePage value other
            // than exactly "true" keeps the page.
            if (webpages::readPageHeaderIgnoringCase(textfiles::loadTextList(path), QStringLiteral("HidePage")) ==
                QStringLiteral("true"))
                continue;
        }
        // Other endings, such as ".txt" or ".shtm", leave the candidate empty. ".html" drops five
        // characters ("Note.html" gives "Note"), and the minimum keeps a four-letter name "html"
        // from chopping more than it holds.
        QString candidate;
        if (end == QLatin1String(".rtf") || end == QLatin1String(".htm"))
            candidate = name.chopped(4);
        else if (end == QLatin1String("html"))
            candidate = name.chopped(std::min<qsizetype>(5, name.size()));
        // A file named only by its extension has no node name.
        if (!candidate.isEmpty()) candidates.push_back({name, candidate});
    }
    return candidates;
}

}  // namespace workspace
