// Dragging the selection with the mouse within the note: a move unless Ctrl is held, nothing
// at all onto the dragged text itself, one undo step back; protected text and objects keep
// their rules.

#include "ControlFixture.h"

#include "rtf/ObjectData.h"
#include "support/Fakes.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace richedit;

namespace {

// A control whose drags end over a place of its own text. The offscreen platform has no drag
// loop, so this one delivers the enter, move and drop events to the viewport as the platform's
// loop does, with the action the keys held choose, and returns the action the drop took.
class DragsWithin : public TLgRichEdit {
public:
    int dropAt = 0;
    Qt::KeyboardModifiers keys = Qt::NoModifier;
    std::vector<Qt::DropActions> offered;

protected:
    Qt::DropAction runDrag(QDrag& drag, Qt::DropActions actions) override {
        offered.push_back(actions);
        const Qt::DropAction chosen = (keys & Qt::ControlModifier) || !(actions & Qt::MoveAction) ? Qt::CopyAction : Qt::MoveAction;
        QTextCursor place(document());
        place.setPosition(dropAt);
        const QPoint at = cursorRect(place).center();
        QDragEnterEvent enter(at, actions, drag.mimeData(), Qt::LeftButton, keys);
        enter.setDropAction(chosen);
        QCoreApplication::sendEvent(viewport(), &enter);
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        QDragMoveEvent move(at, actions, drag.mimeData(), Qt::LeftButton, keys);
        move.setDropAction(chosen);
        QCoreApplication::sendEvent(viewport(), &move);
        if (!move.isAccepted()) return Qt::IgnoreAction;
        QDropEvent drop(QPointF(at), actions, drag.mimeData(), Qt::LeftButton, keys);
        drop.setDropAction(chosen);
        QCoreApplication::sendEvent(viewport(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

// Shows the control with the text and the selection.
void prepare(DragsWithin& control, const std::string& rtf, CharRange selected) {
    control.resize(400, 300);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    control.Lines.LoadFromBytes(rtf);
    control.setModified(false);
    control.SetSelection(selected.min, selected.max, false);
}

// Presses the mouse inside the selection and moves it far enough to start the drag.
void dragSelectionTo(DragsWithin& control, int position, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    control.dropAt = position;
    control.keys = keys;
    QTextCursor inside(control.document());
    inside.setPosition((control.selection().min + control.selection().max + 1) / 2);
    const QPoint from = control.cursorRect(inside).center();
    QTest::mousePress(control.viewport(), Qt::LeftButton, {}, from);
    const QPointF to(from + QPoint(0, QApplication::startDragDistance() + 20));
    QMouseEvent move(QEvent::MouseMove, to, control.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control.viewport(), &move);
}

TEST(DragText, withinTheNoteADragMovesTheTextCtrlCopiesItAndTheDraggedTextItselfTakesNothing) {
    const struct {
        const char* name;
        CharRange selected;
        int dropAt;
        Qt::KeyboardModifiers keys;
        bool readOnly;
        const char* text;
    } cases[] = {
        {"moved forward", {0, 4}, 13, Qt::NoModifier, false, "two threeone \r\n"},
        {"moved back", {8, 13}, 0, Qt::NoModifier, false, "threeone two \r\n"},
        {"moved with Shift", {0, 4}, 13, Qt::ShiftModifier, false, "two threeone \r\n"},
        {"copied with Ctrl", {0, 4}, 13, Qt::ControlModifier, false, "one two threeone \r\n"},
        {"onto its middle", {4, 8}, 6, Qt::NoModifier, false, "one two three\r\n"},
        {"onto its start", {4, 8}, 4, Qt::NoModifier, false, "one two three\r\n"},
        {"onto its end", {4, 8}, 8, Qt::NoModifier, false, "one two three\r\n"},
        {"copied onto itself", {4, 8}, 6, Qt::ControlModifier, false, "one two three\r\n"},
        {"read-only", {0, 4}, 13, Qt::NoModifier, true, "one two three\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DragsWithin control;
        prepare(control, "{\\rtf1 one two three\\par}", c.selected);
        control.setReadOnly(c.readOnly);
        dragSelectionTo(control, c.dropAt, c.keys);
        EXPECT_EQ(control.Lines.Text().toStdString(), c.text);
        ASSERT_EQ(control.offered.size(), 1u) << "one drag";
        EXPECT_EQ(control.offered[0], c.readOnly ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction);
        const bool changed = control.Lines.Text() != QStringLiteral("one two three\r\n");
        EXPECT_EQ(control.Modified(), changed);
        EXPECT_EQ(control.document()->isUndoAvailable(), changed);
        if (!changed) continue;
        control.setReadOnly(false);
        control.setFocus();
        QTest::keyClick(&control, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(control.Lines.Text().toStdString(), "one two three\r\n") << "one undo step";
    }
}

// Qt marks the drop point while the mouse moves over the text; a drop the window takes itself,
// or refuses, leaves no mark behind.
TEST(DragText, aDropOntoTheDraggedTextLeavesTheViewAsItWas) {
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);  // the caret stays drawn
    DragsWithin control;
    prepare(control, "{\\rtf1 one two three\\par}", {4, 8});
    control.setFocus();
    const QImage before = control.viewport()->grab().toImage();
    dragSelectionTo(control, 6);
    EXPECT_EQ(control.viewport()->grab().toImage(), before);
    QApplication::setCursorFlashTime(flashTime);
}

TEST(DragText, aMovedWordKeepsItsFormat) {
    DragsWithin control;
    prepare(control, "{\\rtf1 one {\\b two} three\\par}", {4, 7});
    dragSelectionTo(control, 13);
    ASSERT_EQ(control.Lines.Text().toStdString(), "one  threetwo\r\n");
    QTextCursor moved(control.document());
    moved.setPosition(12);
    EXPECT_EQ(moved.charFormat().fontWeight(), QFont::Bold);
    moved.setPosition(6);
    EXPECT_NE(moved.charFormat().fontWeight(), QFont::Bold);
}

// "ab" and "ef" free, "cd" protected: a move takes the protected text away only when the owner
// allows, and nothing lands inside protected text; a copy leaves the protected text alone.
TEST(DragText, withinTheNoteProtectedTextAsksBeforeItMovesOrTakesADrop) {
    const struct {
        const char* name;
        CharRange selected;
        int dropAt;
        Qt::KeyboardModifiers keys;
        bool allow;
        const char* text;
        std::vector<CharRange> asked;
    } cases[] = {
        {"protected moved, refused", {2, 4}, 6, Qt::NoModifier, false, "abcdef\r\n", {{2, 4}}},
        {"protected moved, allowed", {2, 4}, 6, Qt::NoModifier, true, "abefcd\r\n", {{2, 4}}},
        {"protected copied", {2, 4}, 6, Qt::ControlModifier, false, "abcdefcd\r\n", {}},
        {"dropped into protected, refused", {0, 1}, 3, Qt::NoModifier, false, "abcdef\r\n", {{3, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DragsWithin control;
        prepare(control, "{\\rtf1 ab{\\protect cd}ef}", c.selected);
        std::vector<CharRange> asked;
        control.OnProtectChange = [&](TLgCustomRichEdit*, int start, int end, bool& allowed) {
            asked.push_back({start, end});
            allowed = c.allow;
        };
        dragSelectionTo(control, c.dropAt, c.keys);
        EXPECT_EQ(control.Lines.Text().toStdString(), c.text);
        EXPECT_EQ(asked, c.asked);
    }
}

// The object moves with its bytes; the copy open for the object that left its place closes,
// as it does when the object leaves the text any other way.
TEST(DragText, anObjectMovedWithinTheNoteClosesItsOpenCopy) {
    FakeDialogs dialogs;
    RecordingLauncher launcher;
    DragsWithin control;
    rtf::Picture icon;
    icon.format = rtf::PictureFormat::Png;
    const std::string note = "{\\rtf1\\ansi\\ansicpg1251 before " + rtf::packageObject({"a.txt", "a.txt", "", "old"}, icon, 480, 480).source + " after\\par}";
    prepare(control, note, {7, 8});
    ASSERT_EQ(control.objectCount(), 1);
    ASSERT_EQ(control.DoVerb(*control.object(0), OLEIVERB_PRIMARY), S_OK);
    const QString copy = launcher.opened.last();
    QStringList closed;
    QObject::connect(&control.OpenCopies(), &PrivateCopies::closed, [&](const QString& name) { closed.append(name); });
    control.SetSelection(7, 8, false);
    dragSelectionTo(control, 0);
    ASSERT_EQ(control.objectCount(), 1);
    EXPECT_EQ(control.object(0)->position, 0);
    EXPECT_EQ(rtf::objectContents(std::get<rtf::Object>(control.object(0)->object->content)).package.data, "old");
    EXPECT_EQ(closed, QStringList{"a.txt"});
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).path()));
}

}  // namespace
