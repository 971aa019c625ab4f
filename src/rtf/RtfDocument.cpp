/*
 * Stores a document as flat tables: every run lives in one deque, and each paragraph records only
 * where its runs end. All text shares one UTF-8 buffer, and pictures and objects sit in their own
 * deques, named by run index. Character and paragraph formats are interned in FormatTables,
 * open-addressing hash sets whose hash and equality both take fonts and numberings by record
 * identity. Every count and offset is checked against 32 bits before anything is appended.
 */
#include "rtf/RtfDocument.h"

#include <functional>
#include <stdexcept>

namespace rtf {
namespace {

// Folds one value into the running seed, mixing in shifted copies of the seed so that the order of
// values matters.
void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2); }

std::uint32_t checkedOffset(std::size_t value) {
    // Throws std::length_error past UINT32_MAX, because runs and paragraph entries store offsets
    // and counts as uint32.
    if (value > UINT32_MAX) throw std::length_error("document too large");
    return static_cast<std::uint32_t>(value);
}

}  // namespace

template <>
std::size_t FormatTable<CharFormat>::hash(const CharFormat& format) {
    // Hashes the font record's address, not its name. This agrees with `same`, which uses
    // sameRecord, so equal fonts held in two records make two distinct formats.
    std::size_t seed = std::hash<const void*>()(&*format.font);
    mix(seed, static_cast<std::size_t>(format.size));
    // Packs the flags into one word: six booleans in bits 0–5, the offset's two bits at 6–7 and
    // allCaps at 8.
    mix(seed, static_cast<std::size_t>(format.bold) | format.italic << 1 | format.underline << 2 | format.strikeout << 3 | format.protectedText << 4 |
                  format.hidden << 5 | static_cast<std::size_t>(format.offset) << 6 | static_cast<std::size_t>(format.allCaps) << 8);
    // A missing colour hashes as 0x1000000, above any 0xRRGGBB, so automatic and black do not
    // collide.
    mix(seed, format.color ? *format.color : 0x1000000u);
    mix(seed, format.highlight ? *format.highlight : 0x1000000u);
    return seed;
}

template <>
bool FormatTable<CharFormat>::same(const CharFormat& a, const CharFormat& b) {
    return a.font.sameRecord(b.font) && a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.strikeout == b.strikeout && a.protectedText == b.protectedText && a.hidden == b.hidden && a.offset == b.offset && a.color == b.color &&
           a.highlight == b.highlight && a.allCaps == b.allCaps;
}

template <>
std::size_t FormatTable<ParagraphFormat>::hash(const ParagraphFormat& format) {
    // As for fonts, the numbering is hashed by record, which keeps it consistent with sameRecord
    // in `same`.
    std::size_t seed = std::hash<const void*>()(&*format.numbering);
    for (const int value : {static_cast<int>(format.alignment), format.firstIndent, format.leftIndent, format.rightIndent, format.spaceBefore,
                            format.spaceAfter, format.lineSpacing, static_cast<int>(format.lineSpacingMultiple)}) {
        mix(seed, static_cast<std::size_t>(value));
    }
    // Tab stops are mixed in order, so the same stops in a different order hash differently, just
    // as the vector comparison tells them apart.
    for (const TabStop& tab : format.tabs) mix(seed, static_cast<std::size_t>(tab.position) * 64 + static_cast<std::size_t>(tab.kind) * 8 + static_cast<std::size_t>(tab.leader));
    return seed;
}

template <>
bool FormatTable<ParagraphFormat>::same(const ParagraphFormat& a, const ParagraphFormat& b) {
    return a.numbering.sameRecord(b.numbering) && a.alignment == b.alignment && a.firstIndent == b.firstIndent && a.leftIndent == b.leftIndent &&
           a.rightIndent == b.rightIndent && a.spaceBefore == b.spaceBefore && a.spaceAfter == b.spaceAfter && a.lineSpacing == b.lineSpacing &&
           a.lineSpacingMultiple == b.lineSpacingMultiple && a.tabs == b.tabs;
}

template <class Format>
void FormatTable<Format>::grow() {
    // The slot count is a power of two starting at 16, so `& mask` is the modulus.
    std::vector<std::uint32_t> slots(slots_.empty() ? 16 : slots_.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    // Every record is re-inserted under the new mask, and a slot holds its index plus one.
    for (std::uint32_t index = 0; index < records_.size(); ++index) {
        std::size_t at = hash(records_[index]) & mask;
        while (slots[at] != 0) at = (at + 1) & mask;
        slots[at] = index + 1;
    }
    slots_ = std::move(slots);
}

template <class Format>
std::uint32_t FormatTable<Format>::intern(const Format& format) {
    // Keeps the table at most half full before inserting: with 8 records and 16 slots, (8+1)*2 =
    // 18 > 16 grows it to 32. A free slot therefore always exists and probing ends.
    if ((records_.size() + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash(format) & mask;
    // Linear probing: an equal record returns its existing index, and the first free slot is where
    // a new one goes.
    while (slots_[at] != 0) {
        if (same(records_[slots_[at] - 1], format)) return slots_[at] - 1;
        at = (at + 1) & mask;
    }
    // The index is checked before the record is pushed, so a throw leaves the table unchanged.
    const std::uint32_t index = checkedOffset(records_.size());
    records_.push_back(format);
    slots_[at] = index + 1;
    return index;
}

// Members are defined in this file, so both tables the document uses are instantiated here.
template class FormatTable<CharFormat>;
template class FormatTable<ParagraphFormat>;

Document::RunRange Document::runs(std::size_t paragraph) const {
    // A paragraph's runs start where the previous paragraph's end. Only ended paragraphs have an
    // entry, so the open paragraph's runs are not reachable here.
    const std::size_t begin = paragraph == 0 ? 0 : paragraphs_[paragraph - 1].runsEnd;
    return {runs_.begin() + static_cast<std::ptrdiff_t>(begin), runs_.begin() + static_cast<std::ptrdiff_t>(paragraphs_[paragraph].runsEnd)};
}

std::string_view Document::text(const Run& run) const {
    if (run.kind != Run::Kind::Text) return {};
    // The view points into the shared buffer, so it lasts only until more text is appended.
    return std::string_view(text_).substr(run.start, run.length);
}

std::string Document::paragraphText(std::size_t paragraph) const {
    std::string text;
    for (const Run& run : runs(paragraph)) text.append(this->text(run));
    return text;
}

void Document::addRun(Run run) {
    // Checks that the run count still fits 32 bits before pushing.
    checkedOffset(runs_.size() + 1);
    runs_.push_back(run);
}

void Document::addText(const CharFormat& format, std::string_view utf8) {
    if (utf8.empty()) return;
    const std::uint32_t index = charFormats_.intern(format);
    const std::uint32_t start = checkedOffset(text_.size());
    // Both the start and the end offset are checked before appending, so a throw leaves text and
    // runs unchanged.
    checkedOffset(text_.size() + utf8.size());
    text_.append(utf8);
    // Merging stays inside the open paragraph: a run of an ended paragraph is never extended.
    if (!openParagraphEmpty()) {
        Run& last = runs_.back();
        // Joins only when the last run has the same format and ends exactly where the new bytes
        // start.
        if (last.kind == Run::Kind::Text && last.format == index && last.start + last.length == start) {
            last.length += static_cast<std::uint32_t>(utf8.size());
            return;
        }
    }
    addRun({Run::Kind::Text, index, start, static_cast<std::uint32_t>(utf8.size())});
}

void Document::addPicture(const CharFormat& format, Picture picture) {
    const std::uint32_t index = checkedOffset(pictures_.size());
    pictures_.push_back(std::move(picture));
    // For a picture, `start` is its index in pictures_ and `length` is 0.
    addRun({Run::Kind::Picture, charFormats_.intern(format), index, 0});
}

void Document::addObject(const CharFormat& format, Object object) {
    const std::uint32_t index = checkedOffset(objects_.size());
    objects_.push_back(std::move(object));
    addRun({Run::Kind::Object, charFormats_.intern(format), index, 0});
}

void Document::removeTrailingCharacter(char c) {
    // Only the open paragraph is trimmed, and ended paragraphs keep their text.
    if (openParagraphEmpty()) return;
    Run& last = runs_.back();
    if (last.kind != Run::Kind::Text || last.length == 0 || text_[last.start + last.length - 1] != c) return;
    --last.length;
    // The byte leaves the buffer only when this run ends the buffer. Otherwise it stays there
    // unreferenced.
    if (last.start + last.length + 1 == text_.size()) text_.pop_back();
    // A run trimmed to nothing is removed so that no empty text run remains.
    if (last.length == 0) runs_.pop_back();
}

void Document::endParagraph(const ParagraphFormat& format) {
    checkedOffset(paragraphs_.size() + 1);
    const std::uint32_t index = paragraphFormats_.intern(format);
    // The paragraph closes over every run added since the previous one ended.
    paragraphs_.push_back({index, static_cast<std::uint32_t>(runs_.size())});
    // Stored as index + 1 so that 0 means none. It is not reset by dropEndedParagraphs because the
    // format tables survive.
    lastEndedFormat_ = index + 1;
}

void Document::dropEndedParagraphs() {
    // Throws std::logic_error if the open paragraph has runs, since clearing runs_ would lose
    // them.
    if (!openParagraphEmpty()) throw std::logic_error("a paragraph is open");
    paragraphs_.clear();
    runs_.clear();
    text_.clear();
    pictures_.clear();
    objects_.clear();
}

bool Document::operator==(const Document& other) const {
    // Compares values, not table indexes: two documents built with differently ordered format
    // tables can still be equal.
    if (paragraphCount() != other.paragraphCount() || lastParagraphEnded_ != other.lastParagraphEnded_) return false;
    for (std::size_t paragraph = 0; paragraph < paragraphCount(); ++paragraph) {
        if (paragraphFormat(paragraph) != other.paragraphFormat(paragraph)) return false;
        const RunRange mine = runs(paragraph);
        const RunRange theirs = other.runs(paragraph);
        if (mine.size() != theirs.size()) return false;
        for (std::size_t index = 0; index < mine.size(); ++index) {
            const Run& a = mine[index];
            const Run& b = theirs[index];
            // Non-text runs give empty text, so only their kind and format are compared here.
            // Pictures and objects follow below.
            if (a.kind != b.kind || format(a) != other.format(b) || text(a) != other.text(b)) return false;
            if (a.kind == Run::Kind::Picture && *picture(a) != *other.picture(b)) return false;
            if (a.kind == Run::Kind::Object && *object(a) != *other.object(b)) return false;
        }
    }
    return true;
}

}  // namespace rtf
