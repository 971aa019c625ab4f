// The window's own document layout against Qt's: the same text, drawn by each into an image,
// gives the same pixels, and the two agree on where each paragraph stands and on what a point
// hits. Then what the own layout adds: a long text measured in the background with estimates,
// its end reached at once, edits measured in place.

#include "richtext/RichEditWindow.h"
#include "richtext/RichTextDocument.h"
#include "richtext/RichTextFormats.h"
#include "richtext/RichTextLayout.h"
#include "rtf/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace richedit;

namespace {

// RTF header opened but never closed: the font and colour tables that the case bodies refer to
// through \f, \cf and \highlight numbers. documentOf appends a body and the closing brace.
const char* const kFonts = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}{\\f1\\froman\\fcharset204 Times New Roman;}"
                           "{\\f2\\fmodern Courier New;}}{\\colortbl;\\red200\\green0\\blue0;\\red255\\green255\\blue0;}";

// This text is repeated in many cases, so that indents, alignment, spacing and line-spacing rules
// act on paragraphs of several lines rather than one.
const std::string kLong =
    "A paragraph long enough to wrap over several lines of the page, with words of every length, "
    "some short, some considerably longer than others, and punctuation: commas, colons; dashes - too.";

// A picture of 2 x 2 pixels shown 40 x 20 pixels.
const char* const kPicture = "{\\pict\\dibitmap0\\picw2\\pich2\\picwgoal600\\pichgoal300 "
                             "28000000020000000200000001001800000000001000000000000000000000000000000000000000"
                             "ff0000ff0000000000ff0000ff00000000}";

// The name only labels failures through SCOPED_TRACE. The body is an RTF fragment with no header
// and no final brace.
struct Case {
    const char* name;
    std::string body;
};

// Each entry exercises one layout feature. The comparison test runs every entry at two widths,
// with and without wrapping, so each of the 16 bodies is laid out four times by each layout.
std::vector<Case> cases() {
    return {
        {"short paragraphs", "one\\par two\\par three\\par\\par five\\par"},
        {"a long paragraph wrapped", kLong + "\\par " + kLong + "\\par"},
        {"a word longer than the line", "x\\par averyveryveryveryveryveryveryveryveryveryveryveryveryveryveryverylongword end\\par"},
        {"indents and odd margins", "\\li1000\\ri700\\fi-333 " + kLong + "\\par\\pard\\li101\\fi517 " + kLong + "\\par"},
        {"negative margins", "\\li-300\\ri-450\\fi200 " + kLong + "\\par\\pard\\li-100\\fi-200 " + kLong + "\\par\\pard\\li-200 short\\par"},
        {"alignments", "\\qc centred\\par\\qr right\\par\\qj " + kLong + "\\par\\qj " + kLong + "\\par"},
        {"space before and after collapse", "\\sb100\\sa300 first\\par\\sb400\\sa0 second\\par\\sb0\\sa133 third\\par\\sb77 fourth\\par"},
        {"line spacing rules",
         "\\sl360\\slmult1 " + kLong + "\\par\\pard\\sl-200\\slmult0 " + kLong + "\\par\\pard\\sl500\\slmult0 " + kLong +
             "\\par\\pard\\sl-500\\slmult0 big\\par\\pard\\sl480\\slmult1 " + kLong + "\\par"},
        {"tabs", "a\\tab b\\tab c\\par\\tx1000\\tqr\\tx3000\\tqc\\tx4000 left\\tab right\\tab centre\\tab\\par"},
        {"fonts and effects",
         "plain {\\b bold} {\\i italic} {\\ul under} {\\strike struck} {\\cf1 red} {\\highlight2 marked} {\\f1\\fs40 big} {\\f2 mono} "
         "{\\super up} {\\sub down}\\par{\\fs48\\par}small\\par"},
        {"Cyrillic", "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\'ec\\'e8\\'f0! " + kLong + "\\par"},
        {"short lines of mixed fonts",
         "a {\\f1\\fs40 b} c\\par{\\f2 mono}\\par\\'cf\\'f0\\'e8 {\\fs16 tiny}\\par{\\fs16\\par}\\sl-400\\slmult0 fixed\\par\\sl400\\slmult0 least\\par"
         "\\pard\\fi-300\\li300\\ri5000 hanging\\par\\pard caf\\u233?\\par"},
        {"line breaks", "one\\line two\\line\\line four\\par"},
        {"bullets and numbers",
         "{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li360 one\\par{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}" + kLong +
             "\\par\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart3{\\pntxta .}}\\fi-360\\li720\\sb200 first\\par{\\*\\pn\\pnlvlbody\\pndec\\pnstart3{\\pntxta .}}"
             "{\\fs40 second}\\par\\pard after\\par"},
        {"pictures taller than their lines, first and last", std::string("\\sl-200\\slmult0 ") + kPicture + " a\\par b\\par\\pard\\sl168\\slmult1 " + kPicture + "\\par"},
        {"pictures", std::string("before ") + kPicture + " after\\par " + kPicture + "\\par text " + kPicture + "\\par"},
    };
}

// Both sides of a comparison are built here the same way, so the layout is the only thing that
// differs. A page size of (width, -1) gives a width with no page height, so nothing is paginated.
// For the own layout the call waits until background measuring has finished, so the sizes compared
// are final. EXPECT is used because an ASSERT cannot return from a function that returns a value.
std::unique_ptr<QTextDocument> documentOf(const std::string& body, bool own, double width, bool wrap) {
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(2);
    // Qt's standard layout is kept when own is false. The document takes ownership of the layout
    // that replaces it.
    if (own) document->setDocumentLayout(new RichTextLayout(document.get()));
    QTextOption option = document->defaultTextOption();
    // Breaking anywhere lets the "word longer than the line" case split inside the word instead of
    // running past the page width.
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    document->setDefaultTextOption(option);
    QTextCursor cursor(document.get());
    InsertOptions options;
    options.wholeText = true;
    // Both documents get the same options, so insertion cannot account for a difference in the
    // layouts.
    insertDocument(cursor, rtf::readRtf(std::string(kFonts) + body + "}"), options);
    document->setPageSize(QSizeF(width, -1));
    // qobject_cast gives null for Qt's own layout, so only the own layout is waited for.
    if (auto* layout = qobject_cast<RichTextLayout*>(document->documentLayout())) {
        EXPECT_TRUE(QTest::qWaitFor([layout] { return layout->isComplete(); }));
    }
    return document;
}

// The image is 4 pixels larger than the document size, which is truncated to whole pixels, and
// starts white. Numbering is drawn by the same drawNumbering call after either layout, so any
// difference in the pixels comes from the layout's draw.
QImage render(QTextDocument& document, const QAbstractTextDocumentLayout::PaintContext& context) {
    const QSizeF size = document.documentLayout()->documentSize();
    QImage image(static_cast<int>(size.width()) + 4, static_cast<int>(size.height()) + 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.documentLayout()->draw(&painter, context);
    drawNumbering(painter, document, QRectF(QPointF(0, 0), size));
    return image;
}

// The context of a window with a selection and a caret.
QAbstractTextDocumentLayout::PaintContext contextFor(QTextDocument& document, int from, int to, int caret) {
    // The default cursorPosition of a PaintContext is -1, which draws no caret. The first entry of
    // shown keeps it that way.
    QAbstractTextDocumentLayout::PaintContext context;
    context.cursorPosition = caret;
    if (from != to) {
        QTextCursor selection(&document);
        selection.setPosition(from);
        // The end is clamped to the last position a cursor can take, since characterCount() also
        // counts the final paragraph separator.
        selection.setPosition(std::min(to, document.characterCount() - 1), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setBackground(QColor(0x30, 0x60, 0xC0));
        format.setForeground(Qt::white);
        // Both documents receive the same selection colours, so the pixel comparison also covers
        // how selected text is painted.
        context.selections.append({selection, format});
    }
    return context;
}

// With two wrap modes, two widths and 16 cases, there are 64 layouts per side. An ASSERT failure
// returns from the whole test, so the remaining combinations are then skipped.
TEST(RichTextLayout, drawsAndPlacesAsQtsLayout) {
    for (const bool wrap : {true, false}) {
        for (const double width : {300.0, 520.0}) {
            for (const Case& c : cases()) {
                SCOPED_TRACE(std::string(c.name) + (wrap ? "" : ", no wrap") + ", width " + std::to_string(int(width)));
                auto qt = documentOf(c.body, false, width, wrap);
                auto own = documentOf(c.body, true, width, wrap);
                ASSERT_EQ(own->documentLayout()->documentSize(), qt->documentLayout()->documentSize());
                // Drawn and hit through reused layouts first: asking for a paragraph's rectangle
                // lays out its own.
                const int length = qt->characterCount() - 1;
                const struct {
                    int from;
                    int to;
                    int caret;
                } shown[] = {{0, 0, -1}, {0, 0, length / 2}, {3, length - 2, length - 2}, {0, length, 0}};
                for (const auto& s : shown) {
                    const QImage expected = render(*qt, contextFor(*qt, s.from, s.to, s.caret));
                    const QImage actual = render(*own, contextFor(*own, s.from, s.to, s.caret));
                    // QImage equality compares every pixel, so even one antialiasing difference
                    // fails.
                    EXPECT_TRUE(actual == expected) << "selection " << s.from << ".." << s.to << ", caret " << s.caret;
                }
                const QSizeF size = qt->documentLayout()->documentSize();
                // The grid starts above and left of the document and goes past its bottom and
                // right edges. Points outside the text are therefore compared too, with both fuzzy
                // and exact accuracy.
                for (double y = -3; y < size.height() + 6; y += 3.5) {
                    for (double x = -2; x < size.width() + 4; x += 23) {
                        for (const auto accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
                            ASSERT_EQ(own->documentLayout()->hitTest(QPointF(x, y), accuracy), qt->documentLayout()->hitTest(QPointF(x, y), accuracy))
                                << "at " << x << ", " << y;
                        }
                    }
                }
                // The same RTF gives both documents the same number of paragraphs, so the walk
                // follows Qt's document and steps the other in parallel.
                for (QTextBlock a = qt->begin(), b = own->begin(); a.isValid(); a = a.next(), b = b.next()) {
                    EXPECT_EQ(own->documentLayout()->blockBoundingRect(b), qt->documentLayout()->blockBoundingRect(a)) << "paragraph " << a.blockNumber();
                    // Qt's caret and cursor moves read the paragraph's own lines.
                    ASSERT_EQ(b.layout()->lineCount(), a.layout()->lineCount()) << "paragraph " << a.blockNumber();
                    for (int i = 0; i < a.layout()->lineCount(); ++i) {
                        EXPECT_EQ(b.layout()->lineAt(i).rect(), a.layout()->lineAt(i).rect()) << "paragraph " << a.blockNumber() << " line " << i;
                        EXPECT_EQ(b.layout()->lineAt(i).textStart(), a.layout()->lineAt(i).textStart());
                    }
                }
                // Drawn again through the paragraphs' own layouts.
                EXPECT_TRUE(render(*own, contextFor(*own, 3, length - 2, length - 2)) == render(*qt, contextFor(*qt, 3, length - 2, length - 2)));
            }
        }
    }
}

// The window's document laid out again by Qt's layout at the same page.
std::unique_ptr<QTextDocument> laidOutByQt(const QTextDocument& shown) {
    // Only the content and formats are cloned. Margin, default text option, font and page size are
    // copied one by one, so the clone wraps at the same width as the window's text.
    std::unique_ptr<QTextDocument> copy(shown.clone());
    copy->setDocumentMargin(shown.documentMargin());
    copy->setDefaultTextOption(shown.defaultTextOption());
    copy->setDefaultFont(shown.defaultFont());
    copy->setPageSize(shown.pageSize());
    return copy;
}

// A fresh copy is laid out on every call, so each check reflects the text right after the named
// step. Besides the total size, only the caret's paragraph is compared, because that is what the
// edit under test touched.
void expectPlacedAsQt(const RichEditWindow& window, const char* step) {
    const auto qt = laidOutByQt(*window.document());
    QAbstractTextDocumentLayout* own = window.document()->documentLayout();
    EXPECT_EQ(own->documentSize(), qt->documentLayout()->documentSize()) << step;
    const QTextBlock caret = window.textCursor().block();
    EXPECT_EQ(own->blockBoundingRect(caret), qt->documentLayout()->blockBoundingRect(qt->findBlockByNumber(caret.blockNumber()))) << step;
}

TEST(RichTextLayout, editsAreMeasuredAtOnce) {
    RichEditWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::string rtf = std::string(kFonts);
    // Every paragraph with i % 7 == 0 (0, 7, …, 294) also carries kLong, so 43 of the 300
    // paragraphs wrap.
    for (int i = 0; i < 300; ++i) rtf += "Paragraph " + std::to_string(i) + (i % 7 == 0 ? " " + kLong : std::string()) + "\\par\r\n";
    ASSERT_TRUE(window.streamIn(SF_RTF, rtf + "}"));
    auto* layout = qobject_cast<RichTextLayout*>(window.document()->documentLayout());
    ASSERT_TRUE(layout);
    ASSERT_TRUE(QTest::qWaitFor([layout] { return layout->isComplete(); }));
    expectPlacedAsQt(window, "loaded");

    // An empty selection at 200 places the caret there, and the typed words go into that
    // paragraph.
    window.setSelection({200, 200});
    QTest::keyClicks(&window, "typed words that make the paragraph wrap onto a second line at least");
    expectPlacedAsQt(window, "typed");
    QTest::keyClick(&window, Qt::Key_Return);
    expectPlacedAsQt(window, "paragraph split");
    QTest::keyClick(&window, Qt::Key_Backspace);
    expectPlacedAsQt(window, "paragraphs joined");
    // From 100 to 3000 spans many paragraphs, so one Delete removes them all and joins the
    // paragraphs at both ends.
    window.setSelection({100, 3000});
    QTest::keyClick(&window, Qt::Key_Delete);
    expectPlacedAsQt(window, "many paragraphs deleted");
    // Only the fields named in mask are applied. By this file's scale of 15 twips a pixel, 1440
    // twips of start indent is 96 pixels.
    ParaFormat format;
    format.mask = PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_STARTINDENT;
    format.spaceBefore = 400;
    format.spaceAfter = 200;
    format.startIndent = 1440;
    window.setParaFormat(format);
    expectPlacedAsQt(window, "paragraph format");
    window.setSelection({0, 50});
    CharFormat big;
    big.mask = CFM_SIZE;
    big.height = 600;
    window.setCharFormat(SCF_SELECTION, big);
    expectPlacedAsQt(window, "character format");
    window.resize(300, 300);
    // A zero wait lets the resize events run before isComplete is polled, so the poll sees the new
    // width's measuring.
    QTest::qWait(0);
    ASSERT_TRUE(QTest::qWaitFor([layout] { return layout->isComplete(); }));
    expectPlacedAsQt(window, "narrower");
    window.setLineWrapMode(QTextEdit::NoWrap);
    QTest::qWait(0);
    ASSERT_TRUE(QTest::qWaitFor([layout] { return layout->isComplete(); }));
    expectPlacedAsQt(window, "not wrapped");
}

// Qt's own layout stops reporting the height of a text taller than about 21 million pixels
// (2^31 / 100), so the view's scroll range stayed at the first screen's.
TEST(RichTextLayout, aTextOfTensOfMillionsOfPixelsScrollsToItsEndAndShowsIt) {
    RichEditWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lines of exactly 20,000 twips (1,333 pixels).
    std::string rtf = std::string(kFonts) + "\\sl-20000\\slmult0 ";
    // At 1,333 pixels a line, 26,000 lines make about 34.7 million pixels. This is above the 2^25
    // (33,554,432) checked below and above the limit named in the comment above the test.
    for (int i = 0; i < 26000; ++i) rtf += std::to_string(i) + "\\par\r\n";
    ASSERT_TRUE(window.streamIn(SF_RTF, rtf + "end}"));
    // The window handles the load before the key arrives. The key is then pressed without waiting
    // for measuring to complete.
    QCoreApplication::processEvents();
    QTest::keyClick(&window, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(window.textCursor().atEnd());
    EXPECT_TRUE(window.viewport()->rect().contains(window.cursorRect()));
    auto* layout = qobject_cast<RichTextLayout*>(window.document()->documentLayout());
    ASSERT_TRUE(QTest::qWaitFor([layout] { return layout->isComplete(); }));
    QCoreApplication::processEvents();
    const double height = window.document()->size().height();
    EXPECT_GT(height, 1 << 25);
    // A scroll range of the document height minus one viewport shows that the full height reached
    // the scroll bar.
    EXPECT_EQ(window.verticalScrollBar()->maximum(), qRound(height) - window.viewport()->height());
    QTest::keyClick(&window, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(window.viewport()->rect().contains(window.cursorRect()));
    // The last line's text is drawn before the caret.
    const QImage shown = window.viewport()->grab().toImage();
    const QRect caret = window.cursorRect();
    // This is a strip left of the caret, as tall as the caret and clipped to the image. Pixels
    // with a grey value below 128 count as ink, and more than 20 means text was drawn there.
    const QRect line = QRect(0, caret.top(), caret.left() - 1, caret.height()) & shown.rect();
    int ink = 0;
    for (int y = line.top(); y <= line.bottom(); ++y) {
        for (int x = line.left(); x <= line.right(); ++x) ink += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(ink, 20);
    QTest::keyClick(&window, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(window.viewport()->rect().contains(window.cursorRect()));
    // After Ctrl+Home the scroll value must be about one line (1,333 pixels) or less from the top.
    EXPECT_LT(window.verticalScrollBar()->value(), 1400);
}

// A long text shows and takes keys at once: its end is placed before the paragraphs above it
// are measured, and what is measured later moves nothing the caret needs.
TEST(RichTextLayout, theEndOfALongTextIsReachedBeforeItIsMeasured) {
    RichEditWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::string rtf = std::string(kFonts);
    for (int i = 0; i < 100000; ++i) rtf += std::to_string(i) + "\\par\r\n";
    ASSERT_TRUE(window.streamIn(SF_RTF, rtf + "}"));
    auto* layout = qobject_cast<RichTextLayout*>(window.document()->documentLayout());
    QTest::keyClick(&window, Qt::Key_End, Qt::ControlModifier);
    // Right after loading and Ctrl+End, the 100,000 paragraphs are still being measured. This is
    // the state the test is about.
    EXPECT_FALSE(layout->isComplete());
    EXPECT_TRUE(window.viewport()->rect().contains(window.cursorRect()));
    // Every paragraph is a single short line, so each Up moves one paragraph. Reaching 99998 means
    // the caret started two paragraphs below it.
    QTest::keyClick(&window, Qt::Key_Up);
    QTest::keyClick(&window, Qt::Key_Up);
    EXPECT_EQ(window.textCursor().block().text(), QStringLiteral("99998"));
    ASSERT_TRUE(QTest::qWaitFor([layout] { return layout->isComplete(); }));
    EXPECT_TRUE(window.viewport()->rect().contains(window.cursorRect()));
    const QPoint caret = window.cursorRect().center();
    // The point at the caret's centre still maps to the same paragraph after measuring, so the
    // later heights did not shift it.
    EXPECT_EQ(window.cursorForPosition(caret).block().text(), QStringLiteral("99998"));
    expectPlacedAsQt(window, "measured");
}

}  // namespace
