#include "workspace/NodeFiles.h"

#include "pages/PageHeader.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"
#include "workspace/ProjectFolder.h"

#include <QFileInfo>

#include <algorithm>

namespace workspace {

const QStringList kTextExtensions = {QStringLiteral(".rtf"), QStringLiteral(".txt")};
const QStringList kNodeFileExtensions = kTextExtensions + webpages::kPageExtensions + QStringList{QStringLiteral(".shtm")};

bool canNameNodeFiles(const QString& text) {
    const auto control = [](QChar ch) { return ch.category() == QChar::Other_Control; };
    if (std::any_of(text.begin(), text.end(), control)) return false;
    const qsizetype percent = text.indexOf(QLatin1Char('%'));
    if (percent >= 0) {
        const QString name = text.left(percent);
        return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
    }
    // A name longer than the disk takes for its longest extension, ".html", has no file.
    constexpr qsizetype kLongestFileName = 255;
    return textfiles::isPlainFileName(text) && (text + QStringLiteral(".html")).toUtf8().size() <= kLongestFileName;
}

// A node's file follows the same rule as a layer's: a plain name found whatever its case.
QString nodeFile(const QString& projectDir, const QString& nodeText, const QString& extension) {
    return layerFile(projectDir, nodeText, extension);
}

QString firstNodeFile(const QString& projectDir, const QString& nodeText, const QStringList& extensions) {
    for (const QString& extension : extensions) {
        const QString path = nodeFile(projectDir, nodeText, extension);
        if (!path.isEmpty() && textfiles::fileExists(path)) return path;
    }
    return {};
}

QString lastNodeFile(const QString& projectDir, const QString& nodeText, const QStringList& extensions) {
    QStringList reversed(extensions.rbegin(), extensions.rend());
    return firstNodeFile(projectDir, nodeText, reversed);
}

QString anyNodeFile(const QString& projectDir, const QString& nodeText) {
    return firstNodeFile(projectDir, nodeText, kNodeFileExtensions);
}

QStringList rebuildCandidates(const QString& projectDir) {
    QStringList candidates;
    for (const QString& name : textfiles::listFolder(projectDir)) {
        const QString path = projectDir + name;
        if (QFileInfo(path).isDir()) continue;
        const QString end = name.right(4).toLower();
        if (webpages::kPageNameEnds.contains(end)) {
            if (webpages::readPageHeaderIgnoringCase(textfiles::loadTextList(path), QStringLiteral("HidePage")) ==
                QStringLiteral("true"))
                continue;
        }
        QString candidate;
        if (end == QLatin1String(".rtf") || end == QLatin1String(".htm"))
            candidate = name.chopped(4);
        else if (end == QLatin1String("html"))
            candidate = name.chopped(std::min<qsizetype>(5, name.size()));
        // A file named only by its extension has no node name.
        if (!candidate.isEmpty()) candidates.append(candidate);
    }
    return candidates;
}

}  // namespace workspace
