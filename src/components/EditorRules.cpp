#include "components/EditorRules.h"

#include "components/LgRichEd.h"

namespace ruler {

namespace {
// Trunc(points * 4/3) and Trunc(pixels * 3/4): C++ division truncates toward zero.
int pixelsOf(int points) { return points * 4 / 3; }
int pointsOf(int pixels) { return pixels * 3 / 4; }
}  // namespace

int firstIndentMark(int firstIndent) { return pixelsOf(firstIndent) + 2; }

int leftIndentMark(int leftIndent, int firstIndent) { return pixelsOf(leftIndent + firstIndent) + 2; }

int rightIndentMark(int rightIndent, int rulerWidth) { return rulerWidth - 6 - pixelsOf(rightIndent + 6); }

int firstIndentAt(int markLeft, int dragOffset) { return pointsOf(markLeft + dragOffset - 6); }

int leftIndentAt(int markLeft, int dragOffset, int firstIndent) { return pointsOf(markLeft + dragOffset - 6) - firstIndent; }

int rightIndentAt(int markLeft, int dragOffset, int rulerWidth) { return pointsOf(rulerWidth - markLeft + dragOffset - 2) - 12; }

}  // namespace ruler

QString caretPositionText(int line, int column) { return QString::asprintf("Line: %3d   Col: %3d", line, column); }

ParagraphValues readParagraph(const TLgParaAttributes& paragraph) {
    return {paragraph.LeftIndent(),  paragraph.RightIndent(), paragraph.FirstIndent(), paragraph.Alignment(),
            paragraph.SpaceBefore(), paragraph.SpaceAfter(),  paragraph.LineSpacing()};
}

void writeChangedParagraph(TLgParaAttributes& paragraph, const ParagraphValues& loaded, const ParagraphValues& edited) {
    if (edited.leftIndent != loaded.leftIndent) paragraph.setLeftIndent(edited.leftIndent);
    if (edited.rightIndent != loaded.rightIndent) paragraph.setRightIndent(edited.rightIndent);
    if (edited.firstIndent != loaded.firstIndent) paragraph.setFirstIndent(edited.firstIndent);
    if (edited.alignment != loaded.alignment) paragraph.setAlignment(edited.alignment);
    if (edited.spaceBefore != loaded.spaceBefore) paragraph.setSpaceBefore(edited.spaceBefore);
    if (edited.spaceAfter != loaded.spaceAfter) paragraph.setSpaceAfter(edited.spaceAfter);
    if (edited.lineSpacing != loaded.lineSpacing) {
        paragraph.setLineSpacingRule(edited.lineSpacing < 1 ? 0 : 3);
        paragraph.setLineSpacing(edited.lineSpacing);
    }
}

SelectionCommand selectionCommand(const QString& selected) {
    qsizetype first = 0;
    qsizetype last = selected.size();
    while (first < last && selected.at(first).unicode() <= u' ') ++first;
    while (last > first && selected.at(last - 1).unicode() <= u' ') --last;
    const QString text = selected.mid(first, last - first);
    if (text.isEmpty()) return {};
    // Case-sensitive, as typed: an upper-case scheme is a command line.
    for (const char* scheme : {"http:", "https:", "mailto:"}) {
        if (text.startsWith(QLatin1String(scheme))) return {SelectionCommand::Kind::Open, text};
    }
    return {SelectionCommand::Kind::Start, text};
}
