/*
 * Turns tree text into node levels and texts, and back again. Reading goes through the text-list
 * parser, so line ends and windows-1251 decoding match the other text files. For each node it
 * keeps, it records the source line index and notes the first line whose indent jumped too deep.
 */
#include "textfiles/TreeText.h"

#include "textfiles/TextList.h"

namespace textfiles {

ParsedTree parseTreeText(QByteArrayView bytes) {
    ParsedTree tree;
    int previousLevel = -1;
    const QStringList lines = parseTextList(bytes);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.isEmpty()) continue;
        int level = 0;
        while (level < line.size() && (line[level] == QLatin1Char('\t') || line[level] == QLatin1Char(' '))) ++level;
        // The level is capped at one below the previous node. After a level-1 node, a line with
        // three TABs becomes level 2, and the first kept line always lands at level 0, since
        // previousLevel starts at -1.
        TreeLine node{std::min(level, previousLevel + 1), line.mid(level)};
        // A top-level node without text has no line of its own to be written back as.
        if (node.level == 0 && node.text.isEmpty()) continue;
        if (level > node.level && tree.firstBadLine < 0) {
            tree.firstBadLine = static_cast<int>(tree.lines.size());
            tree.badLevel = level;
            tree.badText = node.text;
        }
        previousLevel = node.level;
        tree.lines.push_back(std::move(node));
        tree.fileLines.push_back(static_cast<int>(i));
    }
    return tree;
}

bool keepsItsPlace(int level, const QString& text) {
    if (text.startsWith(QLatin1Char('\t')) || text.startsWith(QLatin1Char(' '))) return false;
    return level > 0 || !text.isEmpty();
}

QByteArray formatTreeText(const std::vector<TreeLine>& lines) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(lines.size()));
    // Levels are written as TABs only, one per level. keepsItsPlace tells whether the text would
    // read back at the same level.
    for (const TreeLine& line : lines) out.append(QString(line.level, QLatin1Char('\t')) + line.text);
    return formatTextList(out);
}

}  // namespace textfiles
