// The window's own document layout against Qt's under random editing: after every step the text
// is laid out again by Qt's layout, and the two must agree on the document's size, every
// paragraph's rectangle, what points hit and where the caret stands; at the end they must draw
// the same pixels. A few seeds run in ctest; more run by hand with
// RICH_LAYOUT_SEEDS=first-last (e.g. RICH_LAYOUT_SEEDS=1-500).

#include "richtext/RichEditWindow.h"
#include "richtext/RichTextFormats.h"
#include "richtext/RichTextLayout.h"
#include "rtf/ObjectData.h"
#include "support/RandomEdits.h"
#include "support/Watchdog.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>

using namespace richedit;

namespace {

// Edits per seed; a seed's run ends at the first step where the layouts disagree.
constexpr int kSteps = 60;

// Reads RICH_LAYOUT_SEEDS as first-last, both included, so "3-3" runs seed 3 alone. A value that
// does not parse, lacks the dash or runs backward ("9-2") falls back to seeds 1 through 6.
std::pair<unsigned, unsigned> seeds() {
    if (const char* range = std::getenv("RICH_LAYOUT_SEEDS")) {
        unsigned first = 0;
        unsigned last = 0;
        char dash = 0;
        std::istringstream in(range);
        if (in >> first >> dash >> last && dash == '-' && first <= last) return {first, last};
    }
    return {1, 6};
}

// Multi-paragraph rich text as another program copies it.
const char* const kPasted[] = {
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}{\\f1\\froman\\fcharset204 Times New Roman;}}"
    "\\'cf\\'e5\\'f0\\'e2\\'fb\\'e9 {\\b\\f1\\fs36 \\'e0\\'e1\\'e7\\'e0\\'f6}\\par\\sb200\\sa100\\qc second paragraph centred\\par\\pard\\li720\\fi-360 "
    "a hanging paragraph long enough to wrap on a narrow page, with words and words and words\\par}",
    "{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Courier New;}}\\f0\\fs20 mono\\tab tabbed\\tab text\\par\\sl-400\\slmult0 exactly twenty points\\par"
    "\\pard\\sl360\\slmult1 one and a half {\\super up}{\\sub down}\\par}",
    "{\\rtf1\\ansi x\\line y\\par\\par\\par{\\fs48 big}\\par}",
};

// The window's text laid out again by Qt's layout at the same page.
std::unique_ptr<QTextDocument> laidOutByQt(const QTextDocument& shown) {
    std::unique_ptr<QTextDocument> copy(shown.clone());
    // The clone is given the shown document's margin, default text option and default font, so
    // both layouts work from the same settings.
    copy->setDocumentMargin(shown.documentMargin());
    copy->setDefaultTextOption(shown.defaultTextOption());
    copy->setDefaultFont(shown.defaultFont());
    // A copy can lose the first paragraph's formats.
    for (QTextBlock a = shown.begin(), b = copy->begin(); a.isValid() && b.isValid(); a = a.next(), b = b.next()) {
        if (b.blockFormat() != a.blockFormat()) QTextCursor(b).setBlockFormat(a.blockFormat());
        if (b.charFormat() != a.charFormat()) QTextCursor(b).setBlockCharFormat(a.charFormat());
    }
    // The same page size, so lines wrap at the same width.
    copy->setPageSize(shown.pageSize());
    return copy;
}

// Drives one window through edits chosen by a seeded generator. After each step(), agrees()
// compares its layout with Qt's; after the last step drawsAsQt() compares pixels, and text() gives
// the RTF for a failure report. Every choice goes through random_, so a seed gives the same
// sequence of picks each time.
class DifferentialRun {
public:
    DifferentialRun(unsigned seed, Watchdog& watchdog) : random_(seed), watchdog_(watchdog) {
        // The starting width is part of the seed's run, from 150 to 600 pixels; the window is
        // shown and focused so key clicks reach it.
        window_.resize(pick(150, 600), 300);
        window_.show();
        static_cast<void>(QTest::qWaitForWindowExposed(&window_));
        window_.setFocus();
    }

    void step(int index) {
        // Eighteen kinds of step, 0 to 17. Typing takes three of them and selecting two, so they
        // come up more often.
        const int kind = pick(0, 17);
        step_ = "step " + std::to_string(index) + " kind " + std::to_string(kind);
        watchdog_.step(step_);
        switch (kind) {
        case 0:
        case 1:
        case 2: random_edits::type(window_, random_); break;
        case 3: QTest::keyClick(&window_, Qt::Key_Return); break;
        // Backspace or Delete, with even odds.
        case 4: QTest::keyClick(&window_, pick(0, 1) ? Qt::Key_Backspace : Qt::Key_Delete); break;
        case 5:
        case 6: select(); break;
        case 7: paste(kPasted[pick(0, static_cast<int>(std::size(kPasted)) - 1)]); break;
        case 8: paragraphFormat(); break;
        case 9: numbering(); break;
        case 10: characterFormat(); break;
        case 11:
            random_edits::putPictureOnClipboard(random_);
            window_.paste();
            break;
        case 12: insertFileObject(); break;
        // Undo or redo, with even odds.
        case 13: pick(0, 1) ? window_.undo() : window_.redo(); break;
        case 14:
            // Clears the whole text one time in four.
            if (pick(0, 3) == 0) {
                window_.selectAll();
                QTest::keyClick(&window_, Qt::Key_Delete);
            }
            break;
        case 15: window_.resize(pick(120, 700), pick(100, 400)); break;
        // No wrapping one time in three; otherwise the text wraps at the widget's width.
        case 16: window_.setLineWrapMode(pick(0, 2) == 0 ? QTextEdit::NoWrap : QTextEdit::WidgetWidth); break;
        case 17: QTest::keyClick(&window_, pick(0, 1) ? Qt::Key_Up : Qt::Key_Down); break;
        default: break;
        }
    }

    // Compares the window's layout with Qt's on a copy of its text; true when they agree.
    bool agrees() {
        watchdog_.step(step_ + ": compare");
        auto* own = qobject_cast<RichTextLayout*>(window_.document()->documentLayout());
        // Without the window's own layout there is nothing to compare, so the step counts as a
        // disagreement.
        EXPECT_TRUE(own);
        if (!own) return false;
        // What an edit leaves unmeasured is measured in the background.
        EXPECT_TRUE(QTest::qWaitFor([own] { return own->isComplete(); })) << step_;
        // Qt lays out a fresh clone, so nothing left from earlier steps can enter its answer.
        const auto qt = laidOutByQt(*window_.document());
        QAbstractTextDocumentLayout* theirs = qt->documentLayout();
        EXPECT_EQ(own->documentSize(), theirs->documentSize()) << step_;
        // Paragraph rectangles are compared pair by pair, up to the end of the shorter document.
        for (QTextBlock a = qt->begin(), b = window_.document()->begin(); a.isValid() && b.isValid(); a = a.next(), b = b.next()) {
            const QRectF mine = own->blockBoundingRect(b);
            const QRectF expected = theirs->blockBoundingRect(a);
            EXPECT_EQ(mine, expected) << step_ << " paragraph " << a.blockNumber() << " at " << mine.top() << " height " << mine.height()
                                      << ", Qt's at " << expected.top() << " height " << expected.height();
        }
        const int caret = window_.textCursor().position();
        // Both carets come from the same caretRect, so any difference comes from the lines each
        // layout made.
        EXPECT_EQ(caretRect(*window_.document(), caret), caretRect(*qt, caret)) << step_ << " caret " << caret;
        const QSizeF size = theirs->documentSize();
        // The vertical step is the larger of 2.5 pixels and a sixtieth of the height: a 300-pixel
        // text is probed every 5 pixels, a 90-pixel one every 2.5. Rows start 2 above the text and
        // columns 1 left of it, both running past the far edges, so points outside the text are
        // tried too.
        const double dy = std::max(2.5, size.height() / 60);
        for (double y = -2; y < size.height() + 4; y += dy) {
            for (double x = -1; x < size.width() + 4; x += 29) {
                for (const auto accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
                    const int expected = theirs->hitTest(QPointF(x, y), accuracy);
                    const int actual = own->hitTest(QPointF(x, y), accuracy);
                    EXPECT_EQ(actual, expected) << step_ << " at " << x << ", " << y << (accuracy == Qt::ExactHit ? " exact" : " fuzzy");
                    // At the first point that differs, every paragraph whose Qt rectangle comes
                    // within 40 pixels of it is reported with ours beside it. The comparison then
                    // ends, so later points do not repeat the same difference.
                    if (actual != expected) {
                        for (QTextBlock a = qt->begin(), b = window_.document()->begin(); a.isValid(); a = a.next(), b = b.next()) {
                            const QRectF r = theirs->blockBoundingRect(a);
                            if (r.bottom() > y - 40 && r.top() < y + 40) {
                                ADD_FAILURE() << "paragraph " << a.blockNumber() << " at " << a.position() << ", " << a.layout()->lineCount() << " lines from "
                                              << r.top() << " to " << r.bottom() << ", ours from " << own->blockBoundingRect(b).top() << " to "
                                              << own->blockBoundingRect(b).bottom();
                            }
                        }
                        return false;
                    }
                }
            }
        }
        // HasFailure sees every failure of the current test, the checks above included.
        return !testing::Test::HasFailure();
    }

    bool drawsAsQt() {
        const auto qt = laidOutByQt(*window_.document());
        // characterCount includes the last paragraph separator, which is left out. The picked
        // selection may be empty when from equals to.
        const int length = qt->characterCount() - 1;
        const int from = pick(0, length);
        const int to = pick(from, length);
        const QImage expected = render(*qt, from, to);
        const QImage actual = render(*window_.document(), from, to);
        EXPECT_TRUE(actual == expected) << "selection " << from << ".." << to;
        // When RICH_LAYOUT_IMAGES names a folder, both images are saved there as qt.png and
        // own.png.
        if (actual != expected && std::getenv("RICH_LAYOUT_IMAGES")) {
            expected.save(QString::fromUtf8(std::getenv("RICH_LAYOUT_IMAGES")) + "/qt.png");
            actual.save(QString::fromUtf8(std::getenv("RICH_LAYOUT_IMAGES")) + "/own.png");
        }
        return actual == expected;
    }

    // The window's text as RTF, printed with a failure so the run's end state can be looked at.
    std::string text() const { return window_.streamOut(SF_RTF); }

private:
    int pick(int low, int high) { return random_edits::pick(random_, low, high); }

    void select() {
        const int length = window_.textLength();
        const int start = pick(0, length);
        // One time in three the selection collapses to the caret at start; otherwise it reaches a
        // later point up to the end.
        window_.setSelection({start, pick(0, 2) == 0 ? start : pick(start, length)});
    }

    void paste(const char* rtf) {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/rtf"), QByteArray(rtf));
        // QClipboard takes ownership of the mime data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        window_.paste();
    }

    void paragraphFormat() {
        ParaFormat format;
        // Six choices, with 3 and 4 both setting line spacing, so spacing comes up twice as often
        // as the others.
        switch (pick(0, 5)) {
        case 0:
            format.mask = PFM_STARTINDENT | PFM_OFFSET | PFM_RIGHTINDENT;
            format.startIndent = pick(0, 2000);
            format.offset = pick(-500, 1000);
            format.rightIndent = pick(0, 1500);
            break;
        case 1:
            format.mask = PFM_ALIGNMENT;
            format.alignment = pick(PFA_LEFT, PFA_JUSTIFY);
            break;
        case 2:
            format.mask = PFM_SPACEBEFORE | PFM_SPACEAFTER;
            // Each value is a product of two picks, so 0 comes up often: whenever either pick is
            // 0.
            format.spaceBefore = pick(0, 3) * pick(0, 300);
            format.spaceAfter = pick(0, 3) * pick(0, 300);
            break;
        case 3:
        case 4:
            format.mask = PFM_LINESPACING;
            format.lineSpacingRule = pick(0, 5);
            // Rule 5 gets spacing from 10 to 60, every other rule from 100 to 800.
            format.lineSpacing = format.lineSpacingRule == 5 ? pick(10, 60) : pick(100, 800);
            break;
        default:
            format.mask = PFM_TABSTOPS;
            format.tabCount = pick(0, 4);
            for (int i = 0; i < format.tabCount; ++i) {
                // Each position is its index times its own pick, so the stops need not rise in
                // order. Picks of 1500 and then 300 give 1500 and then 600.
                format.tabs[static_cast<std::size_t>(i)].position = (i + 1) * pick(300, 1500);
                format.tabs[static_cast<std::size_t>(i)].kind = static_cast<rtf::TabKind>(pick(0, 2));
            }
            break;
        }
        window_.setParaFormat(format);
    }

    void numbering() {
        ParaFormat format;
        // All five fields are in the mask. Style is 0 to 6, the indents and tab are 0, 360 or 720,
        // and the start is 1 to 12.
        format.mask = PFM_NUMBERING | PFM_STARTINDENT | PFM_OFFSET | PFM_NUMBERINGSTART | PFM_NUMBERINGTAB;
        format.numbering = pick(0, 6);
        format.startIndent = pick(0, 2) * 360;
        format.offset = pick(0, 2) * 360;
        format.numberingStart = pick(1, 12);
        format.numberingTab = pick(0, 2) * 360;
        window_.setParaFormat(format);
    }

    void characterFormat() {
        static const char* const faces[] = {"Arial", "Times New Roman", "Courier New", "DejaVu Sans"};
        CharFormat format;
        switch (pick(0, 3)) {
        case 0:
            format.mask = CFM_FACE;
            format.faceName = QString::fromLatin1(faces[pick(0, static_cast<int>(std::size(faces)) - 1)]);
            break;
        case 1:
            format.mask = CFM_SIZE;
            // Heights from 120 to 720, in steps of 20.
            format.height = pick(6, 36) * 20;
            break;
        case 2:
            format.mask = CFM_BOLD | CFM_ITALIC;
            format.effects = static_cast<std::uint32_t>(pick(0, 3));
            break;
        default:
            format.mask = CFM_SUPERSCRIPT | CFM_SUBSCRIPT;
            // One time in three both are cleared; otherwise superscript or subscript, with even
            // odds.
            format.effects = pick(0, 2) == 0 ? 0 : (pick(0, 1) ? CFE_SUPERSCRIPT : CFE_SUBSCRIPT);
            break;
        }
        // One time in five the change goes to the word at the caret rather than to the selection.
        window_.setCharFormat(pick(0, 4) == 0 ? SCF_WORD : SCF_SELECTION, format);
    }

    void insertFileObject() {
        // A packaged file whose names hold Cyrillic letters, with a 32 by 32 PNG icon.
        rtf::Package package{"Отчёт.txt", "C:\\Отчёт.txt", "C:\\Temp\\Отчёт.txt", "bytes"};
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        image.save(&buffer, "PNG");
        rtf::Picture icon;
        icon.format = rtf::PictureFormat::Png;
        icon.data = png.toStdString();
        icon.width = icon.height = 32;
        auto embedded = std::make_shared<Embedded>();
        // The object's two extents are picked separately, each from 200 to 900.
        embedded->content = rtf::packageObject(package, icon, pick(200, 900), pick(200, 900));
        ObjectRecord record;
        record.object = embedded;
        window_.insertObject(record);
    }

    // The caret as Qt's text control places it: on the paragraph's line holding the position.
    static QRectF caretRect(const QTextDocument& document, int position) {
        const QTextBlock block = document.findBlock(position);
        const QPointF at = document.documentLayout()->blockBoundingRect(block).topLeft();
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        // A position with no line yet in its paragraph gets a 1 by 10 rectangle at the paragraph's
        // top left corner.
        if (!line.isValid()) return QRectF(at, QSizeF(1, 10));
        // x comes from the line's cursor offset and y from the line's top, both from the
        // paragraph's corner.
        return QRectF(at.x() + line.cursorToX(position - block.position()), at.y() + line.y(), 1, line.height());
    }

    static QImage render(QTextDocument& document, int from, int to) {
        QAbstractTextDocumentLayout* layout = document.documentLayout();
        const QSizeF size = layout->documentSize();
        // Height is capped at 20000 pixels, plus 4 pixels of border on each axis; anything further
        // down is not compared.
        QImage image(static_cast<int>(size.width()) + 4, static_cast<int>(std::min(size.height(), 20000.0)) + 4, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QAbstractTextDocumentLayout::PaintContext context;
        // The caret is drawn at to. The selection colours are fixed so both images use the same
        // ones.
        context.cursorPosition = to;
        if (from != to) {
            QTextCursor selection(&document);
            selection.setPosition(from);
            selection.setPosition(to, QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setBackground(QColor(0x30, 0x60, 0xC0));
            format.setForeground(Qt::white);
            context.selections.append({selection, format});
        }
        layout->draw(&painter, context);
        // List numbers are drawn by drawNumbering onto the same image, so they are compared too.
        drawNumbering(painter, document, QRectF(QPointF(0, 0), size));
        return image;
    }

    std::mt19937 random_;
    // Owned by the caller and shared by every seed's run.
    Watchdog& watchdog_;
    RichEditWindow window_;
    std::string step_;
};

// Qt takes a point up to one 1/64 pixel step below a paragraph for that paragraph's end; a click
// there put the caret at the start of the next one.
TEST(RichTextLayoutRandom, aPointJustBelowAParagraphHitsItsEnd) {
    // No spacing, one-and-a-half line spacing, and space after, each with space before on the
    // second paragraph.
    for (const char* spacing : {"", "\\sl360\\slmult1 ", "\\sa300 "}) {
        SCOPED_TRACE(spacing);
        RichEditWindow window;
        ASSERT_TRUE(window.streamIn(SF_RTF, std::string("{\\rtf1\\ansi ") + spacing + "first\\par\\pard\\sb100 second\\par}"));
        // A page 300 wide with no height limit; the Qt copy takes the same page.
        window.document()->setPageSize(QSizeF(300, -1));
        const auto qt = laidOutByQt(*window.document());
        QAbstractTextDocumentLayout* own = window.document()->documentLayout();
        const double bottom = qt->documentLayout()->blockBoundingRect(qt->begin()).bottom();
        // Offsets below the first paragraph's bottom, on either side of 1/64: 1e-6 under it,
        // exactly on it, and beyond it up to a whole pixel.
        for (const double below : {0.0, 1.0 / 128, 1.0 / 64 - 1e-6, 1.0 / 64, 1.0 / 32, 1.0}) {
            // x = -1 lies left of the text, so only the vertical position decides the hit.
            const QPointF point(-1, bottom + below);
            EXPECT_EQ(own->hitTest(point, Qt::FuzzyHit), qt->documentLayout()->hitTest(point, Qt::FuzzyHit)) << below << " below";
        }
    }
}

// Qt's cursor code reads a paragraph's own lines without asking for them when it has any. A paste
// reports its change up to the start of the paragraph after the one it split, whose records were
// then taken for a new paragraph's: its lines were kept through later changes, and placed the
// caret, the cursor moves and the paragraph's rectangle at an old width.
TEST(RichTextLayoutRandom, aPasteLeavesTheNextParagraphNoLinesOfAnOldWidth) {
    RichEditWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.streamIn(SF_RTF, "{\\rtf1\\ansi\\li720 hanging words\\par\\pard\\qr right\\par}"));
    QAbstractTextDocumentLayout* own = window.document()->documentLayout();
    // Every paragraph is measured at width 400 before the paste, so each one holds lines at that
    // width.
    for (QTextBlock block = window.document()->begin(); block.isValid(); block = block.next()) static_cast<void>(own->blockBoundingRect(block));
    // Position 4 falls inside "hanging", so the paste splits that paragraph.
    window.setSelection({4, 4});
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), "{\\rtf1\\ansi x\\par y\\par}");
    QGuiApplication::clipboard()->setMimeData(data);
    window.paste();
    // The page narrows after the paste, and qWait(0) lets the resize be handled.
    window.resize(300, 300);
    QTest::qWait(0);
    const auto qt = laidOutByQt(*window.document());
    for (QTextBlock a = qt->begin(), b = window.document()->begin(); a.isValid(); a = a.next(), b = b.next()) {
        SCOPED_TRACE(b.text().toStdString());
        // Measures Qt's paragraph so its line exists to be compared.
        static_cast<void>(qt->documentLayout()->blockBoundingRect(a));
        // The first line is compared only when our paragraph has any lines.
        if (b.layout()->lineCount() > 0) {
            EXPECT_EQ(b.layout()->lineAt(0).rect(), a.layout()->lineAt(0).rect());
        }
        EXPECT_EQ(own->blockBoundingRect(b), qt->documentLayout()->blockBoundingRect(a));
    }
}

// While a long text is measured again at a narrower page, the widths its paragraphs had at the
// wider one made the text wider than the page: a horizontal scroll bar showed, with nothing to
// scroll to, until the last paragraph was measured.
TEST(RichTextLayoutRandom, aNarrowerPageShowsNoWidthOfTheWiderOne) {
    RichEditWindow window;
    window.resize(900, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::string rtf = "{\\rtf1\\ansi ";
    // 20000 wrapping paragraphs keep the layout unfinished after one round of events, as the check
    // below requires.
    for (int i = 0; i < 20000; ++i) rtf += "Paragraph " + std::to_string(i) + " long enough to wrap on a narrow page, with words and more words\\par\r\n";
    ASSERT_TRUE(window.streamIn(SF_RTF, rtf + "}"));
    auto* layout = qobject_cast<RichTextLayout*>(window.document()->documentLayout());
    ASSERT_TRUE(QTest::qWaitFor([layout] { return layout->isComplete(); }, 20000));
    window.resize(300, 300);
    QCoreApplication::processEvents();
    ASSERT_FALSE(layout->isComplete());
    // Partway through the new layout, the text is no wider than the page, so there is nothing to
    // scroll horizontally.
    EXPECT_EQ(layout->documentSize().width(), window.document()->pageSize().width());
    EXPECT_EQ(window.horizontalScrollBar()->maximum(), 0);
}

TEST(RichTextLayoutRandom, randomEditsAreLaidOutAndDrawnAsQtsLayout) {
    // Each step the watchdog is told of gets 10 seconds.
    Watchdog watchdog(std::chrono::seconds(10));
    const auto [first, last] = seeds();
    for (unsigned seed = first; seed <= last; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DifferentialRun run(seed, watchdog);
        bool agrees = true;
        // The loop stops at the first step whose layouts disagree.
        for (int index = 0; index < kSteps && agrees; ++index) {
            run.step(index);
            agrees = run.agrees();
        }
        // Pixels are compared only when every step agreed.
        if (agrees) agrees = run.drawsAsQt();
        if (!agrees) {
            // Prints the text as it stood and ends the test, so no further seeds run.
            ADD_FAILURE() << "text:\n" << run.text();
            return;
        }
    }
}

}  // namespace

