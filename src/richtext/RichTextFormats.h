#pragma once
// The rich-edit window's format records kept in Qt's text formats. The exact values (twips,
// charset, pitch and family, the colour or its absence, protected, hidden, disabled, tab kinds,
// numbering details) are properties of their own; what Qt draws is made from them, so hidden
// text can be drawn unobtrusively while its colour and underline stay as they were.

#include "bitmaps/Dib.h"
#include "richtext/RichEditRecords.h"
#include "rtf/RtfDocument.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <memory>
#include <variant>

class QPainter;
class QRectF;
class QTextBlock;
class QTextCursor;

namespace richedit {

// A picture or an embedded object, carried by the one character that shows it and written
// back byte for byte; an object shows its content or its icon (DVASPECT_CONTENT, DVASPECT_ICON).
struct Embedded {
    std::variant<rtf::Picture, rtf::Object> content;
    int aspect = DVASPECT_CONTENT;
};

// Twips per pixel of the text's layout (96 pixels an inch).
inline constexpr double kTwipsPerPixel = paragraphs::kTwipsPerPixel;

// Sets the fields the record's mask names, and what Qt draws from the values it then holds.
void applyCharFormat(QTextCharFormat& target, const CharFormat& format);
// The fields the record's mask names alone, to merge into formats; what Qt draws is made
// afterwards from each merged format.
QTextCharFormat charFormatChange(const CharFormat& format);
void refreshCharDisplay(QTextCharFormat& format);
// Every field (the mask is CFM_ALL); a field the format does not carry comes from `fallback`.
CharFormat charFormatOf(const QTextCharFormat& format, const CharFormat& fallback);
// The fields of `format` whose values differ from `other` are cleared from its mask.
void clearDiffering(CharFormat& format, const CharFormat& other);

// The picture or object a character carries, or null. Only an object replacement character in
// an image format carries one: Qt hands the format of a picture on to the text typed after it,
// less its object type, and that text shows and saves as text.
EmbeddedPtr embeddedOf(const QTextCharFormat& format);
// The format without anything of a picture, for text inserted next to one.
QTextCharFormat withoutEmbedded(QTextCharFormat format);
bool carriesEmbedded(const QTextCharFormat& format);
// The format that shows it: its picture decoded within the document's pixel budget, or a grey
// box when it has none that can be shown.
QTextCharFormat embeddedFormat(const EmbeddedPtr& embedded, QTextDocument& document, rtf::PixelBudget& budget);

// Sets the fields the record's mask names on the cursor's block.
void applyParaFormat(QTextCursor& cursor, const ParaFormat& format);
ParaFormat paraFormatOf(const QTextBlock& block);
// True when both carry the same numbering; consecutive paragraphs that do are one list, counted
// on from its start.
bool sameNumbering(const ParaFormat& a, const ParaFormat& b);
// What a bullet shows: its text, or for a bullet of a symbol font (Symbol, Wingdings) the
// Unicode shape of its glyph; the window's dot when there is nothing that shows.
QString shownBullet(const QString& text, const std::optional<rtf::Font>& font);
// Draws the bullets and numbers of the numbered paragraphs that meet `area` (document
// coordinates) in the hanging indent before their first line.
void drawNumbering(QPainter& painter, const QTextDocument& document, const QRectF& area);
void clearDiffering(ParaFormat& format, const ParaFormat& other);

}  // namespace richedit
