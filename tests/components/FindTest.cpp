/*
 * Drives a rich edit control's find dialog with mouse clicks and checks the selection each search
 * leaves, the not-found callback, reuse of the dialog, its close notification, and where the
 * dialog moves so it does not cover a match. FindFixture sets the text and records every
 * OnTextNotFound call. open places a collapsed caret and shows the dialog, and next presses Find
 * Next and reads back the selection, so a test calls open before next. The placement rule is
 * checked directly through findDialogPlace with fixed rectangles, then once end to end with large
 * type.
 */
#include "ControlFixture.h"

#include "platform/FindDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The control with a text, its find dialog open on `find` and every miss counted.
struct FindFixture : ControlFixture {
    explicit FindFixture(const QString& text) {
        control->Lines.SetTextStr(text);
        // Records each searched text passed to OnTextNotFound, so a test can check both whether a
        // miss happened and how many; the lambda holds this, so the fixture has to outlive any
        // search.
        control->OnTextNotFound = [this](TLgCustomRichEdit*, const QString& searched) { misses.append(searched); };
    }
    TFindDialog* open(const QString& find, int caret) {
        // A collapsed selection at caret makes that offset the starting point of the first search.
        control->SetSelection(caret, caret, false);
        TFindDialog* dialog = control->ShowFindDialog(find);
        // The cast drops the bool result of the wait, so the dialog is returned even if it was not
        // exposed in time.
        static_cast<void>(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }
    // One press of "Find Next"; the selection it leaves.
    richedit::CharRange next(TFindDialog* dialog) {
        QTest::mouseClick(dialog->FindNext, Qt::LeftButton);
        return control->GetSelection();
    }
    QStringList misses;
};

}  // namespace

TEST(Find, downFindsEachOccurrenceInTurnThenMissesOnce) {
    FindFixture fixture("one two one two one\r\n");
    TFindDialog* dialog = fixture.open("one", 0);
    // In "one two one two one" the matches start at 0, 8 and 16, each 3 characters long.
    EXPECT_EQ(fixture.next(dialog), (richedit::CharRange{0, 3}));
    EXPECT_EQ(fixture.next(dialog), (richedit::CharRange{8, 11}));
    EXPECT_EQ(fixture.next(dialog), (richedit::CharRange{16, 19}));
    EXPECT_EQ(fixture.next(dialog), (richedit::CharRange{16, 19})) << "a miss keeps the selection";
    // Only the fourth press missed, so the callback ran exactly once.
    EXPECT_EQ(fixture.misses, QStringList{"one"});
}

TEST(Find, upFindsTheLastMatchBeforeTheCaret) {
    FindFixture fixture("one two one two one\r\n");
    // Caret 14 sits inside the second "two" (12 to 15), so searching up skips it and lands on the
    // first one at 4; the next press finds nothing before 4 and misses.
    TFindDialog* dialog = fixture.open("two", 14);
    QTest::mouseClick(dialog->Up, Qt::LeftButton);
    EXPECT_EQ(fixture.next(dialog), (richedit::CharRange{4, 7}));
    EXPECT_TRUE(fixture.misses.isEmpty());
    EXPECT_EQ(fixture.next(dialog), (richedit::CharRange{4, 7}));
    EXPECT_EQ(fixture.misses, QStringList{"two"});
}

TEST(Find, optionsOfTheDialogSteerTheSearch) {
    struct Case {
        const char* name;
        QString find;
        bool wholeWord;
        bool matchCase;
        int found;  // -1 for a miss
    };
    // Offsets: Другой 0, другом 7, ДРУГ 14, друг 19, Word 24, word 29; "руго" occurs only at 1 and
    // 8, inside the first two words.
    const QString text = QString::fromUtf8("Другой другом ДРУГ друг Word word\r\n");
    const Case cases[] = {
        {"whole word skips the word inside a longer one", QString::fromUtf8("друг"), true, false, 14},
        {"without whole word the first occurrence counts", QString::fromUtf8("друг"), false, false, 0},
        {"Cyrillic ignoring case", QString::fromUtf8("дРуГ"), true, false, 14},
        {"Cyrillic with case", QString::fromUtf8("друг"), true, true, 19},
        {"match case", "word", false, true, 29},
        {"whole word found only inside longer words misses", QString::fromUtf8("руго"), true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindFixture fixture(text);
        TFindDialog* dialog = fixture.open(c.find, 0);
        dialog->WholeWord->setChecked(c.wholeWord);
        dialog->MatchCase->setChecked(c.matchCase);
        const richedit::CharRange selection = fixture.next(dialog);
        if (c.found < 0) {
            EXPECT_EQ(fixture.misses.size(), 1);
            // A miss leaves the collapsed caret that open set at 0.
            EXPECT_EQ(selection, (richedit::CharRange{0, 0}));
        } else {
            EXPECT_TRUE(fixture.misses.isEmpty());
            // Match length is the search text's size in UTF-16 units, one per Cyrillic letter
            // here.
            EXPECT_EQ(selection, (richedit::CharRange{c.found, c.found + static_cast<int>(c.find.size())}));
        }
    }
}

TEST(Find, emptyTextKeepsTheDialogsLastText) {
    FindFixture fixture("abc\r\n");
    TFindDialog* dialog = fixture.open("b", 0);
    // An empty text returns the already open dialog and leaves its field unchanged, while a
    // non-empty one replaces it.
    EXPECT_EQ(fixture.control->ShowFindDialog(QString()), dialog);
    EXPECT_EQ(dialog->FindText(), "b");
    fixture.control->ShowFindDialog("c");
    EXPECT_EQ(dialog->FindText(), "c");
}

TEST(Find, closingTheDialogTellsTheOwner) {
    FindFixture fixture("abc\r\n");
    TFindDialog* dialog = fixture.open("b", 0);
    TFindDialog* closed = nullptr;
    // Set after open, so only the close below can trigger it.
    fixture.control->OnCloseFindDialog = [&](TLgCustomRichEdit*, TFindDialog* which) { closed = which; };
    dialog->close();
    EXPECT_EQ(closed, dialog);
}

TEST(Find, dialogMovesOffTheMatchsRealRectangle) {
    struct Case {
        const char* name;
        QRect match;
        QRect dialog;
        int screenHeight;
        QPoint placed;
    };
    // Expected points keep the dialog 20 pixels clear of the match: above, 500 - 20 - 200 = 280;
    // below, 100 + 15 + 20 = 135, or 100 + 60 + 20 = 180 for the tall match. With screen height
    // 250, above would start at -120 and below would end at 335, so the dialog stays at 50.
    const Case cases[] = {
        {"not covering it", QRect(10, 500, 50, 20), QRect(100, 100, 300, 200), 900, {100, 100}},
        {"low match: dialog goes above it", QRect(150, 500, 50, 15), QRect(100, 400, 300, 200), 900, {100, 280}},
        {"covering a part of it", QRect(50, 500, 100, 15), QRect(100, 400, 300, 200), 900, {100, 280}},
        {"covering its middle only", QRect(0, 500, 700, 15), QRect(100, 400, 300, 200), 900, {100, 280}},
        {"high match: dialog goes 20 below its bottom", QRect(150, 100, 50, 15), QRect(100, 50, 300, 200), 900, {100, 135}},
        {"a tall match stays uncovered", QRect(150, 100, 50, 60), QRect(100, 50, 300, 200), 900, {100, 180}},
        {"no room either way", QRect(150, 100, 50, 15), QRect(100, 50, 300, 200), 250, {100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findDialogPlace(c.match, c.dialog, c.screenHeight), c.placed);
    }
}

// A match in large type under the dialog: after the find the dialog covers none of it.
TEST(Find, theDialogLeavesAMatchInLargeTypeUncovered) {
    FindFixture fixture("");
    // RTF counts font size in half-points, so \fs96 gives 48-point type and a tall match.
    fixture.load("{\\rtf1 \\fs96 one two\\par}");
    TFindDialog* dialog = fixture.open("two", 0);
    TLgRichEdit& control = *fixture.control;
    QTextCursor at(control.document());
    // Position 4 is the start of "two"; its cursor rectangle gives the match's top left in global
    // coordinates.
    at.setPosition(4);
    const QPoint matchTop = control.viewport()->mapToGlobal(control.cursorRect(at).topLeft());
    // Moving the dialog 10 pixels left of and below that corner makes it overlap the match before
    // the search.
    dialog->move(matchTop.x() - 10, matchTop.y() + 10);
    ASSERT_TRUE(control.FindEx(dialog, true, true));
    // Position 7 ends the match; the bottom of its cursor rectangle is the lowest point of the
    // matched text.
    at.setPosition(7);
    const QRect end = control.cursorRect(at);
    const int matchBottom = control.viewport()->mapToGlobal(end.bottomRight()).y();
    const QRect placed = dialog->frameGeometry();
    // Passes only if the frame, title bar included, lies wholly above or wholly below the match.
    EXPECT_TRUE(placed.bottom() < matchTop.y() || placed.top() > matchBottom) << placed.top() << " " << matchTop.y() << " " << matchBottom;
}
