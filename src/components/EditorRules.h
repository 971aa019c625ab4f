#pragma once
// The editor window's rules, apart from its widgets: where the ruler's marks stand for a
// paragraph's indents and which indents a dragged mark gives, what the paragraph dialog shows
// and writes back, what Execute selection does with the selected text, what a plain-text file
// cannot hold of a text, and where a text goes when the program ends with nobody to ask.

#include <QString>
#include <QStringList>

class TLgParaAttributes;

// Ruler positions are pixels of the ruler panel, indents whole points; the scale is 4/3 pixels
// a point and every product and quotient is truncated toward zero.
namespace ruler {
int firstIndentMark(int firstIndent);
// The left indent is counted from the first-line indent, as the control holds it.
int leftIndentMark(int leftIndent, int firstIndent);
int rightIndentMark(int rightIndent, int rulerWidth);
int firstIndentAt(int markLeft, int dragOffset);
int leftIndentAt(int markLeft, int dragOffset, int firstIndent);
int rightIndentAt(int markLeft, int dragOffset, int rulerWidth);
}  // namespace ruler

// The caret's place in the status bar; line and column count from 1.
QString caretPositionText(int line, int column);

// The paragraph dialog's fields, in whole points; alignment 0 left, 1 right, 2 centre, and
// whatever else the paragraph holds (3 justified) when no radio item stands for it.
struct ParagraphValues {
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int alignment = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;

    bool operator==(const ParagraphValues&) const = default;
};

ParagraphValues readParagraph(const TLgParaAttributes& paragraph);
// Writes only the fields that differ from what the dialog loaded, so that a plain OK keeps
// line-spacing rules, justified text, sub-point twips and the paragraphs of a mixed selection.
// A changed line spacing below 1 is single spacing; any other is a minimum.
void writeChangedParagraph(TLgParaAttributes& paragraph, const ParagraphValues& loaded, const ParagraphValues& edited);

// Execute selection: the selected text less surrounding blanks and control characters, and what
// becomes of it. Web and mail addresses open in the desktop's program; anything else is a
// command line.
struct SelectionCommand {
    enum class Kind { Nothing, Open, Start };
    Kind kind = Kind::Nothing;
    QString text;
};
SelectionCommand selectionCommand(const QString& selected);

// What a plain-text (windows-1251) file cannot hold of a text that holds `embedded` pictures
// and objects (each a U+FFFC in the text): those, which are left out, and the characters
// written as "?", each once (a U+FFFC beyond the embedded ones is such a character).
struct PlainTextLoss {
    int objects = 0;
    QStringList characters;
    bool none() const { return objects == 0 && characters.isEmpty(); }
    bool operator==(const PlainTextLoss&) const = default;
};
PlainTextLoss plainTextLoss(QStringView text, int embedded);
// The question before saving such a text into `fileName`: what is left out, which characters
// become "?" (each with its code, so that an invisible one is seen; the first ten, then how
// many more), and that Cancel keeps everything in the editor.
QString plainTextLossQuestion(const QString& fileName, const PlainTextLoss& loss);

// The save of a text when the program ends with nobody to answer a question (a termination
// signal): its file is written as a save that was answered "save anyway" writes it, and the
// whole text goes to a recovery file as well when the file cannot hold all of it, when there
// is no file to write (a new text never saved, a project only read here) or when the write
// fails. An empty text with no file has nothing to keep.
struct UnattendedSave {
    bool writeFile = false;
    bool keepRecovery = false;
    bool operator==(const UnattendedSave&) const = default;
};
UnattendedSave unattendedSave(bool hasFile, bool mayWrite, bool plainText, QStringView text, int embedded);
