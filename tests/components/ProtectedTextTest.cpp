// Protected text through every edit path a user has: keys, the input method, paste, drop,
// cut, replace and a format change are refused when they would change it, and the protect
// event carries the range.

#include "ControlFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <functional>

using namespace richedit;

namespace {

// "ab" and "ef" free, "cd" protected.
const std::string kText = "{\\rtf1 ab{\\protect cd}ef}";

// A drag from outside that enters, moves and drops at the position, as Qt delivers one.
void dropText(TLgRichEdit& control, int position, const QString& text) {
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
    QInputMethodEvent event(QString(), {});
    event.setCommitString(text);
    QCoreApplication::sendEvent(&control, &event);
}

struct EditCase {
    const char* name;
    std::function<void(TLgRichEdit&)> edit;
    CharRange range;     // what the event is told
    unsigned message;
};

const EditCase kEditsOfProtectedText[] = {
    {"typing inside", [](TLgRichEdit& c) {
         c.SetSelection(3, 3, false);
         QTest::keyClicks(&c, QStringLiteral("x"));
     },
     {3, 3}, WM_CHAR},
    {"typing over a selection", [](TLgRichEdit& c) {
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
         c.SetSelection(2, 2, false);
         QTest::keyClick(&c, Qt::Key_Delete);
     },
     {2, 3}, WM_KEYDOWN},
    {"Backspace after it", [](TLgRichEdit& c) {
         c.SetSelection(4, 4, false);
         QTest::keyClick(&c, Qt::Key_Backspace);
     },
     {3, 4}, WM_KEYDOWN},
    {"Ctrl+Backspace over it", [](TLgRichEdit& c) {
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
    {"replace", [](TLgRichEdit& c) {
         c.SetSelection(2, 4, false);
         c.replaceSelection(QStringLiteral("new"), true);
     },
     {2, 4}, EM_REPLACESEL},
    {"bold", [](TLgRichEdit& c) {
         c.SetSelection(0, 6, false);
         c.SelAttributes.setStyle(fsBold);
     },
     {0, 6}, EM_SETCHARFORMAT},
};

TEST(ProtectedText, everyEditPathIsRefusedAndTheEventCarriesTheRange) {
    for (const EditCase& c : kEditsOfProtectedText) {
        SCOPED_TRACE(c.name);
        ControlFixture fixture;
        fixture.load(kText);
        std::vector<std::pair<TMessage, CharRange>> asked;
        fixture.control->OnProtectChangeEx = [&](TLgCustomRichEdit*, const TMessage& message, int start, int end, bool& allow) {
            asked.push_back({message, {start, end}});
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
    fixture.control->OnProtectChange = [](TLgCustomRichEdit*, int, int, bool& allow) { allow = true; };
    fixture.control->SetSelection(3, 3, false);
    QTest::keyClicks(fixture.control.get(), QStringLiteral("x"));
    EXPECT_EQ(fixture.control->Lines.Text(), QStringLiteral("abcxdef\r\n"));
}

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

}  // namespace
