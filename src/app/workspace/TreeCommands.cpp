/*
 * Carries out node and layer file commands without touching any widget: finding the file shown for
 * a node, renaming node and layer files without replacing existing ones, cutting one level from
 * tree text, and listing file names not yet in the tree. Results come back as values and messages
 * for the caller to show.
 */
#include "app/workspace/TreeCommands.h"

#include "app/workspace/NodeFiles.h"
#include "app/workspace/ProjectFolder.h"
#include "platform/text/Cp1251.h"
#include "platform/text/Files.h"
#include "platform/text/TextList.h"

#include <QSet>

// A page file wins over a text file; with neither, an empty NodeView comes back.
NodeView nodeViewFor(const QString& projectDir, const QString& nodeText) {
    const QString page = lastNodeFile(projectDir, nodeText, kPageExtensions);
    if (!page.isEmpty()) return {NodeView::Kind::Page, page};
    const QString text = lastNodeFile(projectDir, nodeText, kTextExtensions);
    if (!text.isEmpty()) return {NodeView::Kind::Text, text};
    return {};
}

NodeRename renameNodeFile(const QString& projectDir, const QString& oldName, const QString& newName) {
    // Text after "%" is a description; such a name addresses no file.
    if (newName.contains(QLatin1Char('%'))) return {};
    // Any .rtf, .htm or .html file already under the new name stops the rename before any file
    // moves.
    if (!firstNodeFile(projectDir, newName, {".rtf", ".htm", ".html"}).isEmpty())
        return {true, QStringLiteral("Please enter another name. this name already exists")};
    // Only the first extension with an existing file is renamed and the loop then stops: with both
    // Old.rtf and Old.htm present, only Old.rtf becomes New.rtf.
    for (const char* extension : {".rtf", ".txt", ".htm", ".html"}) {
        const QString from = nodeFile(projectDir, oldName, extension);
        if (from.isEmpty() || !fileExists(from)) continue;
        const QString to = nodeFile(projectDir, newName, extension);
        // An empty target path or an existing target leaves the file under its old name and
        // returns a message.
        if (to.isEmpty() || renameNoReplace(from, to) == RenameResult::TargetExists)
            return {false, QStringLiteral("The file \"%1\" keeps its name: \"%2\" cannot be used")
                               .arg(from, to.isEmpty() ? newName + extension : to)};
        break;
    }
    return {};
}

// Same renaming as the main window's layer rename, but messages are returned instead of shown; an
// empty list means nothing was refused.
QStringList renameLayerFiles(const QString& projectDir, const QString& oldName, const QString& newName) {
    QStringList messages;
    for (const QString& suffix : {QString(), QStringLiteral("_ind")}) {
        const QString from = layerFile(projectDir, oldName, suffix);
        const QString to = isPlainFileName(newName) ? projectDir + newName + suffix : QString();
        if (from.isEmpty() || to.isEmpty() || from == to || !fileExists(from)) continue;
        if (renameNoReplace(from, to) == RenameResult::TargetExists)
            messages.append(QStringLiteral("The file \"%1\" already exists; the layer's files keep their names").arg(to));
    }
    return messages;
}

// Text of one line or none gives no result; otherwise each line loses its first character.
std::optional<QByteArray> cutFirstLevel(QByteArrayView treeFile) {
    QStringList lines = parseTextList(treeFile);
    if (lines.size() <= 1) return std::nullopt;
    for (QString& line : lines) line.remove(0, 1);
    return formatTextList(lines);
}

// Returns the fitCp1251 forms of the file names that match no node text, in file order and without
// repeats: nodes {"A"} and files {"A", "B", "B"} give {"B"} when fitCp1251 leaves them unchanged.
QStringList rebuildAdditions(const QStringList& nodeTexts, const QStringList& fileNames) {
    QSet<QString> taken(nodeTexts.begin(), nodeTexts.end());
    QStringList additions;
    for (const QString& fileName : fileNames) {
        const QString candidate = fitCp1251(fileName);
        if (taken.contains(candidate)) continue;
        taken.insert(candidate);
        additions.append(candidate);
    }
    return additions;
}
