/*
 * Implements the rich edit control over a rich edit window. Character and paragraph attribute
 * objects read and write the window's format records in twips; every setter fills a record whose
 * mask names only the fields it changes. The line list edits the text through selections, raising
 * FLinesUpdating around replaceSelection so that its edits stay out of the undo history and
 * neither select nor scroll. Files and streams pass through a conversion object, and a load that
 * fails is tried once more in the other format. Window notifications become the owner's event
 * handlers; printing and find are here as well.
 */
#include "components/LgRichEd.h"

#include "platform/FindDialog.h"
#include "textfiles/Files.h"

#include <QBuffer>
#include <QClipboard>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIODevice>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScopedValueRollback>
#include <QTextDocument>

#include <cmath>

using namespace richedit;

// Consulted by find: at 1 searches run only forward, from 2 on the direction is passed to the
// window.
std::uint8_t RichEditVersion = 3;

namespace {

constexpr int kTwipsPerPoint = 20;
// 1638 × 20 is 32760 twips.
constexpr int kMaxSize = 1638;    // points whose twips fit the record's height
constexpr int kMaxIndent = 1584;  // points: 22 inches, the window's widest indent

// Clamping comes before multiplying, so the product cannot overflow: setSize(5000) stores 1638 ×
// 20 = 32760 twips and setSize(0) stores 20.
int twips(int points, int low, int high) { return std::clamp(points, low, high) * kTwipsPerPoint; }
int twipsOfIndent(int points) { return twips(points, -kMaxIndent, kMaxIndent); }

// The conversion list: extensions whose files load and save in a fixed format, and the
// converter class for them.
struct TRichConversionFormat {
    TConversionClass ConversionClass;
    const char* Extension;
    bool PlainText;
};
constexpr TRichConversionFormat kConversionFormats[] = {{newConversion<TConversion>, "txt", true}, {newConversion<TConversion>, "rtf", false}};

const TRichConversionFormat* conversionFormatOf(const QString& fileName) {
    // Extensions match without regard to case: "A.TXT" finds the txt entry; a name without an
    // extension finds none.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    for (const TRichConversionFormat& entry : kConversionFormats) {
        if (extension == QLatin1String(entry.Extension)) return &entry;
    }
    return nullptr;
}

// The bytes the window takes or gives in one call of its stream callback.
constexpr qint64 kStreamChunk = 4096;

// The window's read callback over a whole stream: every byte the converter gives until it
// gives none; none when it fails.
std::optional<std::string> readThrough(TConversion& converter, QIODevice& stream) {
    std::string bytes;
    char chunk[kStreamChunk];
    try {
        // A converter mostly gives what it reads: a stream of known size is taken in one piece.
        if (!stream.isSequential()) bytes.reserve(static_cast<std::size_t>(std::max<qint64>(stream.size() - stream.pos(), 0)));
        for (;;) {
            // Reading stops at the first zero count; a negative count fails the whole read.
            const qint64 count = converter.Read(stream, chunk, kStreamChunk);
            if (count < 0) return std::nullopt;
            if (count == 0) return bytes;
            // A count above the chunk size is cut to it, so append never reads past chunk.
            bytes.append(chunk, static_cast<std::size_t>(std::min(count, kStreamChunk)));
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The window's write callback over the bytes it streams out: false when the converter fails or
// writes less than it was given.
bool writeThrough(TConversion& converter, QIODevice& stream, const std::string& bytes) {
    try {
        // The bytes go in chunks of at most 4096: 10000 bytes go as 4096, 4096 and 1808; the first
        // short write ends the loop with false.
        for (std::size_t done = 0; done < bytes.size();) {
            const qint64 count = std::min<qint64>(kStreamChunk, static_cast<qint64>(bytes.size() - done));
            if (converter.Write(stream, bytes.data() + done, count) != count) return false;
            done += static_cast<std::size_t>(count);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

// The resulting record has the font's name, size, style and pitch; 16 pixels give 12 points, and a
// font with neither a point nor a pixel size gets 10 points.
TFont fontOf(const QFont& font) {
    TFont result;
    result.Name = font.family();
    // A font given in pixels counts them at the text's 96 pixels an inch.
    result.Size = font.pointSize() > 0 ? font.pointSize() : font.pixelSize() > 0 ? static_cast<int>(std::lround(font.pixelSize() * 0.75)) : 10;
    result.Style = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0);
    result.Pitch = font.fixedPitch() ? fpFixed : fpDefault;
    return result;
}

// --- character attributes

TLgTextAttributes::TLgTextAttributes(TLgCustomRichEdit& RichEdit, TAttributeType Kind) : RichEdit(RichEdit), AttributeKind(Kind) {}

namespace {

int scopeOf(TLgTextAttributes::TAttributeType kind) {
    // Indexed by the kind, so its enum must list default text, selection and word in that order.
    static constexpr int scopes[] = {SCF_DEFAULT, SCF_SELECTION, SCF_WORD | SCF_SELECTION};
    return scopes[kind];
}

// Pitch values of the pitch-and-family byte: 0 default, 1 fixed, 2 variable, the values Pitch
// reads back from the low two bits.
int pitchOf(TFontPitch pitch) { return pitch == fpVariable ? 2 : pitch == fpFixed ? 1 : 0; }

std::uint32_t effectsOf(TFontStyles style) {
    return (style & fsBold ? CFE_BOLD : 0) | (style & fsItalic ? CFE_ITALIC : 0) | (style & fsUnderline ? CFE_UNDERLINE : 0) |
           (style & fsStrikeOut ? CFE_STRIKEOUT : 0);
}

}  // namespace

// Every setter starts from this default record and sets the mask itself, so the window changes
// only the fields it marks.
CharFormat TLgTextAttributes::InitFormat() const { return CharFormat{}; }

void TLgTextAttributes::GetAttributes(CharFormat& Format) const { Format = RichEdit.charFormat(scopeOf(AttributeKind)); }

void TLgTextAttributes::SetAttributes(CharFormat& Format) { RichEdit.setCharFormat(scopeOf(AttributeKind), Format); }

int TLgTextAttributes::Charset() const {
    CharFormat format;
    GetAttributes(format);
    return format.charset;
}

void TLgTextAttributes::setCharset(int value) {
    CharFormat format = InitFormat();
    format.mask = CFM_CHARSET;
    format.charset = value;
    SetAttributes(format);
}

bool TLgTextAttributes::Effect(std::uint32_t effect) const {
    CharFormat format;
    GetAttributes(format);
    // True when any bit of effect is set.
    return format.effects & effect;
}

void TLgTextAttributes::SetEffect(std::uint32_t effect, bool value) {
    CharFormat format = InitFormat();
    // The effect value serves as the mask too, so only that effect changes; value sets or clears
    // its bit.
    format.mask = effect;
    format.effects = value ? effect : 0;
    SetAttributes(format);
}

bool TLgTextAttributes::Protected() const { return Effect(CFE_PROTECTED); }

void TLgTextAttributes::setProtected(bool value) { SetEffect(CFE_PROTECTED, value); }

bool TLgTextAttributes::Hidden() const { return Effect(CFE_HIDDEN); }

void TLgTextAttributes::setHidden(bool value) { SetEffect(CFE_HIDDEN, value); }

bool TLgTextAttributes::Disabled() const { return Effect(CFE_DISABLED); }

void TLgTextAttributes::setDisabled(bool value) { SetEffect(CFE_DISABLED, value); }

TColor TLgTextAttributes::Color() const {
    CharFormat format;
    GetAttributes(format);
    // Automatic colour reads as clWindowText, whatever colour value the record holds.
    return format.effects & CFE_AUTOCOLOR ? clWindowText : format.textColor;
}

void TLgTextAttributes::setColor(TColor value) {
    CharFormat format = InitFormat();
    format.mask = CFM_COLOR;
    // clWindowText and clDefault mean automatic colour; other colours lose their top byte, so only
    // red, green and blue reach the record.
    if (value == clWindowText || value == clDefault) {
        format.effects = CFE_AUTOCOLOR;
    } else {
        format.textColor = value & 0xFFFFFF;
    }
    SetAttributes(format);
}

QString TLgTextAttributes::Name() const {
    CharFormat format;
    GetAttributes(format);
    return format.faceName;
}

void TLgTextAttributes::setName(const QString& value) {
    CharFormat format = InitFormat();
    format.mask = CFM_FACE;
    format.faceName = value;
    // The face carries its pitch and family: keep the ones the text has.
    CharFormat current;
    GetAttributes(current);
    format.pitchAndFamily = current.pitchAndFamily;
    SetAttributes(format);
}

TFontStyles TLgTextAttributes::Style() const {
    CharFormat format;
    GetAttributes(format);
    return (format.effects & CFE_BOLD ? fsBold : 0) | (format.effects & CFE_ITALIC ? fsItalic : 0) | (format.effects & CFE_UNDERLINE ? fsUnderline : 0) |
           (format.effects & CFE_STRIKEOUT ? fsStrikeOut : 0);
}

void TLgTextAttributes::setStyle(TFontStyles value) {
    CharFormat format = InitFormat();
    format.mask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    format.effects = effectsOf(value);
    SetAttributes(format);
}

int TLgTextAttributes::Size() const {
    CharFormat format;
    GetAttributes(format);
    // Twips to whole points, truncated: 250 twips read as 12.
    return format.height / kTwipsPerPoint;
}

void TLgTextAttributes::setSize(int value) {
    CharFormat format = InitFormat();
    format.mask = CFM_SIZE;
    // Clamped to 1 to 1638 points before conversion; 0 becomes 1 point.
    format.height = twips(value, 1, kMaxSize);
    SetAttributes(format);
}

TFontPitch TLgTextAttributes::Pitch() const {
    CharFormat format;
    GetAttributes(format);
    // Only the low two bits carry the pitch; the family bits above them are ignored.
    switch (format.pitchAndFamily & 3) {
    case 1: return fpFixed;
    case 2: return fpVariable;
    default: return fpDefault;
    }
}

void TLgTextAttributes::setPitch(TFontPitch value) {
    CharFormat format = InitFormat();
    format.pitchAndFamily = pitchOf(value);
    SetAttributes(format);
}

// Writes size, colour, face, styles, charset and weight in one record; the weight, 700 or 400,
// follows the bold style so that the two agree.
void TLgTextAttributes::Assign(const TFont& Source) {
    CharFormat format = InitFormat();
    format.pitchAndFamily = pitchOf(Source.Pitch);
    format.mask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET | CFM_WEIGHT;
    format.height = twips(Source.Size, 1, kMaxSize);
    format.effects = effectsOf(Source.Style);
    format.faceName = Source.Name;
    if (Source.Color != clWindowText && Source.Color != clDefault) {
        format.textColor = Source.Color & 0xFFFFFF;
    } else {
        format.effects |= CFE_AUTOCOLOR;
    }
    format.charset = Source.Charset;
    format.weight = Source.Style & fsBold ? 700 : 400;
    SetAttributes(format);
}

// The record read from the source's scope is written into this object's scope as it stands.
void TLgTextAttributes::Assign(const TLgTextAttributes& Source) {
    CharFormat format;
    Source.GetAttributes(format);
    SetAttributes(format);
}

// Each getter reads the record again, six reads in all.
void TLgTextAttributes::AssignTo(TFont& Dest) const {
    Dest.Color = Color();
    Dest.Name = Name();
    Dest.Charset = Charset();
    Dest.Style = Style();
    Dest.Size = Size();
    Dest.Pitch = Pitch();
}

// --- paragraph attributes

TLgParaAttributes::TLgParaAttributes(TLgCustomRichEdit& RichEdit) : RichEdit(RichEdit) {}

ParaFormat TLgParaAttributes::InitFormat() const { return ParaFormat{}; }

ParaFormat TLgParaAttributes::Current() const {
    ParaFormat format;
    GetAttributes(format);
    return format;
}

void TLgParaAttributes::GetAttributes(ParaFormat& Format) const { Format = RichEdit.paraFormat(); }

void TLgParaAttributes::SetAttributes(ParaFormat& Format) {
    // In a right-to-left layout left and right alignment trade places before the record is
    // written, and the caller's record is changed with it; centred and other alignments pass
    // unchanged.
    if (RichEdit.layoutDirection() == Qt::RightToLeft) {
        if (Format.alignment == PFA_LEFT) {
            Format.alignment = PFA_RIGHT;
        } else if (Format.alignment == PFA_RIGHT) {
            Format.alignment = PFA_LEFT;
        }
    }
    RichEdit.setParaFormat(Format);
}

// Writes one twips field, named by a member pointer, under its mask; values are clamped to ±1584
// points, so 2000 points store 31680 twips.
void TLgParaAttributes::SetTwips(std::uint32_t mask, int ParaFormat::*field, int points) {
    ParaFormat format = InitFormat();
    format.mask = mask;
    format.*field = twipsOfIndent(points);
    SetAttributes(format);
}

// The record counts alignment from 1 and the property from 0: record value 1 reads as 0.
int TLgParaAttributes::Alignment() const { return Current().alignment - 1; }

void TLgParaAttributes::setAlignment(int value) {
    ParaFormat format = InitFormat();
    format.mask = PFM_ALIGNMENT;
    format.alignment = value + 1;
    SetAttributes(format);
}

int TLgParaAttributes::Numbering() const { return Current().numbering; }

void TLgParaAttributes::setNumbering(int value) {
    // Turning numbering off sets the left indent to 0; turning it on raises a left indent under 10
    // points to 10.
    if (value == 0) {
        setLeftIndent(0);
    } else if (LeftIndent() < 10) {
        setLeftIndent(10);
    }
    ParaFormat format = InitFormat();
    format.mask = PFM_NUMBERING;
    format.numbering = value;
    // Numbering() still reads the paragraph's old state here, so the start is set to 1 only when a
    // list begins, not when its style changes.
    if (value != 0 && Numbering() == 0) {
        // A list started here counts from 1.
        format.mask |= PFM_NUMBERINGSTART;
        format.numberingStart = 1;
    }
    SetAttributes(format);
}

// The record's start indent is read as the first-line indent and its offset as the left indent,
// each in whole points, truncated.
int TLgParaAttributes::FirstIndent() const { return Current().startIndent / kTwipsPerPoint; }

void TLgParaAttributes::setFirstIndent(int value) { SetTwips(PFM_STARTINDENT, &ParaFormat::startIndent, value); }

int TLgParaAttributes::LeftIndent() const { return Current().offset / kTwipsPerPoint; }

void TLgParaAttributes::setLeftIndent(int value) { SetTwips(PFM_OFFSET, &ParaFormat::offset, value); }

int TLgParaAttributes::RightIndent() const { return Current().rightIndent / kTwipsPerPoint; }

void TLgParaAttributes::setRightIndent(int value) { SetTwips(PFM_RIGHTINDENT, &ParaFormat::rightIndent, value); }

int TLgParaAttributes::SpaceBefore() const { return Current().spaceBefore / kTwipsPerPoint; }

void TLgParaAttributes::setSpaceBefore(int value) { SetTwips(PFM_SPACEBEFORE, &ParaFormat::spaceBefore, value); }

int TLgParaAttributes::SpaceAfter() const { return Current().spaceAfter / kTwipsPerPoint; }

void TLgParaAttributes::setSpaceAfter(int value) { SetTwips(PFM_SPACEAFTER, &ParaFormat::spaceAfter, value); }

int TLgParaAttributes::LineSpacing() const { return Current().lineSpacing / kTwipsPerPoint; }

void TLgParaAttributes::setLineSpacing(int value) {
    // Unlike the other setters this one starts from the current record, so the fields written with
    // the line spacing, such as its rule, keep their present values.
    ParaFormat format = Current();
    format.mask = PFM_LINESPACING;
    format.lineSpacing = twipsOfIndent(value);
    SetAttributes(format);
}

void TLgParaAttributes::setLineSpacingRule(int value) {
    // Starts from the current record, so the spacing value stays while the rule changes.
    ParaFormat format = Current();
    format.mask = PFM_LINESPACING;
    format.lineSpacingRule = value;
    SetAttributes(format);
}

int TLgParaAttributes::Tab(int Index) const {
    // Indexes outside 0 to MAX_TAB_STOPS − 1 read as 0 and are ignored by setTab.
    if (Index < 0 || Index >= MAX_TAB_STOPS) return 0;
    return Current().tabs[Index].position / kTwipsPerPoint;
}

void TLgParaAttributes::setTab(int Index, int value) {
    if (Index < 0 || Index >= MAX_TAB_STOPS) return;
    ParaFormat format = Current();
    format.tabs[Index].position = twipsOfIndent(value);
    format.mask = PFM_TABSTOPS;
    // Setting stop 5 on a paragraph with 2 stops raises the count to 6; stops 2 to 4 keep whatever
    // positions the record holds for them.
    format.tabCount = std::max(format.tabCount, Index + 1);
    SetAttributes(format);
}

void TLgParaAttributes::Assign(const TLgParaAttributes& Source) {
    ParaFormat format;
    Source.GetAttributes(format);
    SetAttributes(format);
}

// --- the line list

TRichEditStrings::TRichEditStrings(TLgCustomRichEdit& RichEdit) : RichEdit(RichEdit) {}

int TRichEditStrings::Count() const {
    const int count = RichEdit.lineCount();
    // An empty last line, the one after a final break, is not counted: "a\rb\r" has three window
    // lines but counts 2, and empty text counts 0.
    return RichEdit.lineLength(RichEdit.lineIndex(count - 1)) == 0 ? count - 1 : count;
}

QString TRichEditStrings::Get(int Index) const {
    // Both "\r\n" and a lone "\r" are cut from the end of the line.
    QString line = RichEdit.line(Index);
    if (line.endsWith(QLatin1String("\r\n"))) {
        line.chop(2);
    } else if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
    }
    return line;
}

void TRichEditStrings::Put(int Index, const QString& S) {
    // A negative index, or one with no line start in the window, changes nothing.
    if (Index < 0) return;
    const int start = RichEdit.lineIndex(Index);
    if (start < 0) return;
    RichEdit.setSelection({start, start + RichEdit.lineLength(start)});
    // FLinesUpdating keeps this edit out of the undo history and stops replaceSelection from
    // selecting and scrolling to the new text; the rollback restores it when the scope ends, even
    // on a throw.
    const QScopedValueRollback updating(RichEdit.FLinesUpdating, true);
    RichEdit.replaceSelection(S, false);
}

void TRichEditStrings::Insert(int Index, const QString& S) {
    if (Index < 0) return;
    // Inside the text the new line goes before line Index with its break after it; past the end it
    // goes after the previous line's characters with the break before it, so with text "a" and no
    // final break Add("b") writes "\rb" after "a".
    int position = RichEdit.lineIndex(Index);
    QString text = S + QLatin1Char('\r');
    if (position < 0) {
        position = RichEdit.lineIndex(Index - 1);
        if (position < 0) return;
        const int length = RichEdit.lineLength(position);
        if (length == 0) return;
        position += length;
        text = QLatin1Char('\r') + S;
    }
    RichEdit.setSelection({position, position});
    const QScopedValueRollback updating(RichEdit.FLinesUpdating, true);
    RichEdit.replaceSelection(text, false);
}

void TRichEditStrings::Add(const QString& S) { Insert(Count(), S); }

void TRichEditStrings::Delete(int Index) {
    if (Index < 0) return;
    const int start = RichEdit.lineIndex(Index);
    if (start < 0) return;
    // The range runs to the next line's start so that its break goes too; the last line loses only
    // its characters.
    int end = RichEdit.lineIndex(Index + 1);
    if (end < 0) end = start + RichEdit.lineLength(start);
    RichEdit.setSelection({start, end});
    const QScopedValueRollback updating(RichEdit.FLinesUpdating, true);
    RichEdit.replaceSelection(QString(), false);
}

void TRichEditStrings::Clear() { RichEdit.Clear(); }

void TRichEditStrings::AddStrings(const QStringList& List) {
    // OnSelectionChange is taken off while the lines are added, so no Add raises a selection
    // event, and is put back afterwards.
    const auto selectionChange = std::exchange(RichEdit.OnSelectionChange, nullptr);
    BeginUpdate();
    for (const QString& line : List) Add(line);
    EndUpdate();
    RichEdit.OnSelectionChange = selectionChange;
}

void TRichEditStrings::BeginUpdate() {
    // Updates nest by count; only the outermost begin and end switch redraw.
    if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TRichEditStrings::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

void TRichEditStrings::SetUpdateState(bool Updating) {
    if (Updating) {
        if (RichEdit.isVisible()) RichEdit.setRedraw(false);
        return;
    }
    // Redraw comes back even when the control was hidden while the update ran, so that it
    // never stays unpainted.
    RichEdit.setRedraw(true);
    RichEdit.viewport()->update();
    // textChanged is emitted once, when the outermost update ends, for the whole batch.
    emit RichEdit.textChanged();
}

QString TRichEditStrings::Text() const {
    QString text;
    // Every line, the last included, ends with "\r\n"; an empty control gives an empty string.
    for (int i = 0, count = Count(); i < count; ++i) text += Get(i) + QLatin1String("\r\n");
    return text;
}

void TRichEditStrings::SetTextStr(const QString& Text) {
    EnableChange(false);
    BeginUpdate();
    Clear();
    QString lines = Text;
    // All three break styles become one: "a\r\nb\rc\n" splits into a, b and c, and the final break
    // adds no empty line; change notices stay off meanwhile.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList list = lines.split(QLatin1Char('\n'));
    if (lines.endsWith(QLatin1Char('\n'))) list.removeLast();
    for (const QString& line : list) Add(line);
    EndUpdate();
    EnableChange(true);
}

void TRichEditStrings::EnableChange(bool Value) {
    const std::uint32_t mask = RichEdit.eventMask();
    // Only the change bit is switched; the other event bits stay as they were.
    RichEdit.setEventMask(Value ? mask | ENM_CHANGE : mask & ~ENM_CHANGE);
}

// sfDefault follows the control's own plain-text mode.
bool TRichEditStrings::PlainFormat() const { return StreamFormat == sfPlainText || (StreamFormat == sfDefault && RichEdit.PlainText()); }

void TRichEditStrings::WithFileFormat(const QString& FileName, const std::function<void()>& operation) {
    // The file's extension chooses a converter, when none is set, and the stream format for this
    // one operation; the rollback restores the format afterwards.
    const TRichConversionFormat* entry = conversionFormatOf(FileName);
    if (!FConverter && entry) FConverter = entry->ConversionClass();
    const QScopedValueRollback format(StreamFormat);
    if (entry) StreamFormat = entry->PlainText ? sfPlainText : sfRichText;
    try {
        operation();
    } catch (...) {
        // A failure also drops the converter, one set before the call included.
        FConverter.reset();
        throw;
    }
}

void TRichEditStrings::LoadFromFile(const QString& FileName) {
    WithFileFormat(FileName, [&] {
        // Read through from the file itself, so its bytes are held once on their way in.
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(FileName).toStdString());
        LoadFromStream(file);
    });
}

bool TRichEditStrings::SavesAsPlainText(const QString& FileName) const {
    // Answers from the extension when it is known, else from the current stream format, without
    // changing any state.
    const TRichConversionFormat* entry = conversionFormatOf(FileName);
    return entry ? entry->PlainText : PlainFormat();
}

void TRichEditStrings::SaveToFile(const QString& FileName) {
    WithFileFormat(FileName, [&] {
        // The whole text is streamed into memory first; the file is written only after that
        // succeeded, in one call that reports its reason on failure.
        QByteArray bytes;
        QBuffer stream(&bytes);
        stream.open(QIODevice::WriteOnly);
        SaveToStream(stream);
        QString reason;
        if (!textfiles::writeFileAtomically(FileName, bytes, &reason))
            throw EOutOfResources(QStringLiteral("Failed to Save Stream: %1: %2").arg(FileName, reason).toStdString());
    });
}

void TRichEditStrings::LoadFromStream(QIODevice& Stream) {
    std::unique_ptr<TConversion> temporary;
    TConversion& converter = ConverterFor(temporary);
    const bool plain = PlainFormat();
    // Plain text may be read as Unicode and rich text as plain RTF; smSelection puts the loaded
    // text in place of the selection.
    int flags = plain ? SF_TEXT : SF_RTF;
    if (!plain && StreamMode & smPlainRtf) flags |= SFF_PLAINRTF;
    if (plain && StreamMode & smUnicode) flags |= SF_UNICODE;
    const int selection = StreamMode & smSelection ? SFF_SELECTION : 0;
    // The start position is kept so that a read that failed can begin again from it.
    const qint64 position = Stream.pos();
    std::optional<std::string> bytes = readThrough(converter, Stream);
    if (!bytes || !RichEdit.streamIn(flags | selection, *bytes)) {
        // Once more in the other format, into the same place; bytes read once serve again, a
        // read that failed starts over.
        if (!bytes && Stream.seek(position)) bytes = readThrough(converter, Stream);
        // The retry uses the other base format without the plain-RTF or Unicode flags; only the
        // selection flag carries over.
        const int other = (flags & SF_RTF) == SF_RTF ? SF_TEXT : SF_RTF;
        if (!bytes || !RichEdit.streamIn(other | selection, *bytes)) throw EOutOfResources("Failed to Load Stream");
    }
    // After loading, the caret goes to the start and is scrolled into view.
    RichEdit.setSelection({0, 0});
    RichEdit.scrollCaret();
}

void TRichEditStrings::SaveToStream(QIODevice& Stream) {
    std::unique_ptr<TConversion> temporary;
    TConversion& converter = ConverterFor(temporary);
    // StreamOutFlags chooses the form; the converter writes it in chunks.
    if (!writeThrough(converter, Stream, RichEdit.streamOut(StreamOutFlags()))) throw EOutOfResources("Failed to Save Stream");
}

void TRichEditStrings::LoadFromBytes(std::string_view Bytes) {
    // fromRawData wraps the caller's bytes without copying, so Bytes must stay valid until the
    // load returns.
    QByteArray bytes = QByteArray::fromRawData(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    LoadFromStream(stream);
}

std::string TRichEditStrings::SaveToBytes() {
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    SaveToStream(stream);
    return bytes.toStdString();
}

TConversion& TRichEditStrings::ConverterFor(std::unique_ptr<TConversion>& temporary) const {
    // A converter set on the list wins; otherwise the window's default converter is made into
    // temporary, which the caller owns, so it lives only for that call.
    if (FConverter) return *FConverter;
    temporary = RichEdit.DefaultConverter();
    return *temporary;
}

int TRichEditStrings::StreamOutFlags() const {
    // Plain gives text, Unicode on request; rich gives RTF, without objects under smNoObjects and
    // plain under smPlainRtf. Rich with smNoObjects and smSelection gives SF_RTFNOOBJS |
    // SFF_SELECTION.
    int flags = SF_RTF;
    if (PlainFormat()) {
        flags = StreamMode & smUnicode ? SF_TEXT | SF_UNICODE : SF_TEXT;
    } else {
        if (StreamMode & smNoObjects) flags = SF_RTFNOOBJS;
        if (StreamMode & smPlainRtf) flags |= SFF_PLAINRTF;
    }
    if (StreamMode & smSelection) flags |= SFF_SELECTION;
    return flags;
}

// The base converter passes the bytes through unchanged.
qint64 TConversion::Read(QIODevice& Stream, char* Buffer, qint64 Count) { return Stream.read(Buffer, Count); }

qint64 TConversion::Write(QIODevice& Stream, const char* Buffer, qint64 Count) { return Stream.write(Buffer, Count); }

// --- the control

TLgCustomRichEdit::TLgCustomRichEdit(QWidget* Owner)
    : RichEditWindow(Owner),
      SelAttributes(*this, TLgTextAttributes::atSelected),
      DefAttributes(*this, TLgTextAttributes::atDefaultText),
      WordAttributes(*this, TLgTextAttributes::atWord),
      Paragraph(*this),
      Lines(*this) {
    resize(185, 89);
    setWantTabs(false);
    // Change, resize-request, selection, protected-text and link notices are asked for; the
    // notification methods below answer them.
    setEventMask(ENM_CHANGE | ENM_REQUESTRESIZE | ENM_SELCHANGE | ENM_PROTECTED | ENM_LINK);
    setColor(clDefault);
    SetMaxLength(0);
    setWordSelection(true);
    setAutoURLDetect(true);
    setUndoLimit(100);
    setLangOptions(rlAutoFont);
    setObjectsAllowed(true);
    setSelectionBar(true);
    setHideScrollBars(true);
    setHideSelection(true);
    // Default text takes the widget's font now; changeEvent keeps it in step with later font
    // changes.
    DefAttributes.Assign(fontOf(font()));
    connect(&FCopies, &PrivateCopies::changed, this, &TLgCustomRichEdit::CopyChanged);
    // Only a change that took characters away can take an object out of the text.
    FTextChanges = connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int) {
        if (removed > 0) CloseDeletedObjects();
    });
    SetHostNames();
}

TLgCustomRichEdit::~TLgCustomRichEdit() {
    disconnect(FTextChanges);
    CloseObjects();
    // What this control put on the clipboard stays there only when the owner agrees.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (holdsClipboard()) {
        const QString text = clipboard->text();
        // Each U+FFFC counts as an object and every other character as a character: "ab" with one
        // object gives 1 object and 2 characters.
        const int objects = static_cast<int>(text.count(QChar(QChar::ObjectReplacementCharacter)));
        if (!DoSaveClipboard(objects, static_cast<int>(text.size()) - objects)) clipboard->clear();
    }
}

void TLgCustomRichEdit::setHideScrollBars(bool value) {
    FHideScrollBars = value;
    // The window's flag has the opposite sense: hiding scroll bars means not keeping them shown
    // while disabled.
    setScrollBarsDisabledNotHidden(!value);
}

void TLgCustomRichEdit::setSelectionBar(bool value) {
    FSelectionBar = value;
    RichEditWindow::setSelectionBar(value);
}

bool TLgCustomRichEdit::AutoURLDetect() const { return autoUrlDetect(); }

void TLgCustomRichEdit::setAutoURLDetect(bool value) { setAutoUrlDetect(value); }

bool TLgCustomRichEdit::WordSelection() const { return options() & ECO_AUTOWORDSELECTION; }

void TLgCustomRichEdit::setWordSelection(bool value) {
    const std::uint32_t current = options();
    // ECOOP_SET replaces the whole option set, so the current options are read first and only the
    // word-selection bit changes.
    setOptions(ECOOP_SET, value ? current | ECO_AUTOWORDSELECTION : current & ~ECO_AUTOWORDSELECTION);
}

void TLgCustomRichEdit::ApplyTextMode() {
    // An undo limit of 0 or 1 gives single-level undo, 2 and above multi-level.
    setTextMode((FUndoLimit < 2 ? TM_SINGLELEVELUNDO : TM_MULTILEVELUNDO) | (FPlainText ? TM_PLAINTEXT : TM_RICHTEXT));
}

void TLgCustomRichEdit::SetPlainText(bool value) {
    if (value == FPlainText) return;
    const bool modified = isModified();
    // The text is streamed out in the target mode's format, the window emptied, the mode applied
    // and the text streamed back in; going to plain text drops the formatting.
    const std::string text = streamOut(value ? SF_TEXT : SF_RTF);
    const std::uint32_t mask = eventMask();
    setEventMask(mask & ~ENM_CHANGE);
    setWindowText(QString());
    FPlainText = value;
    ApplyTextMode();
    streamIn(value ? SF_TEXT : SF_RTF, text);
    setEventMask(mask);
    // The modified flag is put back as it was, so a switch of mode alone does not mark the text
    // changed.
    RichEditWindow::setModified(modified);
}

void TLgCustomRichEdit::setUndoLimit(int value) {
    // The limit the window reports back is stored, not value itself.
    FUndoLimit = RichEditWindow::setUndoLimit(value);
    ApplyTextMode();
}

void TLgCustomRichEdit::setHideSelection(bool value) {
    FHideSelection = value;
    hideSelection(value);
}

TRichLangOptions TLgCustomRichEdit::LangOptions() const { return langOptions(); }

void TLgCustomRichEdit::setLangOptions(TRichLangOptions value) { RichEditWindow::setLangOptions(value); }

void TLgCustomRichEdit::setAllowObjects(bool value) {
    FAllowObjects = value;
    setObjectsAllowed(value);
    SetHostNames();
}

void TLgCustomRichEdit::SetMaxLength(int value) {
    FMaxLength = value;
    limitText(value == 0 ? 0xFFFFFF : value);
}

void TLgCustomRichEdit::setColor(TColor value) {
    FColor = value;
    // clDefault, clWindowText and any colour with top-byte bits use the system background; other
    // colours pass their red, green and blue.
    const bool system = value == clDefault || value == clWindowText || (value & 0xFF000000) != 0;
    setBackgroundColor(system, value & 0xFFFFFF);
}

void TLgCustomRichEdit::SetSelection(int StartPos, int EndPos, bool ScrollCaret) {
    setSelection({StartPos, EndPos});
    if (ScrollCaret) scrollCaret();
}

TSelectionTypes TLgCustomRichEdit::SelectionType() const {
    const int type = selectionType();
    return (type & SEL_TEXT ? stText : 0) | (type & SEL_OBJECT ? stObject : 0) | (type & SEL_MULTICHAR ? stMultiChar : 0) |
           (type & SEL_MULTIOBJECT ? stMultiObject : 0);
}

void TLgCustomRichEdit::SetSelStart(int value) { setSelection({value, value}); }

int TLgCustomRichEdit::SelLength() const {
    const CharRange range = selection();
    return range.max - range.min;
}

void TLgCustomRichEdit::SetSelLength(int value) {
    const int start = selection().min;
    setSelection({start, start + value});
    scrollCaret();
}

QString TLgCustomRichEdit::SelText() const {
    const CharRange range = selection();
    return textRange(range.min, range.max);
}

int TLgCustomRichEdit::GetSelTextBuf(QChar* Buffer, int BufSize) const {
    const QString text = SelText();
    // Copies at most BufSize characters, none for a negative size, and writes no terminator; the
    // count copied is returned.
    const int count = std::clamp(static_cast<int>(text.size()), 0, std::max(BufSize, 0));
    std::copy_n(text.constData(), count, Buffer);
    return count;
}

QPoint TLgCustomRichEdit::GetCaretPos() const {
    const int start = selection().min;
    // lineIndex(-1) is the start of the caret's line, so x is the column and y the line, both
    // counted from 0.
    return {start - lineIndex(-1), lineFromChar(start)};
}

void TLgCustomRichEdit::Clear() {
    // Objects are closed before the text goes; the control is then marked unmodified.
    CloseObjects();
    setWindowText(QString());
    RichEditWindow::setModified(false);
}

void TLgCustomRichEdit::Redo() { redo(); }

void TLgCustomRichEdit::PrintDocument(const QString& Caption, QPrinter& Printer) {
    Printer.setDocName(Caption);
    QPainter painter;
    if (!painter.begin(&Printer)) throw EOutOfResources("Printing failed");
    const int logX = Printer.logicalDpiX();
    const int logY = Printer.logicalDpiY();
    // The page in twips: a page 4800 pixels wide at 600 dpi is 11520 twips.
    const QRect page(0, 0, Printer.width() * 1440 / logX, Printer.height() * 1440 / logY);
    const int last = textLength();
    // A call without a painter frees the window's cached formatting, before and after printing.
    formatRange(nullptr, {}, false);
    int position = 0;
    do {
        // Each call prints one page from position and returns where the next one starts; -1 or the
        // end of the text stops the loop, and a new page begins only while text remains.
        position = formatRange(&painter, {{position, -1}, page}, true);
        if (position < last && position != -1) Printer.newPage();
    } while (position < last && position != -1);
    painter.end();
    formatRange(nullptr, {}, false);
}

void TLgCustomRichEdit::replaceSelection(const QString& text, bool canUndo) {
    const int start = selection().min;
    // Undo is kept when asked for, or when multi-level undo is on and the edit does not come from
    // the line list.
    RichEditWindow::replaceSelection(text, canUndo || (FUndoLimit > 1 && !FLinesUpdating));
    if (FLinesUpdating) return;
    // After an edit not from the line list, the inserted text is selected and scrolled into view.
    setSelection({start, textCursor().position()});
    scrollCaret();
}

void TLgCustomRichEdit::RequestSize(const QRect& Rect) {
    if (OnResizeRequest) OnResizeRequest(this, Rect);
}

void TLgCustomRichEdit::DoSelectionChange() {
    if (OnSelectionChange) OnSelectionChange(this);
}

bool TLgCustomRichEdit::DoProtectChange(const TMessage& Message, int StartPos, int EndPos) {
    // OnProtectChangeEx is preferred; without any handler an edit of protected text is refused.
    bool allow = false;
    if (OnProtectChangeEx) {
        OnProtectChangeEx(this, Message, StartPos, EndPos, allow);
    } else if (OnProtectChange) {
        OnProtectChange(this, StartPos, EndPos, allow);
    }
    return allow;
}

bool TLgCustomRichEdit::DoSaveClipboard(int NumObjects, int NumChars) {
    // Without a handler the clipboard keeps its data.
    bool save = true;
    if (OnSaveClipboard) OnSaveClipboard(this, NumObjects, NumChars, save);
    return save;
}

void TLgCustomRichEdit::DoURLClick(const QString& URLText, TMouseButton Button) {
    if (OnURLClick) OnURLClick(this, URLText, Button);
}

void TLgCustomRichEdit::selectionChangeNotification() { DoSelectionChange(); }

void TLgCustomRichEdit::changeNotification() {
    if (OnChange) OnChange(this);
}

bool TLgCustomRichEdit::protectedNotification(const ProtectedEdit& edit) {
    return DoProtectChange({edit.message, edit.wParam, 0, 0}, edit.range.min, edit.range.max);
}

void TLgCustomRichEdit::linkNotification(const LinkEvent& event) {
    // A link click counts only when the button goes up on the same link and with the same button
    // it went down with: the down stores range and button, the up compares them and then forgets
    // the range.
    switch (event.message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        FLinkRange = event.range;
        FLinkButton = event.message == WM_LBUTTONDOWN ? mbLeft : mbRight;
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        const TMouseButton button = event.message == WM_LBUTTONUP ? mbLeft : mbRight;
        if (FLinkButton == button && FLinkRange == event.range) DoURLClick(textRange(event.range.min, event.range.max), button);
        FLinkRange = {-1, -1};
        break;
    }
    default: break;
    }
}

void TLgCustomRichEdit::requestResizeNotification(const QRect& rect) { RequestSize(rect); }

void TLgCustomRichEdit::changeEvent(QEvent* event) {
    RichEditWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange) DefAttributes.Assign(fontOf(font()));
    if (event->type() == QEvent::LayoutDirectionChange) {
        // The memo's alignment (left) goes to the paragraph, swapped for right-to-left.
        Paragraph.setAlignment(0);
    }
}

void TLgCustomRichEdit::keyPressEvent(QKeyEvent* event) {
    // Without FWantReturns, Enter is ignored so that the parent can take it; Ctrl+Enter still
    // reaches the window.
    if (!FWantReturns && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    RichEditWindow::keyPressEvent(event);
}

// --- find

int TLgCustomRichEdit::FindTextInControl(const QString& SearchStr, int StartPos, int Length, TSearchTypes Options) {
    // The end is StartPos plus |Length|, so the direction comes from stBackward, not from the sign
    // of Length.
    const CharRange range{StartPos, StartPos + std::abs(Length)};
    if (RichEditVersion == 1) Options &= ~stBackward;
    int flags = 0;
    if (RichEditVersion >= 2 && !(Options & stBackward)) flags |= FR_DOWN;
    if (Options & stWholeWord) flags |= FR_WHOLEWORD;
    if (Options & stMatchCase) flags |= FR_MATCHCASE;
    const CharRange found = findText(flags, range, SearchStr);
    // The match's start is returned, or a negative value when nothing is found.
    if (found.min >= 0 && (Options & stSetSelection)) SetSelection(found.min, found.max, true);
    return found.min;
}

TFindDialog* TLgCustomRichEdit::ShowFindDialog(const QString& FindText) {
    // The dialog is made once and kept; its handlers are set again on every call.
    if (!FFindDialog) FFindDialog = new TFindDialog(this);
    if (!FindText.isEmpty()) FFindDialog->setFindText(FindText);
    // At version 1 the dialog is forced to search down and hides its direction choice.
    if (RichEditVersion == 1) FFindDialog->setOptions(FFindDialog->Options() | frDown | frHideUpDown);
    FFindDialog->OnFind = [this](TFindDialog* Dialog) { FindDialogFind(Dialog); };
    FFindDialog->OnClose = [this](TFindDialog* Dialog) { FindDialogClose(Dialog); };
    FFindDialog->Execute();
    return FFindDialog;
}

void TLgCustomRichEdit::FindDialogFind(TFindDialog* Dialog) { FindEx(Dialog, true, true); }

void TLgCustomRichEdit::FindDialogClose(TFindDialog* Dialog) { CloseFindDialog(Dialog); }

void TLgCustomRichEdit::CloseFindDialog(TFindDialog* Dialog) {
    if (OnCloseFindDialog) OnCloseFindDialog(this, Dialog);
}

void TLgCustomRichEdit::TextNotFound(TFindDialog* Dialog) {
    if (OnTextNotFound) OnTextNotFound(this, Dialog->FindText());
}

bool TLgCustomRichEdit::FindEx(TFindDialog* Dialog, bool MoveDialog, bool NotifyNotFound) {
    const int start = SelStart();
    const int end = start + SelLength();
    TSearchTypes options = stSetSelection;
    int position = 0;
    int length = 0;
    // Downward searches run from the selection's far end to the end of the text, upward ones from
    // its near end back to the start.
    if (Dialog->Options() & frDown) {
        position = std::max(start, end);
        length = textLength() - position;
    } else {
        options |= stBackward;
        position = std::min(start, end);
        length = position;
    }
    // One is added to the length: from position 10 in a 50-character text the downward range is 10
    // to 51.
    ++length;
    if (Dialog->Options() & frMatchCase) options |= stMatchCase;
    if (Dialog->Options() & frWholeWord) options |= stWholeWord;
    const bool found = FindTextInControl(Dialog->FindText(), position, length, options) >= 0;
    if (!found) {
        if (NotifyNotFound) TextNotFound(Dialog);
    } else if (MoveDialog && Dialog->isVisible()) {
        // The match's own rectangle: from its first character's top to its last line's bottom,
        // across the whole width when it runs over more than one line.
        QTextCursor first(document());
        first.setPosition(SelStart());
        QTextCursor last(document());
        last.setPosition(SelStart() + SelLength());
        const QRect start = cursorRect(first);
        const QRect end = cursorRect(last);
        const bool oneLine = start.top() == end.top();
        const QRect match(QPoint(oneLine ? start.left() : 0, start.top()), QPoint(oneLine ? end.right() : viewport()->width() - 1, end.bottom()));
        // Without a screen the height is 0, so the dialog can only move above the match.
        const QScreen* screen = Dialog->screen();
        Dialog->move(findDialogPlace(QRect(viewport()->mapToGlobal(match.topLeft()), match.size()), Dialog->frameGeometry(),
                                     screen ? screen->geometry().height() : 0));
    }
    return found;
}

// A dialog that does not cover the match stays where it is; otherwise it moves 20 pixels above the
// match when there is room, else 20 below when the screen is tall enough, else it stays. A match
// at top 300 and a dialog 200 high: 220 is less than 300, so the dialog's top becomes 80.
QPoint findDialogPlace(const QRect& match, const QRect& dialog, int screenHeight) {
    constexpr int kGap = 20;
    if (!dialog.intersects(match)) return dialog.topLeft();
    if (dialog.height() + kGap < match.top()) return {dialog.left(), match.top() - kGap - dialog.height()};
    // match.top() + height() is one past the match's bottom edge.
    const int below = match.top() + match.height() + kGap;
    if (screenHeight >= below + dialog.height()) return {dialog.left(), below};
    return dialog.topLeft();
}
