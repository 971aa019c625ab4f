/*
 * Tests framePositionOnScreen, which moves a window's top-left corner so that its frame lies on
 * the screen it overlaps most. It also tests closeOnEscape, which closes a window when it receives
 * a plain Escape that no child widget consumed.
 */
#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

TEST(WindowPlacement, frameIsMovedOntoTheScreenItOverlapsMost) {
    const QRect primary(0, 0, 1280, 800);
    const QRect right(1280, 0, 1024, 768);
    // Worked numbers: a 300 by 200 frame at x 1200 overlaps the primary by 80 columns and the
    // right screen by 220, so it is moved onto the right screen at x 1280. One off every screen
    // ends at 1280-300 by 800-200, that is 980 by 600. A frame larger than its screen is pinned at
    // the top-left, and with no screens the wanted point comes back unchanged.
    const struct {
        const char* label;
        QPoint wanted;
        QSize size;
        QList<QRect> screens;
        QPoint expected;
    } cases[] = {
        {"on the screen", {100, 50}, {300, 200}, {primary}, {100, 50}},
        {"at the top-left corner", {0, 0}, {300, 200}, {primary}, {0, 0}},
        {"above the screen", {100, -30}, {300, 200}, {primary}, {100, 0}},
        {"right of a main window as wide as the screen", {1280, 0}, {300, 200}, {primary}, {980, 0}},
        {"far off every screen", {5000, 4000}, {300, 200}, {primary, right}, {980, 600}},
        {"left of every screen", {-900, 100}, {300, 200}, {primary, right}, {0, 100}},
        {"mostly on the second screen", {1200, 100}, {300, 200}, {primary, right}, {1280, 100}},
        {"larger than its screen", {50, 50}, {2000, 1000}, {primary}, {0, 0}},
        {"no screen known", {-10, -10}, {300, 200}, {}, {-10, -10}},
    };
    for (const auto& c : cases) EXPECT_EQ(framePositionOnScreen(c.wanted, c.size, c.screens), c.expected) << c.label;
}

namespace {

// A control that takes Escape for itself, as an edit box that cancels an edit does.
class EscapeTakingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Counts the Escapes this edit consumed, so the test can tell that the key reached it and went
    // no further.
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            ++escapes;
            // Returning without calling the base leaves the key event accepted, which keeps it
            // from reaching the window.
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

}  // namespace

TEST(WindowPlacement, escapeThatNoControlTakesClosesTheWindow) {
    QWidget window(nullptr, Qt::Window);
    auto* layout = new QVBoxLayout(&window);
    auto* plain = new QLineEdit(&window);
    auto* taking = new EscapeTakingEdit(&window);
    layout->addWidget(plain);
    layout->addWidget(taking);
    closeOnEscape(&window);
    window.show();
    QTest::keyClick(taking, Qt::Key_Escape);
    EXPECT_EQ(taking->escapes, 1);
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(plain, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(window.isVisible()) << "Shift+Escape is no close";
    // Escape on the plain edit is not consumed there, so it reaches the window and closes it.
    QTest::keyClick(plain, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}
