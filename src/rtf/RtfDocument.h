#pragma once
// The neutral document the RTF and plain-text codecs read into and write from: what the
// rich-edit window keeps of a text. Lengths are twips (1/20 point) as the format records
// hold them; indents keep RTF's meaning (first-line indent relative to the left indent).
//
// Memory stays linear in the input whatever its shape: every distinct character and paragraph
// format is one record in the document's tables, which runs and paragraphs name by index; a
// font and a numbering are shared records (Shared), so a long font name or bullet text is held
// once however many runs or paragraphs use it; the text of all runs is one UTF-8 buffer. A
// paragraph costs 8 bytes and a run 16, plus its text.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rtf {

// An immutable record shared by reference: copying one copies a pointer. Compares by value
// (the same record is equal at once). Made implicitly from a value of its type.
template <class T>
class Shared {
public:
    Shared() : record_(defaultRecord()) {}
    Shared(T value) : record_(std::make_shared<const T>(std::move(value))) {}  // NOLINT: implicit by design

    const T& operator*() const { return *record_; }
    const T* operator->() const { return record_.get(); }
    bool sameRecord(const Shared& other) const { return record_ == other.record_; }
    bool operator==(const Shared& other) const { return sameRecord(other) || *record_ == *other.record_; }

private:
    static const std::shared_ptr<const T>& defaultRecord() {
        static const std::shared_ptr<const T> record = std::make_shared<const T>();
        return record;
    }
    std::shared_ptr<const T> record_;
};

struct Font {
    std::string name;  // UTF-8
    int charset = 1;   // the font charset byte; 1 = the default set, 204 = Cyrillic
    int pitch = 0;     // 0 default, 1 fixed, 2 variable
    int family = 0;    // 0 nil, 1 roman, 2 swiss, 3 modern, 4 script, 5 decor, 6 tech, 7 bidi

    bool operator==(const Font&) const = default;
};

enum class VerticalOffset { None, Superscript, Subscript };

struct CharFormat {
    Shared<Font> font;  // the font table's record, shared by every format that uses it
    int size = 240;     // twips
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool protectedText = false;
    bool hidden = false;
    VerticalOffset offset = VerticalOffset::None;
    std::optional<std::uint32_t> color;  // 0xRRGGBB; none = automatic (window text)
    std::optional<std::uint32_t> highlight;  // 0xRRGGBB behind the text; none = no highlight
    bool allCaps = false;

    bool operator==(const CharFormat&) const = default;
};

enum class Alignment { Left, Right, Center, Justify };
enum class TabKind { Left, Center, Right, Decimal, Bar };
enum class TabLeader { None, Dots, Hyphens, Underline, Thick, Equals };

struct TabStop {
    int position = 0;  // twips
    TabKind kind = TabKind::Left;
    TabLeader leader = TabLeader::None;

    bool operator==(const TabStop&) const = default;
};

// Numbering codes as the window's paragraph record has them.
enum class NumberStyle { None = 0, Bullet = 1, Arabic = 2, LowerLetter = 3, UpperLetter = 4, LowerRoman = 5, UpperRoman = 6 };

struct Numbering {
    NumberStyle style = NumberStyle::None;
    int start = 1;
    int indent = 0;          // twips from the marker to the text
    std::string textBefore;  // UTF-8; the bullet character itself for bullets
    std::string textAfter;
    std::optional<Shared<Font>> font;  // the marker's font when it has its own

    bool operator==(const Numbering&) const = default;
};

inline constexpr std::size_t kMaxTabStops = 32;

struct ParagraphFormat {
    Alignment alignment = Alignment::Left;
    int firstIndent = 0;  // twips, relative to the left indent (negative: hanging)
    int leftIndent = 0;
    int rightIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    // RTF's line spacing: 0 single; positive "at least" (or a multiple of 240 per line when
    // lineSpacingMultiple); negative "exactly".
    int lineSpacing = 0;
    bool lineSpacingMultiple = false;
    std::vector<TabStop> tabs;  // at most kMaxTabStops, ascending as read
    Shared<Numbering> numbering;  // shared by the paragraphs of one list

    bool operator==(const ParagraphFormat&) const = default;
};

enum class PictureFormat { Png, Jpeg, Dib, Wmf, Emf, Other };

struct Picture {
    PictureFormat format = PictureFormat::Png;
    std::string data;  // the picture's bytes (for Dib the bitmap info header onwards)
    int width = 0;     // \picw, \pich: pixels, or 0.01 mm for metafiles
    int height = 0;
    int goalWidth = 0;  // twips; 0 = not given
    int goalHeight = 0;
    int scaleX = 100;  // percent
    int scaleY = 100;
    // The picture's group exactly as read, written back unchanged; empty for a new picture.
    std::string source;

    bool operator==(const Picture&) const = default;
};

// An embedded object, kept byte for byte; the result picture is what shows in the text.
struct Object {
    std::string source;  // the whole {\object ...} group
    std::string className;
    int width = 0;  // twips
    int height = 0;
    std::optional<Picture> result;

    bool operator==(const Object&) const = default;
};

// One run of a paragraph: text in one format, or a picture or an embedded object shown in
// that format's place. Read it through the document (Document::format, text, picture, object).
struct Run {
    enum class Kind : std::uint8_t { Text, Picture, Object };
    Kind kind = Kind::Text;
    std::uint32_t format = 0;  // index of its character format in the document
    std::uint32_t start = 0;   // text: where its UTF-8 starts in the document's text; else the
                               // index of its picture or object
    std::uint32_t length = 0;  // text: its UTF-8 bytes (a tab is U+0009, a line break U+000B)
};

// Each distinct format once, by index. Formats are told apart by value, with fonts and
// numberings taken by record: the reader hands one record per font or list, and a long name
// is never hashed or compared per run. The index is an open-addressing table of 4-byte slots.
template <class Format>
class FormatTable {
public:
    std::uint32_t intern(const Format& format);
    const Format& operator[](std::uint32_t index) const { return records_[index]; }

private:
    static std::size_t hash(const Format& format);
    static bool same(const Format& a, const Format& b);
    void grow();

    std::deque<Format> records_;
    std::vector<std::uint32_t> slots_;  // index + 1; 0 is free
};

// The paragraphs of a document, each a paragraph format and a sequence of runs. Built by
// appending runs to the open paragraph and ending it; read by paragraph index.
class Document {
public:
    using Runs = std::deque<Run>;
    class RunRange {
    public:
        RunRange(Runs::const_iterator begin, Runs::const_iterator end) : begin_(begin), end_(end) {}
        Runs::const_iterator begin() const { return begin_; }
        Runs::const_iterator end() const { return end_; }
        std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
        bool empty() const { return begin_ == end_; }
        const Run& operator[](std::size_t index) const { return begin_[static_cast<std::ptrdiff_t>(index)]; }

    private:
        Runs::const_iterator begin_;
        Runs::const_iterator end_;
    };

    // --- reading
    std::size_t paragraphCount() const { return paragraphs_.size(); }
    const ParagraphFormat& paragraphFormat(std::size_t paragraph) const { return paragraphFormats_[paragraphs_[paragraph].format]; }
    RunRange runs(std::size_t paragraph) const;
    const CharFormat& format(const Run& run) const { return charFormats_[run.format]; }
    // The run's text; empty for a picture or an object.
    std::string_view text(const Run& run) const;
    const Picture* picture(const Run& run) const { return run.kind == Run::Kind::Picture ? &pictures_[run.start] : nullptr; }
    const Object* object(const Run& run) const { return run.kind == Run::Kind::Object ? &objects_[run.start] : nullptr; }
    // The UTF-8 text of a paragraph's text runs (tabs and line breaks included).
    std::string paragraphText(std::size_t paragraph) const;
    // True when the last paragraph ends with a paragraph mark; false when its text just stops
    // (a selection that ends inside a paragraph, a plain text without a final line end).
    bool lastParagraphEnded() const { return lastParagraphEnded_; }

    // --- building: runs join the open paragraph until endParagraph closes it.
    // Text in the format of the run before joins that run.
    void addText(const CharFormat& format, std::string_view utf8);
    void addPicture(const CharFormat& format, Picture picture);
    void addObject(const CharFormat& format, Object object);
    // Takes `c` off the end of the open paragraph when its last run is text ending with it.
    void removeTrailingCharacter(char c);
    bool openParagraphEmpty() const { return runs_.size() == openRunsStart(); }
    void endParagraph(const ParagraphFormat& format);
    void setLastParagraphEnded(bool ended) { lastParagraphEnded_ = ended; }
    // The format of the last paragraph ended, dropped or not; null before the first.
    const ParagraphFormat* lastEndedFormat() const { return lastEndedFormat_ == 0 ? nullptr : &paragraphFormats_[lastEndedFormat_ - 1]; }

    // --- handing on: once a reader has handed the ended paragraphs on, they go with their runs,
    // text, pictures and objects. The formats stay, so format indexes and references to
    // formats mean the same before and after. The open paragraph must be empty.
    void dropEndedParagraphs();

    // Equal when every paragraph's format, runs, text and pictures are equal, whatever records
    // hold them.
    bool operator==(const Document& other) const;

private:
    struct ParagraphEntry {
        std::uint32_t format = 0;
        std::uint32_t runsEnd = 0;  // its runs end here; they start where the one before ends
    };
    std::size_t openRunsStart() const { return paragraphs_.empty() ? 0 : paragraphs_.back().runsEnd; }
    void addRun(Run run);

    std::deque<ParagraphEntry> paragraphs_;
    Runs runs_;
    std::string text_;
    FormatTable<CharFormat> charFormats_;
    FormatTable<ParagraphFormat> paragraphFormats_;
    std::deque<Picture> pictures_;
    std::deque<Object> objects_;
    bool lastParagraphEnded_ = false;
    std::uint32_t lastEndedFormat_ = 0;  // index + 1; 0 before the first paragraph ends
};

// Inputs longer than this are refused: run offsets are 32-bit, and the text of an input this
// long stays within them.
inline constexpr std::size_t kMaxInputBytes = std::size_t{1} << 30;

}  // namespace rtf
