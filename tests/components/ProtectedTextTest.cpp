// Protected text through every edit path a user has: keys, the input method, paste, drop,
// cut, replace and a format change are refused when they would change it, and the protect
// event carries the range.

#include "ControlFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QDrag>

#include <gtest/gtest.h>

#include <functional>

using namespace richedit;

namespace {

// "ab" and "ef" free, "cd" protected.
const std::string kText = "{\\rtf1 ab{\\protect cd}ef}";

// A drag from outside that enters, moves and drops at the position, as Qt delivers one.
void dropText(TLgRichEdit& control, int position, const QString& text) {
    // dropText puts the caret at the position and takes the centre of its on-screen rectangle as
    // the drop point. It sends enter, move and drop to the viewport at once, in that order, all
    // sharing one local QMimeData.
    QTextCursor cursor(control.document());
    cursor.setPosition(position);
    const QPoint at = control.cursorRect(cursor).center();
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control.viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control.viewport(), &drop);
}

void commitText(TLgRichEdit& control, const QString& text) {
    // The event has an empty preedit and no attributes, so only the commit string acts on the
    // text.
    QInputMethodEvent event(QString(), {});
    event.setCommitString(text);
    QCoreApplication::sendEvent(&control, &event);
}

// Each case runs edit on a control loaded with kText. range and message are the values the protect
// event must receive.
struct EditCase {
    const char* name;
    std::function<void(TLgRichEdit&)> edit;
    CharRange range;     // what the event is told
    unsigned message;
};

const EditCase kEditsOfProtectedText[] = {
    {"typing inside", [](TLgRichEdit& c) {
         // Position 3 lies between "c" and "d", inside the protected run that covers positions 2
         // to 4.
         c.SetSelection(3, 3, false);
         QTest::keyClicks(&c, QStringLiteral("x"));
     },
     {3, 3}, WM_CHAR},
    {"typing over a selection", [](TLgRichEdit& c) {
         // The selection 1..5 covers "bcde", which mixes free characters with both protected ones.
         c.SetSelection(1, 5, false);
         QTest::keyClicks(&c, QStringLiteral("x"));
     },
     {1, 5}, WM_CHAR},
    {"Enter inside", [](TLgRichEdit& c) {
         c.SetSelection(3, 3, false);
         QTest::keyClick(&c, Qt::Key_Return);
     },
     {3, 3}, WM_CHAR},
    {"Delete before it", [](TLgRichEdit& c) {
         // Delete at position 2 would remove "c", so the range reported is 2..3.
         c.SetSelection(2, 2, false);
         QTest::keyClick(&c, Qt::Key_Delete);
     },
     {2, 3}, WM_KEYDOWN},
    {"Backspace after it", [](TLgRichEdit& c) {
         // Backspace at position 4 would remove "d", so the range reported is 3..4.
         c.SetSelection(4, 4, false);
         QTest::keyClick(&c, Qt::Key_Backspace);
     },
     {3, 4}, WM_KEYDOWN},
    {"Ctrl+Backspace over it", [](TLgRichEdit& c) {
         // "abcdef" is a single word, so Ctrl+Backspace at its end would remove all of it, giving
         // 0..6.
         c.SetSelection(6, 6, false);
         QTest::keyClick(&c, Qt::Key_Backspace, Qt::ControlModifier);
     },
     {0, 6}, WM_KEYDOWN},
    {"paste inside", [](TLgRichEdit& c) {
         QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
         c.SetSelection(3, 3, false);
         QTest::keyClick(&c, Qt::Key_V, Qt::ControlModifier);
     },
     {3, 3}, WM_PASTE},
    {"cut", [](TLgRichEdit& c) {
         // The selection 0..4 would cut "abcd", which includes the protected "cd".
         c.SetSelection(0, 4, false);
         QTest::keyClick(&c, Qt::Key_X, Qt::ControlModifier);
     },
     {0, 4}, WM_CUT},
    {"drop inside", [](TLgRichEdit& c) { dropText(c, 3, QStringLiteral("dropped")); }, {3, 3}, WM_LBUTTONUP},
    {"input method inside", [](TLgRichEdit& c) {
         c.SetSelection(3, 3, false);
         commitText(c, QStringLiteral("ime"));
     },
     {3, 3}, WM_IME_COMPOSITION},
    {"input method deleting the character before the caret", [](TLgRichEdit& c) {
         c.SetSelection(4, 4, false);
         QInputMethodEvent event(QString(), {});
         // An empty commit with replacement start -1 and length 1 removes the character before the
         // caret: "d", at 3..4.
         event.setCommitString(QString(), -1, 1);
         QCoreApplication::sendEvent(&c, &event);
     },
     {3, 4}, WM_IME_COMPOSITION},
    {"replace", [](TLgRichEdit& c) {
         c.SetSelection(2, 4, false);
         // The selection 2..4 is exactly the protected "cd".
         c.replaceSelection(QStringLiteral("new"), true);
     },
     {2, 4}, EM_REPLACESEL},
    {"bold", [](TLgRichEdit& c) {
         c.SetSelection(0, 6, false);
         // A format change over the whole text counts as changing the protected part too.
         c.SelAttributes.setStyle(fsBold);
     },
     {0, 6}, EM_SETCHARFORMAT},
};

// Each case gets its own fixture, so no edit carries over into the next case. The saved RTF is
// compared, so a refused format change is caught as well as a text change.
TEST(ProtectedText, everyEditPathIsRefusedAndTheEventCarriesTheRange) {
    for (const EditCase& c : kEditsOfProtectedText) {
        SCOPED_TRACE(c.name);
        ControlFixture fixture;
        fixture.load(kText);
        std::vector<std::pair<TMessage, CharRange>> asked;
        fixture.control->OnProtectChangeEx = [&](TLgCustomRichEdit*, const TMessage& message, int start, int end, bool& allow) {
            asked.push_back({message, {start, end}});
            // The event must arrive with allow false, and the handler leaves it false, so every
            // edit must be refused.
            EXPECT_FALSE(allow);
        };
        const std::string before = fixture.saved();
        c.edit(*fixture.control);
        EXPECT_EQ(fixture.saved(), before);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first.Msg, c.message);
        EXPECT_EQ(asked[0].second, c.range);
    }
}

// With no handler assigned, the default of false still refuses every edit.
TEST(ProtectedText, withNoEventAssignedEveryEditIsRefused) {
    for (const EditCase& c : kEditsOfProtectedText) {
        SCOPED_TRACE(c.name);
        ControlFixture fixture;
        fixture.load(kText);
        const std::string before = fixture.saved();
        c.edit(*fixture.control);
        EXPECT_EQ(fixture.saved(), before);
    }
}

TEST(ProtectedText, anEventThatAllowsTheEditLetsItThrough) {
    ControlFixture fixture;
    fixture.load(kText);
    // This uses OnProtectChange, not OnProtectChangeEx. Setting allow to true lets the "x" in at
    // position 3.
    fixture.control->OnProtectChange = [](TLgCustomRichEdit*, int, int, bool& allow) { allow = true; };
    fixture.control->SetSelection(3, 3, false);
    QTest::keyClicks(fixture.control.get(), QStringLiteral("x"));
    EXPECT_EQ(fixture.control->Lines.Text(), QStringLiteral("abcxdef\r\n"));
}

// The edits traced in order: typing at 2 gives "abxcdef" and moves the protected run to 3..5.
// Backspace at 7 removes "f". Unprotecting 2..5 removes protection, which also asks nothing.
TEST(ProtectedText, editsBesideItAskNothing) {
    ControlFixture fixture;
    fixture.load(kText);
    int asked = 0;
    fixture.control->OnProtectChange = [&](TLgCustomRichEdit*, int, int, bool&) { ++asked; };
    fixture.control->SetSelection(2, 2, false);
    QTest::keyClicks(fixture.control.get(), QStringLiteral("x"));
    fixture.control->SetSelection(7, 7, false);
    QTest::keyClick(fixture.control.get(), Qt::Key_Backspace);
    fixture.control->SetSelection(2, 5, false);
    fixture.control->SelAttributes.setProtected(false);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(fixture.control->Lines.Text(), QStringLiteral("abxcde\r\n"));
}

// Every key the platform binds to a deletion Qt's text control makes, pressed where it would
// take protected text. Offscreen the bindings are the Windows ones; on an X11 desktop Ctrl+K
// deletes to the end of the line.
TEST(ProtectedText, everyDeletingKeyBindingOfThePlatformIsRefused) {
    // caret is where the binding's key would take protected text.
    struct Binding {
        QKeySequence::StandardKey key;
        int caret;
    };
    // The bindings and what each would take: Delete at 2 takes "c". Backspace at 4 takes "d".
    // Delete-end-of-word at 2 takes "cdef". Delete-start-of-word at 4 takes "abcd".
    // Delete-end-of-line at 1 takes "bcdef". Cut at 1 uses a selection.
    const Binding bindings[] = {{QKeySequence::Delete, 2},           {QKeySequence::Backspace, 4}, {QKeySequence::DeleteEndOfWord, 2},
                                {QKeySequence::DeleteStartOfWord, 4}, {QKeySequence::DeleteEndOfLine, 1}, {QKeySequence::Cut, 1}};
    for (const Binding& binding : bindings) {
        // A standard key can have several bindings or none on a platform. Each binding is tested
        // on its own, and a key with no bindings adds no case.
        for (const QKeySequence& keys : QKeySequence::keyBindings(binding.key)) {
            SCOPED_TRACE(keys.toString().toStdString());
            ControlFixture fixture;
            fixture.load(kText);
            int asked = 0;
            fixture.control->OnProtectChange = [&](TLgCustomRichEdit*, int, int, bool&) { ++asked; };
            // Only Cut gets a selection: 1..4, which is "bcd".
            fixture.control->SetSelection(binding.caret, binding.key == QKeySequence::Cut ? 4 : binding.caret, false);
            const std::string before = fixture.saved();
            QTest::keySequence(fixture.control.get(), keys);
            EXPECT_EQ(fixture.saved(), before);
            EXPECT_EQ(asked, 1);
        }
    }
}

TEST(ProtectedText, ctrlKDeletesToTheEndOfTheLineOnlyWhenAllowed) {
    // The test is skipped unless Ctrl+K is one of the delete-to-end-of-line bindings.
    if (!QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).contains(QKeySequence(Qt::CTRL | Qt::Key_K)))
        GTEST_SKIP() << "the platform binds no Ctrl+K (X11 key bindings are not in use)";
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        ControlFixture fixture;
        fixture.load(kText);
        std::vector<CharRange> asked;
        fixture.control->OnProtectChange = [&](TLgCustomRichEdit*, int start, int end, bool& allowed) {
            asked.push_back({start, end});
            allowed = allow;
        };
        // From position 1, Ctrl+K would remove "bcdef", which is 1..6. Allowing it leaves only
        // "a".
        fixture.control->SetSelection(1, 1, false);
        QTest::keyClick(fixture.control.get(), Qt::Key_K, Qt::ControlModifier);
        EXPECT_EQ(fixture.control->Lines.Text(), allow ? QStringLiteral("a\r\n") : QStringLiteral("abcdef\r\n"));
        EXPECT_EQ(asked, (std::vector<CharRange>{{1, 6}}));
    }
}

// A control whose drags end on a widget of the test: the offscreen platform has no drag loop,
// so this one hands the dragged data to the widget as the platform would and returns what the
// widget did with it.
class DragsOnto : public TLgRichEdit {
public:
    // target must be set before a drag starts, because runDrag dereferences it without a check.
    QWidget* target = nullptr;

protected:
    // runDrag sends an enter and then a drop to the target at its centre. It returns the target's
    // drop action, or IgnoreAction if either event is not accepted.
    Qt::DropAction runDrag(QDrag& drag, Qt::DropActions actions) override {
        // The drag's default action is a move whenever a move is allowed.
        const Qt::DropActions offered = actions & Qt::MoveAction ? Qt::MoveAction : actions;
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, offered, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        QDropEvent drop(QPointF(at), offered, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

// A drag of protected text onto another widget, started with the mouse on the selection: a
// move would take the text away, so it asks, and a refusal leaves the text.
TEST(ProtectedText, aDragOutOfTheWindowAsksBeforeTheMoveTakesTheText) {
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        DragsOnto control;
        control.resize(400, 300);
        control.show();
        // The window must be exposed for cursorRect and the mouse positions to match real text
        // positions.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
        control.Lines.LoadFromBytes(kText);
        QLineEdit target;
        control.target = &target;
        std::vector<CharRange> asked;
        control.OnProtectChange = [&](TLgCustomRichEdit*, int start, int end, bool& allowed) {
            asked.push_back({start, end});
            allowed = allow;
        };
        control.SetSelection(1, 5, false);
        QTextCursor inside(control.document());
        // Pressing at position 3, inside the selection 1..5, starts a drag of the selection
        // instead of a new selection.
        inside.setPosition(3);
        const QPoint from = control.cursorRect(inside).center();
        QTest::mousePress(control.viewport(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(40, 0)), control.viewport()->mapToGlobal(QPointF(from + QPoint(40, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control.viewport(), &move);
        // The target receives "bcde" whatever the answer. Only the removal from the source depends
        // on allow: allowing it leaves "af".
        EXPECT_EQ(target.text(), QStringLiteral("bcde"));
        EXPECT_EQ(control.Lines.Text(), allow ? QStringLiteral("af\r\n") : QStringLiteral("abcdef\r\n"));
        EXPECT_EQ(asked, (std::vector<CharRange>{{1, 5}}));
    }
}

}  // namespace
