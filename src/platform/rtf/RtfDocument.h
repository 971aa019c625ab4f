#pragma once
// The neutral document the RTF and plain-text codecs read into and write from: what the
// rich-edit window keeps of a text. Lengths are twips (1/20 point) as the format records
// hold them; indents keep RTF's meaning (first-line indent relative to the left indent).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rtf {

struct Font {
    std::string name;  // UTF-8
    int charset = 1;   // the font charset byte; 1 = the default set, 204 = Cyrillic
    int pitch = 0;     // 0 default, 1 fixed, 2 variable
    int family = 0;    // 0 nil, 1 roman, 2 swiss, 3 modern, 4 script, 5 decor, 6 tech, 7 bidi

    bool operator==(const Font&) const = default;
};

enum class VerticalOffset { None, Superscript, Subscript };

struct CharFormat {
    Font font;
    int size = 240;  // twips
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool protectedText = false;
    bool hidden = false;
    VerticalOffset offset = VerticalOffset::None;
    std::optional<std::uint32_t> color;  // 0xRRGGBB; none = automatic (window text)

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
    std::optional<Font> font;  // the marker's font when it has its own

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
    Numbering numbering;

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

// A run of text in one format. Text is UTF-8; a tab is U+0009, a line break (\line) U+000B.
struct Run {
    CharFormat format;
    std::variant<std::string, Picture, Object> content;

    bool operator==(const Run&) const = default;
};

struct Paragraph {
    ParagraphFormat format;
    std::vector<Run> runs;

    bool operator==(const Paragraph&) const = default;
};

struct Document {
    std::vector<Paragraph> paragraphs;
    // True when the last paragraph ends with a paragraph mark; false when its text just stops
    // (a selection that ends inside a paragraph, a plain text without a final line end).
    bool lastParagraphEnded = false;

    bool operator==(const Document&) const = default;
};

}  // namespace rtf
