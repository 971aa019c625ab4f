#pragma once
// The codec's document and the window's text, one into the other: what streams in and out and
// what the clipboard carries. Formats go through the window's records, so a value the codec
// reads is the value the attribute objects read.

#include "platform/RichTextFormats.h"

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

// Inserts the document at the cursor. Each ended paragraph ends a block with its format; the
// text of a last paragraph that is not ended joins the block the cursor stands in, which keeps
// its own format unless the document is the whole text: then that block takes the last
// paragraph's format, ended or not.
void insertDocument(QTextCursor& cursor, const rtf::Document& document, const InsertOptions& options);

// The characters start..end of the text as a document; a paragraph counts as ended when its
// mark lies in the range. An empty last block after a mark is no paragraph of its own unless
// its format differs from the paragraph before it.
// Without `embedded`, pictures and objects are left out.
rtf::Document documentOf(const QTextDocument& text, int start, int end, const CharFormat& defaults, bool embedded = true);

}  // namespace richedit
