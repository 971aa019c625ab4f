/*
 * Checks and carries out what tree commands do to node and layer files: which file a node shows,
 * whether a text may be a node name, renaming and erasing node files, renaming layer files and
 * choosing files for a tree rebuild. Names are compared without regard to case throughout, since
 * node files are found whatever their case, and a "%" makes the text after it a description that
 * addresses no file. nodeNameFault makes one check; nameFaultReason and nodeNameRefusal word its
 * result for a list of skipped files and for a name typed by the user.
 */
#include "workspace/TreeCommands.h"

#include "pages/PageHeader.h"
#include "textfiles/Cp1251.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"
#include "workspace/NodeFiles.h"
#include "workspace/ProjectFolder.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace workspace {

NodeView nodeViewFor(const QString& projectDir, const QString& nodeText) {
    // A page wins over a note: a node with both an ".htm" page and a ".txt" note opens as a page.
    // Within each list the last existing extension is taken.
    const QString page = lastNodeFile(projectDir, nodeText, webpages::kPageExtensions);
    if (!page.isEmpty()) return {NodeView::Kind::Page, page};
    const QString text = lastNodeFile(projectDir, nodeText, kTextExtensions);
    if (!text.isEmpty()) return {NodeView::Kind::Text, text};
    return {};
}

namespace {

// `reason` is the system's, when the file system refused.
QString keepsItsName(const QString& file, const QString& refused, const QString& reason = {}) {
    const QString message = QStringLiteral("The file \"%1\" keeps its name: \"%2\" cannot be used").arg(file, refused);
    return reason.isEmpty() ? message : message + QStringLiteral(" (%1)").arg(reason);
}

// Other_Control covers line breaks, TAB and the other control codes.
bool isControl(QChar ch) { return ch.category() == QChar::Other_Control; }

// Whether another node's text names the same files: node files are found whatever their case.
bool namedBy(const QStringList& texts, const QString& name) {
    return std::any_of(texts.begin(), texts.end(),
                       [&name](const QString& text) { return text.compare(name, Qt::CaseInsensitive) == 0; });
}

}  // namespace

NameFault nodeNameFault(const QString& name, int fileNameLimit) {
    // The order of the checks decides which fault is reported: " a\t" is a ControlCharacter fault
    // before it is an OuterBlank one.
    if (name.isEmpty()) return NameFault::Empty;
    if (!textfiles::firstCharacterOutsideCp1251(name).isEmpty()) return NameFault::OutsideCp1251;
    if (std::any_of(name.begin(), name.end(), isControl)) return NameFault::ControlCharacter;
    if (name.front().isSpace() || name.back().isSpace()) return NameFault::OuterBlank;
    // Only the part before the first "%" must be free of separators, so "Note % a/b" passes; a
    // name without "%" must also be a plain file name.
    const qsizetype percent = name.indexOf(QLatin1Char('%'));
    const QString fileName = percent >= 0 ? name.left(percent) : name;
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))) return NameFault::NoFile;
    if (percent < 0 && !textfiles::isPlainFileName(name)) return NameFault::NoFile;
    // A name that names files at all is their name on disk, whole.
    if (textfiles::isPlainFileName(name) && name.toUtf8().size() > longestNodeName(fileNameLimit)) return NameFault::TooLong;
    return NameFault::None;
}

QString nameFaultReason(NameFault fault, const QString& name, int fileNameLimit) {
    switch (fault) {
    case NameFault::None:
        return {};
    case NameFault::Empty:
        return QStringLiteral("is empty");
    case NameFault::OutsideCp1251:
        return QStringLiteral("holds \"%1\", a character a node name cannot store").arg(textfiles::firstCharacterOutsideCp1251(name));
    case NameFault::ControlCharacter:
        return QStringLiteral("holds a line break, a TAB or another control character");
    case NameFault::OuterBlank:
        return QStringLiteral("begins or ends with a blank");
    case NameFault::NoFile:
        return QStringLiteral("cannot name a node's file");
    case NameFault::TooLong:
        return QStringLiteral("is longer than the %1 bytes a node name may take on its disk (file names of at most %2 bytes, less %3 "
                              "for the extension and a save's temporary file)")
            .arg(longestNodeName(fileNameLimit))
            .arg(fileNameLimit)
            .arg(kNodeFileNameReserve);
    }
    // Reached only for a value outside the listed faults.
    return {};
}

QString nodeNameRefusal(const QString& projectDir, const QString& name, const QString& ownName) {
    // The limit is asked once, so the check and the numbers in the message agree.
    const int limit = fileNameLimit(projectDir);
    switch (nodeNameFault(name, limit)) {
    case NameFault::None:
        break;
    case NameFault::Empty:
        return QStringLiteral("Please enter node name");
    case NameFault::OutsideCp1251:
        return QStringLiteral("The character \"%1\" cannot be stored in a node name; please enter the name without it.")
            .arg(textfiles::firstCharacterOutsideCp1251(name));
    case NameFault::ControlCharacter:
        return QStringLiteral("A node name cannot hold a line break, a TAB or another control character; please enter the name "
                              "without it.");
    case NameFault::OuterBlank:
        return QStringLiteral("A node name cannot begin or end with a blank; please enter the name without it.");
    case NameFault::NoFile:
        return QStringLiteral("\"%1\" cannot name the node's file; please enter another name").arg(name);
    case NameFault::TooLong:
        return QStringLiteral("The name is too long: this folder's file system takes file names of at most %1 bytes, and a "
                              "node's files need %2 of them beyond its name for the extension and the temporary file a save "
                              "writes, so a node name may take at most %3 bytes (a Latin letter takes one, a Cyrillic letter "
                              "two). Please enter a shorter name.")
            .arg(limit)
            .arg(kNodeFileNameReserve)
            .arg(longestNodeName(limit));
    }
    // The node would look for its note under the new name and no longer show its file.
    if (name.contains(QLatin1Char('%')) && !ownName.isEmpty() && !ownName.contains(QLatin1Char('%'))) {
        // The "%" is refused only when the old name has a file under some node file extension.
        if (const QString file = anyNodeFile(projectDir, ownName); !file.isEmpty())
            return QStringLiteral("\"%\" marks a description node, which keeps no file of its own: \"%1\" has the file \"%2\", "
                                  "so its name cannot take a \"%\". Please enter the name without it.")
                .arg(ownName, file);
    }
    // A name differing from the old one only in case finds the node's own files and is not taken
    // as a clash, as for "note" to "Note".
    const bool ownFiles = !ownName.isEmpty() && name.compare(ownName, Qt::CaseInsensitive) == 0;
    if (!ownFiles && !anyNodeFile(projectDir, name).isEmpty())
        return QStringLiteral("Please enter another name. this name already exists");
    return {};
}

// The path "/a/b.txt" gives "b.txt % /a/b.txt", whose "%" keeps the node from addressing a file of
// the project.
QString fileStructureNodeText(const QString& path) { return QFileInfo(path).fileName() + QStringLiteral(" % ") + path; }

NodeRename renameNodeFile(const QString& projectDir, const QString& oldName, const QString& newName,
                          const QStringList& otherTexts) {
    // Text after "%" is a description; such a name addresses no file.
    if (newName.contains(QLatin1Char('%'))) return {};
    // Every node file extension is tried, so the note and the pages move together.
    QStringList files;
    for (const QString& extension : kNodeFileExtensions) {
        const QString file = nodeFile(projectDir, oldName, extension);
        if (!file.isEmpty() && textfiles::fileExists(file)) files.append(file);
    }
    if (files.isEmpty()) return {};
    // Each file keeps its extension as it is spelled on disk.
    const auto extensionOf = [](const QString& file) { return file.mid(file.lastIndexOf(QLatin1Char('.'))); };
    // A new name that cannot be a file moves nothing; the message names the first file and the
    // path it would have had.
    if (!textfiles::isPlainFileName(newName)) return {true, keepsItsName(files.first(), newName + extensionOf(files.first()))};
    // When another node's text names the same files, they are copied instead of moved, so that
    // node keeps them.
    const bool shared = namedBy(otherTexts, oldName);
    struct Done {
        QString from, to;
    };
    std::vector<Done> done;
    for (const QString& from : files) {
        // The new path keeps the old extension as spelled: "Old.RTF" becomes "New.RTF".
        const QString to = projectDir + newName + extensionOf(from);
        if (to == from) continue;
        QString reason;
        const textfiles::RenameResult result =
            shared ? textfiles::copyFileNoReplace(from, to, &reason) : textfiles::renameNoReplace(from, to, &reason);
        if (result == textfiles::RenameResult::Renamed) {
            done.push_back({from, to});
            continue;
        }
        // All or none: the files moved so far go back, the copies made go.
        QString message = keepsItsName(from, to, reason);
        // Undone newest first: copies are removed and moved files renamed back, and each one that
        // fails is added to the message.
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            const bool undone = shared ? textfiles::removeFile(it->to)
                                       : textfiles::renameNoReplace(it->to, it->from) == textfiles::RenameResult::Renamed;
            if (!undone) message += QStringLiteral(". The file \"%1\" could not be put back as \"%2\"").arg(it->to, it->from);
        }
        return {true, message};
    }
    // Success returns the same value as a node with no files or a name holding "%".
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
    // The tree file comes first, so a refused tree file breaks off before the icon file is moved.
    for (const QString& suffix : {QString(), QStringLiteral("_ind")}) {
        const QString from = layerFile(projectDir, oldName, suffix);
        if (from.isEmpty() || !textfiles::fileExists(from)) continue;
        // Layer files are found whatever their case, so another case of the name is taken too.
        const QString existing = textfiles::findNoCase(projectDir, newName + suffix);
        // Every clash is checked before anything moves, so a clash renames no file.
        if (existing != from && textfiles::fileExists(existing))
            return {true, {QStringLiteral("The file \"%1\" already exists; the layer keeps its name").arg(existing)}};
        moves.push_back({from, projectDir + newName + suffix, suffix.isEmpty()});
    }
    LayerRename result;
    for (const Move& move : moves) {
        QString reason;
        if (textfiles::renameNoReplace(move.from, move.to, &reason) == textfiles::RenameResult::Renamed) continue;
        result.messages.append(keepsItsName(move.from, move.to, reason));
        // Without its tree file the layer keeps its name; a stray icon file is written anew.
        if (move.treeFile) {
            // A refused icon file only adds a message, and the layer still takes its new name.
            result.refused = true;
            break;
        }
    }
    return result;
}

QString fileToErase(const QString& projectDir, const QString& name, const QStringList& remainingTexts) {
    // A name still used by a remaining node keeps its files and nothing is erased.
    if (namedBy(remainingTexts, name)) return {};
    // One file is chosen: the last existing of ".txt", ".rtf" and then the page extensions, so a
    // page wins over a note.
    return lastNodeFile(projectDir, name, QStringList{".txt", ".rtf"} + webpages::kPageExtensions);
}

std::optional<QByteArray> cutFirstLevel(QByteArrayView treeFile) {
    QStringList lines = textfiles::parseTextList(treeFile);
    // A tree of one line or none has no level to cut and gives no result.
    if (lines.size() <= 1) return std::nullopt;
    // Every line, the first too, loses its first character.
    for (QString& line : lines) line.remove(0, 1);
    return textfiles::formatTextList(lines);
}

RebuildAdditions rebuildAdditions(const QStringList& nodeTexts, const std::vector<RebuildCandidate>& candidates,
                                  int fileNameLimit) {
    // File names are compared without regard to case: "NOTE.RTF" belongs to node "Note".
    QSet<QString> taken;
    // Holds the existing node texts and the names added so far, case-folded: "Note.rtf" and
    // "NOTE.htm" give a single node.
    for (const QString& text : nodeTexts) taken.insert(text.toCaseFolded());
    RebuildAdditions additions;
    for (const RebuildCandidate& candidate : candidates) {
        if (taken.contains(candidate.name.toCaseFolded())) continue;
        // A faulty name is listed as skipped and not marked taken, so a later file of the same
        // name is checked again.
        if (const NameFault fault = nodeNameFault(candidate.name, fileNameLimit); fault != NameFault::None) {
            additions.skipped.append(QStringLiteral("\"%1\": its name %2")
                                         .arg(visibleFileName(candidate.file), nameFaultReason(fault, candidate.name, fileNameLimit)));
            continue;
        }
        taken.insert(candidate.name.toCaseFolded());
        additions.names.append(candidate.name);
    }
    return additions;
}

QString skippedFilesMessage(const QStringList& skipped) {
    // No skipped files give an empty message.
    if (skipped.isEmpty()) return {};
    return QStringLiteral("These files got no node in the tree, since their names cannot be node names; rename them to give "
                          "them nodes:\n") +
           skipped.join(QLatin1Char('\n'));
}

QString visibleFileName(const QString& name) {
    QString visible;
    for (const QChar ch : name) {
        // Each control character becomes readable text: "a\tb" followed by U+001B shows as
        // "a<TAB>b<U+001B>", as toUpper raises the hex digits.
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            visible += QStringLiteral("<line break>");
        else if (ch == QLatin1Char('\t'))
            visible += QStringLiteral("<TAB>");
        else if (isControl(ch))
            visible += QStringLiteral("<U+%1>").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            visible += ch;
    }
    return visible;
}

}  // namespace workspace
