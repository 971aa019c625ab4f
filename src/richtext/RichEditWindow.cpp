#include "richtext/RichEditWindow.h"

#include "richtext/BulletMarker.h"
#include "richtext/RichTextDocument.h"
#include "richtext/RichTextLayout.h"
#include "rtf/ObjectData.h"
#include "rtf/PlainText.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <limits>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDrag>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <unordered_map>

namespace richedit {

namespace {

// The mime type under which selections are copied and dragged as RTF, and which insertMime reads
// before any image or plain text.
const QString kRtfMime = QStringLiteral("text/rtf");

// Links as the window detects them: a scheme and what follows up to a blank, or "www.".
const QRegularExpression& urlPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\b(?:(?:https?|ftp|file|news|mailto):|www\\.)[^\\s<>\"]*[^\\s<>\".,;:!?)\\]]"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The window's text of a Qt selection: paragraph marks as "\r", line breaks as "\v".
QString windowTextOf(QString text) {
    // Qt's selected text marks a paragraph end with U+2029 and a line break with U+2028; each
    // becomes one character here, so positions and lengths do not change.
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\r'));
    text.replace(QChar(QChar::LineSeparator), QLatin1Char('\v'));
    return text;
}

// Text given to the window: CR LF, CR and LF each end a paragraph; "\v" breaks a line.
QString qtTextOf(QString text) {
    // CR LF is folded first so that it ends one paragraph, not two: "a\r\nb\nc" becomes "a\rb\rc"
    // and then three paragraphs.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    text.replace(QLatin1Char('\r'), QChar(QChar::ParagraphSeparator));
    text.replace(QLatin1Char('\v'), QChar(QChar::LineSeparator));
    return text;
}

// Word characters for the SCF_WORD scope of setCharFormat: letters, digits and the underscore.
bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The window's default character format before anything sets it: the widget's font.
CharFormat defaultFormatOf(const QFont& font) {
    // Every member is marked as set, and the auto effects let text and background colors follow
    // the system.
    CharFormat format;
    format.mask = CFM_ALL;
    format.effects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
    // A font given in pixels counts them at the text's 96 pixels an inch.
    format.height = font.pointSizeF() > 0  ? static_cast<int>(std::lround(font.pointSizeF() * 20))
                    : font.pixelSize() > 0 ? static_cast<int>(std::lround(font.pixelSize() * kTwipsPerPixel))
                                           : 200;
    format.faceName = font.family();
    format.charset = 1;
    format.weight = 400;
    return format;
}

}  // namespace

// The strip left of the text where a click selects the whole line.
class RichEditWindow::SelectionBar : public QWidget {
public:
    // Width in pixels of the strip; applyMargins widens the left viewport margin by it and gives
    // the strip that width.
    static constexpr int kWidth = 8;

    explicit SelectionBar(RichEditWindow* window) : QWidget(window), window_(window) { setCursor(Qt::ArrowCursor); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Only the height of the press matters: the point is mapped into the viewport and moved to
        // x 0, so a click anywhere in the strip picks the paragraph beside it.
        const QPoint inViewport = window_->viewport()->mapFrom(this, event->position().toPoint());
        QTextCursor cursor = window_->cursorForPosition(QPoint(0, inViewport.y()));
        // The selection covers the whole paragraph and its mark, except in the last paragraph,
        // which has no mark to take.
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        if (!cursor.atEnd()) cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        window_->setTextCursor(cursor);
    }

private:
    RichEditWindow* window_;
};

// A copy of the text laid out at one page's width, kept from page to page of one print.
struct RichEditWindow::PrintLayout {
    // A clone of the window's text, laid out without a margin at the page's width in pixels;
    // formatRange keeps it while calls bring the same page rectangle, and a null painter frees it.
    std::unique_ptr<QTextDocument> document;
    // Page rectangle in twips the clone was laid out for; a different one makes formatRange clone
    // the text again.
    QRect page;
};

// The default format is taken from the widget's font first; the typing format, the document margin
// and the RichTextLayout follow, and only then the signals, so documentSizeChanged is connected on
// the new layout.
RichEditWindow::RichEditWindow(QWidget* parent) : QTextEdit(parent), defaultFormat_(defaultFormatOf(font())) {
    setAcceptRichText(true);
    setUndoRedoEnabled(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    QTextCharFormat initial;
    applyCharFormat(initial, defaultFormat_);
    setCurrentCharFormat(initial);
    document()->setDocumentMargin(2);
    // The custom layout replaces Qt's before any text exists, with the document as its parent.
    document()->setDocumentLayout(new RichTextLayout(document()));
    connect(document(), &QTextDocument::contentsChange, this, &RichEditWindow::onContentsChange);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichEditWindow::onSelectionMoved);
    connect(this, &QTextEdit::selectionChanged, this, &RichEditWindow::onSelectionMoved);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this](const QSizeF& size) {
        // With ENM_REQUESTRESIZE the owner hears of each change of the laid-out height, rounded
        // up: a text 120.3 pixels high reports a rectangle 121 high at the window's width.
        if (eventMask_ & ENM_REQUESTRESIZE) requestResizeNotification(QRect(0, 0, width(), static_cast<int>(std::ceil(size.height()))));
    });
    // Mouse tracking lets mouseMoveEvent change the pointer over links with no button held.
    viewport()->setMouseTracking(true);
    // Qt lays a long text out in the background, so the scroll range and the scroll bars can
    // change after a key has scrolled the caret into view.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        connect(bar, &QScrollBar::rangeChanged, this, &RichEditWindow::keepFollowedCaretInView);
        // Any scroll-bar action by the user ends caret following, so a later range change does not
        // pull the view back to the caret.
        connect(bar, &QScrollBar::actionTriggered, this, [this] { followCaret_ = false; });
    }
}

RichEditWindow::~RichEditWindow() = default;

// --- selection and scrolling

CharRange RichEditWindow::selection() const {
    const QTextCursor cursor = textCursor();
    // Always ordered: min is the smaller end whichever way the selection was made.
    return {cursor.selectionStart(), cursor.selectionEnd()};
}

void RichEditWindow::setSelection(CharRange range) {
    const int length = textLength();
    QTextCursor cursor = textCursor();
    if (range.min < 0) {
        // A start of -1 removes the selection and leaves the caret where it was.
        cursor.clearSelection();
    } else {
        // Ends are clamped to the text's length and a negative max means the end, so {2, -1}
        // selects from 2 to the end; the anchor goes to min and the caret to max.
        const int anchor = std::min(range.min, length);
        const int position = range.max < 0 ? length : std::min(range.max, length);
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    }
    // Qt moves the view to a new cursor; the window scrolls only when asked to.
    const int horizontal = horizontalScrollBar()->value();
    const int vertical = verticalScrollBar()->value();
    setTextCursor(cursor);
    horizontalScrollBar()->setValue(horizontal);
    verticalScrollBar()->setValue(vertical);
    // Following ends too, or a later change of the scroll range would still bring the new caret
    // into view.
    followCaret_ = false;
}

void RichEditWindow::scrollCaret() {
    ensureCursorVisible();
    // ensureCursorVisible scrolls at once; followCaret_ makes keepFollowedCaretInView repeat it
    // while the background layout changes the scroll range.
    followCaret_ = true;
}

// The whole caret rectangle must lie inside the viewport; a caret half cut off at the bottom
// counts as out of view.
bool RichEditWindow::caretInView() const { return viewport()->rect().contains(cursorRect()); }

void RichEditWindow::keepFollowedCaretInView() {
    // Runs on every scroll-range change and viewport resize, but scrolls only while following is
    // on and the caret has left the view, so it never overrides a user who scrolled away.
    if (followCaret_ && !caretInView()) ensureCursorVisible();
}

void RichEditWindow::hideSelection(bool hide) {
    QPalette colors = palette();
    const QColor shown = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // Only the inactive colors change, so a focused window still shows its selection; hiding gives
    // the inactive highlight the base and text colors, showing gives it the application's active
    // highlight colors.
    colors.setColor(QPalette::Inactive, QPalette::Highlight, hide ? colors.color(QPalette::Inactive, QPalette::Base) : shown);
    colors.setColor(QPalette::Inactive, QPalette::HighlightedText,
                    hide ? colors.color(QPalette::Inactive, QPalette::Text) : QApplication::palette().color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colors);
}

int RichEditWindow::selectionType() const {
    const CharRange range = selection();
    // An empty selection is SEL_EMPTY alone, whatever lies at the caret.
    if (range.min == range.max) return SEL_EMPTY;
    // Pictures and objects are the replacement characters that carry one; a literal one is text.
    int objects = 0;
    for (QTextBlock block = document()->findBlock(range.min); block.isValid() && block.position() < range.max; block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Only the part of each fragment inside the selection counts, so a fragment running
            // past either end adds just its overlapping replacement characters.
            const int from = std::max(fragment.position(), range.min);
            const int to = std::min(fragment.position() + fragment.length(), range.max);
            if (from < to && embeddedOf(fragment.charFormat()))
                objects += static_cast<int>(fragment.text().mid(from - fragment.position(), to - from).count(QChar(QChar::ObjectReplacementCharacter)));
        }
    }
    // Example: five characters selected, two of them carrying objects, give three text characters
    // and two objects, so SEL_TEXT, SEL_MULTICHAR, SEL_OBJECT and SEL_MULTIOBJECT are all set.
    const int characters = range.max - range.min - objects;
    int type = 0;
    if (characters > 0) type |= SEL_TEXT;
    if (characters > 1) type |= SEL_MULTICHAR;
    if (objects > 0) type |= SEL_OBJECT;
    if (objects > 1) type |= SEL_MULTIOBJECT;
    return type;
}

// --- text

int RichEditWindow::textLength() const { return document()->characterCount() - 1; }

QString RichEditWindow::textRange(int start, int end) const {
    const int length = textLength();
    // A negative end means the end of the text; the start is clamped to the text and the end to
    // between start and length, so a reversed range such as (8, 3) yields an empty string.
    if (end < 0) end = length;
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return windowTextOf(cursor.selectedText());
}

void RichEditWindow::setWindowText(const QString& text) {
    // Clearing and inserting run with notifications held back, so onContentsChange neither marks
    // the text modified nor sends ENM_CHANGE; links are found once over the whole text afterwards.
    withoutNotifications([&] {
        document()->clear();
        QTextCursor cursor(document());
        QTextCharFormat format;
        // The whole text takes the default format, and the typing format is set to it so that
        // typing into an emptied window matches.
        applyCharFormat(format, defaultFormat_);
        cursor.insertText(qtTextOf(text), format);
        setCurrentCharFormat(format);
    });
    // A new window text starts with nothing to undo and counts as unmodified.
    document()->clearUndoRedoStacks();
    document()->setModified(false);
    findLinks(0, textLength());
}

void RichEditWindow::replaceSelection(const QString& text, bool canUndo) {
    const CharRange range = selection();
    // A protected range whose owner refuses the edit leaves the text as it was.
    if (!mayEdit(range, EM_REPLACESEL)) return;
    QString inserted = qtTextOf(text);
    // Only as much goes in as the limit leaves once the selection is gone: with a limit of 100, 95
    // characters present and 3 selected, at most 8 are inserted.
    inserted.truncate(roomFor(static_cast<int>(inserted.size()), range.max - range.min));
    QTextCursor cursor = textCursor();
    insertText(cursor, inserted);
    setTextCursor(cursor);
    // Without undo the whole undo history is dropped, not only this step.
    if (!canUndo) document()->clearUndoRedoStacks();
}

// --- lines

int RichEditWindow::lineCount() const { return document()->blockCount(); }

int RichEditWindow::lineIndex(int line) const {
    // Lines here are paragraphs, not wrapped display lines; a negative line asks for the start of
    // the caret's paragraph, and a line past the last gives -1.
    if (line < 0) return textCursor().block().position();
    const QTextBlock block = document()->findBlockByNumber(line);
    return block.isValid() ? block.position() : -1;
}

int RichEditWindow::lineLength(int index) const {
    // The length leaves out the paragraph mark; an index out of range is clamped, so -5 gives the
    // length of the first paragraph.
    const QTextBlock block = document()->findBlock(std::clamp(index, 0, textLength()));
    return block.length() - 1;
}

QString RichEditWindow::line(int line) const {
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid()) return {};
    QString text = windowTextOf(block.text());
    // Every paragraph but the last ends in "\r", as in textRange, where the mark counts as one
    // character.
    if (block.next().isValid()) text += QLatin1Char('\r');
    return text;
}

int RichEditWindow::lineFromChar(int index) const {
    // A negative index stands for the start of the selection.
    if (index < 0) index = textCursor().selectionStart();
    return document()->findBlock(std::clamp(index, 0, textLength())).blockNumber();
}

QPoint RichEditWindow::positionFromChar(int index) const {
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(index, 0, textLength()));
    // cursorRect is in viewport coordinates; adding the viewport's offset gives a point in the
    // window's own coordinates, margins set by applyMargins included.
    return cursorRect(cursor).topLeft() + viewport()->pos();
}

// --- formats

CharFormat RichEditWindow::charFormat(int scope) const {
    // The default scope returns the stored defaults as they are; an empty selection reads the
    // typing format at the caret.
    if (scope == SCF_DEFAULT) return defaultFormat_;
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) return charFormatOf(cursor.charFormat(), defaultFormat_);
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    std::optional<CharFormat> first;
    int lastIndex = -1;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end) continue;
            // A run of fragments sharing one format index is compared once; the same format met
            // again after a different one is compared again, which changes nothing.
            if (fragment.charFormatIndex() == lastIndex) continue;
            lastIndex = fragment.charFormatIndex();
            const CharFormat format = charFormatOf(fragment.charFormat(), defaultFormat_);
            if (!first) {
                first = format;
            } else {
                // Each later format goes to clearDiffering with the first, so the result keeps
                // what all fragments of the selection share.
                clearDiffering(*first, format);
            }
        }
    }
    // A selection of paragraph marks alone reads as the format typed at its start.
    return first ? *first : charFormatOf(cursor.charFormat(), defaultFormat_);
}

void RichEditWindow::setCharFormat(int scope, const CharFormat& format) {
    const QTextCharFormat change = charFormatChange(format);
    const bool plain = textMode_ & TM_PLAINTEXT;
    if (scope == SCF_DEFAULT || plain) {
        CharFormat merged = charFormatOf(change, defaultFormat_);
        // The change is merged over the old defaults and the mask reset to CFM_ALL, so the stored
        // defaults stay complete.
        merged.mask = CFM_ALL;
        defaultFormat_ = merged;
        QFont font = document()->defaultFont();
        font.setFamily(defaultFormat_.faceName);
        // Heights are kept in twips, twenty to a point: a height of 240 sets a 12-point document
        // font.
        font.setPointSizeF(defaultFormat_.height / 20.0);
        document()->setDefaultFont(font);
        // In an empty text the typing format takes the change as well, so the first characters
        // typed show the new defaults; a non-empty rich text keeps its own formats.
        if (document()->isEmpty()) mergeTypingFormat(change);
        if (!plain) return;
        // Plain text has one format: the whole text takes it.
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        mergeFormat(all, change);
        mergeTypingFormat(change);
        return;
    }
    QTextCursor cursor = textCursor();
    if (scope & SCF_WORD && !cursor.hasSelection()) {
        // The word around the caret, when the caret stands inside one.
        const QString text = cursor.block().text();
        const int at = cursor.positionInBlock();
        // The caret needs a word character on each side: in "he|llo" the word "hello" changes,
        // while at "hello|" or between two blanks only the typing format changes.
        if (at > 0 && at < text.size() && isWordCharacter(text[at - 1]) && isWordCharacter(text[at])) cursor.select(QTextCursor::WordUnderCursor);
    }
    const CharRange range{cursor.selectionStart(), cursor.selectionEnd()};
    // Only a change of the protection itself may touch protected text unasked.
    if ((format.mask & ~CFM_PROTECTED) && !mayEdit(range, EM_SETCHARFORMAT)) return;
    // With a selection the change is merged into the text; with none it becomes the format of what
    // is typed next.
    if (cursor.hasSelection()) {
        mergeFormat(cursor, change);
    } else {
        mergeTypingFormat(change);
    }
}

void RichEditWindow::mergeFormat(QTextCursor& range, const QTextCharFormat& change) {
    // The edit block makes the merge and the display updates below one undo step.
    range.beginEditBlock();
    range.mergeCharFormat(change);
    // What Qt draws follows from the merged values, fragment by fragment. The fragments are
    // listed first: setting a format merges equal neighbours, which moves the fragments.
    struct Shown {
        int from;
        int to;
        QTextCharFormat format;
    };
    std::vector<Shown> changes;
    const int start = range.selectionStart();
    const int end = range.selectionEnd();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            if (from >= to) continue;
            QTextCharFormat shown = fragment.charFormat();
            refreshCharDisplay(shown);
            // refreshCharDisplay works on a copy; only fragments whose shown format it alters are
            // listed, so a merge that leaves the display alone writes nothing further.
            if (shown != fragment.charFormat()) changes.push_back({from, to, std::move(shown)});
        }
    }
    for (const Shown& shown : changes) {
        QTextCursor part(document());
        part.setPosition(shown.from);
        part.setPosition(shown.to, QTextCursor::KeepAnchor);
        // setCharFormat replaces the part's format with the refreshed one as a whole instead of
        // merging it.
        part.setCharFormat(shown.format);
    }
    range.endEditBlock();
}

void RichEditWindow::mergeTypingFormat(const QTextCharFormat& change) {
    // The typing format is the caret's current one with the change merged in, refreshed for
    // display as mergeFormat refreshes the text's formats.
    QTextCharFormat typing = textCursor().charFormat();
    typing.merge(change);
    refreshCharDisplay(typing);
    setCurrentCharFormat(typing);
}

ParaFormat RichEditWindow::paraFormat() const {
    const QTextCursor cursor = textCursor();
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    QTextBlock block = document()->findBlock(cursor.selectionStart());
    ParaFormat format = paraFormatOf(block);
    // Paragraphs run from the one holding the selection's start through the one holding its end,
    // each narrowing the result through clearDiffering; with no selection only the caret's
    // paragraph is read.
    while (block != last && block.isValid()) {
        block = block.next();
        clearDiffering(format, paraFormatOf(block));
    }
    return format;
}

void RichEditWindow::setParaFormat(const ParaFormat& format) {
    QTextCursor cursor = textCursor();
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    QTextCursor block(document()->findBlock(cursor.selectionStart()));
    block.beginEditBlock();
    // makesBulletWithoutMarker is asked once for the whole request; when it holds, each paragraph
    // gets the format withBulletMarker derives from the request and that paragraph's current
    // format.
    const bool choosesMarker = makesBulletWithoutMarker(format);
    for (;;) {
        applyParaFormat(block, choosesMarker ? withBulletMarker(format, paraFormatOf(block.block())) : format);
        // The loop stops after the selection's last paragraph or when there is no next block; the
        // edit block makes all paragraphs one undo step.
        if (block.block() == last || !block.movePosition(QTextCursor::NextBlock)) break;
    }
    block.endEditBlock();
}

// --- streams

bool RichEditWindow::streamIn(int flags, std::string_view bytes) {
    const bool selectionOnly = flags & SFF_SELECTION;
    // Only a stream flagged as UTF-16 and not as RTF takes this path; an odd trailing byte falls
    // away in the division by two, and every NUL character is removed.
    if ((flags & SF_RTF) != SF_RTF && flags & SF_UNICODE) {
        // UTF-16 text has no code page to read through: it goes in as it stands.
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), static_cast<qsizetype>(bytes.size() / 2));
        text.remove(QChar(0));
        QTextCharFormat format;
        applyCharFormat(format, defaultFormat_);
        // The text goes in with the default format, replacing either the whole text or only the
        // selection.
        replaceText(selectionOnly, [&](QTextCursor& cursor) { cursor.insertText(qtTextOf(text), format); });
        afterStreamIn(selectionOnly);
        return true;
    }
    InsertOptions options;
    options.defaults = defaultFormat_;
    // Stream loads take embedded objects whatever setObjectsAllowed says; paste and drop follow
    // that setting in insertMime.
    options.embedded = true;
    // wholeText is set exactly when the whole text is being replaced.
    options.wholeText = !selectionOnly;
    if (textMode_ & TM_PLAINTEXT) options.plain = true;
    // RTF goes into the text in batches as it is read, so the codec's document never holds the
    // whole text beside the window's; what the reader refuses is refused before anything changes.
    const bool rich = (flags & SF_RTF) == SF_RTF;
    std::optional<rtf::Document> read;
    if (rich) {
        // Input that does not look like RTF or exceeds rtf::kMaxInputBytes returns false with the
        // text untouched.
        if (!rtf::looksLikeRtf(bytes) || bytes.size() > rtf::kMaxInputBytes) return false;
    } else {
        // A NUL ends nothing here: it is dropped and the text after it kept.
        std::string text(bytes);
        std::erase(text, '\0');
        try {
            // If readPlainText throws rtf::FormatError, false is returned before anything changes.
            read = rtf::readPlainText(text);
        } catch (const rtf::FormatError&) {
            return false;
        }
        options.plain = true;
    }
    // The inserter takes each batch as readRtf hands it over, or the one plain document, and is
    // finished once after the last.
    auto insert = [&](QTextCursor& cursor) {
        DocumentInserter inserter(cursor, options);
        if (rich) {
            rtf::readRtf(bytes, [&inserter](const rtf::Document& batch) { inserter.insert(batch); });
        } else {
            inserter.insert(*read);
        }
        inserter.finish();
    };
    // Both kinds of input go through replaceText, which either empties the window first or removes
    // only the selection.
    replaceText(selectionOnly, insert);
    afterStreamIn(selectionOnly);
    return true;
}

void RichEditWindow::replaceText(bool selectionOnly, const std::function<void(QTextCursor&)>& insert) {
    if (!selectionOnly) {
        replaceWholeText(insert);
        return;
    }
    withoutNotifications([&] {
        QTextCursor cursor = textCursor();
        // A selection load runs through the window's own cursor, so the caret ends after the
        // inserted text; notifications stay off and afterStreamIn makes up for them.
        cursor.removeSelectedText();
        insert(cursor);
    });
}

// A whole new text goes in unrecorded for undo and without being laid out piece by piece: with
// no page the layout waits, and once the text is in it starts from the top, laying out further
// down as the view or a caller needs it and the rest in the background. The caret goes to the
// start before the layout comes back, so that nothing asks for the place where inserting left it.
void RichEditWindow::replaceWholeText(const std::function<void(QTextCursor&)>& insert) {
    QTextDocument& text = *document();
    withoutNotifications([&] {
        // The guards restore the undo setting and the page size when the lambda leaves, even if
        // the insert throws.
        const auto restoreUndo = qScopeGuard([&text, undo = text.isUndoRedoEnabled()] { text.setUndoRedoEnabled(undo); });
        text.setUndoRedoEnabled(false);
        text.clear();
        const auto restorePage = qScopeGuard([&text, page = text.pageSize()] { text.setPageSize(page); });
        text.setPageSize(QSizeF(0, 0));
        QTextCursor cursor(&text);
        insert(cursor);
        setTextCursor(QTextCursor(&text));
    });
    // Caret following ends, so the background layout of the new text does not scroll the view.
    followCaret_ = false;
}

void RichEditWindow::afterStreamIn(bool selectionOnly) {
    // A whole new text starts clean, with nothing to undo into the text it replaced.
    if (selectionOnly) {
        // Notifications were off during the insert, so onContentsChange did not mark the text
        // modified; a selection load marks it here.
        document()->setModified(true);
    } else {
        document()->clearUndoRedoStacks();
        document()->setModified(false);
    }
    // Links are found over the whole text even after a selection load, since the quiet insert
    // skipped the per-change scan.
    findLinks(0, textLength());
}

std::string RichEditWindow::streamOut(int flags) const {
    int start = 0;
    int end = textLength();
    // With SFF_SELECTION only the selection is written; otherwise the whole text from 0 to its
    // length.
    if (flags & SFF_SELECTION) {
        const CharRange range = selection();
        start = range.min;
        end = range.max;
    }
    if ((flags & SF_RTF) != SF_RTF && flags & SF_UNICODE) {
        QString text = textRange(start, end);
        text.replace(QLatin1Char('\r'), QStringLiteral("\r\n"));
        // Paragraph marks go out as CR LF, and the UTF-16 code units are copied in the machine's
        // byte order, two bytes each: "a\rb" becomes four characters, eight bytes.
        return std::string(reinterpret_cast<const char*>(text.utf16()), static_cast<std::size_t>(text.size()) * 2);
    }
    // Objects are written unless every bit of SF_RTFNOOBJS is set in the flags.
    const bool objects = (flags & SF_RTFNOOBJS) != SF_RTFNOOBJS;
    const rtf::Document document = documentOf(*this->document(), start, end, defaultFormat_, objects);
    // Without all SF_RTF bits the same document is written as plain text.
    if ((flags & SF_RTF) != SF_RTF) return rtf::writePlainText(document);
    return rtf::writeRtf(document);
}

// --- undo and the clipboard

// An undone format leaves the caret where it was: the owner is told of the selection anyway,
// so what shows the caret's format shows the format undo left.
void RichEditWindow::undo() {
    document()->undo();
    reportSelection();
}

void RichEditWindow::redo() {
    document()->redo();
    reportSelection();
}

bool RichEditWindow::canUndo() const { return document()->isUndoAvailable(); }

bool RichEditWindow::canPaste(int) const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Pasting needs clipboard data the window would insert, RTF, text, or an image while objects
    // are allowed, and a window that is not read-only.
    return data && !isReadOnly() && canInsertFromMimeData(data);
}

int RichEditWindow::setUndoLimit(int limit) {
    // Qt's undo stack has no depth of its own: a limit of 0 turns undo off, any other keeps it.
    undoLimit_ = std::max(limit, 0);
    document()->setUndoRedoEnabled(undoLimit_ > 0);
    // The stored limit is returned: setUndoLimit(-3) stores and returns 0.
    return undoLimit_;
}

void RichEditWindow::cut() {
    const CharRange range = selection();
    // Cutting needs a non-empty selection in a writable window that the protection check lets
    // through; the text is copied before it is removed.
    if (range.min == range.max || isReadOnly() || !mayEdit(range, WM_CUT)) return;
    copy();
    textCursor().removeSelectedText();
}

void RichEditWindow::copy() {
    if (!textCursor().hasSelection()) return;
    QMimeData* data = createMimeDataFromSelection();
    QGuiApplication::clipboard()->setMimeData(data);
    // copied_ remembers the data handed to the clipboard, so holdsClipboard can compare it by
    // pointer with what the clipboard holds later.
    copied_ = data;
}

// True only while the clipboard still holds the very object this window last copied; a copy from
// elsewhere replaces it and makes this false.
bool RichEditWindow::holdsClipboard() const { return copied_ && QGuiApplication::clipboard()->mimeData() == copied_; }

void RichEditWindow::paste() {
    if (isReadOnly()) return;
    // insertMime makes the protection check with WM_PASTE and cuts plain text to the limit.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) insertMime(data, WM_PASTE);
}

bool RichEditWindow::isModified() const { return document()->isModified(); }

void RichEditWindow::setModified(bool modified) { document()->setModified(modified); }

std::uint32_t RichEditWindow::eventMask() const { return eventMask_; }

std::uint32_t RichEditWindow::setEventMask(std::uint32_t mask) { return std::exchange(eventMask_, mask); }

std::uint32_t RichEditWindow::options() const { return options_; }

std::uint32_t RichEditWindow::setOptions(int operation, std::uint32_t options) {
    switch (operation) {
    case ECOOP_SET: options_ = options; break;
    case ECOOP_OR: options_ |= options; break;
    case ECOOP_AND: options_ &= options; break;
    case ECOOP_XOR: options_ ^= options; break;
    // An unknown operation leaves the options as they are; the options after the change are
    // returned in every case.
    default: break;
    }
    return options_;
}

void RichEditWindow::setTextMode(int mode) {
    textMode_ = mode;
    // Single-level undo only keeps undo turned on, through setUndoLimit(1).
    if (mode & TM_SINGLELEVELUNDO) setUndoLimit(1);
}

// A limit of zero or less sets 65535; roomFor measures insertions against this limit.
void RichEditWindow::limitText(int maximum) { textLimit_ = maximum > 0 ? maximum : 65535; }

int RichEditWindow::textLimit() const { return textLimit_; }

void RichEditWindow::setBackgroundColor(bool system, std::uint32_t color) {
    QPalette colors = palette();
    // The color is read with red in the low byte: 0x00FF8040 gives red 0x40, green 0x80 and blue
    // 0xFF.
    colors.setColor(QPalette::Base, system ? QApplication::palette().color(QPalette::Base) : QColor(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF));
    setPalette(colors);
}

void RichEditWindow::setRedraw(bool redraw) { setUpdatesEnabled(redraw); }

void RichEditWindow::setEditRect(const QRect& rect) {
    // applyMargins turns the rectangle into viewport margins.
    editRect_ = rect;
    applyMargins();
}

bool RichEditWindow::autoUrlDetect() const { return autoUrlDetect_; }

void RichEditWindow::setAutoUrlDetect(bool detect) {
    autoUrlDetect_ = detect;
    // Old links are dropped on every call; with detection off, showLinks then clears their
    // underlines.
    links_.clear();
    if (detect) findLinks(0, textLength());
    showLinks();
}

std::uint32_t RichEditWindow::langOptions() const { return langOptions_; }

void RichEditWindow::setLangOptions(std::uint32_t options) { langOptions_ = options; }

void RichEditWindow::setObjectsAllowed(bool allowed) { objectsAllowed_ = allowed; }

// --- embedded objects

namespace {

// Every object character of the text in order, until `visit` returns true. A text has few
// distinct formats and many fragments: each format is asked once whether it carries an object.
void forEachObject(const QTextDocument& text, const std::function<bool(int position, const EmbeddedPtr&)>& visit) {
    // Maps a format index to the object it carries, or to null for formats with none or with a
    // picture, so each format is checked once and pictures are never visited.
    std::unordered_map<int, EmbeddedPtr> objects;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            auto [known, added] = objects.try_emplace(fragment.charFormatIndex());
            if (added) {
                EmbeddedPtr embedded = embeddedOf(fragment.charFormat());
                if (embedded && std::holds_alternative<rtf::Object>(embedded->content)) known->second = std::move(embedded);
            }
            const EmbeddedPtr& embedded = known->second;
            if (!embedded) continue;
            const QString characters = fragment.text();
            for (qsizetype i = 0; i < characters.size(); ++i) {
                // A true from visit stops the whole walk, which is how object and objectOf end at
                // their match.
                if (characters[i] == QChar(QChar::ObjectReplacementCharacter) && visit(fragment.position() + static_cast<int>(i), embedded)) return;
            }
        }
    }
}

ObjectRecord recordOf(int position, const EmbeddedPtr& object) {
    ObjectRecord record;
    record.position = position;
    record.object = object;
    record.aspect = object->aspect;
    // Each record is marked resizable; REO_LINK is added when the object's source is a link group.
    record.flags = REO_RESIZABLE;
    if (rtf::isLinkGroup(std::get<rtf::Object>(object->content).source)) record.flags |= REO_LINK;
    return record;
}

}  // namespace

int RichEditWindow::objectCount() const {
    int count = 0;
    // Counts objects only, while embeddedCount also counts pictures.
    forEachObject(*document(), [&](int, const EmbeddedPtr&) {
        ++count;
        return false;
    });
    return count;
}

int RichEditWindow::embeddedCount() const {
    int count = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Each replacement character in a fragment carrying embedded content counts, pictures
            // and objects alike; a literal replacement character in plain text does not.
            if (embeddedOf(fragment.charFormat())) count += static_cast<int>(fragment.text().count(QChar(QChar::ObjectReplacementCharacter)));
        }
    }
    return count;
}

std::optional<ObjectRecord> RichEditWindow::object(int index) const {
    if (index == REO_IOB_SELECTION) {
        const CharRange range = selection();
        // REO_IOB_SELECTION asks for the object exactly selected: one character, an object
        // replacement character whose format carries an rtf::Object.
        if (range.max - range.min != 1) return std::nullopt;
        QTextCursor cursor(document());
        // A cursor's format is that of the character before it, so placing it at range.max reads
        // the selected character's format.
        cursor.setPosition(range.max);
        const EmbeddedPtr embedded = embeddedOf(cursor.charFormat());
        if (!embedded || !std::holds_alternative<rtf::Object>(embedded->content) ||
            document()->characterAt(range.min) != QChar(QChar::ObjectReplacementCharacter)) {
            return std::nullopt;
        }
        return recordOf(range.min, embedded);
    }
    std::optional<ObjectRecord> found;
    int at = 0;
    forEachObject(*document(), [&](int position, const EmbeddedPtr& embedded) {
        // Indexes count objects in text order, so index 2 is the third object; an index past the
        // last leaves the result empty.
        if (at++ != index) return false;
        found = recordOf(position, embedded);
        return true;
    });
    return found;
}

std::optional<ObjectRecord> RichEditWindow::objectOf(const Embedded* object) const {
    std::optional<ObjectRecord> found;
    forEachObject(*document(), [&](int position, const EmbeddedPtr& embedded) {
        // Objects are matched by identity, not by content.
        if (embedded.get() != object) return false;
        found = recordOf(position, embedded);
        return true;
    });
    return found;
}

bool RichEditWindow::insertObject(const ObjectRecord& record) {
    QTextCursor cursor = textCursor();
    // REO_CP_SELECTION inserts over the current selection; any other position is clamped and
    // collapses the selection to a caret there.
    if (record.position != REO_CP_SELECTION) cursor.setPosition(std::clamp(record.position, 0, textLength()));
    const CharRange range{cursor.selectionStart(), cursor.selectionEnd()};
    // The object takes one character, so it needs room for one once the selection is gone; a full
    // text refuses it.
    if (!mayEdit(range, EM_REPLACESEL) || roomFor(1, range.max - range.min) == 0) return false;
    rtf::PixelBudget budget;
    // Embedded data is stripped from the caret's format so that a picture or object before the
    // caret does not carry into the new character; the new object's format is merged over the
    // rest.
    QTextCharFormat shown = withoutEmbedded(cursor.charFormat());
    shown.merge(embeddedFormat(record.object, *document(), budget));
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), shown);
    setTextCursor(cursor);
    return true;
}

bool RichEditWindow::replaceObject(int position, const EmbeddedPtr& object) {
    // The position must hold an object replacement character that already carries embedded
    // content; position textLength, the final paragraph mark, is refused.
    if (position < 0 || position >= textLength() || document()->characterAt(position) != QChar(QChar::ObjectReplacementCharacter)) return false;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    if (!embeddedOf(cursor.charFormat())) return false;
    rtf::PixelBudget budget;
    QTextCharFormat shown = withoutEmbedded(cursor.charFormat());
    shown.merge(embeddedFormat(object, *document(), budget));
    // The character keeps its other formats; only the embedded part is swapped.
    cursor.setCharFormat(shown);
    return true;
}

void RichEditWindow::setHostNames(const QString& application, const QString& document) {
    hostApplication_ = application;
    hostDocument_ = document;
}

// --- find

CharRange RichEditWindow::findText(int flags, CharRange range, const QString& text) const {
    // An empty search string never matches.
    if (text.isEmpty()) return {-1, -1};
    QTextDocument::FindFlags find;
    if (flags & FR_MATCHCASE) find |= QTextDocument::FindCaseSensitively;
    if (flags & FR_WHOLEWORD) find |= QTextDocument::FindWholeWords;
    const int length = textLength();
    if (flags & FR_DOWN) {
        // Going down, the search starts at range.min and a match must end by range.max, or by the
        // end of the text when max is negative.
        const int end = range.max < 0 ? length : std::min(range.max, length);
        const QTextCursor found = document()->find(text, std::clamp(range.min, 0, length), find);
        if (found.isNull() || found.selectionEnd() > end) return {-1, -1};
        return {found.selectionStart(), found.selectionEnd()};
    }
    // A match that starts before the limit but runs past it is not before it: look further back.
    const int limit = std::clamp(range.min, 0, length);
    QTextCursor from(document());
    from.setPosition(limit);
    QTextCursor found = document()->find(text, from, find | QTextDocument::FindBackward);
    // Example: in "abab", searching "ab" up from 3, a match at 2..4 runs past the limit, so the
    // search starts again at 2 and returns 0..2.
    while (!found.isNull() && found.selectionEnd() > limit && found.selectionStart() > 0) {
        from.setPosition(found.selectionStart());
        const QTextCursor earlier = document()->find(text, from, find | QTextDocument::FindBackward);
        // A repeat of the same match or a later one stops the loop, and the check below rejects
        // the straddling match; finding nothing ends with no match.
        if (!earlier.isNull() && earlier.selectionStart() >= found.selectionStart()) break;
        found = earlier;
    }
    if (found.isNull() || found.selectionEnd() > limit) return {-1, -1};
    return {found.selectionStart(), found.selectionEnd()};
}

// --- printing

int RichEditWindow::formatRange(QPainter* painter, const FormatRange& range, bool render) {
    // A null painter only frees the cached layout, so the next call clones the text as it is then.
    if (!painter) {
        printLayout_.reset();
        return 0;
    }
    // Dots per inch turn into twips per device pixel: a 600 dpi printer gives 2.4.
    const double twipsPerDevicePixelX = 1440.0 / painter->device()->logicalDpiX();
    // The page rectangle is in twips; dividing by kTwipsPerPixel gives its size in the layout's
    // pixels.
    const QSizeF pagePixels(range.page.width() / kTwipsPerPixel, range.page.height() / kTwipsPerPixel);
    // The clone is reused while the page rectangle stays the same, so edits to the window reach
    // the printout only once the page changes or a null painter frees the clone.
    if (!printLayout_ || printLayout_->page != range.page) {
        printLayout_ = std::make_unique<PrintLayout>();
        printLayout_->document.reset(document()->clone());
        printLayout_->document->setDocumentMargin(0);
        printLayout_->document->setTextWidth(pagePixels.width());
        printLayout_->page = range.page;
    }
    QTextDocument& layout = *printLayout_->document;
    QAbstractTextDocumentLayout* documentLayout = layout.documentLayout();
    const int length = layout.characterCount() - 1;
    // A negative end means the end of the text, and the start is clamped to the clone's length.
    const int end = range.range.max < 0 ? length : std::min(range.range.max, length);
    const int start = std::clamp(range.range.min, 0, length);

    // The page starts at the line that holds `start` and takes every line that fits below it. A
    // line reaches down to where the next one starts (a fixed or minimum line spacing places
    // lines further apart than their own height).
    const double documentBottom = documentLayout->documentSize().height();
    auto lineBottom = [&](const QTextBlock& block, int index) {
        const QTextLayout* blockLayout = block.layout();
        if (index + 1 < blockLayout->lineCount()) return blockLayout->position().y() + blockLayout->lineAt(index + 1).y();
        const QTextBlock next = block.next();
        // A block's last line reaches to the next block's top, which takes in paragraph spacing,
        // and the last block's last line to the bottom of the document.
        return next.isValid() ? next.layout()->position().y() : documentBottom;
    };
    const QTextBlock firstBlock = layout.findBlock(start);
    const QTextLine firstLine = firstBlock.layout()->lineForTextPosition(start - firstBlock.position());
    // A page that starts in a block's first line starts at the block's top, space above the
    // paragraph included; otherwise at the line's own top.
    const double top = firstBlock.layout()->position().y() + (firstLine.isValid() && firstLine.lineNumber() > 0 ? firstLine.y() : 0.0);
    int next = start;
    double bottom = top;
    // Where the first line left for the next page starts to draw: a font taller than a fixed line
    // spacing draws above its line's place, and the layout emits every line that meets the clip.
    double nextPageTop = std::numeric_limits<double>::infinity();
    for (QTextBlock block = firstBlock; block.isValid() && next < end; block = block.next()) {
        const QTextLayout* blockLayout = block.layout();
        if (blockLayout->lineCount() == 0) {
            // A block without laid-out lines is taken whole, paragraph mark included, and cannot
            // fill the page.
            next = std::min(block.position() + block.length(), end);
            continue;
        }
        bool full = false;
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            const int lineStart = block.position() + line.textStart();
            // The last line of a block also covers the paragraph mark, so next lands on the
            // following block's start.
            const int lineEnd = lineStart + line.textLength() + (i + 1 == blockLayout->lineCount() ? 1 : 0);
            // Lines ending before start belong to earlier pages.
            if (lineEnd <= start) continue;
            const double below = lineBottom(block, i);
            // A line that would run below the page ends it, but only once the page holds
            // something: a line taller than the page still goes on a page of its own, so each call
            // makes progress.
            if (below - top > pagePixels.height() && next > start) {
                const double layoutTop = blockLayout->position().y();
                nextPageTop = i == 0 ? layoutTop + blockLayout->boundingRect().top() : layoutTop + line.y();
                full = true;
                break;
            }
            // bottom never passes one page height below top, even for such an oversized line.
            bottom = std::max(bottom, std::min(below, top + pagePixels.height()));
            // next never passes end, so the result stops at the range asked for.
            next = std::min(lineEnd, end);
        }
        if (full) break;
    }
    if (render) {
        painter->save();
        // The scale maps layout pixels to device pixels, and the translation puts the page's top
        // at the page rectangle's corner.
        const double scale = kTwipsPerPixel / twipsPerDevicePixelX;
        painter->scale(scale, scale);
        painter->translate(range.page.left() / kTwipsPerPixel, range.page.top() / kTwipsPerPixel - top);
        // The layout draws every block that meets its clip; a pixel inside the page's edges keeps
        // the lines of the pages before and after out of this page's output.
        painter->setClipRect(QRectF(0, top, pagePixels.width(), bottom - top));
        QAbstractTextDocumentLayout::PaintContext context;
        // The clip stops half a pixel above where the next page's first line starts drawing, so a
        // line whose glyphs rise above its place is not also drawn here.
        const double clipBottom = std::min(bottom - 1, nextPageTop - 0.5);
        context.clip = QRectF(0, top + 1, pagePixels.width(), std::max(0.0, clipBottom - top - 1));
        documentLayout->draw(painter, context);
        // Numbering is drawn from the same clone and clip as the text.
        drawNumbering(*painter, layout, context.clip);
        painter->restore();
    }
    // The result is where the next page's call starts; the text's length means nothing is left.
    return next >= length ? length : next;
}

// --- window styles

void RichEditWindow::setSelectionBar(bool bar) {
    selectionBar_ = bar;
    // The strip is made on first use and afterwards only shown or hidden.
    if (bar && !selectionBarStrip_) selectionBarStrip_ = new SelectionBar(this);
    if (selectionBarStrip_) selectionBarStrip_->setVisible(bar);
    applyMargins();
}

void RichEditWindow::setScrollBarsDisabledNotHidden(bool keep) {
    // Only the vertical bar is kept on; the horizontal bar keeps its policy.
    setVerticalScrollBarPolicy(keep ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

// --- notifications

void RichEditWindow::selectionChangeNotification() {}

// These bodies do nothing, so the owner hears nothing unless they are given behaviour;
// protectedNotification below lets every protected edit through.
void RichEditWindow::changeNotification() {}

bool RichEditWindow::protectedNotification(const ProtectedEdit&) { return true; }

void RichEditWindow::linkNotification(const LinkEvent&) {}

void RichEditWindow::requestResizeNotification(const QRect&) {}

// --- edit paths

bool RichEditWindow::touchesProtected(CharRange range) const {
    auto isProtected = [this](int position) {
        if (position < 0 || position >= textLength()) return false;
        QTextCursor cursor(document());
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        return (charFormatOf(cursor.charFormat(), defaultFormat_).effects & CFE_PROTECTED) != 0;
    };
    // A caret is protected only between two protected characters: at the edge of a protected run,
    // or at the text's start or end, typing is allowed.
    if (range.min == range.max) return isProtected(range.min - 1) && isProtected(range.min);
    for (QTextBlock block = document()->findBlock(range.min); block.isValid() && block.position() < range.max; block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= range.min || fragment.position() >= range.max) continue;
            // A non-empty range is protected when any fragment overlapping it carries
            // CFE_PROTECTED, however little of it lies inside.
            if (charFormatOf(fragment.charFormat(), defaultFormat_).effects & CFE_PROTECTED) return true;
        }
    }
    return false;
}

bool RichEditWindow::mayEdit(CharRange range, unsigned message, std::uintptr_t wParam) {
    if (!touchesProtected(range)) return true;
    // Without protected text in the range, or without ENM_PROTECTED in the event mask, the edit
    // goes ahead; otherwise the owner's answer decides.
    if (!(eventMask_ & ENM_PROTECTED)) return true;
    return protectedNotification({message, wParam, range});
}

// Returns how much of wanted fits once replaced characters are gone: limit 100, length 95, 3
// replaced and 10 wanted give 8; a full text gives 0.
int RichEditWindow::roomFor(int wanted, int replaced) const { return std::clamp(textLimit_ - (textLength() - replaced), 0, wanted); }

void RichEditWindow::keyPressEvent(QKeyEvent* event) {
    editByKey(event);
    // Qt scrolls the caret a key moves into view; the view keeps it there while the layout
    // settles, until the user scrolls elsewhere.
    followCaret_ = caretInView();
}

void RichEditWindow::editByKey(QKeyEvent* event) {
    if (isReadOnly()) {
        // A read-only window hands keys to Qt without any check.
        QTextEdit::keyPressEvent(event);
        return;
    }
    // Cut, paste, undo and redo run through this window's own methods, so their protection checks
    // and selection reports apply.
    if (event->matches(QKeySequence::Cut)) {
        cut();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        event->matches(QKeySequence::Undo) ? undo() : redo();
        event->accept();
        return;
    }
    // The edits Qt's text control makes for a key, tried in its order, so that the range each
    // would change is checked before it is made, whatever keys the platform binds to them.
    QTextCursor cursor = textCursor();
    CharRange range{cursor.selectionStart(), cursor.selectionEnd()};
    unsigned message = 0;
    std::uintptr_t wParam = 0;
    // For a deletion with no selection, the range becomes what the move would take, such as the
    // character before the caret for Backspace; a selection is taken as it is.
    auto deleting = [&](QTextCursor::MoveOperation move, int key) {
        if (range.min == range.max) {
            QTextCursor moved = cursor;
            moved.movePosition(move, QTextCursor::KeepAnchor);
            range = {moved.selectionStart(), moved.selectionEnd()};
        }
        message = WM_KEYDOWN;
        wParam = static_cast<std::uintptr_t>(key);
    };
    bool typed = false;
    // Backspace with only Shift or the group-switch modifier held counts as Backspace before any
    // key sequence is matched.
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::GroupSwitchModifier))) {
        deleting(QTextCursor::PreviousCharacter, VK_BACK);
    } else if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator)) {
        message = WM_CHAR;
        wParam = '\r';
    } else if (event->matches(QKeySequence::Delete)) {
        deleting(QTextCursor::NextCharacter, VK_DELETE);
    } else if (event->matches(QKeySequence::Backspace)) {
        deleting(QTextCursor::PreviousCharacter, VK_BACK);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        deleting(QTextCursor::NextWord, VK_DELETE);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        deleting(QTextCursor::PreviousWord, VK_BACK);
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        // Qt takes the rest of the paragraph, or its last character, even from a selection.
        QTextCursor moved = cursor;
        const QTextBlock block = moved.block();
        moved.movePosition(moved.position() == block.position() + block.length() - 2 ? QTextCursor::Right : QTextCursor::EndOfBlock,
                           QTextCursor::KeepAnchor);
        range = {moved.selectionStart(), moved.selectionEnd()};
        message = WM_KEYDOWN;
        wParam = VK_DELETE;
    } else if (!event->text().isEmpty() && (event->text().at(0).isPrint() || event->text().at(0) == QLatin1Char('\t')) &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        message = WM_CHAR;
        wParam = event->text().at(0).unicode();
        typed = true;
    }
    // A typed character or paragraph mark needs room for one once the selection is gone; a full
    // text swallows the key.
    if (message == WM_CHAR && roomFor(1, range.max - range.min) == 0) {
        event->accept();
        return;
    }
    // A deletion with nothing to delete changes nothing.
    if (message == WM_KEYDOWN && range.min == range.max) message = 0;
    // A refused edit consumes the key without Qt seeing it.
    if (message != 0 && !mayEdit(range, message, wParam)) {
        event->accept();
        return;
    }
    if (typed && carriesEmbedded(cursor.charFormat())) {
        // Qt would give the typed text the format of the picture before it.
        insertText(cursor, event->text());
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    // Everything else, caret movement included, goes to Qt.
    QTextEdit::keyPressEvent(event);
}

// The inserted text takes the caret's format without its embedded picture or object, so text typed
// next to a picture stays plain characters.
void RichEditWindow::insertText(QTextCursor& cursor, const QString& text) { cursor.insertText(text, withoutEmbedded(cursor.charFormat())); }

void RichEditWindow::inputMethodEvent(QInputMethodEvent* event) {
    if (!isReadOnly() && (!event->commitString().isEmpty() || event->replacementLength() > 0)) {
        QTextCursor cursor = textCursor();
        CharRange range{cursor.selectionStart(), cursor.selectionEnd()};
        if (event->replacementLength() > 0) {
            // A replacement range is given relative to the caret, so a replacement starting at -2
            // with length 2 covers the two characters before it.
            range = {cursor.position() + event->replacementStart(), cursor.position() + event->replacementStart() + event->replacementLength()};
        }
        // A composition that the protection check refuses, or that finds no room, is consumed
        // before Qt sees it.
        if (!mayEdit(range, WM_IME_COMPOSITION) || roomFor(static_cast<int>(event->commitString().size()), range.max - range.min) == 0) {
            event->accept();
            return;
        }
        // A plain commit next to an embedded character goes in without the embedded format, as
        // typed keys do; compositions still in progress stay with Qt.
        if (event->preeditString().isEmpty() && event->replacementLength() == 0 && carriesEmbedded(cursor.charFormat())) {
            insertText(cursor, event->commitString());
            setTextCursor(cursor);
            event->accept();
            return;
        }
    }
    QTextEdit::inputMethodEvent(event);
}

void RichEditWindow::dropEvent(QDropEvent* event) {
    // A drop taken here rather than by Qt ends Qt's mark of the drop point too.
    const auto takenHere = [this, event](bool accepted) {
        event->setAccepted(accepted);
        QDragLeaveEvent leave;
        QTextEdit::dragLeaveEvent(&leave);
    };
    const int at = cursorForPosition(event->position().toPoint()).position();
    if (dragged_ && !isReadOnly()) {
        // The text dragged from here: its drag is the only one running while this drop comes.
        droppedOnItself_ = true;
        const CharRange source = *dragged_;
        // Moving needs the dragged text to be editable as well as the drop point; a copy needs
        // only the drop point.
        const bool moving = event->dropAction() == Qt::MoveAction;
        // A drop onto the dragged text itself changes nothing.
        if ((at >= source.min && at <= source.max) || (moving && !mayEdit(source, WM_LBUTTONUP)) || !mayEdit({at, at}, WM_LBUTTONUP)) {
            takenHere(false);
            return;
        }
        if (moving) {
            // The move is done here in one step, and droppedOnItself_ keeps dragSelection from
            // removing the source again afterwards.
            moveText(source, at, event->mimeData());
            takenHere(true);
            return;
        }
    } else if (!isReadOnly() && !mayEdit({at, at}, WM_LBUTTONUP)) {
        // A drop from elsewhere onto a refused place is turned down; a read-only window leaves the
        // decision to Qt.
        takenHere(false);
        return;
    }
    // The insertion itself has been let through above; the mime insert must not ask again.
    dropping_ = true;
    QTextEdit::dropEvent(event);
    // dropping_ is up only while Qt's drop runs, during which insertFromMimeData passes no
    // message.
    dropping_ = false;
}

void RichEditWindow::moveText(CharRange source, int to, const QMimeData* moved) {
    QTextCursor edit(document());
    // One undo step takes the text back.
    edit.beginEditBlock();
    edit.setPosition(source.min);
    edit.setPosition(source.max, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    QTextCursor caret(document());
    // Removing the source shifts later positions back by its length: moving 2..5 to 9 lands at 6,
    // while a drop before 2 stays where it is.
    caret.setPosition(to > source.max ? to - (source.max - source.min) : to);
    setTextCursor(caret);
    // insertMime gets no message, so the protection check made in dropEvent is not asked again.
    insertMime(moved, 0);
    edit.endEditBlock();
}

// Move is the default action offered to the drop target.
Qt::DropAction RichEditWindow::runDrag(QDrag& drag, Qt::DropActions actions) { return drag.exec(actions, Qt::MoveAction); }

// A drag of the selection, run here rather than by Qt, whose move to another widget would
// take the text away without asking.
void RichEditWindow::dragSelection() {
    const CharRange source = selection();
    auto* drag = new QDrag(this);
    drag->setMimeData(createMimeDataFromSelection());
    // dragged_ marks the drag as this window's, so dropEvent can tell a drop onto itself.
    dragged_ = source;
    droppedOnItself_ = false;
    // exec returns only when the drop ends; a read-only window offers a copy only.
    const Qt::DropAction action = runDrag(*drag, isReadOnly() ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction);
    dragged_.reset();
    // A drop here has already moved or copied the text.
    if (action != Qt::MoveAction || droppedOnItself_ || isReadOnly() || !mayEdit(source, WM_LBUTTONUP)) return;
    QTextCursor moved(document());
    // Ends are clamped to the length because the text may have changed while the drag ran.
    moved.setPosition(std::min(source.min, textLength()));
    moved.setPosition(std::min(source.max, textLength()), QTextCursor::KeepAnchor);
    moved.removeSelectedText();
}

void RichEditWindow::insertMime(const QMimeData* source, unsigned message) {
    QTextCursor cursor = textCursor();
    const CharRange range{cursor.selectionStart(), cursor.selectionEnd()};
    // A message of zero skips the protection check, for callers that have already made it.
    if (message != 0 && !mayEdit(range, message)) return;
    InsertOptions options;
    options.defaults = defaultFormat_;
    options.embedded = objectsAllowed_;
    options.plain = textMode_ & TM_PLAINTEXT;
    std::optional<rtf::Document> pasted;
    // RTF is preferred; unreadable RTF falls back to an image or plain text.
    if (source->hasFormat(kRtfMime)) {
        const QByteArray bytes = source->data(kRtfMime);
        try {
            pasted = rtf::readRtf(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        } catch (const rtf::FormatError&) {
            pasted.reset();
        }
    }
    if (!pasted && source->hasImage() && objectsAllowed_ && !options.plain) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        const QImage image = qvariant_cast<QImage>(source->imageData());
        // The image is kept as PNG bytes in memory.
        image.save(&buffer, "PNG");
        rtf::Picture picture;
        picture.format = rtf::PictureFormat::Png;
        picture.data = png.toStdString();
        // Its size in pixels and, for readers that size pictures by it, in twips.
        picture.width = image.width();
        picture.height = image.height();
        picture.goalWidth = static_cast<int>(std::lround(image.width() * kTwipsPerPixel));
        picture.goalHeight = static_cast<int>(std::lround(image.height() * kTwipsPerPixel));
        pasted.emplace();
        // The picture takes the caret's character format, converted through rtfCharFormat.
        pasted->addPicture(rtfCharFormat(charFormatOf(cursor.charFormat(), defaultFormat_)), std::move(picture));
        pasted->endParagraph(rtf::ParagraphFormat{});
        pasted->setLastParagraphEnded(false);
    }
    if (pasted) {
        // Removing the selection and inserting the document form one undo step.
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        insertDocument(cursor, *pasted, options);
        cursor.endEditBlock();
        setTextCursor(cursor);
        return;
    }
    if (source->hasText()) {
        QString text = qtTextOf(source->text());
        // Plain text is cut to the room the limit leaves: with room for 4, "hello" goes in as
        // "hell".
        text.truncate(roomFor(static_cast<int>(text.size()), range.max - range.min));
        insertText(cursor, text);
        setTextCursor(cursor);
    }
}

bool RichEditWindow::canInsertFromMimeData(const QMimeData* source) const {
    // Images count only while objects are allowed.
    return source->hasFormat(kRtfMime) || source->hasText() || (source->hasImage() && objectsAllowed_);
}

QMimeData* RichEditWindow::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    const CharRange range = selection();
    QString text = textRange(range.min, range.max);
    // The plain text on the clipboard ends paragraphs with "\n"; line breaks stay "\v".
    text.replace(QLatin1Char('\r'), QStringLiteral("\n"));
    data->setText(text);
    // The RTF for the same selection comes from streamOut, so copying and writing share one
    // writer.
    data->setData(kRtfMime, QByteArray::fromStdString(streamOut(SF_RTF | SFF_SELECTION)));
    return data;
}

// Qt calls this for paste and drop; while dropEvent runs, dropping_ is up and the check is already
// made, so no message goes with it.
void RichEditWindow::insertFromMimeData(const QMimeData* source) { insertMime(source, dropping_ ? 0 : WM_PASTE); }

// --- links, mouse and layout

void RichEditWindow::findLinks(int from, int to) {
    if (!autoUrlDetect_) return;
    const QTextBlock first = document()->findBlock(from);
    const QTextBlock last = document()->findBlock(to);
    const int start = first.position();
    // The rescan widens to whole paragraphs, from the start of the first to past the mark of the
    // last.
    const int end = last.position() + last.length();
    // Stored cursors move with edits; a link whose text was deleted has collapsed and is dropped,
    // along with each link touching the rescanned span.
    std::erase_if(links_, [&](const QTextCursor& link) {
        return link.selectionStart() == link.selectionEnd() || (link.selectionEnd() >= start && link.selectionStart() < end);
    });
    // Each paragraph is matched alone, so a link never spans a paragraph mark.
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        auto it = urlPattern().globalMatch(block.text());
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            QTextCursor link(document());
            link.setPosition(block.position() + static_cast<int>(match.capturedStart()));
            link.setPosition(block.position() + static_cast<int>(match.capturedEnd()), QTextCursor::KeepAnchor);
            links_.push_back(link);
        }
        if (block == last) break;
    }
    showLinks();
}

void RichEditWindow::showLinks() {
    QList<QTextEdit::ExtraSelection> shown;
    QTextCharFormat format;
    // Links are drawn as extra selections, blue and underlined; they change only the display,
    // never the text's formats, so streamOut writes no trace of them.
    format.setForeground(QColor(0, 0, 0xCC));
    format.setFontUnderline(true);
    for (const QTextCursor& link : links_) shown.append({link, format});
    setExtraSelections(shown);
}

std::optional<CharRange> RichEditWindow::linkAt(const QPoint& viewportPoint) const {
    if (!autoUrlDetect_ || links_.empty()) return std::nullopt;
    // hitTest wants document coordinates, so the scroll offsets are added to the viewport point;
    // ExactHit gives -1 away from text.
    const int position = document()->documentLayout()->hitTest(viewportPoint + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()),
                                                                Qt::ExactHit);
    if (position < 0) return std::nullopt;
    for (const QTextCursor& link : links_) {
        // The end is exclusive: a point over the character after a link misses it.
        if (position >= link.selectionStart() && position < link.selectionEnd()) return CharRange{link.selectionStart(), link.selectionEnd()};
    }
    return std::nullopt;
}

std::optional<int> RichEditWindow::embeddedAt(const QPoint& viewportPoint) const {
    const int hit = document()->documentLayout()->hitTest(viewportPoint + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()),
                                                          Qt::ExactHit);
    if (hit < 0) return std::nullopt;
    // A point over an object's right half hits the place after it.
    for (const int position : {hit, hit - 1}) {
        if (position < 0 || document()->characterAt(position) != QChar(QChar::ObjectReplacementCharacter)) continue;
        QTextCursor cursor(document());
        cursor.setPosition(position + 1);
        if (!embeddedOf(cursor.charFormat())) continue;
        const QRect after = cursorRect(cursor);
        cursor.setPosition(position);
        const QRect before = cursorRect(cursor);
        // Both caret places must lie on one line, which rules out an object whose following place
        // has wrapped; the point must then lie between them horizontally and within the line's
        // height.
        if (before.top() == after.top() && viewportPoint.x() >= before.left() && viewportPoint.x() < after.left() &&
            viewportPoint.y() >= before.top() && viewportPoint.y() <= before.bottom())
            return position;
    }
    return std::nullopt;
}

void RichEditWindow::notifyLinkButton(QMouseEvent* event, unsigned left, unsigned right) {
    // Nothing is sent without ENM_LINK or without a link under the pointer, and middle buttons
    // send nothing.
    if (!(eventMask_ & ENM_LINK)) return;
    const auto link = linkAt(event->position().toPoint());
    if (!link) return;
    if (event->button() == Qt::LeftButton) linkNotification({left, *link});
    if (event->button() == Qt::RightButton) linkNotification({right, *link});
}

void RichEditWindow::mousePressEvent(QMouseEvent* event) {
    followCaret_ = false;
    notifyLinkButton(event, WM_LBUTTONDOWN, WM_RBUTTONDOWN);
    const CharRange before = selection();
    QTextEdit::mousePressEvent(event);
    // Qt keeps the selection on a press exactly when the press may start a drag of it.
    dragFrom_.reset();
    // A left press without Shift inside a selection that Qt left unchanged becomes a possible drag
    // start.
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier) && before.min != before.max && selection() == before) {
        dragFrom_ = event->position().toPoint();
        return;
    }
    // A click on an object or a picture selects it.
    if (event->button() == Qt::LeftButton && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        if (const auto object = embeddedAt(event->position().toPoint())) {
            QTextCursor cursor = textCursor();
            cursor.setPosition(*object);
            cursor.setPosition(*object + 1, QTextCursor::KeepAnchor);
            setTextCursor(cursor);
        }
    }
}

void RichEditWindow::mouseReleaseEvent(QMouseEvent* event) {
    dragFrom_.reset();
    notifyLinkButton(event, WM_LBUTTONUP, WM_RBUTTONUP);
    QTextEdit::mouseReleaseEvent(event);
}

void RichEditWindow::mouseMoveEvent(QMouseEvent* event) {
    const auto link = linkAt(event->position().toPoint());
    // The pointer becomes a hand over a link and an I-beam elsewhere, whether or not ENM_LINK is
    // set.
    viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
    if (link && eventMask_ & ENM_LINK) linkNotification({WM_MOUSEMOVE, *link});
    if (dragFrom_ && event->buttons() & Qt::LeftButton) {
        // While a drag may start, moves stop here, so Qt never starts its own drag; past the
        // platform's drag distance dragSelection takes over.
        if ((event->position().toPoint() - *dragFrom_).manhattanLength() > QApplication::startDragDistance()) {
            dragFrom_.reset();
            dragSelection();
        }
        event->accept();
        return;
    }
    QTextEdit::mouseMoveEvent(event);
}

// The window has no menu of its own; the control's owner gives one.
void RichEditWindow::contextMenuEvent(QContextMenuEvent* event) { event->ignore(); }

void RichEditWindow::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    const QPointF scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.translate(-scrolled);
    // Numbering is drawn over what Qt painted, in document coordinates: the painter is shifted
    // back by the scroll offsets and the dirty rectangle forward by them.
    drawNumbering(painter, *document(), QRectF(event->rect()).translated(scrolled));
}

void RichEditWindow::wheelEvent(QWheelEvent* event) {
    followCaret_ = false;
    QTextEdit::wheelEvent(event);
}

bool RichEditWindow::viewportEvent(QEvent* event) {
    const bool handled = QTextEdit::viewportEvent(event);
    // A scroll bar that appears makes the view shorter or narrower.
    if (event->type() == QEvent::Resize) keepFollowedCaretInView();
    return handled;
}

void RichEditWindow::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    applyMargins();
}

void RichEditWindow::applyMargins() {
    const int bar = selectionBar_ ? SelectionBar::kWidth : 0;
    QMargins margins(bar, 0, 0, 0);
    // Without an edit rectangle only the bar's width is reserved; with one, for a 300 by 200 area,
    // a bar of 8 and a rectangle from (10, 5) to right 289 and bottom 189, the margins are 18, 5,
    // 11 and 11.
    if (!editRect_.isNull()) {
        const QRect area = contentsRect();
        margins = QMargins(bar + editRect_.left(), editRect_.top(), std::max(0, area.width() - editRect_.right()),
                           std::max(0, area.height() - editRect_.bottom()));
    }
    setViewportMargins(margins);
    // The strip sits left of the viewport in the reserved margin, with zero width while the bar is
    // off.
    if (selectionBarStrip_) selectionBarStrip_->setGeometry(contentsRect().left(), contentsRect().top(), bar, contentsRect().height());
}

void RichEditWindow::onContentsChange(int position, int, int added) {
    // Loads find their links once, at the end.
    if (quiet_ > 0) return;
    // The changed span is rescanned for links, the text marked modified and the owner told, in
    // that order.
    findLinks(position, position + added);
    document()->setModified(true);
    if (eventMask_ & ENM_CHANGE) changeNotification();
}

void RichEditWindow::onSelectionMoved() {
    // Cursor moves and selection changes both call this; comparing with lastSelection_ reports
    // each new selection once.
    if (selection() != lastSelection_) reportSelection();
}

void RichEditWindow::reportSelection() {
    lastSelection_ = selection();
    if (eventMask_ & ENM_SELCHANGE) selectionChangeNotification();
}

void RichEditWindow::withoutNotifications(const std::function<void()>& change) {
    // A counter rather than a flag, so nested quiet changes stay quiet until the outermost ends.
    ++quiet_;
    change();
    --quiet_;
}

}  // namespace richedit
