#pragma once
// The codec's document and the window's text, one into the other: what streams in and out and
// what the clipboard carries. Formats go through the window's records, so a value the codec
// reads is the value the attribute objects read.

#include "richtext/RichTextFormats.h"

#include <map>
#include <unordered_map>

class QTextCursor;
class QTextDocument;

namespace richedit {

CharFormat charFormatFromRtf(const rtf::CharFormat& format);
rtf::CharFormat rtfCharFormat(const CharFormat& format);
ParaFormat paraFormatFromRtf(const rtf::ParagraphFormat& format);
rtf::ParagraphFormat rtfParaFormat(const ParaFormat& format);

struct InsertOptions {
    bool plain = false;      // characters and paragraphs take `defaults` and no paragraph format
    bool embedded = true;    // pictures and objects come along
    bool wholeText = false;  // the document becomes the whole text: its last paragraph is the text's last
    CharFormat defaults;     // the window's default character format
};

// Inserts a document at the cursor, in one edit block, whole or in the batches a reader hands on
// (rtf::ParagraphSink): each batch goes in as it comes and may be dropped afterwards. Each ended
// paragraph ends a block with its format; the text of a last paragraph that is not ended joins
// the block the cursor stands in, which keeps its own format unless the document is the whole
// text: then that block takes the last paragraph's format, ended or not. Formats are made once
// each, so the batches must come from one document (one reader's).
class DocumentInserter {
public:
    DocumentInserter(QTextCursor& cursor, const InsertOptions& options);
    ~DocumentInserter();
    DocumentInserter(const DocumentInserter&) = delete;
    DocumentInserter& operator=(const DocumentInserter&) = delete;

    void insert(const rtf::Document& batch);
    // After the last batch.
    void finish();

private:
    // Qt works out a format's hash each time text of it goes in unless that very format has been
    // hashed before, as the document's own copy has: each format is swapped for that copy once
    // its first text is in.
    struct TextFormat {
        QTextCharFormat format;
        bool hashed = false;
    };

    TextFormat& charFormat(const rtf::Document& batch, const rtf::Run& run);
    // The run's characters as the window holds them, in a buffer kept from run to run.
    const QString& textOf(std::string_view utf8);
    void insertText(std::string_view utf8, TextFormat& format);
    void applyFormatOf(const rtf::ParagraphFormat& source);

    // A paragraph's block format follows from the format the block has (a new block takes the
    // one before it) and the paragraph's own: each pair is worked out once, and a block that has
    // the result already, like most paragraphs of a list, is left as it is.
    struct AppliedFormat {
        int index = 0;
        QTextBlockFormat format;
    };

    QTextCursor& cursor_;
    InsertOptions options_;
    rtf::PixelBudget budget_;
    TextFormat plainFormat_;
    std::unordered_map<std::uint32_t, TextFormat> charFormats_;
    QString text_;
    std::map<std::pair<int, const rtf::ParagraphFormat*>, AppliedFormat> paraFormats_;
    // Into an empty text the last paragraph's format carries over to the block after it, as the
    // window's final paragraph mark takes it; elsewhere the block the text goes into keeps its own.
    bool intoEmptyText_;
    ParaFormat tailFormat_;
    bool ended_ = false;
};

void insertDocument(QTextCursor& cursor, const rtf::Document& document, const InsertOptions& options);

// The characters start..end of the text as a document; a paragraph counts as ended when its
// mark lies in the range. An empty last block after a mark is no paragraph of its own unless
// its format differs from the paragraph before it.
// Without `embedded`, pictures and objects are left out.
rtf::Document documentOf(const QTextDocument& text, int start, int end, const CharFormat& defaults, bool embedded = true);

}  // namespace richedit
