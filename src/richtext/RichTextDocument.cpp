/*
 * Converts between the window's text, reached through a QTextCursor or a QTextDocument, and the
 * codec's rtf::Document, in both directions. Toward the codec, documentOf walks the blocks and
 * fragments of a character range. It turns each fragment's text and each embedded picture or
 * object into runs, and each block into a paragraph whose numbering record is shared by a run of
 * same-numbered paragraphs. Toward the window, DocumentInserter takes batches paragraph by
 * paragraph and reuses the character and block formats it has already built. insertDocument shows
 * the order of calls: construct, insert, finish, with the edit block closed when the inserter is
 * destroyed. The converters between the window's records and the codec's formats go through a
 * FontRecords table, so equal fonts share one record.
 */
#include "richtext/RichTextDocument.h"

#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <map>
#include <tuple>

namespace richedit {

namespace {

// Swaps the lowest and third bytes and drops the top byte, e.g. 0x112233 becomes 0x332211;
// applying it twice gives back any 24-bit value, so the same function serves both directions.
std::uint32_t colorRef(std::uint32_t rgb) { return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF); }

// One record per distinct font, so the writer's tables see each font once.
class FontRecords {
public:
    // try_emplace inserts an empty handle only for a new key, and only then is the font copied in;
    // a repeated font gets the record made for its first occurrence, so every caller holding it
    // shares one record.
    rtf::Shared<rtf::Font> record(const rtf::Font& font) {
        auto [found, added] = records_.try_emplace(std::make_tuple(font.name, font.charset, font.pitch, font.family));
        if (added) found->second = font;
        return found->second;
    }

private:
    std::map<std::tuple<std::string, int, int, int>, rtf::Shared<rtf::Font>> records_;
};

rtf::Font fontOf(const CharFormat& format) {
    // The low two bits of pitchAndFamily give the pitch and bits 4 to 7 the family: 0x22 gives
    // pitch 2 and family 2; charFormatFromRtf joins them back as pitch | family << 4.
    return rtf::Font{format.faceName.toStdString(), format.charset, format.pitchAndFamily & 3, format.pitchAndFamily >> 4 & 0xF};
}

rtf::CharFormat rtfCharFormat(const CharFormat& format, FontRecords& fonts) {
    rtf::CharFormat out;
    out.font = fonts.record(fontOf(format));
    out.size = format.height;
    out.bold = format.effects & CFE_BOLD;
    out.italic = format.effects & CFE_ITALIC;
    out.underline = format.effects & CFE_UNDERLINE;
    out.strikeout = format.effects & CFE_STRIKEOUT;
    out.protectedText = format.effects & CFE_PROTECTED;
    out.hidden = format.effects & CFE_HIDDEN;
    // Superscript is tested first, so it wins when both flags are set.
    out.offset = format.effects & CFE_SUPERSCRIPT ? rtf::VerticalOffset::Superscript
                 : format.effects & CFE_SUBSCRIPT ? rtf::VerticalOffset::Subscript
                                                  : rtf::VerticalOffset::None;
    // Colours are set only when the automatic flags are clear, so an empty optional stands for the
    // automatic colour; charFormatFromRtf reads an empty optional back as CFE_AUTOCOLOR or
    // CFE_AUTOBACKCOLOR.
    if (!(format.effects & CFE_AUTOCOLOR)) out.color = colorRef(format.textColor);
    if (!(format.effects & CFE_AUTOBACKCOLOR)) out.highlight = colorRef(format.backColor);
    out.allCaps = format.effects & CFE_ALLCAPS;
    return out;
}

// The numbering handle is taken as given, so a caller can pass one shared record for a whole list,
// as documentOf does.
rtf::ParagraphFormat rtfParaFormat(const ParaFormat& format, rtf::Shared<rtf::Numbering> numbering) {
    rtf::ParagraphFormat out;
    switch (format.alignment) {
    case PFA_RIGHT: out.alignment = rtf::Alignment::Right; break;
    case PFA_CENTER: out.alignment = rtf::Alignment::Center; break;
    case PFA_JUSTIFY: out.alignment = rtf::Alignment::Justify; break;
    default: out.alignment = rtf::Alignment::Left; break;
    }
    const paragraphs::RtfIndents indents = paragraphs::rtfIndents({format.startIndent, format.offset, format.exactIndents});
    out.leftIndent = indents.left;
    out.firstIndent = indents.first;
    out.rightIndent = format.rightIndent;
    out.spaceBefore = format.spaceBefore;
    out.spaceAfter = format.spaceAfter;
    const paragraphs::RtfSpacing spacing = paragraphs::rtfSpacing({format.lineSpacingRule, format.lineSpacing, format.exactSpacing});
    out.lineSpacing = spacing.lineSpacing;
    out.lineSpacingMultiple = spacing.multiple;
    // Reads the first tabCount entries of the fixed tabs array.
    for (int i = 0; i < format.tabCount; ++i) out.tabs.push_back({format.tabs[i].position, format.tabs[i].kind, format.tabs[i].leader});
    out.numbering = std::move(numbering);
    return out;
}

rtf::Numbering rtfNumbering(const ParaFormat& format, FontRecords& fonts) {
    rtf::Numbering out;
    // The style number is cast across unchanged, so both sides use the same style numbers.
    out.style = static_cast<rtf::NumberStyle>(format.numbering);
    out.start = format.numberingStart;
    out.indent = format.numberingTab;
    out.textBefore = format.numberingTextBefore.toStdString();
    out.textAfter = format.numberingTextAfter.toStdString();
    // A numbering font goes into the same font table as the characters' fonts.
    if (format.numberingFont) out.font = fonts.record(*format.numberingFont);
    return out;
}

}  // namespace

// Builds a complete record with mask CFM_ALL; the weight follows bold alone, 700 or 400.
CharFormat charFormatFromRtf(const rtf::CharFormat& format) {
    CharFormat out;
    out.mask = CFM_ALL;
    out.effects = (format.bold ? CFE_BOLD : 0) | (format.italic ? CFE_ITALIC : 0) | (format.underline ? CFE_UNDERLINE : 0) |
                  (format.strikeout ? CFE_STRIKEOUT : 0) | (format.protectedText ? CFE_PROTECTED : 0) | (format.hidden ? CFE_HIDDEN : 0) |
                  (format.offset == rtf::VerticalOffset::Superscript ? CFE_SUPERSCRIPT : 0) |
                  (format.offset == rtf::VerticalOffset::Subscript ? CFE_SUBSCRIPT : 0) | (format.color ? 0 : CFE_AUTOCOLOR) |
                  (format.highlight ? 0 : CFE_AUTOBACKCOLOR) | (format.allCaps ? CFE_ALLCAPS : 0);
    out.height = format.size;
    // Colours go back through colorRef; an empty optional leaves 0 alongside the automatic flag
    // set above.
    out.textColor = format.color ? colorRef(*format.color) : 0;
    out.backColor = format.highlight ? colorRef(*format.highlight) : 0;
    // The font record is read without a check, so every codec format handed in needs one.
    out.charset = format.font->charset;
    out.pitchAndFamily = format.font->pitch | format.font->family << 4;
    out.faceName = QString::fromStdString(format.font->name);
    out.weight = format.bold ? 700 : 400;
    return out;
}

// A fresh font table per call, so the returned font record is shared with nothing else.
rtf::CharFormat rtfCharFormat(const CharFormat& format) {
    FontRecords fonts;
    return rtfCharFormat(format, fonts);
}

ParaFormat paraFormatFromRtf(const rtf::ParagraphFormat& format) {
    ParaFormat out;
    out.mask = PFM_ALL;
    switch (format.alignment) {
    case rtf::Alignment::Right: out.alignment = PFA_RIGHT; break;
    case rtf::Alignment::Center: out.alignment = PFA_CENTER; break;
    case rtf::Alignment::Justify: out.alignment = PFA_JUSTIFY; break;
    case rtf::Alignment::Left: out.alignment = PFA_LEFT; break;
    }
    const paragraphs::RecordIndents indents = paragraphs::recordIndents({format.leftIndent, format.firstIndent});
    out.startIndent = indents.startIndent;
    out.offset = indents.offset;
    out.exactIndents = indents.exact;
    out.rightIndent = format.rightIndent;
    out.spaceBefore = format.spaceBefore;
    out.spaceAfter = format.spaceAfter;
    const paragraphs::RecordSpacing spacing = paragraphs::recordSpacing({format.lineSpacing, format.lineSpacingMultiple});
    out.lineSpacingRule = spacing.rule;
    out.lineSpacing = spacing.spacing;
    out.exactSpacing = spacing.exact;
    for (const rtf::TabStop& tab : format.tabs) {
        // Stops beyond MAX_TAB_STOPS are dropped.
        if (out.tabCount == MAX_TAB_STOPS) break;
        out.tabs[out.tabCount++] = {tab.position, tab.kind, tab.leader};
    }
    // The numbering record is dereferenced without a check, so it must be set; its font, if any,
    // is copied out of the shared record.
    const rtf::Numbering& numbering = *format.numbering;
    out.numbering = static_cast<int>(numbering.style);
    out.numberingStart = numbering.start;
    out.numberingTab = numbering.indent;
    out.numberingTextBefore = QString::fromStdString(numbering.textBefore);
    out.numberingTextAfter = QString::fromStdString(numbering.textAfter);
    if (numbering.font) out.numberingFont = **numbering.font;
    return out;
}

// Builds a new numbering record from the paragraph's own fields on every call, even when numbering
// is 0, using its own font table.
rtf::ParagraphFormat rtfParaFormat(const ParaFormat& format) {
    FontRecords fonts;
    return rtfParaFormat(format, rtfNumbering(format, fonts));
}

// The empty-text test and the tail block's format are taken before anything is inserted, since
// insertion changes both.
DocumentInserter::DocumentInserter(QTextCursor& cursor, const InsertOptions& options)
    : cursor_(cursor), options_(options), intoEmptyText_(cursor.document()->isEmpty()), tailFormat_(paraFormatOf(cursor.block())) {
    // The plain format starts from the window's defaults and serves every run when options.plain
    // is set.
    applyCharFormat(plainFormat_.format, options.defaults);
    // One edit block around all that follows, so the whole insertion undoes as one step; the
    // destructor closes it.
    cursor_.beginEditBlock();
}

DocumentInserter::~DocumentInserter() { cursor_.endEditBlock(); }

// Formats are cached by the run's format id, so each distinct format is converted once per
// inserter; this is why all batches must come from one document.
DocumentInserter::TextFormat& DocumentInserter::charFormat(const rtf::Document& batch, const rtf::Run& run) {
    if (options_.plain) return plainFormat_;
    auto [found, added] = charFormats_.try_emplace(run.format);
    if (added) applyCharFormat(found->second.format, charFormatFromRtf(batch.format(run)));
    return found->second;
}

const QString& DocumentInserter::textOf(std::string_view utf8) {
    // UTF-8 takes no fewer bytes than UTF-16 code units, so the run fits in as many.
    text_.resize(static_cast<qsizetype>(utf8.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    const QChar* end = decoder.appendToBuffer(text_.data(), QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    // appendToBuffer returns the end of what it wrote, and the buffer is cut back to it: 6 bytes
    // of three two-byte characters leave 3 code units.
    text_.truncate(end - text_.constData());
    // A vertical tab stands for a line break inside a paragraph; documentOf turns U+2028 back into
    // it.
    text_.replace(QLatin1Char('\v'), QChar(QChar::LineSeparator));
    return text_;
}

void DocumentInserter::insertText(std::string_view utf8, TextFormat& format) {
    const QString& text = textOf(utf8);
    // Empty text inserts nothing and leaves the format unhashed for a later run.
    if (text.isEmpty()) return;
    cursor_.insertText(text, format.format);
    if (format.hashed) return;
    // cursor_.charFormat() is the format of the character just before the cursor, which is the
    // text just inserted.
    format.format = cursor_.charFormat();
    format.hashed = true;
}

// Keyed by the block's current format index and the source's address, because the result depends
// on both: applyParaFormat starts from the block's own format.
void DocumentInserter::applyFormatOf(const rtf::ParagraphFormat& source) {
    const int current = cursor_.block().blockFormatIndex();
    auto [found, added] = paraFormats_.try_emplace(std::make_pair(current, &source));
    if (added) {
        applyParaFormat(cursor_, paraFormatFromRtf(source));
        found->second = {cursor_.block().blockFormatIndex(), cursor_.blockFormat()};
    } else if (found->second.index != current) {
        cursor_.setBlockFormat(found->second.format);
    }
}

void DocumentInserter::insert(const rtf::Document& batch) {
    QTextDocument& text = *cursor_.document();
    for (std::size_t paragraph = 0; paragraph < batch.paragraphCount(); ++paragraph) {
        for (const rtf::Run& run : batch.runs(paragraph)) {
            TextFormat& format = charFormat(batch, run);
            if (run.kind == rtf::Run::Kind::Text) {
                insertText(batch.text(run), format);
                continue;
            }
            // With embedded content off, picture and object runs are dropped without leaving a
            // character.
            if (!options_.embedded) continue;
            auto embedded = std::make_shared<Embedded>();
            if (const rtf::Picture* picture = batch.picture(run)) embedded->content = *picture;
            if (const rtf::Object* object = batch.object(run)) embedded->content = *object;
            // The image format is merged into a copy of the run's format, so the U+FFFC character
            // keeps the run's character properties.
            QTextCharFormat shown = format.format;
            shown.merge(embeddedFormat(embedded, text, budget_));
            cursor_.insertText(QString(QChar::ObjectReplacementCharacter), shown);
        }
        // A last paragraph without a mark: its text stays in the cursor's block, which takes the
        // paragraph's format only for whole-text, non-plain inserts.
        if (paragraph + 1 == batch.paragraphCount() && !batch.lastParagraphEnded()) {
            if (options_.wholeText && !options_.plain) applyFormatOf(batch.paragraphFormat(paragraph));
            break;
        }
        // The format goes on before insertBlock, so the new block inherits it and a following
        // paragraph of the same format finds its result already in place.
        if (!options_.plain) applyFormatOf(batch.paragraphFormat(paragraph));
        cursor_.insertBlock();
        ended_ = true;
    }
}

void DocumentInserter::finish() {
    // Runs only once a block has been ended: the text after the cursor now sits in the last new
    // block with an inherited format, and gets its original block's format back. Into an empty
    // text the last paragraph's format is kept instead.
    if (ended_ && !intoEmptyText_) applyParaFormat(cursor_, tailFormat_);
}

void insertDocument(QTextCursor& cursor, const rtf::Document& document, const InsertOptions& options) {
    DocumentInserter inserter(cursor, options);
    inserter.insert(document);
    inserter.finish();
}

rtf::Document documentOf(const QTextDocument& text, int start, int end, const CharFormat& defaults, bool embedded) {
    rtf::Document document;
    FontRecords fonts;
    std::unordered_map<int, rtf::CharFormat> charFormats;
    // Each distinct format index is converted once and reused by every fragment that has it.
    auto charFormat = [&](const QTextFragment& fragment) -> const rtf::CharFormat& {
        auto [found, added] = charFormats.try_emplace(fragment.charFormatIndex());
        if (added) found->second = rtfCharFormat(charFormatOf(fragment.charFormat(), defaults), fonts);
        return found->second;
    };
    // Consecutive paragraphs of the same numbering are one list and share its record.
    ParaFormat listFormat;
    rtf::Shared<rtf::Numbering> listRecord;
    bool lastEnded = false;
    // A range to the end of the text takes the empty block after the last mark too.
    const bool toTheEnd = end >= text.characterCount() - 1;
    // max(end, start + 1) makes an empty range still visit the block holding start; toTheEnd lifts
    // the bound so the block after the last mark is visited too.
    for (QTextBlock block = text.findBlock(start); block.isValid() && (block.position() < std::max(end, start + 1) || toTheEnd); block = block.next()) {
        // The last block's mark stands past the text, so it is never in a range.
        const bool markInRange = block.position() + block.length() - 1 < end;
        bool hasRuns = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Each fragment is clipped to the range; a fragment wholly outside gives from >= to
            // and is skipped.
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            if (from >= to) continue;
            const QString part = fragment.text().mid(from - fragment.position(), to - from);
            // Each replacement character of a picture's format is one picture; any other
            // character, a literal replacement character too, is text.
            const EmbeddedPtr carried = embeddedOf(fragment.charFormat());
            QString text;
            // Pending text becomes one run per stretch between pictures, with line separators
            // turned back into vertical tabs.
            auto flushText = [&] {
                if (text.isEmpty()) return;
                text.replace(QChar(QChar::LineSeparator), QLatin1Char('\v'));
                document.addText(charFormat(fragment), text.toStdString());
                text.clear();
                hasRuns = true;
            };
            for (const QChar c : part) {
                if (!carried || c != QChar(QChar::ObjectReplacementCharacter)) {
                    text += c;
                    continue;
                }
                flushText();
                // Without embedded the replacement character is dropped; the text before it was
                // flushed already.
                if (!embedded) continue;
                if (const auto* picture = std::get_if<rtf::Picture>(&carried->content)) document.addPicture(charFormat(fragment), *picture);
                if (const auto* object = std::get_if<rtf::Object>(&carried->content)) document.addObject(charFormat(fragment), *object);
                hasRuns = true;
            }
            flushText();
        }
        const ParaFormat para = paraFormatOf(block);
        // A block with no runs and no mark in range ends the walk when nothing has been collected
        // yet, or when its format equals the paragraph before it, e.g. the empty block after the
        // final mark in a range to the end.
        if (!markInRange && !hasRuns && (document.paragraphCount() == 0 || !lastEnded || para == listFormat)) break;
        rtf::Shared<rtf::Numbering> numbering;
        if (para.numbering != 0) {
            // A new record is made when the previous paragraph was unnumbered or numbered
            // differently; otherwise this paragraph shares the previous one's record.
            if (listFormat.numbering == 0 || !sameNumbering(para, listFormat)) listRecord = rtfNumbering(para, fonts);
            numbering = listRecord;
        }
        listFormat = para;
        document.endParagraph(rtfParaFormat(para, numbering));
        // A paragraph whose mark lies outside the range is the last one taken, and the document
        // records it as not ended.
        lastEnded = markInRange;
        if (!markInRange) break;
    }
    document.setLastParagraphEnded(lastEnded);
    return document;
}

}  // namespace richedit
