// RTF into the window's text in batches as it is read: the same text as the document read
// whole and inserted at once, whole text or into a text already there.

#include "richtext/RichEditWindow.h"
#include "richtext/RichTextDocument.h"
#include "rtf/HostileRtf.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace richedit;

namespace {

// The whole text except the final paragraph separator is written back as RTF, so the comparison
// covers formats as well as characters.
std::string savedText(const QTextDocument& text) { return rtf::writeRtf(documentOf(text, 0, text.characterCount() - 1, CharFormat{})); }

TEST(RichTextLoad, batchesGoInAsTheDocumentReadWhole) {
    const struct {
        const char* name;
        std::string rtf;
    } cases[] = {
        {"last paragraph not ended", "{\\rtf1 a\\par\\qc b}"},
        {"an empty last paragraph of its own format", "{\\rtf1\\qc a\\par\\pard\\qr}"},
        {"an old-style list", "{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li360 one\\par{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}two\\par}"},
        {"prose with pictures", hostilertf::prose(512 << 10)},
    };
    for (const bool wholeText : {true, false}) {
        InsertOptions options;
        options.wholeText = wholeText;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (wholeText ? ", whole text" : ", into a text"));
            // For "into a text" the insertion point is the start of the line "after". For a whole
            // text, before is empty, indexOf gives -1, and the position is 0.
            const QString before = wholeText ? QString() : QStringLiteral("before\nafter");
            QTextDocument whole;
            whole.setPlainText(before);
            QTextCursor at(&whole);
            at.setPosition(static_cast<int>(before.indexOf(QLatin1Char('\n')) + 1));
            insertDocument(at, rtf::readRtf(c.rtf), options);

            QTextDocument batched;
            batched.setPlainText(before);
            at = QTextCursor(&batched);
            at.setPosition(static_cast<int>(before.indexOf(QLatin1Char('\n')) + 1));
            int batches = 0;
            {
                DocumentInserter inserter(at, options);
                // Each batch reaches the inserter as soon as the reader produces it.
                rtf::readRtf(c.rtf, [&](const rtf::Document& batch) {
                    inserter.insert(batch);
                    ++batches;
                }, 1);
                // finish runs after the last batch and inside the block, so the inserter is gone
                // before the two texts are compared.
                inserter.finish();
            }
            // More than one batch is required, or the batched path would not be exercised.
            EXPECT_GT(batches, 1);
            EXPECT_EQ(savedText(batched), savedText(whole));
        }
    }
}

TEST(RichTextLoad, aWholeTextLeavesNothingToUndoAndAnInsertedOneCanBeUndone) {
    RichEditWindow window;
    ASSERT_TRUE(window.streamIn(SF_RTF, hostilertf::prose(256 << 10)));
    EXPECT_FALSE(window.document()->isUndoAvailable());
    EXPECT_TRUE(window.document()->isUndoRedoEnabled());
    // The selection {0, 0} puts the insertion at the very start, because SFF_SELECTION inserts at
    // the selection.
    window.setSelection({0, 0});
    ASSERT_TRUE(window.streamIn(SF_RTF | SFF_SELECTION, "{\\rtf1 {\\b X}\\par Y}"));
    ASSERT_TRUE(window.document()->isUndoAvailable());
    window.document()->undo();
    // After undo, the text again begins as the loaded prose did, so the insertion was undone as
    // one step.
    EXPECT_EQ(window.document()->toPlainText().left(8), QString::fromUtf8("заметка "));
}

}  // namespace
