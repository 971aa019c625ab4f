/*
 * Turns the neutral document back into RTF text. writeRtf builds a Writer whose run first collects
 * the font and color tables from each distinct character format and each numbered paragraph, then
 * writes the header with those tables and walks the paragraphs. Paragraph formatting is written
 * only when it changes, and character formatting only as the difference from current_, the format
 * last written. Text goes through appendText, which picks escapes by the run font's charset.
 * Pictures go through appendPicture, which is also used outside the Writer.
 */
#include "rtf/RtfWriter.h"

#include "codepages/CodePages.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace rtf {
namespace {

constexpr int kCyrillicCharset = 204;
constexpr int kSymbolCharset = 2;
// Hex digits per line of picture data; each byte takes two, so a line holds 64 bytes.
constexpr std::size_t kHexLineLength = 128;
constexpr char kHexDigits[] = "0123456789abcdef";

// High nibble first, lowercase: 0xA7 gives "a7".
void appendHexByte(std::string& out, std::uint8_t byte) {
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 15]);
}

// A byte as \'xx.
void appendByteEscape(std::string& out, std::uint8_t byte) {
    out.append("\\'");
    appendHexByte(out, byte);
}

// No delimiter follows the number, so the caller must end the word with a space, a backslash or a
// non-letter: ("fs", 24) gives "\fs24".
void appendNumber(std::string& out, std::string_view word, long long value) {
    out.push_back('\\');
    out.append(word);
    out.append(std::to_string(value));
}

// One UTF-16 unit as \u takes it: a signed 16-bit number, then the fallback for readers that
// do not know \u.
void appendUnicodeUnit(std::string& out, char32_t unit, std::string_view fallback) {
    const long long value = unit > 0x7FFF ? static_cast<long long>(unit) - 0x10000 : static_cast<long long>(unit);
    appendNumber(out, "u", value);
    out.append(fallback);
}

// Where text goes: the body reads \tab and \line; a font name or a numbering text takes
// control characters only as bytes.
enum class TextPlace { Body, Table };

// Text in the font's charset: windows-1251 characters of a Cyrillic font as \'xx, every
// other character beyond ASCII as \uN with a \'xx fallback.
void appendText(std::string& out, std::string_view utf8, int charset, TextPlace place = TextPlace::Body) {
    // decodeUtf8 advances pos past each decoded character, so the loop walks the text one code
    // point at a time.
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = codepage::decodeUtf8(utf8, pos);
        // Here even tab and line breaks become \'xx bytes, since \tab and \line would be control
        // words inside a table entry.
        if (place == TextPlace::Table && c < 0x20) {
            appendByteEscape(out, static_cast<std::uint8_t>(c));
            continue;
        }
        switch (c) {
        case '\\': out.append("\\\\"); continue;
        case '{': out.append("\\{"); continue;
        case '}': out.append("\\}"); continue;
        case '\t': out.append("\\tab "); continue;
        // Vertical tab, CR and LF each become one \line, so a "\r\n" pair gives two line breaks;
        // the trailing space ends the control word.
        case 0x0B:
        case '\r':
        case '\n': out.append("\\line "); continue;
        default: break;
        }
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // The remaining control characters and DEL, which only the body reaches here.
        if (c < 0x80) {
            appendByteEscape(out, static_cast<std::uint8_t>(c));
            continue;
        }
        // A symbol font's characters are glyph numbers, read through windows-1252: those that
        // are their own byte there go back as it.
        if (charset == kSymbolCharset && c >= 0xA0 && c <= 0xFF) {
            appendByteEscape(out, static_cast<std::uint8_t>(c));
            continue;
        }
        const int byte = codepage::fromUnicode(codepage::Page::Cp1251, c);
        if (byte >= 0 && charset == kCyrillicCharset) {
            appendByteEscape(out, static_cast<std::uint8_t>(byte));
            continue;
        }
        // A \'xx fallback rather than a bare "?": some readers take the character after a
        // bare fallback for a delimiter and lose it.
        std::string fallback;
        appendByteEscape(fallback, static_cast<std::uint8_t>(byte >= 0 ? byte : '?'));
        if (c > 0xFFFF) {
            const char32_t value = c - 0x10000;
            appendUnicodeUnit(out, 0xD800 + (value >> 10), "\\'3f");
            appendUnicodeUnit(out, 0xDC00 + (value & 0x3FF), "\\'3f");
        } else {
            appendUnicodeUnit(out, c, fallback);
        }
    }
}

// Used once: run moves its output out, so a second run would start from an emptied buffer.
class Writer {
public:
    explicit Writer(const Document& document) : document_(document) {}

    std::string run();

private:
    void collectTables();
    void addFont(const Shared<Font>& font);
    int fontIndex(const Shared<Font>& font) const;
    int colorIndex(const std::optional<std::uint32_t>& color) const;
    void writeHeader();
    void writeParagraphFormat(const ParagraphFormat& format);
    void writeNumbering(const Numbering& numbering, int number, bool withDefinition);
    void writeCharFormat(const CharFormat& format);
    void writePicture(const Picture& picture);

    const Document& document_;
    // The tables in the order written, and each entry's index: by record first, then by value,
    // so that equal fonts of different records share an entry and none is compared per run.
    std::vector<Shared<Font>> fonts_;
    // Keyed by the address of each font record, so a record is compared by value only the first
    // time it is met.
    std::unordered_map<const Font*, int> fontByRecord_;
    // Entries with the same name, the only ones compared by value against a new record.
    std::unordered_map<std::string, std::vector<int>> fontsByName_;
    // Color table order; a color's index in the file is its position plus one, because the table
    // opens with an empty entry.
    std::vector<std::uint32_t> colors_;
    std::unordered_map<std::uint32_t, int> colorIndex_;
    std::string out_;
    // Character format in effect at this point of the output; writeCharFormat writes only what
    // differs from it.
    CharFormat current_;
};

std::string Writer::run() {
    collectTables();
    writeHeader();
    // Font 0 is the \deff0 default, so the first run writes \f only if its font differs from it.
    current_ = CharFormat{};
    if (!fonts_.empty()) current_.font = fonts_.front();
    const ParagraphFormat* previousFormat = nullptr;
    int number = 0;
    const Shared<Numbering>* previousNumbering = nullptr;
    for (std::size_t index = 0; index < document_.paragraphCount(); ++index) {
        const ParagraphFormat& format = document_.paragraphFormat(index);
        // The first paragraph is compared with the default format, later ones with the one before;
        // a paragraph format lasts across \par until the next \pard.
        const bool formatChanges = previousFormat ? *previousFormat != format : format != ParagraphFormat{};
        if (formatChanges) writeParagraphFormat(format);
        previousFormat = &format;
        const Shared<Numbering>& numbering = format.numbering;
        if (numbering->style != NumberStyle::None) {
            // Counting continues only while consecutive paragraphs share the numbering record; any
            // other paragraph restarts at start. Same list from 1 gives 1, 2, 3; a plain paragraph
            // between restarts at 1. The min keeps the increment from overflowing.
            number = previousNumbering && *previousNumbering == numbering ? std::min(number, std::numeric_limits<int>::max() - 1) + 1 : numbering->start;
            // The definition goes with a rewritten paragraph format, since only then did a \pard
            // clear the one before.
            writeNumbering(*numbering, number, formatChanges);
            previousNumbering = &numbering;
        } else {
            previousNumbering = nullptr;
        }
        for (const Run& run : document_.runs(index)) {
            const CharFormat& runFormat = document_.format(run);
            writeCharFormat(runFormat);
            if (const Picture* picture = document_.picture(run)) {
                writePicture(*picture);
            } else if (const Object* object = document_.object(run)) {
                // An object's own source goes out as it stands; failing that, its result picture;
                // failing both, nothing.
                if (!object->source.empty()) {
                    out_.append(object->source);
                } else if (object->result) {
                    writePicture(*object->result);
                }
            } else {
                appendText(out_, document_.text(run), runFormat.font->charset);
            }
        }
        // Every paragraph but the last gets \par; the last only when the document says it was
        // ended.
        if (index + 1 < document_.paragraphCount() || document_.lastParagraphEnded()) out_.append("\\par\r\n");
    }
    out_.append("}\r\n");
    return std::move(out_);
}

// A record equal by value to one already collected shares its index, so equal fonts take one table
// entry.
void Writer::addFont(const Shared<Font>& font) {
    if (fontByRecord_.contains(&*font)) return;
    std::vector<int>& sameName = fontsByName_[font->name];
    for (const int index : sameName) {
        if (*fonts_[static_cast<std::size_t>(index)] == *font) {
            fontByRecord_[&*font] = index;
            return;
        }
    }
    const int index = static_cast<int>(fonts_.size());
    fonts_.push_back(font);
    sameName.push_back(index);
    fontByRecord_[&*font] = index;
}

// seen is indexed by format number and grows as larger ones appear.
void Writer::collectTables() {
    // Text fonts first: the first font is the document's default. Each run's format is looked
    // at once per distinct format.
    std::vector<bool> seen;
    for (std::size_t index = 0; index < document_.paragraphCount(); ++index) {
        for (const Run& run : document_.runs(index)) {
            if (run.format < seen.size() && seen[run.format]) continue;
            if (run.format >= seen.size()) seen.resize(run.format + 1);
            seen[run.format] = true;
            const CharFormat& format = document_.format(run);
            addFont(format.font);
            // emplace fails for a color already listed, so each color gets one 1-based index, in
            // the order first met.
            for (const auto& color : {format.color, format.highlight}) {
                if (color && colorIndex_.emplace(*color, static_cast<int>(colors_.size()) + 1).second) colors_.push_back(*color);
            }
        }
    }
    // Numbering fonts come after every text font, so font 0 stays the first run's font.
    for (std::size_t index = 0; index < document_.paragraphCount(); ++index) {
        const Numbering& numbering = *document_.paragraphFormat(index).numbering;
        if (numbering.style != NumberStyle::None && numbering.font) addFont(*numbering.font);
    }
}

// at throws std::out_of_range for a record collectTables did not see.
int Writer::fontIndex(const Shared<Font>& font) const { return fontByRecord_.at(&*font); }

// No color gives index 0, the empty entry ahead of the first color, which leaves the reader's
// default.
int Writer::colorIndex(const std::optional<std::uint32_t>& color) const { return color ? colorIndex_.at(*color) : 0; }

void Writer::writeHeader() {
    static constexpr std::string_view kFamilies[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech", "fbidi"};
    out_.append("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl");
    for (std::size_t index = 0; index < fonts_.size(); ++index) {
        const Font& font = *fonts_[index];
        out_.append("{");
        appendNumber(out_, "f", static_cast<long long>(index));
        out_.push_back('\\');
        // Family is clamped into the eight names: -1 gives \fnil, 9 gives \fbidi.
        out_.append(kFamilies[std::clamp(font.family, 0, 7)]);
        if (font.pitch != 0) appendNumber(out_, "fprq", font.pitch);
        appendNumber(out_, "fcharset", font.charset);
        out_.push_back(' ');
        std::string name = font.name;
        // A semicolon ends a font table entry, so it is dropped from the name.
        std::erase(name, ';');
        appendText(out_, name, font.charset, TextPlace::Table);
        out_.append(";}");
    }
    out_.append("}\r\n");
    if (!colors_.empty()) {
        out_.append("{\\colortbl ;");
        for (const std::uint32_t color : colors_) {
            // Colors are held as 0xRRGGBB: 0x336699 gives \red51\green102\blue153.
            appendNumber(out_, "red", color >> 16 & 0xFF);
            appendNumber(out_, "green", color >> 8 & 0xFF);
            appendNumber(out_, "blue", color & 0xFF);
            out_.push_back(';');
        }
        out_.append("}\r\n");
    }
}

void Writer::writeParagraphFormat(const ParagraphFormat& format) {
    // \pard resets every paragraph property, so only values other than the default need writing.
    out_.append("\\pard");
    switch (format.alignment) {
    case Alignment::Left: break;
    case Alignment::Right: out_.append("\\qr"); break;
    case Alignment::Center: out_.append("\\qc"); break;
    case Alignment::Justify: out_.append("\\qj"); break;
    }
    if (format.firstIndent != 0) appendNumber(out_, "fi", format.firstIndent);
    if (format.leftIndent != 0) appendNumber(out_, "li", format.leftIndent);
    if (format.rightIndent != 0) appendNumber(out_, "ri", format.rightIndent);
    if (format.spaceBefore != 0) appendNumber(out_, "sb", format.spaceBefore);
    if (format.spaceAfter != 0) appendNumber(out_, "sa", format.spaceAfter);
    if (format.lineSpacing != 0) appendNumber(out_, "sl", format.lineSpacing);
    // \slmult also follows a zero \sl when the multiple flag is set, so the flag survives a read
    // back.
    if (format.lineSpacing != 0 || format.lineSpacingMultiple) appendNumber(out_, "slmult", format.lineSpacingMultiple ? 1 : 0);
    // At most kMaxTabStops stops are written; each stop's leader and kind come before its
    // position, and a bar stop uses \tb instead of \tx.
    for (std::size_t index = 0; index < format.tabs.size() && index < kMaxTabStops; ++index) {
        const TabStop& tab = format.tabs[index];
        switch (tab.leader) {
        case TabLeader::None: break;
        case TabLeader::Dots: out_.append("\\tldot"); break;
        case TabLeader::Hyphens: out_.append("\\tlhyph"); break;
        case TabLeader::Underline: out_.append("\\tlul"); break;
        case TabLeader::Thick: out_.append("\\tlth"); break;
        case TabLeader::Equals: out_.append("\\tleq"); break;
        }
        switch (tab.kind) {
        case TabKind::Left: break;
        case TabKind::Center: out_.append("\\tqc"); break;
        case TabKind::Right: out_.append("\\tqr"); break;
        case TabKind::Decimal: out_.append("\\tqdec"); break;
        case TabKind::Bar: break;
        }
        appendNumber(out_, tab.kind == TabKind::Bar ? "tb" : "tx", tab.position);
    }
    // Ends the last control word before what follows.
    out_.push_back(' ');
}

// Clamped to 1..3999 and built greedily: 1994 gives "m", "cm", "xc", "iv", that is "mcmxciv".
std::string romanNumber(int value) {
    static constexpr std::pair<int, std::string_view> kDigits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
                                                                    {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
    std::string text;
    value = std::clamp(value, 1, 3999);
    for (const auto& [amount, digits] : kDigits) {
        while (value >= amount) text.append(digits), value -= amount;
    }
    return text;
}

// Bijective base 26 from the right: 1 is "a", 26 is "z", 27 is "aa", 28 is "ab"; values below 1
// count as 1.
std::string letterNumber(int value) {
    std::string text;
    value = std::max(value, 1);
    while (value > 0) {
        --value;
        text.insert(text.begin(), static_cast<char>('a' + value % 26));
        value /= 26;
    }
    return text;
}

// ASCII letters only, which covers letter and roman numbers.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return text;
}

// The marker as it shows, for readers that only know the {\pntext} group (which ours skips);
// cut to its first characters there, so that a long bullet text is not repeated in full on
// every paragraph.
constexpr std::size_t kMaxMarkerCharacters = 64;

std::string firstCharacters(const std::string& utf8, std::size_t count) {
    std::size_t pos = 0;
    // Counts decodeUtf8 steps, so the cut falls where decoding left off, not at a byte count.
    for (std::size_t taken = 0; taken < count && pos < utf8.size(); ++taken) codepage::decodeUtf8(utf8, pos);
    return utf8.substr(0, pos);
}

// A bullet shows only textBefore; the other styles wrap the number, as "(" and ")" with upper
// roman 4 give "(IV)".
std::string markerText(const Numbering& numbering, int number) {
    switch (numbering.style) {
    case NumberStyle::Bullet: return numbering.textBefore;
    case NumberStyle::Arabic: return numbering.textBefore + std::to_string(number) + numbering.textAfter;
    case NumberStyle::LowerLetter: return numbering.textBefore + letterNumber(number) + numbering.textAfter;
    case NumberStyle::UpperLetter: return numbering.textBefore + upper(letterNumber(number)) + numbering.textAfter;
    case NumberStyle::LowerRoman: return numbering.textBefore + romanNumber(number) + numbering.textAfter;
    case NumberStyle::UpperRoman: return numbering.textBefore + upper(romanNumber(number)) + numbering.textAfter;
    case NumberStyle::None: break;
    }
    return {};
}

// Every numbered paragraph gets its marker as text; the numbering itself is defined where the
// paragraph format is written and lasts, as paragraph formatting does, until the next \pard.
// So a long bullet text is written once per list, not once per paragraph.
void Writer::writeNumbering(const Numbering& numbering, int number, bool withDefinition) {
    // Without a numbering font the marker is encoded for the font of the text written last.
    const int charset = numbering.font ? (*numbering.font)->charset : current_.font->charset;
    out_.append("{\\pntext");
    if (numbering.font) appendNumber(out_, "f", fontIndex(*numbering.font));
    out_.push_back(' ');
    appendText(out_, firstCharacters(markerText(numbering, number), kMaxMarkerCharacters), charset);
    out_.append("\\tab}");
    // Paragraphs that continue the same format get only the marker text.
    if (!withDefinition) return;
    out_.append("{\\*\\pn");
    switch (numbering.style) {
    case NumberStyle::Bullet: out_.append("\\pnlvlblt"); break;
    case NumberStyle::Arabic: out_.append("\\pnlvlbody\\pndec"); break;
    case NumberStyle::LowerLetter: out_.append("\\pnlvlbody\\pnlcltr"); break;
    case NumberStyle::UpperLetter: out_.append("\\pnlvlbody\\pnucltr"); break;
    case NumberStyle::LowerRoman: out_.append("\\pnlvlbody\\pnlcrm"); break;
    case NumberStyle::UpperRoman: out_.append("\\pnlvlbody\\pnucrm"); break;
    case NumberStyle::None: break;
    }
    if (numbering.font) appendNumber(out_, "pnf", fontIndex(*numbering.font));
    // Indent and start are always written, even when zero.
    appendNumber(out_, "pnindent", numbering.indent);
    appendNumber(out_, "pnstart", numbering.start);
    if (!numbering.textBefore.empty()) {
        out_.append("{\\pntxtb ");
        appendText(out_, numbering.textBefore, charset, TextPlace::Table);
        out_.append("}");
    }
    if (!numbering.textAfter.empty()) {
        out_.append("{\\pntxta ");
        appendText(out_, numbering.textAfter, charset, TextPlace::Table);
        out_.append("}");
    }
    out_.append("}");
}

// Writes only what differs from current_, so runs that repeat a format cost nothing.
void Writer::writeCharFormat(const CharFormat& format) {
    const std::size_t before = out_.size();
    auto toggle = [this](bool was, bool now, std::string_view on, std::string_view off) {
        if (was != now) out_.append(now ? on : off);
    };
    if (format.font != current_.font) appendNumber(out_, "f", fontIndex(format.font));
    // Size is divided by ten, rounding half up: 245 gives \fs25.
    if (format.size != current_.size) appendNumber(out_, "fs", (format.size + 5) / 10);
    toggle(current_.bold, format.bold, "\\b", "\\b0");
    toggle(current_.italic, format.italic, "\\i", "\\i0");
    toggle(current_.underline, format.underline, "\\ul", "\\ulnone");
    toggle(current_.strikeout, format.strikeout, "\\strike", "\\strike0");
    toggle(current_.protectedText, format.protectedText, "\\protect", "\\protect0");
    toggle(current_.hidden, format.hidden, "\\v", "\\v0");
    if (format.offset != current_.offset) {
        out_.append(format.offset == VerticalOffset::Superscript ? "\\super" : format.offset == VerticalOffset::Subscript ? "\\sub" : "\\nosupersub");
    }
    if (format.color != current_.color) appendNumber(out_, "cf", colorIndex(format.color));
    if (format.highlight != current_.highlight) appendNumber(out_, "highlight", colorIndex(format.highlight));
    toggle(current_.allCaps, format.allCaps, "\\caps", "\\caps0");
    // A space ends the last control word only when one was written, so unchanged runs add no stray
    // space.
    if (out_.size() != before) out_.push_back(' ');
    // current_ follows every run, so the next run is compared with this one.
    current_ = format;
}

void Writer::writePicture(const Picture& picture) { appendPicture(out_, picture); }

}  // namespace

// A picture kept with its source goes out as it stands; without one, the Other format writes
// nothing at all.
void appendPicture(std::string& out, const Picture& picture) {
    if (!picture.source.empty()) {
        out.append(picture.source);
        return;
    }
    std::string_view kind;
    switch (picture.format) {
    case PictureFormat::Png: kind = "\\pngblip"; break;
    case PictureFormat::Jpeg: kind = "\\jpegblip"; break;
    case PictureFormat::Dib: kind = "\\dibitmap0"; break;
    case PictureFormat::Wmf: kind = "\\wmetafile8"; break;
    case PictureFormat::Emf: kind = "\\emfblip"; break;
    case PictureFormat::Other: return;
    }
    out.append("{\\pict");
    out.append(kind);
    appendNumber(out, "picw", picture.width);
    appendNumber(out, "pich", picture.height);
    if (picture.goalWidth > 0) appendNumber(out, "picwgoal", picture.goalWidth);
    if (picture.goalHeight > 0) appendNumber(out, "pichgoal", picture.goalHeight);
    if (picture.scaleX != 100) appendNumber(out, "picscalex", picture.scaleX);
    if (picture.scaleY != 100) appendNumber(out, "picscaley", picture.scaleY);
    // A line break comes before every 64 bytes of data, the first included.
    for (std::size_t pos = 0; pos < picture.data.size(); ++pos) {
        if (pos % (kHexLineLength / 2) == 0) out.append("\r\n");
        appendHexByte(out, static_cast<std::uint8_t>(picture.data[pos]));
    }
    out.append("}");
}

// Builds a fresh Writer per call, as run can be used only once.
std::string writeRtf(const Document& document) { return Writer(document).run(); }

}  // namespace rtf
