// The caret a key sends to the end of a long note stays in view while Qt finishes laying the
// note out behind it, and a view the user scrolled away is left where it is.

#include "richtext/RichEditWindow.h"

#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace richedit;

namespace {

// Many paragraphs with something wider than the view in the middle of them.
std::string noteWithWide(const std::string& wide) {
    std::string rtf = "{\\rtf1\\ansi ";
    // 3000 paragraphs leave the layout a long way to go after the key press. The wide item goes in
    // after paragraph 1500, in the middle of the note.
    for (int i = 0; i < 3000; ++i) {
        rtf += "Paragraph " + std::to_string(i) + " of a long note\\par\r\n";
        if (i == 1500) rtf += wide;
    }
    return rtf + "The end}";
}

// Lets events run until the layout has reached the end and stopped growing.
void settle(RichEditWindow& window) {
    QSizeF last;
    // Counts checks in a row that find the same document size; any change sets the count back to
    // 0.
    int steady = 0;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            const QSizeF now = window.document()->size();
            steady = now == last ? steady + 1 : 0;
            last = now;
            // More than 20 unchanged checks end the wait.
            return steady > 20;
        },
        20000));
}

TEST(RichEditCaret, staysInViewWhenTheLayoutFinishesAfterCtrlEnd) {
    // A 2 by 2 picture whose goal width of 30000 twips is far wider than the 400-pixel window, so
    // the horizontal scroll bar must show.
    const std::string picture = "{\\pict\\dibitmap0\\picw2\\pich2\\picwgoal30000\\pichgoal300 "
                                "28000000020000000200000001001800000000001000000000000000000000000000000000000000"
                                "ff0000ff0000000000ff0000ff00000000}";
    const struct {
        const char* name;
        std::string wide;
    } cases[] = {
        {"picture", picture + "\\par\r\n"},
        {"picture in a table", "\\trowd\\cellx3000\\cellx6000 " + picture + "\\cell cell\\cell\\row\\pard "},
    };
    for (const auto& c : cases) {
        RichEditWindow window;
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << c.name;
        ASSERT_TRUE(window.streamIn(SF_RTF, noteWithWide(c.wide))) << c.name;
        // Pending events run once before Ctrl+End. The layout is waited for only afterwards, so
        // the caret has to stay in view while it goes on.
        QCoreApplication::processEvents();
        QTest::keyClick(&window, Qt::Key_End, Qt::ControlModifier);
        settle(window);
        EXPECT_TRUE(window.textCursor().atEnd()) << c.name;
        EXPECT_TRUE(window.horizontalScrollBar()->isVisible()) << c.name;
        // The whole caret rectangle must lie inside the viewport; the message gives where it stood
        // instead.
        EXPECT_TRUE(window.viewport()->rect().contains(window.cursorRect())) << c.name << " caret at " << window.cursorRect().y() << " in "
                                                                              << window.viewport()->height();
    }
}

TEST(RichEditCaret, aViewScrolledAwayWhileTheLayoutFinishesStaysPut) {
    RichEditWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.streamIn(SF_RTF, noteWithWide("{\\pict\\dibitmap0\\picw1\\pich1\\picwgoal30000\\pichgoal300 "
                                                     "28000000010000000100000001001800000000000400000000000000000000000000000000000000"
                                                     "ff000000}\\par\r\n")));
    QCoreApplication::processEvents();
    QTest::keyClick(&window, Qt::Key_End, Qt::ControlModifier);
    // The scroll position Ctrl+End left, to show that the wheel really moved the view.
    const int end = window.verticalScrollBar()->value();
    // An angle delta of 120 × 5 upward is five wheel notches; the event goes straight to the
    // viewport.
    QWheelEvent up(QPointF(50, 50), window.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120 * 5), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.viewport(), &up);
    const int scrolled = window.verticalScrollBar()->value();
    // If the wheel did not move the view up, the check below would prove nothing.
    ASSERT_LT(scrolled, end);
    settle(window);
    EXPECT_TRUE(window.horizontalScrollBar()->isVisible());
    // Once the layout is done, the view stays where the wheel left it and is not pulled back to
    // the caret.
    EXPECT_EQ(window.verticalScrollBar()->value(), scrolled);
}

}  // namespace
