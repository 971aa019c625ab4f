// Tree files come from disk and from other programs: any bytes must parse, keep every line's
// node, and write back as a tree that reads the same.

#include "textfiles/TreeText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const textfiles::ParsedTree tree = textfiles::parseTreeText(QByteArrayView(data, static_cast<qsizetype>(size)));
    int previous = -1;
    for (const textfiles::TreeLine& line : tree.lines) {
        if (line.level < 0 || line.level > previous + 1) std::abort();
        previous = line.level;
    }
    // Every node names the line it came from, in order, so icon lines follow their nodes.
    if (tree.fileLines.size() != tree.lines.size()) std::abort();
    for (std::size_t i = 1; i < tree.fileLines.size(); ++i) {
        if (tree.fileLines[i] <= tree.fileLines[i - 1]) std::abort();
    }
    const QByteArray written = textfiles::formatTreeText(tree.lines);
    const textfiles::ParsedTree again = textfiles::parseTreeText(written);
    if (again.firstBadLine >= 0 || again.lines.size() != tree.lines.size()) std::abort();
    // What we write holds no line without a node: each line is its node's.
    for (std::size_t i = 0; i < again.fileLines.size(); ++i) {
        if (again.fileLines[i] != static_cast<int>(i)) std::abort();
    }
    // The first save is the fixed point: saving what it reads back writes the same bytes.
    if (textfiles::formatTreeText(again.lines) != written) std::abort();
    return 0;
}
