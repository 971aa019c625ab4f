#include "workspace/TreeCommands.h"

#include "pages/PageHeader.h"
#include "textfiles/Cp1251.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"
#include "workspace/NodeFiles.h"
#include "workspace/ProjectFolder.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace workspace {

NodeView nodeViewFor(const QString& projectDir, const QString& nodeText) {
    const QString page = lastNodeFile(projectDir, nodeText, webpages::kPageExtensions);
    if (!page.isEmpty()) return {NodeView::Kind::Page, page};
    const QString text = lastNodeFile(projectDir, nodeText, kTextExtensions);
    if (!text.isEmpty()) return {NodeView::Kind::Text, text};
    return {};
}

namespace {

QString keepsItsName(const QString& file, const QString& refused) {
    return QStringLiteral("The file \"%1\" keeps its name: \"%2\" cannot be used").arg(file, refused);
}

}  // namespace

QString nodeNameRefusal(const QString& projectDir, const QString& name, const QString& ownName) {
    if (name.isEmpty()) return QStringLiteral("Please enter node name");
    if (const QString refused = textfiles::firstCharacterOutsideCp1251(name); !refused.isEmpty())
        return QStringLiteral("The character \"%1\" cannot be stored in a node name; please enter the name without it.").arg(refused);
    if (!canNameNodeFiles(name)) return QStringLiteral("\"%1\" cannot name the node's file; please enter another name").arg(name);
    const bool ownFiles = !ownName.isEmpty() && name.compare(ownName, Qt::CaseInsensitive) == 0;
    if (!ownFiles && !anyNodeFile(projectDir, name).isEmpty())
        return QStringLiteral("Please enter another name. this name already exists");
    return {};
}

NodeRename renameNodeFile(const QString& projectDir, const QString& oldName, const QString& newName) {
    // Text after "%" is a description; such a name addresses no file.
    if (newName.contains(QLatin1Char('%'))) return {};
    const QString from = firstNodeFile(projectDir, oldName, kTextExtensions + webpages::kPageExtensions);
    if (from.isEmpty()) return {};
    // The file keeps its extension as it is spelled on disk.
    const QString extension = from.mid(from.lastIndexOf(QLatin1Char('.')));
    if (!textfiles::isPlainFileName(newName)) return {true, keepsItsName(from, newName + extension)};
    const QString to = projectDir + newName + extension;
    if (to == from) return {};
    if (textfiles::renameNoReplace(from, to) != textfiles::RenameResult::Renamed) return {true, keepsItsName(from, to)};
    return {};
}

LayerRename renameLayerFiles(const QString& projectDir, const QString& oldName, const QString& newName) {
    if (newName == oldName) return {};
    if (!textfiles::isPlainFileName(newName))
        return {true, {QStringLiteral("\"%1\" cannot name the layer's file; the layer keeps its name").arg(newName)}};
    struct Move {
        QString from, to;
        bool treeFile;
    };
    std::vector<Move> moves;
    for (const QString& suffix : {QString(), QStringLiteral("_ind")}) {
        const QString from = layerFile(projectDir, oldName, suffix);
        if (from.isEmpty() || !textfiles::fileExists(from)) continue;
        // Layer files are found whatever their case, so another case of the name is taken too.
        const QString existing = textfiles::findNoCase(projectDir, newName + suffix);
        if (existing != from && textfiles::fileExists(existing))
            return {true, {QStringLiteral("The file \"%1\" already exists; the layer keeps its name").arg(existing)}};
        moves.push_back({from, projectDir + newName + suffix, suffix.isEmpty()});
    }
    LayerRename result;
    for (const Move& move : moves) {
        if (textfiles::renameNoReplace(move.from, move.to) == textfiles::RenameResult::Renamed) continue;
        result.messages.append(keepsItsName(move.from, move.to));
        // Without its tree file the layer keeps its name; a stray icon file is written anew.
        if (move.treeFile) {
            result.refused = true;
            break;
        }
    }
    return result;
}

QString fileToErase(const QString& projectDir, const QString& name, const QStringList& remainingTexts) {
    const auto namesIt = [&name](const QString& text) { return text.compare(name, Qt::CaseInsensitive) == 0; };
    if (std::any_of(remainingTexts.begin(), remainingTexts.end(), namesIt)) return {};
    return lastNodeFile(projectDir, name, QStringList{".txt", ".rtf"} + webpages::kPageExtensions);
}

std::optional<QByteArray> cutFirstLevel(QByteArrayView treeFile) {
    QStringList lines = textfiles::parseTextList(treeFile);
    if (lines.size() <= 1) return std::nullopt;
    for (QString& line : lines) line.remove(0, 1);
    return textfiles::formatTextList(lines);
}

QStringList rebuildAdditions(const QStringList& nodeTexts, const QStringList& fileNames) {
    // File names are compared without regard to case: "NOTE.RTF" belongs to node "Note".
    QSet<QString> taken;
    for (const QString& text : nodeTexts) taken.insert(text.toCaseFolded());
    QStringList additions;
    for (const QString& fileName : fileNames) {
        const QString candidate = textfiles::fitCp1251(fileName);
        if (taken.contains(candidate.toCaseFolded())) continue;
        taken.insert(candidate.toCaseFolded());
        additions.append(candidate);
    }
    return additions;
}

}  // namespace workspace
