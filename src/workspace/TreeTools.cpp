#include "workspace/TreeTools.h"

#include "pages/PageHeader.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"
#include "workspace/ProjectFolder.h"
#include "workspace/TreeCommands.h"

#include <QFileInfo>

#include <utility>

namespace workspace {

namespace {

// One step of a node's place: its text, and which of its equally named siblings it is.
struct PlaceStep {
    QString text;
    int ordinal = 0;
};

// The steps from the top level down to line `index`.
std::vector<PlaceStep> placeOf(const std::vector<textfiles::TreeLine>& tree, int index) {
    std::vector<PlaceStep> steps;
    int level = tree[index].level + 1;
    for (int i = index; i >= 0 && level > 0; --i) {
        if (tree[i].level >= level) continue;
        level = tree[i].level;
        int ordinal = 0;
        for (int k = i - 1; k >= 0 && tree[k].level >= level; --k) {
            if (tree[k].level == level && tree[k].text == tree[i].text) ++ordinal;
        }
        steps.push_back({tree[i].text, ordinal});
    }
    return {steps.rbegin(), steps.rend()};
}

bool sameFolder(const QString& a, const QString& b) {
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

}  // namespace

QString foldSearchText(const QString& text) {
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    }
    if (!folded.isEmpty() && folded.at(0) >= u'А' && folded.at(0) <= u'Я') folded[0] = QChar(folded.at(0).unicode() + 32);
    return folded;
}

QString searchKey(const QString& typed) { return foldSearchText(webpages::trimBlanks(typed)); }

QStringList searchTreeLines(const std::vector<textfiles::TreeLine>& treeFileNodes, const QString& key) {
    QStringList results;
    if (key.isEmpty()) return results;
    for (std::size_t i = 0; i < treeFileNodes.size(); ++i) {
        const QString line = searchKey(treeFileNodes[i].text);
        if (line.contains(key)) results.append(line + " <" + QString::number(i) + ">");
    }
    return results;
}

int searchResultIndex(const QString& result) {
    QString inner = webpages::trimBlanks(result);
    inner.chop(1);
    const qsizetype open = inner.lastIndexOf(QLatin1Char('<'));
    if (open < 0) return -1;
    bool ok = false;
    const int index = inner.mid(open + 1, 10).toInt(&ok);
    return ok && index >= 0 ? index : -1;
}

int firstNodeNamed(const QStringList& nodeTexts, const QString& name) {
    for (qsizetype i = 0; i < nodeTexts.size(); ++i) {
        if (webpages::trimBlanks(nodeTexts.at(i)) == name) return static_cast<int>(i);
    }
    return -1;
}

QStringList namesToKeep(QStringList names) {
    if (names.size() > kHistoryLimit) names.remove(0, names.size() - kHistoryLimit);
    return names;
}

int samePlace(const std::vector<textfiles::TreeLine>& shown, int index, const std::vector<textfiles::TreeLine>& tree) {
    if (index < 0 || index >= static_cast<int>(shown.size())) return -1;
    int parent = -1;
    for (const PlaceStep& step : placeOf(shown, index)) {
        const int childLevel = parent < 0 ? 0 : tree[parent].level + 1;
        int seen = 0;
        int found = -1;
        for (int k = parent + 1; k < static_cast<int>(tree.size()) && tree[k].level >= childLevel; ++k) {
            if (tree[k].level == childLevel && tree[k].text == step.text && seen++ == step.ordinal) {
                found = k;
                break;
            }
        }
        if (found < 0) return -1;
        parent = found;
    }
    return parent;
}

NodeMove moveNodeToProject(const QString& projectDir, const QString& nodeText, int image, const QString& targetDir,
                           const std::vector<textfiles::TreeLine>& shownTree, int dropIndex) {
    if (targetDir.isEmpty() || dropIndex < 0 || dropIndex >= static_cast<int>(shownTree.size())) return {};
    const QString from = nodeViewFor(projectDir, nodeText).file;
    if (from.isEmpty()) return {false, QStringLiteral("The is no file for move.")};
    if (sameFolder(projectDir, targetDir))
        return {false, QStringLiteral("The node is already in this project: choose another project's folder.")};

    const QString treeFile = workspaceFile(targetDir, QStringLiteral("Menue"));
    const std::optional<QByteArray> bytes = textfiles::readWholeFile(treeFile);
    if (!bytes) return {false, QStringLiteral("The tree \"%1\" could not be read; the node stays in this project.").arg(treeFile)};
    const textfiles::ParsedTree target = textfiles::parseTreeText(*bytes);
    const int at = samePlace(shownTree, dropIndex, target.lines);
    if (at < 0)
        return {false, QStringLiteral("The node it was dropped on is no longer in \"%1\"; the node stays in this project.").arg(treeFile)};

    const QString to = targetDir + nodeText + from.mid(from.lastIndexOf(QLatin1Char('.')));
    switch (textfiles::moveFileNoReplace(from, to)) {
    case textfiles::RenameResult::Renamed:
        break;
    case textfiles::RenameResult::TargetExists:
        return {false, QStringLiteral("The file \"%1\" already exists; the node stays in this project.").arg(to)};
    case textfiles::RenameResult::Failed:
        return {false, QStringLiteral("The file \"%1\" could not be moved to \"%2\"; the node stays in this project.").arg(from, to)};
    }

    std::vector<textfiles::TreeLine> lines = target.lines;
    lines.insert(lines.begin() + at + 1, textfiles::TreeLine{lines[at].level + 1, nodeText});
    if (!textfiles::writeFileAtomically(treeFile, textfiles::formatTreeText(lines))) {
        textfiles::moveFileNoReplace(to, from);
        return {false, QStringLiteral("The tree \"%1\" could not be written; the node stays in this project.").arg(treeFile)};
    }
    // The tree is written without the lines that held no node, so their icon lines go too.
    const QString iconFile = workspaceFile(targetDir, QStringLiteral("Menue_ind"));
    const QStringList iconLines = textfiles::loadTextList(iconFile);
    QStringList icons;
    bool changed = false;
    const int lastNodeLine = target.fileLines.empty() ? -1 : target.fileLines.back();
    for (qsizetype line = 0, node = 0; line < iconLines.size(); ++line) {
        const bool heldNode = std::cmp_less(node, target.fileLines.size()) && target.fileLines[node] == line;
        if (heldNode) ++node;
        if (!heldNode && line < lastNodeLine) {
            changed = true;
            continue;
        }
        icons.append(iconLines.at(line));
    }
    if (icons.size() > at) {
        icons.insert(at + 1, QString::number(image));
        changed = true;
    }
    if (changed) textfiles::saveTextList(iconFile, icons);
    return {true, QString()};
}

}  // namespace workspace
