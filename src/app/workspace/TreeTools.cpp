/*
 * Supplies the search, history and node-move steps of the workspace as functions on plain text
 * lists. Search results are tree lines tagged with their line index, which searchResultIndex reads
 * back. moveNodeToProject moves a node's file into another project's folder, then writes that
 * project's tree and icon list, moving the file back when the tree cannot be written.
 */
#include "app/workspace/TreeTools.h"

#include "app/workspace/ProjectFolder.h"
#include "app/workspace/TreeCommands.h"
#include "platform/text/Files.h"
#include "platform/text/TextList.h"
#include "web/pages/PageHeader.h"

#include <QFileInfo>

namespace workspace {

namespace {

// canonicalFilePath is empty for a path that does not exist, so two missing folders never count as
// the same.
bool sameFolder(const QString& a, const QString& b) {
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

}  // namespace

// Lowercases ASCII A to Z everywhere, but a Cyrillic capital only as the first character, in both
// cases by adding 32: "Hello World" becomes "hello world".
QString foldSearchText(const QString& text) {
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    }
    if (!folded.isEmpty() && folded.at(0) >= u'А' && folded.at(0) <= u'Я') folded[0] = QChar(folded.at(0).unicode() + 32);
    return folded;
}

QString searchKey(const QString& typed) { return foldSearchText(webpages::trimBlanks(typed)); }

QStringList searchTreeLines(const QStringList& treeFileLines, const QString& key) {
    QStringList results;
    if (key.isEmpty()) return results;
    for (qsizetype i = 0; i < treeFileLines.size(); ++i) {
        const QString line = searchKey(treeFileLines.at(i));
        if (line.contains(key)) results.append(line + " <" + QString::number(i) + ">");
    }
    return results;
}

// Reverses searchTreeLines: trims, drops the last character and reads at most 10 characters after
// the last "<", so "abc <3>" gives 3. No "<", no number or a negative number gives -1.
int searchResultIndex(const QString& result) {
    QString inner = webpages::trimBlanks(result);
    inner.chop(1);
    const qsizetype open = inner.lastIndexOf(QLatin1Char('<'));
    if (open < 0) return -1;
    bool ok = false;
    const int index = inner.mid(open + 1, 10).toInt(&ok);
    return ok && index >= 0 ? index : -1;
}

// Only the node text is trimmed, so name must already be trimmed to match; the first match wins.
int firstNodeNamed(const QStringList& nodeTexts, const QString& name) {
    for (qsizetype i = 0; i < nodeTexts.size(); ++i) {
        if (webpages::trimBlanks(nodeTexts.at(i)) == name) return static_cast<int>(i);
    }
    return -1;
}

// Keeps the newest kHistoryLimit names by dropping from the front: a list of kHistoryLimit + 2
// names loses its first two.
QStringList namesToKeep(QStringList names) {
    if (names.size() > kHistoryLimit) names.remove(0, names.size() - kHistoryLimit);
    return names;
}

// targetTree is a copy, so the caller's tree stays as it was on every failure.
NodeMove moveNodeToProject(const QString& projectDir, const QString& nodeText, int image, const QString& targetDir,
                           std::vector<textfiles::TreeLine> targetTree, int dropIndex) {
    // An empty target folder or a drop index outside targetTree returns a default NodeMove with no
    // message.
    if (targetDir.isEmpty() || dropIndex < 0 || dropIndex >= static_cast<int>(targetTree.size())) return {};
    const QString from = nodeViewFor(projectDir, nodeText).file;
    if (from.isEmpty()) return {false, QStringLiteral("The is no file for move."), {}};
    if (sameFolder(projectDir, targetDir))
        return {false, QStringLiteral("The node is already in this project: choose another project's folder."), {}};

    // The file keeps its extension and is named after the node text in the target folder.
    const QString to = targetDir + nodeText + from.mid(from.lastIndexOf(QLatin1Char('.')));
    switch (textfiles::moveFileNoReplace(from, to)) {
        case textfiles::RenameResult::Renamed:
            break;
        case textfiles::RenameResult::TargetExists:
            return {
                false, QStringLiteral("The file \"%1\" already exists; the node stays in this project.").arg(to), {}};
        case textfiles::RenameResult::Failed:
            return {false,
                    QStringLiteral("The file \"%1\" could not be moved to \"%2\"; the node stays in this project.")
                        .arg(from, to),
                    {}};
    }

    const textfiles::TreeLine& parent = targetTree[dropIndex];
    targetTree.insert(targetTree.begin() + dropIndex + 1, textfiles::TreeLine{parent.level + 1, nodeText});
    const QString treeFile = workspaceFile(targetDir, QStringLiteral("Menue"));
    // The tree is written before the icons; if writing fails the file is moved back and the move
    // is reported as failed.
    if (!textfiles::writeFileAtomically(treeFile, textfiles::formatTreeText(targetTree))) {
        textfiles::moveFileNoReplace(to, from);
        return {false, QStringLiteral("The tree \"%1\" could not be written; the node stays in this project.").arg(treeFile), {}};
    }
    const QString iconFile = workspaceFile(targetDir, QStringLiteral("Menue_ind"));
    // Icons are inserted only when the list has a line for the drop index, keeping icon lines
    // aligned with tree lines.
    if (QStringList icons = textfiles::loadTextList(iconFile); icons.size() > dropIndex) {
        icons.insert(dropIndex + 1, QString::number(image));
        textfiles::saveTextList(iconFile, icons);
    }
    // Returns the updated tree along with success.
    return {true, QString(), std::move(targetTree)};
}

}  // namespace workspace
