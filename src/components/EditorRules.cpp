/*
 * Holds the rules behind the editor's ruler, status line, paragraph values, selection commands and
 * plain-text saving. The ruler functions convert between indents in points and mark positions in
 * pixels. readParagraph and writeChangedParagraph copy paragraph attributes out and back, setting
 * only what changed. plainTextLoss, plainTextLossQuestion and unattendedSave work out what saving
 * as windows-1251 plain text would lose and whether to save.
 */
#include "components/EditorRules.h"

#include "components/LgRichEd.h"
#include "textfiles/Cp1251.h"

namespace ruler {

namespace {
// Trunc(points * 4/3) and Trunc(pixels * 3/4): C++ division truncates toward zero.
int pixelsOf(int points) { return points * 4 / 3; }
// The round trip can lose a point: 10 points give 13 pixels, which give 9 points.
int pointsOf(int pixels) { return pixels * 3 / 4; }
}  // namespace

// Marks sit 2 pixels right of the indent.
int firstIndentMark(int firstIndent) { return pixelsOf(firstIndent) + 2; }

int leftIndentMark(int leftIndent, int firstIndent) { return pixelsOf(leftIndent + firstIndent) + 2; }

// This is measured from the right edge. With width 400 and indent 0 it gives 400 - 6 - 8 = 386.
int rightIndentMark(int rightIndent, int rulerWidth) { return rulerWidth - 6 - pixelsOf(rightIndent + 6); }

// These invert the mark formulas, using the dragged mark's left edge plus the offset where it was
// grabbed.
int firstIndentAt(int markLeft, int dragOffset) { return pointsOf(markLeft + dragOffset - 6); }

// The left mark stands for left plus first indent, so the first indent is subtracted back out.
int leftIndentAt(int markLeft, int dragOffset, int firstIndent) { return pointsOf(markLeft + dragOffset - 6) - firstIndent; }

int rightIndentAt(int markLeft, int dragOffset, int rulerWidth) { return pointsOf(rulerWidth - markLeft + dragOffset - 2) - 12; }

}  // namespace ruler

QString caretPositionText(int line, int column) { return QString::asprintf("Line: %3d   Col: %3d", line, column); }

ParagraphValues readParagraph(const TLgParaAttributes& paragraph) {
    return {paragraph.LeftIndent(),  paragraph.RightIndent(), paragraph.FirstIndent(), paragraph.Alignment(),
            paragraph.SpaceBefore(), paragraph.SpaceAfter(),  paragraph.LineSpacing()};
}

void writeChangedParagraph(TLgParaAttributes& paragraph, const ParagraphValues& loaded, const ParagraphValues& edited) {
    // Each attribute is set only when its edited value differs from the loaded one, so untouched
    // attributes are never written.
    if (edited.leftIndent != loaded.leftIndent) paragraph.setLeftIndent(edited.leftIndent);
    if (edited.rightIndent != loaded.rightIndent) paragraph.setRightIndent(edited.rightIndent);
    if (edited.firstIndent != loaded.firstIndent) paragraph.setFirstIndent(edited.firstIndent);
    if (edited.alignment != loaded.alignment) paragraph.setAlignment(edited.alignment);
    if (edited.spaceBefore != loaded.spaceBefore) paragraph.setSpaceBefore(edited.spaceBefore);
    if (edited.spaceAfter != loaded.spaceAfter) paragraph.setSpaceAfter(edited.spaceAfter);
    if (edited.lineSpacing != loaded.lineSpacing) {
        // Spacing below 1 selects rule 0 and anything else rule 3. The rule is set before the
        // spacing.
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

namespace {

constexpr char16_t kObjectCharacter = 0xFFFC;
constexpr qsizetype kCharactersNamed = 10;

// "é" (U+00E9); a character that shows nothing (a blank, a format or control character) by
// its code alone.
QString characterName(const QString& character) {
    // A surrogate pair is read as one code point.
    const char32_t code = character.size() == 2 ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                                                : character.at(0).unicode();
    // The number is padded to four upper-case hex digits, so U+E9 gives "U+00E9".
    const QString number = QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
    const bool shows = QChar::isPrint(code) && !QChar::isSpace(code) && QChar::category(code) != QChar::Other_Format;
    return shows ? QStringLiteral("\"%1\" (%2)").arg(character, number) : number;
}

}  // namespace

PlainTextLoss plainTextLoss(QStringView text, int embedded) {
    PlainTextLoss loss;
    // More U+FFFC characters than embedded objects means some are literal text, and then every
    // U+FFFC is listed as lost. Otherwise they stand for the objects, which are counted
    // separately.
    const bool literalObjectCharacter = text.count(QChar(kObjectCharacter)) > embedded;
    for (const QString& character : textfiles::charactersOutsideCp1251(text)) {
        if (character != QChar(kObjectCharacter) || literalObjectCharacter) loss.characters.append(character);
    }
    loss.objects = embedded;
    return loss;
}

QString plainTextLossQuestion(const QString& fileName, const PlainTextLoss& loss) {
    QStringList lost;
    if (loss.objects == 1) lost.append(QStringLiteral("the picture or object in the text is left out"));
    if (loss.objects > 1) lost.append(QStringLiteral("the %1 pictures and objects in the text are left out").arg(loss.objects));
    if (!loss.characters.isEmpty()) {
        QStringList names;
        // At most ten characters are named. For example, 13 lost characters give ten names and "
        // and 3 more".
        for (qsizetype i = 0; i < loss.characters.size() && i < kCharactersNamed; ++i) names.append(characterName(loss.characters.at(i)));
        QString listed = names.join(QStringLiteral(", "));
        if (loss.characters.size() > kCharactersNamed)
            listed += QStringLiteral(" and %1 more").arg(loss.characters.size() - kCharactersNamed);
        lost.append(QStringLiteral("these characters are written as \"?\": %1").arg(listed));
    }
    return QStringLiteral("\"%1\" is plain text in windows-1251, which cannot hold all of this text: %2.\n"
                          "Save anyway? Cancel keeps everything in the editor as it is.")
        .arg(fileName, lost.join(QStringLiteral("; ")));
}

UnattendedSave unattendedSave(bool hasFile, bool mayWrite, bool plainText, QStringView text, int embedded) {
    // A writable file is saved, and flagged only when plain text would lose something. Otherwise
    // nothing is written, and the flag is set when there is any text.
    if (hasFile && mayWrite) return {true, plainText && !plainTextLoss(text, embedded).none()};
    return {false, !text.isEmpty()};
}
