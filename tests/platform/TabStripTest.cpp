/*
 * Checks TabStrip, a row of text captions with at most one current tab, against its index rules
 * and its mouse handling. currentIndex is -1 while the strip is empty, and the first tab becomes
 * current as soon as tabs appear.
 */
#include "platform/TabStrip.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(TabStrip, tabsAreCaptionsWithOneCurrent) {
    TabStrip strip;
    QSignalSpy changes(&strip, &TabStrip::currentChanged);
    EXPECT_EQ(strip.currentIndex(), -1);
    strip.setTabs({"Menue", "Второй", "Третий"});
    EXPECT_EQ(strip.count(), 3);
    EXPECT_EQ(strip.currentIndex(), 0);
    strip.setCurrentIndex(2);
    // Only changes that take effect are signalled: setTabs moving from -1 to 0 and the move to 2
    // make the two currentChanged emissions, while the out-of-range 7 and setTabText add none.
    strip.setCurrentIndex(7);  // no such tab
    strip.setTabText(1, "Два");
    EXPECT_EQ(strip.tabText(1), QStringLiteral("Два"));
    EXPECT_EQ(strip.tabText(5), QString());
    EXPECT_EQ(changes.size(), 2);

    // Removing before the current tab keeps it current; removing it makes the tab that took
    // its place current, the one before it at the end.
    strip.removeTab(0);
    EXPECT_EQ(strip.currentIndex(), 1);
    EXPECT_EQ(strip.tabText(strip.currentIndex()), QStringLiteral("Третий"));
    strip.removeTab(1);
    EXPECT_EQ(strip.currentIndex(), 0);
    strip.addTab("Новый");
    EXPECT_EQ(strip.currentIndex(), 0);
    strip.removeTab(0);
    EXPECT_EQ(strip.tabText(strip.currentIndex()), QStringLiteral("Новый"));
    strip.removeTab(0);
    EXPECT_EQ(strip.currentIndex(), -1);
    strip.addTab("A");
    EXPECT_EQ(strip.currentIndex(), 0);
}

TEST(TabStrip, aClickOnATabMakesItCurrent) {
    TabStrip strip;
    strip.setTabs({"Menue", "Второй"});
    strip.resize(400, strip.sizeHint().height());
    strip.show();
    // The click point assumes the first tab is at most its caption's text width plus 24 pixels
    // wide, and the extra 5 puts the click inside the second tab.
    const int second = strip.fontMetrics().horizontalAdvance("Menue") + 24 + 5;
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(second, strip.height() / 2));
    EXPECT_EQ(strip.currentIndex(), 1);
}
