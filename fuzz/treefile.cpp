// Tree files come from disk and from other programs: any bytes must parse, keep every line's
// node, and write back as a tree that reads the same.

#include "platform/text/TreeText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ParsedTree tree = parseTreeText(QByteArrayView(data, static_cast<qsizetype>(size)));
    int previous = -1;
    for (const TreeLine& line : tree.lines) {
        if (line.level < 0 || line.level > previous + 1) std::abort();
        previous = line.level;
    }
    const QByteArray written = formatTreeText(tree.lines);
    const ParsedTree again = parseTreeText(written);
    if (again.firstBadLine >= 0 || again.lines.size() != tree.lines.size()) std::abort();
    // The first save is the fixed point: saving what it reads back writes the same bytes.
    if (formatTreeText(again.lines) != written) std::abort();
    return 0;
}
