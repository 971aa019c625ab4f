#include "rtf/RtfReader.h"

#include "codepages/CodePages.h"
#include "rtf/CodePageText.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace rtf {
namespace {

// Where the current group's words and text go. Text is the body, and the others are the tables and
// records being built.
enum class Dest : std::uint8_t {
    Text,
    FontTable,
    ColorTable,
    Picture,
    Object,
    ObjectClass,
    ObjectResult,
    Numbering,
    NumberingBefore,
    NumberingAfter,
    ListTable,
    List,
    ListLevel,
    LevelText,
    ListOverrideTable,
    ListOverride,
    NestedTableProps,
};

// Character formatting while reading: the font and colour as table numbers, resolved when
// text arrives (the tables may come after the words that name them).
struct CharState {
    int fontId = -1;      // -1: the document's default font
    int colorIndex = -1;  // -1: automatic; \cf0 is the table's first entry, automatic when empty
    int highlightIndex = -1;  // -1 or 0: none
    CharFormat format;  // everything but the font and colour
};

// Each group starts with a copy of its parent's State, so formatting set inside a group is undone
// when it closes.
struct State {
    Dest dest = Dest::Text;
    CharState chars;
    ParagraphFormat paragraph;
    // \ls number, 0 for none; it resolves through the override table when the paragraph ends.
    int listOverride = 0;
    // \ilvl, clamped to 0–8.
    int listLevel = 0;
    int unicodeSkip = 1;
    TabStop pendingTab;  // kind and leader words wait for their \tx
    // Offset of the group's '{', from which a picture or object group is copied verbatim.
    std::size_t groupStart = 0;
};

enum class Word {
    Ansi, Mac, Pc, Pca, AnsiCodePage, DefaultFont, UnicodeSkip, Unicode,
    FontTable, ColorTable, Font, FontCharset, FontPitch, FontCodePage, FontNil, FontRoman, FontSwiss, FontModern,
    FontScript, FontDecor, FontTech, FontBidi, Red, Green, Blue,
    Par, Sect, Page, Line, Tab, Cell, NestCell, Row, NestRow, NestTableProps,
    Pard, AlignLeft, AlignRight, AlignCenter, AlignJustify, FirstIndent, LeftIndent, RightIndent, SpaceBefore,
    SpaceAfter, LineSpacing, LineMultiple, TabPosition, BarTab, TabCenter, TabRight, TabDecimal, LeaderDots,
    LeaderHyphens, LeaderUnderline, LeaderThick, LeaderEquals, ListOverrideIndex, ListLevelIndex,
    Plain, Size, Bold, Italic, Underline, UnderlineOn, UnderlineNone, Strike, Protect, Hidden, Super, Sub,
    NoSuperSub, Up, Down, Color, Highlight, Caps,
    Pict, PngBlip, JpegBlip, DibBitmap, WindowsMetafile, EmfBlip, OtherPicture, PicWidth, PicHeight, PicGoalWidth,
    PicGoalHeight, PicScaleX, PicScaleY, Bin,
    Object, ObjectClass, ObjectWidth, ObjectHeight, Result,
    Pn, PnBullet, PnBody, PnContinue, PnLevel, PnDecimal, PnLowerLetter, PnUpperLetter, PnLowerRoman, PnUpperRoman,
    PnStart, PnIndent, PnFont, PnTextBefore, PnTextAfter,
    ListTable, List, ListLevel, LevelFormat, LevelStart, LevelText, ListId, ListOverrideTable, ListOverride,
    Transparent, SkipDestination, Character,
};

// Declared ahead because controlWord uses it before its definition.
bool startsDestination(Word word);

struct WordInfo {
    Word word;
    // The code point that a Word::Character word delivers; 0 for other words.
    char32_t character = 0;
};

// Built once on first use. Its keys view string literals, so lookups with views into the input
// work without copying.
const std::unordered_map<std::string_view, WordInfo>& words() {
    static const std::unordered_map<std::string_view, WordInfo> table = {
        {"ansi", {Word::Ansi}}, {"mac", {Word::Mac}}, {"pc", {Word::Pc}}, {"pca", {Word::Pca}},
        {"ansicpg", {Word::AnsiCodePage}}, {"deff", {Word::DefaultFont}}, {"uc", {Word::UnicodeSkip}},
        {"u", {Word::Unicode}}, {"fonttbl", {Word::FontTable}}, {"colortbl", {Word::ColorTable}}, {"f", {Word::Font}},
        {"fcharset", {Word::FontCharset}}, {"fprq", {Word::FontPitch}}, {"cpg", {Word::FontCodePage}},
        {"fnil", {Word::FontNil}}, {"froman", {Word::FontRoman}}, {"fswiss", {Word::FontSwiss}},
        {"fmodern", {Word::FontModern}}, {"fscript", {Word::FontScript}}, {"fdecor", {Word::FontDecor}},
        {"ftech", {Word::FontTech}}, {"fbidi", {Word::FontBidi}}, {"red", {Word::Red}}, {"green", {Word::Green}},
        {"blue", {Word::Blue}}, {"par", {Word::Par}}, {"sect", {Word::Sect}}, {"page", {Word::Page}},
        {"line", {Word::Line}}, {"tab", {Word::Tab}}, {"cell", {Word::Cell}}, {"nestcell", {Word::NestCell}},
        {"row", {Word::Row}}, {"nestrow", {Word::NestRow}}, {"nesttableprops", {Word::NestTableProps}},
        {"pard", {Word::Pard}}, {"ql", {Word::AlignLeft}}, {"qr", {Word::AlignRight}}, {"qc", {Word::AlignCenter}},
        {"qj", {Word::AlignJustify}}, {"qd", {Word::AlignJustify}}, {"fi", {Word::FirstIndent}},
        {"li", {Word::LeftIndent}}, {"ri", {Word::RightIndent}}, {"sb", {Word::SpaceBefore}},
        {"sa", {Word::SpaceAfter}}, {"sl", {Word::LineSpacing}}, {"slmult", {Word::LineMultiple}},
        {"tx", {Word::TabPosition}}, {"tb", {Word::BarTab}}, {"tqc", {Word::TabCenter}}, {"tqr", {Word::TabRight}},
        {"tqdec", {Word::TabDecimal}}, {"tldot", {Word::LeaderDots}}, {"tlmdot", {Word::LeaderDots}},
        {"tlhyph", {Word::LeaderHyphens}}, {"tlul", {Word::LeaderUnderline}}, {"tlth", {Word::LeaderThick}},
        {"tleq", {Word::LeaderEquals}}, {"ls", {Word::ListOverrideIndex}}, {"ilvl", {Word::ListLevelIndex}},
        {"plain", {Word::Plain}}, {"fs", {Word::Size}}, {"b", {Word::Bold}}, {"i", {Word::Italic}},
        {"ul", {Word::Underline}}, {"uld", {Word::UnderlineOn}}, {"uldb", {Word::UnderlineOn}},
        {"ulw", {Word::UnderlineOn}}, {"ulwave", {Word::UnderlineOn}}, {"uldash", {Word::UnderlineOn}},
        {"uldashd", {Word::UnderlineOn}}, {"uldashdd", {Word::UnderlineOn}}, {"ulth", {Word::UnderlineOn}},
        {"ulhwave", {Word::UnderlineOn}}, {"ulldash", {Word::UnderlineOn}}, {"ulthd", {Word::UnderlineOn}},
        {"ulnone", {Word::UnderlineNone}}, {"strike", {Word::Strike}}, {"striked", {Word::Strike}},
        {"protect", {Word::Protect}}, {"v", {Word::Hidden}}, {"super", {Word::Super}}, {"sub", {Word::Sub}},
        {"nosupersub", {Word::NoSuperSub}}, {"up", {Word::Up}}, {"dn", {Word::Down}}, {"cf", {Word::Color}},
        {"highlight", {Word::Highlight}}, {"cb", {Word::Highlight}}, {"caps", {Word::Caps}},
        {"pict", {Word::Pict}}, {"pngblip", {Word::PngBlip}}, {"jpegblip", {Word::JpegBlip}},
        {"dibitmap", {Word::DibBitmap}}, {"wmetafile", {Word::WindowsMetafile}}, {"emfblip", {Word::EmfBlip}},
        {"macpict", {Word::OtherPicture}}, {"pmmetafile", {Word::OtherPicture}}, {"wbitmap", {Word::OtherPicture}},
        {"picw", {Word::PicWidth}}, {"pich", {Word::PicHeight}}, {"picwgoal", {Word::PicGoalWidth}},
        {"pichgoal", {Word::PicGoalHeight}}, {"picscalex", {Word::PicScaleX}}, {"picscaley", {Word::PicScaleY}},
        {"bin", {Word::Bin}}, {"object", {Word::Object}}, {"objclass", {Word::ObjectClass}},
        {"objw", {Word::ObjectWidth}}, {"objh", {Word::ObjectHeight}}, {"result", {Word::Result}},
        {"pn", {Word::Pn}}, {"pnlvlblt", {Word::PnBullet}}, {"pnlvlbody", {Word::PnBody}},
        {"pnlvlcont", {Word::PnContinue}}, {"pnlvl", {Word::PnLevel}}, {"pndec", {Word::PnDecimal}},
        {"pnlcltr", {Word::PnLowerLetter}}, {"pnucltr", {Word::PnUpperLetter}}, {"pnlcrm", {Word::PnLowerRoman}},
        {"pnucrm", {Word::PnUpperRoman}}, {"pnstart", {Word::PnStart}}, {"pnindent", {Word::PnIndent}},
        {"pnf", {Word::PnFont}}, {"pntxtb", {Word::PnTextBefore}}, {"pntxta", {Word::PnTextAfter}},
        {"listtable", {Word::ListTable}}, {"list", {Word::List}}, {"listlevel", {Word::ListLevel}},
        {"levelnfc", {Word::LevelFormat}}, {"levelnfcn", {Word::LevelFormat}}, {"levelstartat", {Word::LevelStart}},
        {"leveltext", {Word::LevelText}}, {"listid", {Word::ListId}},
        {"listoverridetable", {Word::ListOverrideTable}}, {"listoverride", {Word::ListOverride}},
        // Groups whose content is text of the body.
        {"field", {Word::Transparent}}, {"fldrslt", {Word::Transparent}}, {"shppict", {Word::Transparent}},
        {"shprslt", {Word::Transparent}}, {"footnote", {Word::Transparent}},
        // Groups the window does not show.
        {"stylesheet", {Word::SkipDestination}}, {"info", {Word::SkipDestination}},
        {"header", {Word::SkipDestination}}, {"headerl", {Word::SkipDestination}},
        {"headerr", {Word::SkipDestination}}, {"headerf", {Word::SkipDestination}},
        {"footer", {Word::SkipDestination}}, {"footerl", {Word::SkipDestination}},
        {"footerr", {Word::SkipDestination}}, {"footerf", {Word::SkipDestination}},
        {"fldinst", {Word::SkipDestination}}, {"pntext", {Word::SkipDestination}},
        {"listtext", {Word::SkipDestination}}, {"nonshppict", {Word::SkipDestination}},
        {"nonesttables", {Word::SkipDestination}}, {"objdata", {Word::SkipDestination}},
        {"levelnumbers", {Word::SkipDestination}}, {"listname", {Word::SkipDestination}},
        {"ftnsep", {Word::SkipDestination}}, {"ftnsepc", {Word::SkipDestination}},
        {"ftncn", {Word::SkipDestination}}, {"aftnsep", {Word::SkipDestination}},
        {"aftnsepc", {Word::SkipDestination}}, {"aftncn", {Word::SkipDestination}},
        {"template", {Word::SkipDestination}}, {"xe", {Word::SkipDestination}}, {"tc", {Word::SkipDestination}},
        {"annotation", {Word::SkipDestination}}, {"atnid", {Word::SkipDestination}},
        {"atnauthor", {Word::SkipDestination}}, {"do", {Word::SkipDestination}},
        {"private", {Word::SkipDestination}}, {"rxe", {Word::SkipDestination}},
        {"txe", {Word::SkipDestination}}, {"bkmkstart", {Word::SkipDestination}},
        {"bkmkend", {Word::SkipDestination}}, {"pnseclvl", {Word::SkipDestination}},
        {"falt", {Word::SkipDestination}}, {"panose", {Word::SkipDestination}},
        // Characters.
        {"emdash", {Word::Character, 0x2014}}, {"endash", {Word::Character, 0x2013}},
        {"bullet", {Word::Character, 0x2022}}, {"lquote", {Word::Character, 0x2018}},
        {"rquote", {Word::Character, 0x2019}}, {"ldblquote", {Word::Character, 0x201C}},
        {"rdblquote", {Word::Character, 0x201D}}, {"emspace", {Word::Character, 0x2003}},
        {"enspace", {Word::Character, 0x2002}}, {"qmspace", {Word::Character, 0x2005}},
        {"zwj", {Word::Character, 0x200D}}, {"zwnj", {Word::Character, 0x200C}},
        {"ltrmark", {Word::Character, 0x200E}}, {"rtlmark", {Word::Character, 0x200F}},
    };
    return table;
}

// Digits past the tenth are still consumed but not added, so \fs99999999999 becomes 9999999999,
// which is then clamped to INT_MAX.
constexpr int kMaxDigits = 10;
// A word stops after 32 letters, and any further letters are read as plain text.
constexpr int kMaxWordLength = 32;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A name that is all spaces becomes empty. Only spaces are trimmed, not tabs.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Word's list level number formats to the window's numbering codes.
NumberStyle styleOfLevelFormat(int format) {
    // Unknown level formats become Arabic, and only 255 makes a level carry no numbering.
    switch (format) {
    case 1: return NumberStyle::UpperRoman;
    case 2: return NumberStyle::LowerRoman;
    case 3: return NumberStyle::UpperLetter;
    case 4: return NumberStyle::LowerLetter;
    case 23: return NumberStyle::Bullet;
    case 255: return NumberStyle::None;
    default: return NumberStyle::Arabic;
    }
}

// A finished font-table entry: a shared font record plus the code page its text is decoded with.
struct FontEntry {
    Shared<Font> font;
    int codePage = 0;  // from \cpg; 0 = by charset
};

// A font table entry while its words and name are read.
struct FontBuild {
    Font font;
    int codePage = 0;
};

// The words of one {\pn} group. finishedNumbering picks the style: continued wins over bullet, and
// bullet over body.
struct NumberingBuild {
    Numbering numbering;
    bool bullet = false;
    bool body = false;
    bool continued = false;
    NumberStyle bodyStyle = NumberStyle::Arabic;
    int fontId = -1;
};

// A \listlevel as read. Its text is the raw \leveltext, taken apart in levelNumbering.
struct ListLevelBuild {
    int format = 0;
    int start = 1;
    int fontId = -1;
    std::string text;
};

// Reads one input once: run moves the built document out.
class Reader {
public:
    // With no sink, the whole document is returned. Otherwise at least batchBytes of input pass
    // between handing paragraphs on.
    Reader(std::string_view input, const ParagraphSink* sink, std::size_t batchBytes) : input_(input), sink_(sink), batchBytes_(batchBytes) {}

    Document run();

private:
    // Callers keep the stack non-empty: run closes the outermost group last and stops.
    State& top() { return stack_.back(); }

    // --- tokens
    void openGroup();
    void closeGroup();
    void controlWord();
    void controlSymbol(char symbol);
    void plainText();
    void skipGroup();
    bool endGroupStart();
    std::size_t binaryLength(long long parameter) const;

    // --- text
    void addByte(char byte);
    void flushBytes();
    void deliver(std::string_view utf8);
    void deliverCharacter(char32_t codePoint);
    int currentCodePage();
    CodePageDecoder& decoder(int codePage);
    const CharFormat& currentFormat();
    const FontEntry* findFont(int fontId) const;
    Shared<Font> resolveFont(int fontId) const;
    void deliverUnit(char16_t unit);
    void dropLoneSurrogate();

    // --- structure
    void handleWord(const WordInfo& info, bool hasParameter, long long parameter);
    ParagraphFormat paragraphFormatOf(const State& state) const;
    bool startDestination(Word word);
    bool overflowing() const { return overflowDepth_ > 0; }
    void endParagraph();
    void endRow();
    void finishPicture(std::size_t groupStart, Dest parentDest);
    void finishFontEntry();
    Numbering finishedNumbering() const;
    Shared<Numbering> numberingRecord(Numbering numbering);
    void finishLevel();
    Numbering levelNumbering(const ListLevelBuild& build) const;
    Shared<Numbering> listNumbering(int listOverride, int level) const;
    void finish();

    std::string_view input_;
    const ParagraphSink* sink_;
    std::size_t batchBytes_;
    std::size_t pos_ = 0;
    // Offset in the input where the paragraphs not yet handed on started.
    std::size_t batchStart_ = 0;  // where the paragraphs not yet handed on start in the input
    std::vector<State> stack_;
    std::size_t overflowDepth_ = 0;  // groups open past kMaxGroupDepth
    // Set by a \* that opens a group: the next word either starts a known destination or the group
    // is skipped.
    bool ignorableNext_ = false;
    // Set once the input has ended with groups still open. Groups closed then keep no verbatim
    // source.
    bool closedByEnd_ = false;
    // True until a group's first word, symbol or text, since only a group's first word can start a
    // destination.
    bool firstWordOfGroup_ = false;
    int skipBytes_ = 0;
    char16_t highSurrogate_ = 0;

    // Code page for bytes in a font without charset or \cpg; changed by \ansi, \mac, \pc, \pca and
    // \ansicpg.
    int documentCodePage_ = 1252;
    int defaultFontId_ = 0;
    std::map<int, FontEntry> fonts_;
    // Colour table entries. An entry with no red, green or blue word is empty, meaning automatic.
    std::vector<std::optional<std::uint32_t>> colors_;
    std::map<int, std::unique_ptr<CodePageDecoder>> decoders_;
    // Text bytes not yet decoded. They are flushed before anything that may change the font,
    // destination or order of delivery.
    std::string pendingBytes_;
    CharFormat format_;
    // format_ caches currentFormat; any change to fonts, colours or the state stack marks it
    // dirty.
    bool formatDirty_ = true;

    int fontEntryId_ = -1;
    std::size_t fontEntryDepth_ = 0;
    FontBuild fontEntry_;
    std::string fontName_;
    // -1 means the component was not given since the last ';'.
    int red_ = -1, green_ = -1, blue_ = -1;

    Picture picture_;
    // The first hex digit of a picture byte waiting for its second, -1 when none. It carries
    // across text pieces split by words.
    int highNibble_ = -1;
    bool pictureOpen_ = false;
    Object object_;
    bool objectOpen_ = false;
    NumberingBuild numbering_;
    // The last {\pn} numbering, reused while following paragraphs give an equal one.
    Shared<Numbering> lastNumbering_;
    // Each level's numbering is made once, when the level ends (its marker font from the font
    // table before it), and shared by every paragraph of the list.
    std::map<int, std::vector<Shared<Numbering>>> lists_;
    // Levels of the \list being read, in the order they appear.
    std::vector<Shared<Numbering>> listLevels_;
    int listId_ = 0;
    ListLevelBuild level_;
    // \ls number to \listid, from the override table.
    std::map<int, int> overrides_;
    int overrideListId_ = 0;
    int overrideIndex_ = 0;

    Document document_;
    // Used by finish for the format of the last paragraph, since the stack is empty by then.
    State lastState_;  // the outermost group's state when it closed
};

// ---------------------------------------------------------------- tokens

Document Reader::run() {
    // Throws FormatError unless the input starts with "{\rtf".
    if (!looksLikeRtf(input_)) throw FormatError("not RTF: the text does not start with {\\rtf");
    while (pos_ < input_.size()) {
        const char c = input_[pos_];
        if (c == '{') {
            ++pos_;
            openGroup();
        } else if (c == '}') {
            ++pos_;
            closeGroup();
            // Anything after the outermost group's closing brace is ignored.
            if (stack_.empty()) break;
        } else if (c == '\\') {
            ++pos_;
            // A backslash at the very end is dropped.
            if (pos_ >= input_.size()) break;
            if (isAsciiLetter(input_[pos_])) {
                controlWord();
            } else {
                // Any non-letter after a backslash is a control symbol, including CR, LF, tab and
                // the apostrophe of a hex escape.
                controlSymbol(input_[pos_++]);
            }
        } else {
            plainText();
        }
    }
    // Groups the input leaves open close here; their text is not a whole group to keep.
    closedByEnd_ = true;
    while (!stack_.empty()) closeGroup();
    finish();
    return std::move(document_);
}

void Reader::openGroup() {
    // Bytes gathered so far are decoded under the outer group's font before the new group can
    // change it.
    flushBytes();
    dropLoneSurrogate();
    skipBytes_ = 0;
    firstWordOfGroup_ = true;
    ignorableNext_ = false;
    // Past kMaxGroupDepth no State is pushed, so words in such a group change the enclosing
    // group's state and outlast the group.
    if (stack_.size() >= kMaxGroupDepth) {
        ++overflowDepth_;
        return;
    }
    if (stack_.empty()) {
        stack_.emplace_back();
    } else {
        // The child starts as a copy of its parent: destination, formatting and pending tab
        // included.
        stack_.push_back(stack_.back());
    }
    // pos_ is past the '{', so one back is the brace itself.
    top().groupStart = pos_ - 1;
}

void Reader::closeGroup() {
    flushBytes();
    dropLoneSurrogate();
    skipBytes_ = 0;
    firstWordOfGroup_ = false;
    ignorableNext_ = false;
    if (overflowing()) {
        --overflowDepth_;
        return;
    }
    // Moved out before popping, since the state is read after the stack shrinks.
    const State closed = std::move(stack_.back());
    stack_.pop_back();
    // The popped group may have had other character formatting, so the cached format is rebuilt.
    formatDirty_ = true;
    if (stack_.empty()) {
        // The document's own group: its first word is \rtf, so it is always the body.
        lastState_ = closed;
        return;
    }
    const Dest parent = top().dest;
    // A nested plain group in the same destination has nothing to finish. The font table is the
    // exception, because its entry groups keep the table's destination.
    if (closed.dest == parent && closed.dest != Dest::FontTable) return;
    // pos_ is past the '}', so the source copied below includes both braces.
    const std::size_t end = std::min(pos_, input_.size());
    switch (closed.dest) {
    case Dest::FontTable:
        // An entry ends with its own group (or the table's), not with a group nested in it.
        if (fontEntryId_ >= 0 && (parent != Dest::FontTable || stack_.size() < fontEntryDepth_)) finishFontEntry();
        break;
    case Dest::Picture:
        finishPicture(closed.groupStart, parent);
        break;
    case Dest::Object:
        // Objects open only in the body, so the group closes back into it.
        if (objectOpen_) {
            // A group closed by the end of input has no closing brace, so no source is kept.
            if (!closedByEnd_) object_.source = std::string(input_.substr(closed.groupStart, end - closed.groupStart));
            // After the pop, currentFormat is the enclosing group's format. An object with neither
            // source nor result picture is dropped.
            if (!object_.source.empty() || object_.result) document_.addObject(currentFormat(), std::move(object_));
            object_ = {};
            objectOpen_ = false;
        }
        break;
    case Dest::Numbering:
        // Assigned to the enclosing group's paragraph, so the numbering outlasts the {\pn} group.
        top().paragraph.numbering = numberingRecord(finishedNumbering());
        break;
    case Dest::ListLevel:
        // Levels and lists count only when directly inside their parents, and stray ones are
        // discarded.
        if (parent == Dest::List) finishLevel();
        break;
    case Dest::List:
        if (parent == Dest::ListTable) {
            lists_[listId_] = std::move(listLevels_);
            listLevels_.clear();
            listId_ = 0;
        }
        break;
    case Dest::ListOverride:
        // Records which list each \ls number points to; a later override with the same number
        // replaces it.
        if (parent == Dest::ListOverrideTable) overrides_[overrideIndex_] = overrideListId_;
        break;
    default:
        break;
    }
}

void Reader::controlWord() {
    const std::size_t start = pos_;
    while (pos_ < input_.size() && isAsciiLetter(input_[pos_]) && pos_ - start < kMaxWordLength) ++pos_;
    const std::string_view name = input_.substr(start, pos_ - start);
    bool hasParameter = false;
    bool negative = false;
    long long parameter = 0;
    // A '-' is a sign only before a digit; otherwise it is left for the next token.
    if (pos_ < input_.size() && input_[pos_] == '-' && pos_ + 1 < input_.size() && input_[pos_ + 1] >= '0' && input_[pos_ + 1] <= '9') {
        negative = true;
        ++pos_;
    }
    int digits = 0;
    while (pos_ < input_.size() && input_[pos_] >= '0' && input_[pos_] <= '9') {
        if (digits < kMaxDigits) parameter = parameter * 10 + (input_[pos_] - '0');
        ++digits;
        ++pos_;
        hasParameter = true;
    }
    if (negative) parameter = -parameter;
    parameter = std::clamp<long long>(parameter, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // One space after a word is its delimiter, not text.
    if (pos_ < input_.size() && input_[pos_] == ' ') ++pos_;

    // \bin is handled before the fallback skip and the lookup, so its bytes are never read as text
    // or counted as skipped units.
    if (name == "bin") {
        // Binary data is never text; a picture takes it, everything else steps over it.
        flushBytes();
        // The length is capped at the input left, and a missing or non-positive parameter takes no
        // bytes.
        const std::size_t length = hasParameter ? binaryLength(parameter) : 0;
        if (top().dest == Dest::Picture) picture_.data.append(input_.substr(pos_, length));
        pos_ += length;
        // \bin ends a group's start like text does; after \* it makes the group skipped.
        endGroupStart();
        return;
    }
    if (skipBytes_ > 0) {
        --skipBytes_;
        return;
    }
    // Pending bytes are decoded before this word can change the font or code page.
    flushBytes();
    const auto& table = words();
    const auto found = table.find(name);
    // Both flags are taken and cleared before anything below, since skipGroup or handleWord may
    // read or set them again.
    const bool first = firstWordOfGroup_;
    const bool ignorable = ignorableNext_;
    firstWordOfGroup_ = false;
    ignorableNext_ = false;
    // Unknown words do nothing, but after \* their whole group is skipped.
    if (found == table.end()) {
        if (ignorable) skipGroup();
        return;
    }
    // Destinations start only from a group's first word or a word following \*.
    if (first || ignorable) {
        if (found->second.word == Word::SkipDestination) {
            skipGroup();
            return;
        }
        // Past the nesting cap a group shares its parent's state, so it cannot become a
        // destination of its own: a picture or a table there is stepped over.
        if (overflowing()) {
            // Transparent is not skipped here, since it changes no destination.
            if (found->second.word != Word::Transparent && startsDestination(found->second.word)) {
                skipGroup();
                return;
            }
        } else if (startDestination(found->second.word)) {
            return;
        }
        // A known word after \* that starts no destination here still makes the group skipped.
        if (ignorable) {
            skipGroup();
            return;
        }
    }
    handleWord(found->second, hasParameter, parameter);
}

std::size_t Reader::binaryLength(long long parameter) const {
    if (parameter <= 0) return 0;
    return std::min<std::size_t>(static_cast<std::size_t>(parameter), input_.size() - pos_);
}

bool Reader::endGroupStart() {
    // A group's start decides what it is: a \* not followed by a control word marks the group
    // as one to skip, and text seen first means no later word makes it a picture or a table.
    firstWordOfGroup_ = false;
    // Without a pending \* nothing is skipped and the caller goes on reading.
    if (!ignorableNext_) return false;
    ignorableNext_ = false;
    skipGroup();
    return true;
}

void Reader::controlSymbol(char symbol) {
    if (symbol == '*') {
        // Only a group's opening \* marks it; met later it means nothing, or a group that
        // has already given text would turn into a picture whose source repeats that text.
        if (firstWordOfGroup_) ignorableNext_ = true;
        return;
    }
    // Any other symbol ends the group's start, and after \* the group is skipped.
    if (endGroupStart()) return;
    if (symbol == '\'') {
        // \'4 with one hex digit takes that digit as the byte. With none, nothing is consumed and
        // the following characters are read as text.
        const int high = pos_ < input_.size() ? hexValue(input_[pos_]) : -1;
        const int low = pos_ + 1 < input_.size() ? hexValue(input_[pos_ + 1]) : -1;
        if (high < 0) return;
        pos_ += low < 0 ? 1 : 2;
        const int value = low < 0 ? high : high * 16 + low;
        if (skipBytes_ > 0) {
            --skipBytes_;
            return;
        }
        addByte(static_cast<char>(value));
        return;
    }
    if (skipBytes_ > 0) {
        --skipBytes_;
        return;
    }
    switch (symbol) {
    case '\\':
    case '{':
    // Escaped braces and backslashes join the byte buffer and are decoded with the surrounding
    // bytes.
    case '}': addByte(symbol); break;
    case '~': deliverCharacter(0x00A0); break;
    case '-': deliverCharacter(0x00AD); break;
    case '_': deliverCharacter(0x2011); break;
    case '\t': deliverCharacter('\t'); break;
    // A backslash before a raw line end ends a paragraph in the body and is ignored elsewhere.
    case '\r':
    case '\n':
        flushBytes();
        if (top().dest == Dest::Text) endParagraph();
        break;
    default: break;
    }
}

void Reader::plainText() {
    if (firstWordOfGroup_ || ignorableNext_) {
        while (pos_ < input_.size() && (input_[pos_] == '\r' || input_[pos_] == '\n')) ++pos_;
        if (pos_ >= input_.size() || input_[pos_] == '{' || input_[pos_] == '}' || input_[pos_] == '\\') return;
        if (endGroupStart()) return;
    }
    const Dest dest = top().dest;
    // Picture text is hex. Pairs of digits become bytes, other characters are ignored and an odd
    // digit waits in highNibble_.
    if (dest == Dest::Picture) {
        while (pos_ < input_.size()) {
            const char c = input_[pos_];
            if (c == '{' || c == '}' || c == '\\') break;
            const int value = hexValue(c);
            if (value >= 0) {
                if (skipBytes_ > 0) {
                    --skipBytes_;
                } else if (highNibble_ < 0) {
                    highNibble_ = value;
                } else {
                    picture_.data.push_back(static_cast<char>(highNibble_ * 16 + value));
                    highNibble_ = -1;
                }
            }
            ++pos_;
        }
        return;
    }
    while (pos_ < input_.size()) {
        const char c = input_[pos_];
        if (c == '{' || c == '}' || c == '\\') break;
        ++pos_;
        // Raw CR, LF and NUL are never text: line breaks in RTF are words.
        if (c == '\r' || c == '\n' || c == '\0') continue;
        if (skipBytes_ > 0) {
            --skipBytes_;
            continue;
        }
        // A raw tab is delivered as U+0009 directly rather than through the code page.
        if (c == '\t') {
            deliverCharacter('\t');
            continue;
        }
        addByte(c);
    }
}

void Reader::skipGroup() {
    // Steps over the rest of the current group without reading it; only braces, escapes and
    // binary data matter here.
    int depth = 1;
    while (pos_ < input_.size()) {
        const char c = input_[pos_++];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // Stops before the matching '}', leaving run to close the group, pop its State and
            // finish any destination.
            if (--depth == 0) {
                --pos_;
                return;
            }
        } else if (c == '\\' && pos_ < input_.size()) {
            // \bin data is stepped over by its length, so braces inside binary bytes do not change
            // the depth.
            if (input_.compare(pos_, 3, "bin") == 0) {
                pos_ += 3;
                long long length = 0;
                int digits = 0;
                while (pos_ < input_.size() && input_[pos_] >= '0' && input_[pos_] <= '9') {
                    if (digits++ < kMaxDigits) length = length * 10 + (input_[pos_] - '0');
                    ++pos_;
                }
                if (pos_ < input_.size() && input_[pos_] == ' ') ++pos_;
                pos_ += binaryLength(length);
            } else {
                // The character after any other backslash is stepped over, so \{ and \} do not
                // count as braces.
                ++pos_;
            }
        }
    }
}

// ---------------------------------------------------------------- text

void Reader::addByte(char byte) {
    // A waiting high surrogate becomes U+FFFD before this byte, keeping the output in input order.
    dropLoneSurrogate();
    pendingBytes_.push_back(byte);
}

void Reader::flushBytes() {
    if (pendingBytes_.empty()) return;
    std::string utf8;
    // Decoded with the code page in force now, which is why callers flush before the font or
    // destination changes.
    CodePageDecoder& page = decoder(currentCodePage());
    page.decode(pendingBytes_, utf8);
    page.finish(utf8);
    pendingBytes_.clear();
    deliver(utf8);
}

void Reader::deliverCharacter(char32_t codePoint) {
    // Bytes and a lone surrogate before this character are delivered first, keeping input order.
    flushBytes();
    dropLoneSurrogate();
    std::string utf8;
    codepage::appendUtf8(utf8, codePoint);
    deliver(utf8);
}

void Reader::deliver(std::string_view utf8) {
    State& state = top();
    switch (state.dest) {
    case Dest::Text:
        // A CR or LF character (from \uN or \'xx) is a line break, as it is written back.
        if (utf8.find_first_of("\r\n") != std::string_view::npos) {
            std::string text(utf8);
            std::replace(text.begin(), text.end(), '\r', '\v');
            std::replace(text.begin(), text.end(), '\n', '\v');
            document_.addText(currentFormat(), text);
            return;
        }
        document_.addText(currentFormat(), utf8);
        return;
    case Dest::FontTable:
        for (const char c : utf8) {
            // A ';' ends the entry. The name can arrive in several pieces between words and is
            // gathered in fontName_.
            if (c == ';') {
                finishFontEntry();
            } else {
                fontName_.push_back(c);
            }
        }
        return;
    case Dest::ColorTable:
        for (const char c : utf8) {
            if (c != ';') continue;
            // Components are clamped to 0–255 when the entry ends. \red300 stores 255.
            if (red_ < 0 && green_ < 0 && blue_ < 0) {
                colors_.emplace_back();
            } else {
                colors_.push_back(static_cast<std::uint32_t>(std::clamp(red_, 0, 255)) << 16 |
                                  static_cast<std::uint32_t>(std::clamp(green_, 0, 255)) << 8 |
                                  static_cast<std::uint32_t>(std::clamp(blue_, 0, 255)));
            }
            // Reset so that the next entry starts with no components.
            red_ = green_ = blue_ = -1;
        }
        return;
    case Dest::NumberingBefore: numbering_.numbering.textBefore.append(utf8); return;
    case Dest::NumberingAfter: numbering_.numbering.textAfter.append(utf8); return;
    case Dest::LevelText: level_.text.append(utf8); return;
    case Dest::ObjectClass: object_.className.append(utf8); return;
    // Text in other destinations, such as the list tables or an object group outside its class, is
    // dropped.
    default: return;
    }
}

int Reader::currentCodePage() {
    const State& state = top();
    int fontId = state.chars.fontId;
    // A font's name is decoded with that entry's own \cpg, or else its charset, not the current
    // text font.
    if (state.dest == Dest::FontTable) {
        if (fontEntry_.codePage > 0) return fontEntry_.codePage;
        return codePageOfCharset(fontEntry_.font.charset, documentCodePage_);
    }
    if (state.dest == Dest::NumberingBefore || state.dest == Dest::NumberingAfter) {
        // Marker text uses the \pnf font when one was given.
        if (numbering_.fontId >= 0) fontId = numbering_.fontId;
    }
    const FontEntry* font = findFont(fontId);
    // With no matching or default font in the table, the document code page applies.
    if (!font) return documentCodePage_;
    if (font->codePage > 0) return font->codePage;
    return codePageOfCharset(font->font->charset, documentCodePage_);
}

// A \uN unit: a high surrogate waits for the low one that must come next; a surrogate
// without its partner becomes U+FFFD.
void Reader::deliverUnit(char16_t unit) {
    // A low surrogate after a high one joins it: D83D then DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    if (unit >= 0xDC00 && unit < 0xE000 && highSurrogate_) {
        const char32_t codePoint = 0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
        highSurrogate_ = 0;
        deliverCharacter(codePoint);
        return;
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
        flushBytes();
        // A second high surrogate replaces the first, which becomes U+FFFD.
        dropLoneSurrogate();
        highSurrogate_ = unit;
        return;
    }
    // A low surrogate with no high before it becomes U+FFFD.
    deliverCharacter(unit >= 0xDC00 && unit < 0xE000 ? 0xFFFD : unit);
}

void Reader::dropLoneSurrogate() {
    if (!highSurrogate_) return;
    highSurrogate_ = 0;
    deliverCharacter(0xFFFD);
}

CodePageDecoder& Reader::decoder(int codePage) {
    auto& slot = decoders_[codePage];
    // One decoder per code page, made on first use and kept for the rest of the input.
    if (!slot) slot = std::make_unique<CodePageDecoder>(codePage);
    return *slot;
}

// The font table's entry for a font number; the default font stands in for a missing one.
const FontEntry* Reader::findFont(int fontId) const {
    // A negative number means the default font. An unknown number falls back to the default, and
    // with neither there is no entry.
    auto found = fonts_.find(fontId < 0 ? defaultFontId_ : fontId);
    if (found == fonts_.end()) found = fonts_.find(defaultFontId_);
    return found == fonts_.end() ? nullptr : &found->second;
}

Shared<Font> Reader::resolveFont(int fontId) const {
    const FontEntry* font = findFont(fontId);
    // Without any table entry, runs share the default Shared<Font> record.
    return font ? font->font : Shared<Font>();
}

const CharFormat& Reader::currentFormat() {
    if (!formatDirty_) return format_;
    const CharState& chars = top().chars;
    format_ = chars.format;
    format_.font = resolveFont(chars.fontId);
    format_.color.reset();
    // A colour index beyond the table gives automatic colour.
    if (chars.colorIndex >= 0 && static_cast<std::size_t>(chars.colorIndex) < colors_.size()) format_.color = colors_[chars.colorIndex];
    format_.highlight.reset();
    // Highlight index 0 means none, unlike \cf0, which takes the table's first entry.
    if (chars.highlightIndex > 0 && static_cast<std::size_t>(chars.highlightIndex) < colors_.size()) format_.highlight = colors_[chars.highlightIndex];
    formatDirty_ = false;
    return format_;
}

// ---------------------------------------------------------------- structure

// The words that make a group a destination of its own when they open it.
bool startsDestination(Word word) {
    // Only used past the nesting cap, to step over groups that would otherwise have become
    // destinations.
    switch (word) {
    case Word::FontTable:
    case Word::ColorTable:
    case Word::Pict:
    case Word::Object:
    case Word::ObjectClass:
    case Word::Result:
    case Word::Pn:
    case Word::PnTextBefore:
    case Word::PnTextAfter:
    case Word::ListTable:
    case Word::List:
    case Word::ListLevel:
    case Word::LevelText:
    case Word::ListOverrideTable:
    case Word::ListOverride:
    case Word::NestTableProps:
    case Word::Transparent: return true;
    default: return false;
    }
}

bool Reader::startDestination(Word word) {
    State& state = top();
    const Dest dest = state.dest;
    // Tables and body groups start only in the body: what a picture, an object or a table
    // holds must not reach outside it, or a group kept verbatim would read differently when
    // written back.
    if (dest == Dest::Picture) {
        skipGroup();
        return true;
    }
    const bool body = dest == Dest::Text;
    switch (word) {
    case Word::FontTable:
    case Word::ColorTable:
    case Word::ListTable:
    case Word::ListOverrideTable:
    case Word::NestTableProps:
        // Tables are read only in the body, so a table word inside a picture, object or list skips
        // its group.
        if (!body) {
            skipGroup();
            return true;
        }
        break;
    case Word::Transparent:
        // Transparent groups keep the body's destination. Elsewhere false sends the word on, so
        // its group's text goes where its parent's does.
        return body || dest == Dest::ObjectResult;
    default:
        break;
    }
    switch (word) {
    case Word::FontTable:
        state.dest = Dest::FontTable;
        return true;
    case Word::ColorTable:
        state.dest = Dest::ColorTable;
        // A second colour table replaces the first.
        colors_.clear();
        red_ = green_ = blue_ = -1;
        return true;
    case Word::Pict:
        // Pictures are kept only in the body and as an object's result picture.
        if (dest != Dest::Text && dest != Dest::ObjectResult) {
            skipGroup();
            return true;
        }
        state.dest = Dest::Picture;
        picture_ = {};
        highNibble_ = -1;
        pictureOpen_ = true;
        return true;
    case Word::Object:
        // One object at a time: an object inside another is skipped.
        if (dest != Dest::Text || objectOpen_) {
            skipGroup();
            return true;
        }
        state.dest = Dest::Object;
        object_ = {};
        objectOpen_ = true;
        return true;
    case Word::ObjectClass:
        // False when out of place: the word is then handled as an ordinary word, or its group
        // skipped after \*.
        if (dest != Dest::Object) return false;
        state.dest = Dest::ObjectClass;
        return true;
    case Word::Result:
        if (dest != Dest::Object) return false;
        state.dest = Dest::ObjectResult;
        return true;
    case Word::Pn:
        if (dest != Dest::Text) {
            skipGroup();
            return true;
        }
        state.dest = Dest::Numbering;
        numbering_ = {};
        return true;
    case Word::PnTextBefore:
    case Word::PnTextAfter:
        if (dest != Dest::Numbering) {
            skipGroup();
            return true;
        }
        state.dest = word == Word::PnTextBefore ? Dest::NumberingBefore : Dest::NumberingAfter;
        return true;
    case Word::ListTable:
        state.dest = Dest::ListTable;
        return true;
    case Word::List:
        if (dest != Dest::ListTable) return false;
        state.dest = Dest::List;
        listLevels_.clear();
        listId_ = 0;
        return true;
    case Word::ListLevel:
        if (dest != Dest::List) return false;
        state.dest = Dest::ListLevel;
        level_ = {};
        return true;
    case Word::LevelText:
        if (dest != Dest::ListLevel) return false;
        state.dest = Dest::LevelText;
        level_.text.clear();
        return true;
    case Word::ListOverrideTable:
        state.dest = Dest::ListOverrideTable;
        return true;
    case Word::ListOverride:
        if (dest != Dest::ListOverrideTable) return false;
        state.dest = Dest::ListOverride;
        // Both are reset so an override lacking \listid or \ls maps 0 to 0.
        overrideListId_ = overrideIndex_ = 0;
        return true;
    case Word::NestTableProps:
        state.dest = Dest::NestedTableProps;
        return true;
    case Word::Transparent:
        return true;
    default:
        return false;
    }
}

void Reader::handleWord(const WordInfo& info, bool hasParameter, long long value) {
    State& state = top();
    // Already within int range, since controlWord clamps it.
    const int parameter = static_cast<int>(value);
    // \b and \b1 turn a toggle on, and \b0 turns it off.
    const bool on = !hasParameter || parameter != 0;
    CharState& chars = state.chars;
    ParagraphFormat& paragraph = state.paragraph;
    const Dest dest = state.dest;

    const bool body = dest == Dest::Text;
    switch (info.word) {
    case Word::Ansi:
    case Word::Mac:
    case Word::Pc:
    case Word::Pca:
    case Word::AnsiCodePage:
    case Word::DefaultFont:
        // Document-level words count only in the body, so none inside a table or picture can
        // change the code page or default font.
        if (!body) return;
        break;
    default: break;
    }
    switch (info.word) {
    case Word::Ansi: documentCodePage_ = 1252; return;
    case Word::Mac: documentCodePage_ = 10000; return;
    case Word::Pc: documentCodePage_ = 437; return;
    case Word::Pca: documentCodePage_ = 850; return;
    case Word::AnsiCodePage:
        // Out-of-range \ansicpg values are ignored and keep the previous page.
        if (parameter > 0 && parameter < 65536) documentCodePage_ = parameter;
        return;
    case Word::DefaultFont:
        defaultFontId_ = parameter;
        formatDirty_ = true;
        return;
    case Word::UnicodeSkip:
        state.unicodeSkip = std::clamp(parameter, 0, 10);
        return;
    case Word::Unicode:
        deliverUnit(static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter));
        skipBytes_ = state.unicodeSkip;
        return;
    default: break;
    }

    if (dest == Dest::FontTable) {
        switch (info.word) {
        case Word::Font:
            // A new \f in the table finishes the previous entry even when no ';' came.
            if (fontEntryId_ >= 0) finishFontEntry();
            fontEntryId_ = parameter;
            fontEntryDepth_ = stack_.size();
            fontEntry_ = {};
            // A table entry without \fcharset has charset 0. Font's default of 1 shows only in the
            // default record used when no entry resolves.
            fontEntry_.font.charset = 0;
            return;
        case Word::FontCharset: fontEntry_.font.charset = std::clamp(parameter, 0, 255); return;
        case Word::FontPitch: fontEntry_.font.pitch = std::clamp(parameter, 0, 2); return;
        case Word::FontCodePage: fontEntry_.codePage = std::clamp(parameter, 0, 65535); return;
        case Word::FontNil: fontEntry_.font.family = 0; return;
        case Word::FontRoman: fontEntry_.font.family = 1; return;
        case Word::FontSwiss: fontEntry_.font.family = 2; return;
        case Word::FontModern: fontEntry_.font.family = 3; return;
        case Word::FontScript: fontEntry_.font.family = 4; return;
        case Word::FontDecor: fontEntry_.font.family = 5; return;
        case Word::FontTech: fontEntry_.font.family = 6; return;
        case Word::FontBidi: fontEntry_.font.family = 7; return;
        default: return;
        }
    }
    if (dest == Dest::ColorTable) {
        if (info.word == Word::Red) red_ = parameter;
        if (info.word == Word::Green) green_ = parameter;
        if (info.word == Word::Blue) blue_ = parameter;
        return;
    }
    if (dest == Dest::Picture) {
        switch (info.word) {
        case Word::PngBlip: picture_.format = PictureFormat::Png; return;
        case Word::JpegBlip: picture_.format = PictureFormat::Jpeg; return;
        case Word::DibBitmap: picture_.format = PictureFormat::Dib; return;
        case Word::WindowsMetafile: picture_.format = PictureFormat::Wmf; return;
        case Word::EmfBlip: picture_.format = PictureFormat::Emf; return;
        case Word::OtherPicture: picture_.format = PictureFormat::Other; return;
        case Word::PicWidth: picture_.width = parameter; return;
        case Word::PicHeight: picture_.height = parameter; return;
        case Word::PicGoalWidth: picture_.goalWidth = parameter; return;
        case Word::PicGoalHeight: picture_.goalHeight = parameter; return;
        case Word::PicScaleX: picture_.scaleX = parameter; return;
        case Word::PicScaleY: picture_.scaleY = parameter; return;
        default: return;
        }
    }
    if (dest == Dest::Object) {
        if (info.word == Word::ObjectWidth) object_.width = parameter;
        if (info.word == Word::ObjectHeight) object_.height = parameter;
        return;
    }
    if (dest == Dest::Numbering) {
        switch (info.word) {
        case Word::PnBullet: numbering_.bullet = true; return;
        case Word::PnBody:
        case Word::PnLevel: numbering_.body = true; return;
        case Word::PnContinue: numbering_.continued = true; return;
        case Word::PnDecimal: numbering_.bodyStyle = NumberStyle::Arabic; return;
        case Word::PnLowerLetter: numbering_.bodyStyle = NumberStyle::LowerLetter; return;
        case Word::PnUpperLetter: numbering_.bodyStyle = NumberStyle::UpperLetter; return;
        case Word::PnLowerRoman: numbering_.bodyStyle = NumberStyle::LowerRoman; return;
        case Word::PnUpperRoman: numbering_.bodyStyle = NumberStyle::UpperRoman; return;
        case Word::PnStart: numbering_.numbering.start = parameter; return;
        case Word::PnIndent: numbering_.numbering.indent = parameter; return;
        case Word::PnFont: numbering_.fontId = parameter; return;
        default: return;
        }
    }
    if (dest == Dest::ListLevel) {
        if (info.word == Word::LevelFormat) level_.format = parameter;
        if (info.word == Word::LevelStart) level_.start = parameter;
        if (info.word == Word::Font) level_.fontId = parameter;
        return;
    }
    if (dest == Dest::List) {
        if (info.word == Word::ListId) listId_ = parameter;
        return;
    }
    if (dest == Dest::ListOverride) {
        if (info.word == Word::ListId) overrideListId_ = parameter;
        if (info.word == Word::ListOverrideIndex) overrideIndex_ = parameter;
        return;
    }
    if (dest == Dest::NestedTableProps) {
        if (info.word == Word::NestRow) endRow();
        return;
    }
    // Below here words act only in the body or in an object's result group.
    if (!body && dest != Dest::ObjectResult) return;

    switch (info.word) {
    case Word::Par:
        // In an object's result, \par ends no paragraph, since its text is not body text.
        if (body) endParagraph();
        return;
    case Word::Sect:
    case Word::Page:
        // \sect and \page end a paragraph only when it has runs, so they add no empty paragraphs.
        if (body && !document_.openParagraphEmpty()) endParagraph();
        return;
    case Word::Line: deliverCharacter(0x000B); return;
    case Word::Tab:
    case Word::Cell:
    // Table cells become tabs, and a row end drops the last cell's tab before ending the
    // paragraph.
    case Word::NestCell: deliverCharacter('\t'); return;
    case Word::Row:
    case Word::NestRow:
        if (body) endRow();
        return;
    case Word::Character: deliverCharacter(info.character); return;
    case Word::Pard:
        // \pard resets the whole paragraph, numbering and tabs included, along with the list
        // override and level.
        paragraph = {};
        state.listOverride = 0;
        state.listLevel = 0;
        return;
    case Word::AlignLeft: paragraph.alignment = Alignment::Left; return;
    case Word::AlignRight: paragraph.alignment = Alignment::Right; return;
    case Word::AlignCenter: paragraph.alignment = Alignment::Center; return;
    case Word::AlignJustify: paragraph.alignment = Alignment::Justify; return;
    case Word::FirstIndent: paragraph.firstIndent = parameter; return;
    case Word::LeftIndent: paragraph.leftIndent = parameter; return;
    case Word::RightIndent: paragraph.rightIndent = parameter; return;
    case Word::SpaceBefore: paragraph.spaceBefore = parameter; return;
    case Word::SpaceAfter: paragraph.spaceAfter = parameter; return;
    case Word::LineSpacing: paragraph.lineSpacing = parameter; return;
    case Word::LineMultiple: paragraph.lineSpacingMultiple = on; return;
    case Word::TabCenter: state.pendingTab.kind = TabKind::Center; return;
    case Word::TabRight: state.pendingTab.kind = TabKind::Right; return;
    case Word::TabDecimal: state.pendingTab.kind = TabKind::Decimal; return;
    case Word::LeaderDots: state.pendingTab.leader = TabLeader::Dots; return;
    case Word::LeaderHyphens: state.pendingTab.leader = TabLeader::Hyphens; return;
    case Word::LeaderUnderline: state.pendingTab.leader = TabLeader::Underline; return;
    case Word::LeaderThick: state.pendingTab.leader = TabLeader::Thick; return;
    case Word::LeaderEquals: state.pendingTab.leader = TabLeader::Equals; return;
    case Word::TabPosition:
    case Word::BarTab:
        // Kind and leader words set the pending tab, and \tx or \tb places it.
        if (info.word == Word::BarTab) state.pendingTab.kind = TabKind::Bar;
        state.pendingTab.position = parameter;
        // Stops past kMaxTabStops are read but not kept.
        if (paragraph.tabs.size() < kMaxTabStops) paragraph.tabs.push_back(state.pendingTab);
        state.pendingTab = {};
        return;
    case Word::ListOverrideIndex: state.listOverride = parameter; return;
    case Word::ListLevelIndex: state.listLevel = std::clamp(parameter, 0, 8); return;
    case Word::Plain:
        // \plain resets the font to the default and clears both colours.
        chars = {};
        formatDirty_ = true;
        return;
    case Word::Font: chars.fontId = parameter; break;
    // \fs is in half points: \fs24 gives 240 twips. Without a parameter the size returns to 240.
    case Word::Size: chars.format.size = hasParameter ? std::clamp(parameter, 0, 32767) * 10 : 240; break;
    case Word::Bold: chars.format.bold = on; break;
    case Word::Italic: chars.format.italic = on; break;
    case Word::Underline: chars.format.underline = on; break;
    case Word::UnderlineOn: chars.format.underline = true; break;
    case Word::UnderlineNone: chars.format.underline = false; break;
    case Word::Strike: chars.format.strikeout = on; break;
    case Word::Protect: chars.format.protectedText = on; break;
    case Word::Hidden: chars.format.hidden = on; break;
    case Word::Super: chars.format.offset = VerticalOffset::Superscript; break;
    case Word::Sub: chars.format.offset = VerticalOffset::Subscript; break;
    case Word::NoSuperSub: chars.format.offset = VerticalOffset::None; break;
    case Word::Up: chars.format.offset = parameter != 0 || !hasParameter ? VerticalOffset::Superscript : VerticalOffset::None; break;
    case Word::Down: chars.format.offset = parameter != 0 || !hasParameter ? VerticalOffset::Subscript : VerticalOffset::None; break;
    case Word::Color: chars.colorIndex = parameter; break;
    // \highlight and \cb without a parameter mean no highlight.
    case Word::Highlight: chars.highlightIndex = hasParameter ? parameter : -1; break;
    case Word::Caps: chars.format.allCaps = on; break;
    // Paragraph and other words return before this, so only character words mark the cached format
    // dirty.
    default: return;
    }
    formatDirty_ = true;
}

ParagraphFormat Reader::paragraphFormatOf(const State& state) const {
    ParagraphFormat format = state.paragraph;
    // An old-style {\pn} numbering wins over \ls. \ls is looked up only while no numbering is set.
    if (format.numbering->style == NumberStyle::None && state.listOverride > 0) {
        format.numbering = listNumbering(state.listOverride, state.listLevel);
    }
    return format;
}

void Reader::endParagraph() {
    // A waiting high surrogate is delivered as U+FFFD inside the paragraph it belongs to.
    dropLoneSurrogate();
    document_.endParagraph(paragraphFormatOf(top()));
    // Hands on only once batchBytes of input have passed since the last hand-off, and marks the
    // last paragraph as ended because every paragraph in the batch has its mark.
    if (sink_ && pos_ - batchStart_ >= batchBytes_) {
        document_.setLastParagraphEnded(true);
        (*sink_)(document_);
        // Formats survive the drop, so the cached format_ and interned indexes stay valid for the
        // rest of the input.
        document_.dropEndedParagraphs();
        batchStart_ = pos_;
    }
}

void Reader::endRow() {
    // The last cell's \cell added a tab that the row end does not keep.
    document_.removeTrailingCharacter('\t');
    endParagraph();
}

void Reader::finishPicture(std::size_t groupStart, Dest parentDest) {
    // Only the group that opened the picture finishes it.
    if (!pictureOpen_) return;
    pictureOpen_ = false;
    const std::size_t end = std::min(pos_, input_.size());
    // The source runs from '{' to '}', both included.
    if (!closedByEnd_) picture_.source = std::string(input_.substr(groupStart, end - groupStart));
    highNibble_ = -1;
    // A picture left open at the end, of a kind that is only kept as its group, has nothing to
    // write back: it is dropped here rather than lost at the first save.
    if (picture_.source.empty() && picture_.format == PictureFormat::Other) {
        picture_ = {};
        return;
    }
    if (parentDest == Dest::ObjectResult) {
        // An object keeps only its first result picture.
        if (!object_.result) object_.result = std::move(picture_);
    } else if (parentDest == Dest::Text) {
        document_.addPicture(currentFormat(), std::move(picture_));
    }
    picture_ = {};
}

Numbering Reader::finishedNumbering() const {
    Numbering numbering = numbering_.numbering;
    if (numbering_.continued) {
        // \pnlvlcont gives no numbering.
        numbering.style = NumberStyle::None;
    } else if (numbering_.bullet) {
        numbering.style = NumberStyle::Bullet;
    } else if (numbering_.body) {
        numbering.style = numbering_.bodyStyle;
    }
    // With no style the numbering is dropped entirely, and its text and start with it.
    if (numbering.style == NumberStyle::None) return {};
    if (numbering_.fontId >= 0) numbering.font = resolveFont(numbering_.fontId);
    return numbering;
}

// Every paragraph of an old-style list carries its own numbering group: alike ones in a row
// share one record, so the list's paragraphs share one format.
Shared<Numbering> Reader::numberingRecord(Numbering numbering) {
    // Compares by value: equal numberings in a row keep one record, so their paragraphs intern as
    // one format. An equal one after a different numbering gets a new record.
    if (!(*lastNumbering_ == numbering)) lastNumbering_ = std::move(numbering);
    return lastNumbering_;
}

void Reader::finishFontEntry() {
    // Text ended by ';' with no \f before it is dropped.
    if (fontEntryId_ < 0) {
        fontName_.clear();
        return;
    }
    fontEntry_.font.name = trimmed(fontName_);
    // A later entry with the same number replaces the earlier one.
    fonts_[fontEntryId_] = {std::move(fontEntry_.font), fontEntry_.codePage};
    fontEntry_ = {};
    fontName_.clear();
    fontEntryId_ = -1;
    // Runs already read keep their font record, and text read from now on resolves through the
    // updated table.
    formatDirty_ = true;
}

void Reader::finishLevel() {
    // Levels are numbered by their order in the list, which is what \ilvl indexes.
    listLevels_.push_back(levelNumbering(level_));
    level_ = {};
}

Shared<Numbering> Reader::listNumbering(int listOverride, int level) const {
    const auto override = overrides_.find(listOverride);
    // Any missing link, whether override, list or level, gives the default record, which has no
    // numbering.
    if (override == overrides_.end()) return {};
    const auto list = lists_.find(override->second);
    if (list == lists_.end() || static_cast<std::size_t>(level) >= list->second.size()) return {};
    return list->second[static_cast<std::size_t>(level)];
}

Numbering Reader::levelNumbering(const ListLevelBuild& build) const {
    Numbering numbering;
    numbering.style = styleOfLevelFormat(build.format);
    // Format 255 gives the default numbering, with no style and no text.
    if (numbering.style == NumberStyle::None) return {};
    numbering.start = build.start;
    if (build.fontId >= 0) numbering.font = resolveFont(build.fontId);
    // The level text: its first character is its length, then the text, where characters
    // 0 to 8 stand for the numbers of the levels.
    std::u32string text;
    std::size_t pos = 0;
    while (pos < build.text.size()) text.push_back(codepage::decodeUtf8(build.text, pos));
    // The level text is closed by ';', which is not part of it.
    if (!text.empty() && text.back() == U';') text.pop_back();
    if (!text.empty()) {
        // The first character is the count: text holding U+0002, U+0000 and '.' keeps U+0000 and
        // '.'. The count is capped at what follows.
        const std::size_t length = std::min<std::size_t>(text[0], text.size() - 1);
        text = text.substr(1, length);
    }
    std::string before;
    std::string after;
    // A bullet's whole level text is its marker.
    if (numbering.style == NumberStyle::Bullet) {
        for (const char32_t c : text) codepage::appendUtf8(before, c);
    } else {
        // Placeholders are characters below 9. The text before the first is kept, and so is the
        // text after the last. Anything between two placeholders is dropped.
        const auto first = std::find_if(text.begin(), text.end(), [](char32_t c) { return c < 9; });
        const auto last = std::find_if(text.rbegin(), text.rend(), [](char32_t c) { return c < 9; });
        for (auto it = text.begin(); it != first; ++it) codepage::appendUtf8(before, *it);
        if (last != text.rend()) {
            for (auto it = last.base(); it != text.end(); ++it) codepage::appendUtf8(after, *it);
        }
    }
    numbering.textBefore = std::move(before);
    numbering.textAfter = std::move(after);
    return numbering;
}

void Reader::finish() {
    // The last paragraph takes the format in force at the end whether or not a mark ends it; an
    // empty one after a mark counts only when its format is its own.
    const ParagraphFormat last = paragraphFormatOf(lastState_);
    const ParagraphFormat* before = document_.lastEndedFormat();
    // A document ending "...\par}" with the same format gets no extra paragraph. A \pard\qc after
    // the last \par adds an empty, unended centred paragraph.
    if (!document_.openParagraphEmpty() || (before && *before != last)) {
        document_.endParagraph(last);
        document_.setLastParagraphEnded(false);
    } else {
        // With no paragraph at all, the document reads as not ended.
        document_.setLastParagraphEnded(before != nullptr);
    }
}

}  // namespace

// Checks only the first five bytes, so "{\rtf" followed by anything passes.
bool looksLikeRtf(std::string_view bytes) { return bytes.substr(0, 5) == "{\\rtf"; }

Document readRtf(std::string_view bytes) {
    // Throws FormatError above kMaxInputBytes, so offsets and counts fit 32 bits.
    if (bytes.size() > kMaxInputBytes) throw FormatError("RTF too large");
    return Reader(bytes, nullptr, 0).run();
}

void readRtf(std::string_view bytes, const ParagraphSink& sink, std::size_t batchBytes) {
    if (bytes.size() > kMaxInputBytes) throw FormatError("RTF too large");
    // What run returns is the last batch, handed to the sink even when it holds no paragraphs.
    sink(Reader(bytes, &sink, batchBytes).run());
}

}  // namespace rtf
