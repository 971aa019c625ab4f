/*
 * Decides the tree tool windows' work over tree lines already parsed. The search folds node texts
 * and tags each match with its index, so a chosen result leads back to its node, and the history
 * keeps only its newest names. A dragged node moves with its subtree into another project. The
 * move reads the target's tree file again, finds the drop target there by its place, checks the
 * names, then moves or copies the files, writes the icon file and last the tree file. A failure at
 * a later step undoes the earlier ones in reverse before the reason is returned.
 */
#include "workspace/TreeTools.h"

#include "pages/PageHeader.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"
#include "workspace/NodeFiles.h"
#include "workspace/ProjectFolder.h"
#include "workspace/TreeCommands.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

namespace workspace {

namespace {

// One step of a node's place: its text, and which of its equally named siblings it is.
struct PlaceStep {
    QString text;
    // How many earlier siblings under the same parent bear the same text: 0 for the first, 1 for
    // the second.
    int ordinal = 0;
};

// The steps from the top level down to line `index`.
std::vector<PlaceStep> placeOf(const std::vector<textfiles::TreeLine>& tree, int index) {
    std::vector<PlaceStep> steps;
    // Starting one level below the line's own level lets the line itself be the first step, and
    // each earlier line with a smaller level is the next ancestor. Example, with levels and texts
    // 0 A, 1 B, 1 B, 2 C and index 3: the steps are C (0), B (1) and A (0), returned as A, B, C.
    int level = tree[index].level + 1;
    for (int i = index; i >= 0 && level > 0; --i) {
        if (tree[i].level >= level) continue;
        level = tree[i].level;
        int ordinal = 0;
        // Stops at the parent, the first line above the step's level, so siblings under another
        // parent are not counted.
        for (int k = i - 1; k >= 0 && tree[k].level >= level; --k) {
            if (tree[k].level == level && tree[k].text == tree[i].text) ++ordinal;
        }
        steps.push_back({tree[i].text, ordinal});
    }
    return {steps.rbegin(), steps.rend()};
}

bool sameFolder(const QString& a, const QString& b) {
    // canonicalFilePath is empty for a path that does not exist, so a missing folder never counts
    // as the same one.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

}  // namespace

QString foldSearchText(const QString& text) {
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    }
    // The capitals А to Я lie 32 code points below а to я. Only the first character is touched, so
    // "ДОМ" folds to "дОМ".
    if (!folded.isEmpty() && folded.at(0) >= u'А' && folded.at(0) <= u'Я') folded[0] = QChar(folded.at(0).unicode() + 32);
    return folded;
}

QString searchKey(const QString& typed) { return foldSearchText(webpages::trimBlanks(typed)); }

QStringList searchTreeLines(const std::vector<textfiles::TreeLine>& treeFileNodes, const QString& key) {
    QStringList results;
    // An empty key is contained in every text, so it finds nothing instead of everything.
    if (key.isEmpty()) return results;
    for (std::size_t i = 0; i < treeFileNodes.size(); ++i) {
        const QString line = searchKey(treeFileNodes[i].text);
        if (line.contains(key)) results.append(line + " <" + QString::number(i) + ">");
    }
    return results;
}

int searchResultIndex(const QString& result) {
    // After trimming, chop drops the closing ">". The last "<" is taken, so one inside the node
    // text does not matter. Example: "дом <12>" becomes "дом <12", and the at most ten characters
    // after "<" read as 12.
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
    // Drops names from the front, so the newest names, at the end, stay: 53 names lose their first
    // 3.
    if (names.size() > kHistoryLimit) names.remove(0, names.size() - kHistoryLimit);
    return names;
}

int samePlace(const std::vector<textfiles::TreeLine>& shown, int index, const std::vector<textfiles::TreeLine>& tree) {
    // Each step searches only the current parent's subtree (the lines after it while their level
    // is at least the child level) for the step's text. It takes the sibling whose count among
    // same-named siblings equals the step's ordinal. With no parent yet, the whole tree is
    // searched at level 0.
    if (index < 0 || index >= static_cast<int>(shown.size())) return -1;
    int parent = -1;
    for (const PlaceStep& step : placeOf(shown, index)) {
        const int childLevel = parent < 0 ? 0 : tree[parent].level + 1;
        int seen = 0;
        int found = -1;
        for (int k = parent + 1; k < static_cast<int>(tree.size()) && tree[k].level >= childLevel; ++k) {
            // The increment runs only after both earlier tests hold, so seen counts same-named
            // siblings only.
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

namespace {

// A node file on its way from the source folder to the target folder, under the same name;
// copied when a node of the source still names it.
struct FileMove {
    QString from;
    QString to;
    // Set when a node that stays in the source bears the name in any case: that node keeps the
    // file, so the target gets a copy.
    bool copy = false;
};

// Every file of every node of the subtree, each once (nodes of one name share their files).
std::vector<FileMove> filesOf(const QString& projectDir, const std::vector<MovingNode>& subtree, const QString& targetDir,
                              const QStringList& remainingTexts) {
    QSet<QString> staying;
    for (const QString& text : remainingTexts) staying.insert(text.toCaseFolded());
    std::vector<FileMove> files;
    QSet<QString> seen;
    for (const MovingNode& node : subtree) {
        for (const QString& extension : kNodeFileExtensions) {
            const QString from = nodeFile(projectDir, node.text, extension);
            // An empty path, or a file missing on disk, is passed over; seen keeps a file that two
            // nodes share from moving twice.
            if (from.isEmpty() || seen.contains(from) || !textfiles::fileExists(from)) continue;
            seen.insert(from);
            // The file keeps its name as spelled on disk, appended to targetDir as that string
            // stands.
            files.push_back({from, targetDir + QFileInfo(from).fileName(), staying.contains(node.text.toCaseFolded())});
        }
    }
    return files;
}

QString staysHere(const QString& why) { return why + QStringLiteral("; the node stays in this project."); }

// Why the target cannot take the subtree's names; empty when it can. A node of the target
// with the name, or a file it would open, would stand for the moved note.
QString takenName(const std::vector<MovingNode>& subtree, const std::vector<textfiles::TreeLine>& targetTree,
                  const QString& targetDir) {
    QSet<QString> targetNames;
    for (const textfiles::TreeLine& line : targetTree) targetNames.insert(line.text.toCaseFolded());
    const int limit = fileNameLimit(targetDir);
    for (const MovingNode& node : subtree) {
        // The first subtree node, in pre-order, that cannot go decides the message. Checked in
        // turn are a name fault under the target's limit, a target node of the name in any case,
        // and any node file of the name there.
        if (const NameFault fault = nodeNameFault(node.text, limit); fault != NameFault::None)
            return staysHere(QStringLiteral("\"%1\" cannot take the node name \"%2\": it %3")
                                 .arg(targetDir, visibleFileName(node.text), nameFaultReason(fault, node.text, limit)));
        if (targetNames.contains(node.text.toCaseFolded()))
            return staysHere(QStringLiteral("A node \"%1\" already exists in \"%2\"").arg(node.text, targetDir));
        const QString file = anyNodeFile(targetDir, node.text);
        if (!file.isEmpty()) return staysHere(QStringLiteral("The file \"%1\" already exists").arg(file));
    }
    return {};
}

// Moves the files back and removes the copies, last first; what could not go back is told,
// so the user finds it.
QString putBack(const std::vector<FileMove>& moved) {
    QString lost;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        // A copy is removed, since its source never moved; a moved file goes back without
        // replacing anything. Each failure adds a sentence that begins with a blank, to follow the
        // main message.
        if (it->copy) {
            if (!textfiles::removeFile(it->to)) lost += QStringLiteral(" The copy \"%1\" could not be removed.").arg(it->to);
        } else if (textfiles::moveFileNoReplace(it->to, it->from) != textfiles::RenameResult::Renamed) {
            lost += QStringLiteral(" The file \"%1\" could not be moved back to \"%2\".").arg(it->to, it->from);
        }
    }
    return lost;
}

// The target's icon lines with the subtree's images below the drop target `at`; nothing when
// the file needs no change. Lines of the target that held no node go with their icon lines,
// as the tree is written without them. A file that ends before the drop target is filled
// with the image nodes past its end show, but only when a moved node has another to keep.
std::optional<QStringList> iconsWithSubtree(const QStringList& iconLines, const textfiles::ParsedTree& target, int at,
                                            const std::vector<MovingNode>& subtree) {
    QStringList icons;
    // The icon file holds one line per tree file line, and fileLines gives each node's file line.
    // After the lines that held no node are dropped, the list lines up one to one with the nodes.
    // Lines past the last node's line are kept.
    const int lastNodeLine = target.fileLines.empty() ? -1 : target.fileLines.back();
    for (qsizetype line = 0, node = 0; line < iconLines.size(); ++line) {
        const bool heldNode = std::cmp_less(node, target.fileLines.size()) && target.fileLines[node] == line;
        if (heldNode) ++node;
        if (!heldNode && line < lastNodeLine) continue;
        icons.append(iconLines.at(line));
    }
    const bool keepsImages = icons.size() > at || std::any_of(subtree.begin(), subtree.end(), [](const MovingNode& node) {
                                 return node.image != 0;
                             });
    // Without images to keep, the file is rewritten only when lines were dropped.
    if (!keepsImages) return icons.size() == iconLines.size() ? std::nullopt : std::optional(icons);
    while (icons.size() <= at) icons.append(QStringLiteral("0"));
    for (std::size_t i = 0; i < subtree.size(); ++i) icons.insert(at + 1 + static_cast<qsizetype>(i), QString::number(subtree[i].image));
    return icons;
}

}  // namespace

NodeMove moveNodeToProject(const QString& projectDir, const std::vector<MovingNode>& subtree, const QString& targetDir,
                           const std::vector<textfiles::TreeLine>& shownTree, int dropIndex,
                           const QStringList& remainingTexts) {
    if (subtree.empty() || targetDir.isEmpty() || dropIndex < 0 || dropIndex >= static_cast<int>(shownTree.size())) return {};
    // Only the dragged node is checked for a file it shows.
    if (nodeViewFor(projectDir, subtree.front().text).file.isEmpty()) return {false, QStringLiteral("The is no file for move.")};
    if (sameFolder(projectDir, targetDir))
        return {false, QStringLiteral("The node is already in this project: choose another project's folder.")};

    const QString treeFile = workspaceFile(targetDir, QStringLiteral("Menue"));
    // Read anew, so that nodes added to the target since the window showed it are kept.
    const std::optional<QByteArray> treeBytes = textfiles::readWholeFile(treeFile);
    if (!treeBytes) return {false, staysHere(QStringLiteral("The tree \"%1\" could not be read").arg(treeFile))};
    const textfiles::ParsedTree target = textfiles::parseTreeText(*treeBytes);
    const int at = samePlace(shownTree, dropIndex, target.lines);
    if (at < 0) return {false, staysHere(QStringLiteral("The node it was dropped on is no longer in \"%1\"").arg(treeFile))};
    if (const QString taken = takenName(subtree, target.lines, targetDir); !taken.isEmpty()) return {false, taken};

    std::vector<FileMove> moved;
    for (const FileMove& file : filesOf(projectDir, subtree, targetDir, remainingTexts)) {
        QString reason;
        switch (file.copy ? textfiles::copyFileNoReplace(file.from, file.to, &reason)
                          : textfiles::moveFileNoReplace(file.from, file.to, &reason)) {
        case textfiles::RenameResult::Renamed:
            moved.push_back(file);
            continue;
        case textfiles::RenameResult::TargetExists:
            // Files already moved go back first, and putBack's notes follow the main message.
            return {false, staysHere(QStringLiteral("The file \"%1\" already exists").arg(file.to)) + putBack(moved)};
        case textfiles::RenameResult::Failed:
            return {false, staysHere(QStringLiteral("The file \"%1\" could not be %2 to \"%3\": %4")
                                         .arg(file.from, file.copy ? QStringLiteral("copied") : QStringLiteral("moved"), file.to,
                                              reason)) +
                               putBack(moved)};
        }
    }

    const QString iconFile = workspaceFile(targetDir, QStringLiteral("Menue_ind"));
    const std::optional<QByteArray> iconBytes = textfiles::readWholeFile(iconFile);
    const std::optional<QStringList> icons =
        iconsWithSubtree(iconBytes ? textfiles::parseTextList(*iconBytes) : QStringList(), target, at, subtree);
    QString reason;
    // The icons are written before the tree, so that a failed tree write can still restore them.
    if (icons && !textfiles::saveTextList(iconFile, *icons, &reason))
        return {false, staysHere(QStringLiteral("The icons \"%1\" could not be written: %2").arg(iconFile, reason)) + putBack(moved)};

    std::vector<textfiles::TreeLine> lines = target.lines;
    std::vector<textfiles::TreeLine> moving;
    // Levels count from the drop target: the dragged node, level 0, goes one level below it and is
    // inserted right after it as its first child.
    for (const MovingNode& node : subtree) moving.push_back({lines[at].level + 1 + node.level, node.text});
    lines.insert(lines.begin() + at + 1, moving.begin(), moving.end());
    if (!textfiles::writeFileAtomically(treeFile, textfiles::formatTreeText(lines), &reason)) {
        QString iconsLeft;
        // The old bytes are written back, or the file is removed when there was none before the
        // move.
        if (icons && !(iconBytes ? textfiles::writeFileAtomically(iconFile, *iconBytes) : textfiles::removeFile(iconFile)))
            iconsLeft = QStringLiteral(" The icons \"%1\" could not be put back.").arg(iconFile);
        return {false, staysHere(QStringLiteral("The tree \"%1\" could not be written: %2").arg(treeFile, reason)) + iconsLeft +
                           putBack(moved)};
    }
    return {true, QString()};
}

}  // namespace workspace
