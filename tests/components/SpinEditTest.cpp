/*
 * Checks the spin editor in two layers. First, SpinValueRules is tested on its own: it turns
 * values into text and back for integer, hex and float types, clamps values to bounds, and filters
 * typed keys. Then TLgSpinEdit and TLgSpinButton are tested inside a shown window, driven by
 * simulated keys and mouse events. ShownSpin gives each widget test a fresh window, and its second
 * line edit can take focus away so that leaving the editor can be checked. Repeats are stepped by
 * calling TimerExpired directly instead of waiting on the timer.
 */
#include "components/LgSpin.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

// Rounding goes half to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, and hex 15.5 becomes 16,
// shown as 10. Negative hex values show their 32 bits, so -1 is FFFFFFFF and -256 is FFFFFF00. The
// decimal count matters only for floats, which pad to it (-0.5 with 3 gives -0.500) or drop the
// point at 0 (7.4 gives 7).
TEST(SpinValueRules, textAndValueFollowTheValueType) {
    struct Case {
        TValueType type;
        int decimal;
        double value;
        QString text;
    };
    const Case cases[] = {
        {vtInteger, 2, 2.5, "2"},   {vtInteger, 2, 3.5, "4"},     {vtInteger, 2, -2.5, "-2"},
        {vtHex, 2, 255, "FF"},      {vtHex, 2, 15.5, "10"},       {vtHex, 2, 0, "0"},
        {vtHex, 0, -1, "FFFFFFFF"}, {vtHex, 0, -256, "FFFFFF00"}, {vtHex, 0, 2147483647, "7FFFFFFF"},
        {vtFloat, 2, 1.005, "1.01"}, {vtFloat, 0, 7.4, "7"},     {vtFloat, 3, -0.5, "-0.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Minimum and maximum are both 0, which leaves values unclamped, as the bounds test below
        // shows.
        SpinValueRules rules{c.type, c.decimal, 0, 0};
        EXPECT_EQ(rules.textOf(c.value), c.text);
    }
}

TEST(SpinValueRules, unreadableTextGivesTheMinimum) {
    struct Case {
        TValueType type;
        double minimum;
        QString text;
        double value;
    };
    const Case cases[] = {
        {vtHex, 0, "ff", 255},        {vtHex, 0, "Ab", 171},      {vtHex, 3.7, "zz", 3},       {vtHex, 0, "-1", 0},
        {vtHex, -5, "FFFFFFFF", -1},  {vtHex, -300, "ffffff00", -256},
        {vtInteger, 0, "-40", -40},   {vtInteger, 2.9, "", 2},    {vtInteger, -1.5, "1e3", -1}, {vtInteger, 0, "+12", 12},
        {vtFloat, 0, "-7.9", -7.9},   {vtFloat, 1.5, "x", 1.5},   {vtFloat, 0, "2e2", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The maximum sits 1000 above the minimum so the bounds differ and apply, and every
        // readable case lies between them.
        SpinValueRules rules{c.type, 2, c.minimum, c.minimum + 1000};
        EXPECT_DOUBLE_EQ(rules.valueOf(c.text), c.value);
    }
}

// Equal bounds mean no limit, so -40 and 1e12 pass through unchanged. With bounds of 0 and
// 2147483647, a value is pulled to the nearer bound, and textOf clamps before formatting.
TEST(SpinValueRules, boundsHoldOnlyWhenTheyDiffer) {
    const SpinValueRules unbounded{vtInteger, 2, 0, 0};
    EXPECT_EQ(unbounded.checkValue(-40), -40);
    EXPECT_EQ(unbounded.checkValue(1e12), 1e12);
    const SpinValueRules bounded{vtInteger, 2, 0, 2147483647};
    EXPECT_EQ(bounded.checkValue(-5), 0);
    EXPECT_EQ(bounded.checkValue(3e9), 2147483647);
    EXPECT_EQ(bounded.textOf(-5), "0");
}

// isValidChar judges each key against the text already typed, so a float takes one point and one
// exponent letter, in either case. With the editor disabled, only control keys such as tab and
// return pass; backspace and digits are refused.
TEST(SpinValueRules, onlyCharactersThatCanFormANumberAreValid) {
    struct Case {
        TValueType type;
        QString text;
        QChar key;
        bool enabled;
        bool valid;
    };
    const Case cases[] = {
        {vtInteger, "", u'7', true, true},  {vtInteger, "", u'-', true, true}, {vtInteger, "", u'a', true, false},
        {vtInteger, "", u'.', true, false}, {vtHex, "", u'f', true, true},     {vtHex, "", u'G', true, false},
        {vtFloat, "1", u'.', true, true},   {vtFloat, "1.5", u'.', true, false}, {vtFloat, "1", u'e', true, true},
        {vtFloat, "1E", u'e', true, false}, {vtInteger, "", u'\t', false, true}, {vtInteger, "", u'\r', false, true},
        {vtInteger, "", u'\b', false, false}, {vtInteger, "", u'5', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.key).toStdString() + " after " + c.text.toStdString());
        const SpinValueRules rules{c.type, 2, 0, 0};
        EXPECT_EQ(rules.isValidChar(c.key, c.text, c.enabled), c.valid);
    }
}

namespace {

// The spin edit starts with focus, and the extra line edit lets a test move focus away to trigger
// leaving. Both children are parented to the window, which deletes them.
struct ShownSpin {
    ShownSpin() {
        window.resize(200, 60);
        edit = new TLgSpinEdit(&window);
        edit->setGeometry(10, 10, 120, 26);
        other = new QLineEdit(&window);
        other->setGeometry(10, 40, 120, 20);
        window.show();
        // Focus and typed keys need the window on screen, so construction waits until it is
        // exposed.
        static_cast<void>(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
    }
    QWidget window;
    TLgSpinEdit* edit;
    QLineEdit* other;
};

}  // namespace

// 'x' and '.' are not valid in an integer, so typing -4x0. leaves -40. Each arrow key then steps
// by the default increment of 1 and raises OnChange once, and Up also raises OnTopClick.
TEST(SpinEdit, typedKeysAreFilteredAndArrowsStep) {
    ShownSpin spin;
    spin.edit->clear();
    QTest::keyClicks(spin.edit, "-4x0.");
    EXPECT_EQ(spin.edit->text(), "-40");
    int changes = 0;
    int tops = 0;
    spin.edit->OnChange = [&] { ++changes; };
    spin.edit->OnTopClick = [&] { ++tops; };
    QTest::keyClick(spin.edit, Qt::Key_Up);
    EXPECT_EQ(spin.edit->text(), "-39");
    EXPECT_EQ(changes, 1) << "a step is one change";
    EXPECT_EQ(tops, 1);
    QTest::keyClick(spin.edit, Qt::Key_Down);
    QTest::keyClick(spin.edit, Qt::Key_Down);
    EXPECT_EQ(spin.edit->text(), "-41");
    spin.edit->ArrowKeys = false;
    QTest::keyClick(spin.edit, Qt::Key_Up);
    EXPECT_EQ(spin.edit->text(), "-41");
}

// end(false) puts the caret after the text so a typed 3 would append, but with EditorEnabled off
// neither it nor backspace changes the text.
TEST(SpinEdit, disabledEditorRefusesDigitsAndBackspace) {
    ShownSpin spin;
    spin.edit->setText("12");
    spin.edit->EditorEnabled = false;
    spin.edit->end(false);
    QTest::keyClicks(spin.edit, "3");
    QTest::keyClick(spin.edit, Qt::Key_Backspace);
    EXPECT_EQ(spin.edit->text(), "12");
    QTest::keyClick(spin.edit, Qt::Key_Up);
    EXPECT_EQ(spin.edit->text(), "13") << "steps still work";
}

// A maximum of 0 equals the minimum, so -5 survives losing focus; with the wide maximum it is
// clamped to 0. processEvents delivers the focus change before the check.
TEST(SpinEdit, leavingClampsOnlyWhenBoundsDiffer) {
    for (const double maximum : {0.0, 2147483647.0}) {
        ShownSpin spin;
        spin.edit->setMinValue(0);
        spin.edit->setMaxValue(maximum);
        spin.edit->setText("-5");
        spin.other->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(spin.edit->text(), maximum == 0 ? "-5" : "0");
    }
}

TEST(SpinEdit, readOnlyStepsChangeNothing) {
    ShownSpin spin;
    spin.edit->setText("5");
    spin.edit->setReadOnly(true);
    spin.edit->UpClick();
    EXPECT_EQ(spin.edit->text(), "5");
}

// A float of -7.9 reads as the integer -7, cut toward zero. Switching to integer rewrites the text
// rounded, as -8, and the increment of 0.4 becomes 1.
TEST(SpinEdit, valueTypeSwitchRewritesTheTextAndRoundsTheIncrement) {
    ShownSpin spin;
    spin.edit->setValueType(vtFloat);
    spin.edit->Increment = 0.4;
    spin.edit->setText("-7.9");
    EXPECT_EQ(spin.edit->AsInteger(), -7);
    spin.edit->setValueType(vtInteger);
    EXPECT_EQ(spin.edit->text(), "-8");
    EXPECT_EQ(spin.edit->Increment, 1);
    spin.edit->setValueType(vtHex);
    spin.edit->setValue(255);
    EXPECT_EQ(spin.edit->text(), "FF");
    // A step down from 0 shows the 32 bits of -1 and reads back as -1.
    spin.edit->setValue(0);
    QTest::keyClick(spin.edit, Qt::Key_Down);
    EXPECT_EQ(spin.edit->text(), "FFFFFFFF");
    EXPECT_EQ(spin.edit->AsInteger(), -1);
}

// The standard kind replaces the spin button with an up-down control whose buttons are found by
// object name. From 0, two steps up and one step down by 5 leave 5.
TEST(SpinEdit, standardButtonStepsByTheIncrement) {
    ShownSpin spin;
    spin.edit->setButtonKind(bkStandard);
    ASSERT_NE(spin.edit->upDown(), nullptr);
    EXPECT_EQ(spin.edit->spinButton(), nullptr);
    spin.edit->Increment = 5;
    auto* next = spin.edit->upDown()->findChild<QToolButton*>("next");
    auto* previous = spin.edit->upDown()->findChild<QToolButton*>("previous");
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(spin.edit->text(), "5");
}

// A point counts as top when it lies on or above the diagonal from the lower-left to the
// upper-right corner. In 20 by 20, (10, 10) is on the diagonal and (10, 11) is just below it; at
// 40 by 20 the centre splits at the same height.
TEST(SpinButton, halvesSplitOnTheDiagonal) {
    TLgSpinButton button;
    button.resize(20, 20);
    EXPECT_TRUE(button.inTopHalf({0, 19}));
    EXPECT_TRUE(button.inTopHalf({10, 10}));
    EXPECT_TRUE(button.inTopHalf({19, 0}));
    EXPECT_FALSE(button.inTopHalf({10, 11}));
    EXPECT_FALSE(button.inTopHalf({19, 19}));
    button.resize(40, 20);
    EXPECT_TRUE(button.inTopHalf({20, 10}));
    EXPECT_FALSE(button.inTopHalf({20, 11}));
}

// Pressing the top half steps once at once and moves focus to the edit. The timer then waits 400
// ms for the first repeat and 100 ms for each one after. From 0, the press gives 1 and two
// expiries give 3. An expiry off the button adds nothing, one back on the top half gives 4, and a
// later click on the bottom half steps down to 3.
TEST(SpinButton, heldHalfRepeatsAfter400ThenEvery100AndStopsOffTheButton) {
    ShownSpin spin;
    TLgSpinButton* button = spin.edit->spinButton();
    ASSERT_NE(button, nullptr);
    spin.other->setFocus();
    const QPoint top(2, 2);
    QTest::mousePress(button, Qt::LeftButton, {}, top);
    EXPECT_EQ(spin.edit->text(), "1") << "one step at once";
    EXPECT_TRUE(spin.edit->hasFocus());
    ASSERT_NE(button->RepeatTimer(), nullptr);
    EXPECT_EQ(button->RepeatTimer()->interval(), 400);
    button->TimerExpired();
    EXPECT_EQ(button->RepeatTimer()->interval(), 100);
    button->TimerExpired();
    EXPECT_EQ(spin.edit->text(), "3");
    // Off the button: no steps, the drag goes on; back on the first half: steps again.
    QTest::mouseMove(button, QPoint(-30, 5));
    // The move is sent as an event that carries the held left button, at a point to the left of
    // the button.
    QMouseEvent off(QEvent::MouseMove, QPointF(-30, 5), button->mapToGlobal(QPointF(-30, 5)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &off);
    button->TimerExpired();
    EXPECT_EQ(spin.edit->text(), "3");
    QMouseEvent back(QEvent::MouseMove, QPointF(top), button->mapToGlobal(QPointF(top)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &back);
    button->TimerExpired();
    EXPECT_EQ(spin.edit->text(), "4");
    QTest::mouseRelease(button, Qt::LeftButton, {}, top);
    EXPECT_EQ(button->Down(), TLgSpinButton::sdNone);
    EXPECT_FALSE(button->RepeatTimer()->isActive());
    const QPoint bottom(button->width() - 2, button->height() - 2);
    QTest::mouseClick(button, Qt::LeftButton, {}, bottom);
    EXPECT_EQ(spin.edit->text(), "3");
}
