#pragma once
// The rich-edit window's format records as its messages carry them: character and paragraph
// formats with their mask bits and values, and character ranges. Plain data, so that the code
// that keeps them in Qt's text formats needs no window.

#include "rtf/ParagraphMeasures.h"
#include "rtf/RtfDocument.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace richedit {

struct CharRange {
    int min = 0;  // cpMin
    int max = 0;  // cpMax; -1 in a request means the end of the text

    bool operator==(const CharRange&) const = default;
};

// Character format record (CHARFORMAT2): mask bits and effects.
inline constexpr std::uint32_t CFM_BOLD = 0x00000001;
inline constexpr std::uint32_t CFM_ITALIC = 0x00000002;
inline constexpr std::uint32_t CFM_UNDERLINE = 0x00000004;
inline constexpr std::uint32_t CFM_STRIKEOUT = 0x00000008;
inline constexpr std::uint32_t CFM_PROTECTED = 0x00000010;
inline constexpr std::uint32_t CFM_LINK = 0x00000020;
inline constexpr std::uint32_t CFM_ALLCAPS = 0x00000080;
inline constexpr std::uint32_t CFM_HIDDEN = 0x00000100;
inline constexpr std::uint32_t CFM_DISABLED = 0x00002000;
inline constexpr std::uint32_t CFM_SUBSCRIPT = 0x00010000;
inline constexpr std::uint32_t CFM_SUPERSCRIPT = 0x00020000;
inline constexpr std::uint32_t CFM_WEIGHT = 0x00400000;
inline constexpr std::uint32_t CFM_BACKCOLOR = 0x04000000;
inline constexpr std::uint32_t CFM_CHARSET = 0x08000000;
inline constexpr std::uint32_t CFM_FACE = 0x20000000;
inline constexpr std::uint32_t CFM_COLOR = 0x40000000;
inline constexpr std::uint32_t CFM_SIZE = 0x80000000;
inline constexpr std::uint32_t CFM_ALL = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_HIDDEN | CFM_DISABLED |
                                         CFM_SUBSCRIPT | CFM_SUPERSCRIPT | CFM_WEIGHT | CFM_CHARSET | CFM_FACE | CFM_COLOR | CFM_SIZE |
                                         CFM_ALLCAPS | CFM_BACKCOLOR;

inline constexpr std::uint32_t CFE_BOLD = CFM_BOLD;
inline constexpr std::uint32_t CFE_ITALIC = CFM_ITALIC;
inline constexpr std::uint32_t CFE_UNDERLINE = CFM_UNDERLINE;
inline constexpr std::uint32_t CFE_STRIKEOUT = CFM_STRIKEOUT;
inline constexpr std::uint32_t CFE_PROTECTED = CFM_PROTECTED;
inline constexpr std::uint32_t CFE_LINK = CFM_LINK;
inline constexpr std::uint32_t CFE_HIDDEN = CFM_HIDDEN;
inline constexpr std::uint32_t CFE_DISABLED = CFM_DISABLED;
inline constexpr std::uint32_t CFE_SUBSCRIPT = CFM_SUBSCRIPT;
inline constexpr std::uint32_t CFE_SUPERSCRIPT = CFM_SUPERSCRIPT;
inline constexpr std::uint32_t CFE_AUTOCOLOR = CFM_COLOR;
inline constexpr std::uint32_t CFE_ALLCAPS = CFM_ALLCAPS;
inline constexpr std::uint32_t CFE_AUTOBACKCOLOR = CFM_BACKCOLOR;

// Scope of a character format message (wParam).
inline constexpr int SCF_DEFAULT = 0;
inline constexpr int SCF_SELECTION = 1;
inline constexpr int SCF_WORD = 2;

struct CharFormat {
    std::uint32_t mask = 0;
    std::uint32_t effects = 0;
    int height = 0;               // twips
    std::uint32_t textColor = 0;  // COLORREF: 0x00BBGGRR
    int charset = 0;
    int pitchAndFamily = 0;  // pitch in the low two bits, family in the high nibble
    QString faceName;        // whole: the window's 32-byte field would pick another font
    int weight = 0;          // 400 normal, 700 bold
    std::uint32_t backColor = 0;  // COLORREF behind the text, unless CFE_AUTOBACKCOLOR

    bool operator==(const CharFormat&) const = default;
};

// Paragraph format record (PARAFORMAT2).
inline constexpr std::uint32_t PFM_STARTINDENT = 0x00000001;
inline constexpr std::uint32_t PFM_RIGHTINDENT = 0x00000002;
inline constexpr std::uint32_t PFM_OFFSET = 0x00000004;
inline constexpr std::uint32_t PFM_ALIGNMENT = 0x00000008;
inline constexpr std::uint32_t PFM_TABSTOPS = 0x00000010;
inline constexpr std::uint32_t PFM_NUMBERING = 0x00000020;
inline constexpr std::uint32_t PFM_SPACEBEFORE = 0x00000040;
inline constexpr std::uint32_t PFM_SPACEAFTER = 0x00000080;
inline constexpr std::uint32_t PFM_LINESPACING = 0x00000100;
inline constexpr std::uint32_t PFM_NUMBERINGTAB = 0x00004000;
inline constexpr std::uint32_t PFM_NUMBERINGSTART = 0x00008000;
inline constexpr std::uint32_t PFM_ALL = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS | PFM_NUMBERING |
                                         PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_LINESPACING | PFM_NUMBERINGTAB | PFM_NUMBERINGSTART;

inline constexpr int PFA_LEFT = 1;
inline constexpr int PFA_RIGHT = 2;
inline constexpr int PFA_CENTER = 3;
inline constexpr int PFA_JUSTIFY = 4;

inline constexpr int PFN_BULLET = 1;

inline constexpr int MAX_TAB_STOPS = 32;

struct TabStop {
    int position = 0;  // twips
    rtf::TabKind kind = rtf::TabKind::Left;
    rtf::TabLeader leader = rtf::TabLeader::None;

    bool operator==(const TabStop&) const = default;
};

struct ParaFormat {
    std::uint32_t mask = 0;
    int numbering = 0;  // 0 none, 1 bullet, 2..6 arabic, letters, roman numbers
    int startIndent = 0;  // twips: the first line's indent from the margin
    int rightIndent = 0;
    int offset = 0;  // twips: the following lines' indent relative to the first line
    int alignment = PFA_LEFT;
    int tabCount = 0;
    std::array<TabStop, MAX_TAB_STOPS> tabs{};
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;
    // 0 single, 1 one and a half, 2 double, 3 at least lineSpacing, 4 exactly lineSpacing,
    // 5 lineSpacing / 20 lines.
    int lineSpacingRule = 0;
    // RTF's \sl when the rule and spacing cannot give it back (twentieths of a line round, an
    // "exactly" magnitude clamps); kept so that a spacing nobody changed is written back as it
    // was read. 0 when there is none.
    int exactSpacing = 0;
    // RTF's \li and \fi when the start indent and offset cannot give them back (their sum or the
    // negated first indent lies past an int), kept likewise.
    std::optional<paragraphs::RtfIndents> exactIndents;
    int numberingStart = 0;
    int numberingTab = 0;  // twips from the marker to the text
    // The marker's text and font as RTF carries them; they go with PFM_NUMBERING.
    QString numberingTextBefore;
    QString numberingTextAfter;
    std::optional<rtf::Font> numberingFont;

    bool operator==(const ParaFormat&) const = default;
};

// The rich-edit OLE interface's object record (REOBJECT): aspects, flags and the positions that
// stand for the selection.
inline constexpr int DVASPECT_CONTENT = 1;
inline constexpr int DVASPECT_ICON = 4;
inline constexpr std::uint32_t REO_RESIZABLE = 0x00000001;
inline constexpr std::uint32_t REO_BLANK = 0x00000010;
inline constexpr std::uint32_t REO_INPLACEACTIVE = 0x00000800;
inline constexpr std::uint32_t REO_LINK = 0x80000000;
inline constexpr int REO_CP_SELECTION = -1;
inline constexpr int REO_IOB_SELECTION = -1;

struct Embedded;
using EmbeddedPtr = std::shared_ptr<const Embedded>;

struct ObjectRecord {
    int position = REO_CP_SELECTION;
    EmbeddedPtr object;
    int aspect = DVASPECT_CONTENT;
    std::uint32_t flags = 0;
};

}  // namespace richedit
