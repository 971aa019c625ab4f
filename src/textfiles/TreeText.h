#pragma once
// Tree text: one node per line in pre-order, each leading TAB or blank one level deeper.
// This is the tree control's own load and save format; tree files hold TABs.

#include <QByteArray>
#include <QString>

#include <vector>

namespace textfiles {

// The tree's image list: 20 pictures and, 20 higher, the same selected.
inline constexpr int kTreeImageCount = 40;

struct TreeLine {
    int level = 0;
    QString text;
};

struct ParsedTree {
    std::vector<TreeLine> lines;
    // The line of the text each node was read from, counted from 0: an icon file, written
    // beside the tree file line for line, is read through it.
    std::vector<int> fileLines;
    // The first line that stood more than one level deeper than the line before it; such a
    // line is kept, one level below the line before. -1 when every line was in order.
    int firstBadLine = -1;
    int badLevel = 0;
    QString badText;
};

// Reads windows-1251 tree text; lines of zero length, and blanks moved up to the top level,
// hold no node and are skipped: such a line is no node of the tree, no result of a search
// and takes its icon line with it.
ParsedTree parseTreeText(QByteArrayView bytes);
// Whether a node at this level with this text reads back from tree text where it was
// written: a top-level node needs a text, and no text may begin with a TAB or a blank,
// which would read as levels.
bool keepsItsPlace(int level, const QString& text);
QByteArray formatTreeText(const std::vector<TreeLine>& lines);

}  // namespace textfiles
