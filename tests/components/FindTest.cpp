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
        control->OnTextNotFound = [this](TLgCustomRichEdit*, const QString& searched) { misses.append(searched); };
    }
    TFindDialog* open(const QString& find, int caret) {
        control->SetSelection(caret, caret, false);
        TFindDialog* dialog = control->ShowFindDialog(find);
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
    EXPECT_EQ(fixture.next(dialog), (richedit::CharRange{0, 3}));
    EXPECT_EQ(fixture.next(dialog), (richedit::CharRange{8, 11}));
    EXPECT_EQ(fixture.next(dialog), (richedit::CharRange{16, 19}));
    EXPECT_EQ(fixture.next(dialog), (richedit::CharRange{16, 19})) << "a miss keeps the selection";
    EXPECT_EQ(fixture.misses, QStringList{"one"});
}

TEST(Find, upFindsTheLastMatchBeforeTheCaret) {
    FindFixture fixture("one two one two one\r\n");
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
            EXPECT_EQ(selection, (richedit::CharRange{0, 0}));
        } else {
            EXPECT_TRUE(fixture.misses.isEmpty());
            EXPECT_EQ(selection, (richedit::CharRange{c.found, c.found + static_cast<int>(c.find.size())}));
        }
    }
}

TEST(Find, emptyTextKeepsTheDialogsLastText) {
    FindFixture fixture("abc\r\n");
    TFindDialog* dialog = fixture.open("b", 0);
    EXPECT_EQ(fixture.control->ShowFindDialog(QString()), dialog);
    EXPECT_EQ(dialog->FindText(), "b");
    fixture.control->ShowFindDialog("c");
    EXPECT_EQ(dialog->FindText(), "c");
}

TEST(Find, closingTheDialogTellsTheOwner) {
    FindFixture fixture("abc\r\n");
    TFindDialog* dialog = fixture.open("b", 0);
    TFindDialog* closed = nullptr;
    fixture.control->OnCloseFindDialog = [&](TLgCustomRichEdit*, TFindDialog* which) { closed = which; };
    dialog->close();
    EXPECT_EQ(closed, dialog);
}

TEST(Find, dialogMovesOffTheMatch) {
    struct Case {
        const char* name;
        QPoint topLeft, bottomRight;
        QRect dialog;
        int screenHeight;
        QPoint placed;
    };
    const Case cases[] = {
        {"covering neither corner", {10, 500}, {60, 520}, QRect(100, 100, 300, 200), 900, {100, 100}},
        {"low match: dialog goes above it", {150, 500}, {200, 515}, QRect(100, 400, 300, 200), 900, {100, 280}},
        {"covering the bottom corner only", {50, 500}, {150, 515}, QRect(100, 400, 300, 200), 900, {100, 280}},
        {"high match: dialog goes 40 below its top", {150, 100}, {200, 115}, QRect(100, 50, 300, 200), 900, {100, 140}},
        {"no room either way", {150, 100}, {200, 115}, QRect(100, 50, 300, 200), 250, {100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findDialogPlace(c.topLeft, c.bottomRight, c.dialog, c.screenHeight), c.placed);
    }
}
