// The program's file boxes take the platform's filter strings and list the files they name,
// whatever the case of their extensions; the font box changes only what the user picks in it.

#include "platform/Dialogs.h"
#include "support/TestFolders.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Each "description|patterns" pair becomes "description (patterns)", and pairs are joined by ";;".
// Every letter of a pattern becomes a two-case bracket, ';' between patterns becomes a space and
// "*.*" becomes "*". A description without a pattern is dropped, and a string with no '|' passes
// unchanged.
TEST(Dialogs, windowsFiltersBecomeQtFiltersThatIgnoreCase) {
    struct Case {
        QString filter;
        QString qt;
    };
    const Case cases[] = {
        {"Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT",
         "Rich Text Files (*.RTF) (*.[rR][tT][fF]);;Text Files (*.TXT) (*.[tT][xX][tT])"},
        {"Picture files (*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif",
         "Picture files (*.bmp;*.jpg;*.gif) (*.[bB][mM][pP] *.[jJ][pP][gG] *.[gG][iI][fF])"},
        {"All files|*.*", "All files (*)"},
        {"Notes|note?.1", "Notes ([nN][oO][tT][eE]?.1)"},
        {"Odd|*.a|Trailing description", "Odd (*.[aA])"},
        {"", ""},
        {"Qt's own (*.rtf)", "Qt's own (*.rtf)"},
    };
    for (const Case& c : cases) EXPECT_EQ(qtFileFilter(c.filter), c.qt) << c.filter.toStdString();
}

TEST(Dialogs, theOpenBoxListsNamesOfEitherCaseAndShowsTheDescription) {
    TestFolder folder;
    for (const char* name : {"note.rtf", "OLD.RTF", "Mixed.Rtf", "list.txt", "picture.bmp"}) folder.write(name, "x");
    QStringList listed;
    QStringList shownFilters;
    // Queued before the box opens, this runs inside the box's modal loop. It waits up to five
    // seconds for the box and finds the list view and type combo by object name. It waits for
    // three rows, because the folder model fills in later, then types a name and accepts.
    QTimer::singleShot(0, [&] {
        QFileDialog* box = nullptr;
        static_cast<void>(QTest::qWaitFor([&] { return (box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; }, 5000));
        if (!box) return;
        auto* view = box->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        auto* types = box->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (view && types) {
            QAbstractItemModel* model = view->model();
            static_cast<void>(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) >= 3; }, 5000));
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) listed.append(model->index(row, 0, view->rootIndex()).data().toString());
            for (int i = 0; i < types->count(); ++i) shownFilters.append(types->itemText(i));
        }
        if (auto* name = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(QStringLiteral("OLD.RTF"));
        static_cast<QDialog*>(box)->accept();
    });
    QtDialogs real;
    EXPECT_EQ(real.openFileName(folder.path(), "Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT"), folder.file("OLD.RTF"));
    // Row order is not pinned, so names are sorted first; only the three .rtf files pass the first
    // filter.
    listed.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed, (QStringList{"Mixed.Rtf", "note.rtf", "OLD.RTF"}));
    EXPECT_EQ(shownFilters, (QStringList{"Rich Text Files (*.RTF)", "Text Files (*.TXT)"}));
}

namespace {

// Runs `act` on the font box once it is up, then lets the box end as `act` leaves it.
template <typename Act>
bool chooseFontWith(QFont& font, QColor& color, Act act) {
    // act is copied into the queued lambda, which runs once chooseFont has opened the box.
    QTimer::singleShot(0, [act] {
        QFontDialog* box = nullptr;
        static_cast<void>(QTest::qWaitFor([&] { return (box = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) != nullptr; }, 5000));
        if (box) act(*box);
    });
    QtDialogs real;
    return real.chooseFont(font, color);
}

// For tests that ignore colour: passes a default, invalid QColor, which the colour test shows is
// kept when nothing is picked.
template <typename Act>
bool chooseFontWith(QFont& font, Act act) {
    QColor color;
    return chooseFontWith(font, color, act);
}

}  // namespace

TEST(Dialogs, theFontBoxOffersTheColoursAndReturnsOnlyAPickedOne) {
    const auto colorList = [](QFontDialog& box) { return box.findChild<QComboBox*>(QStringLiteral("FontColor")); };
    QFont font(QStringLiteral("Ledgrove Nowhere Sans"), 11);

    QColor automatic;
    QString shownForAutomatic;
    ASSERT_TRUE(chooseFontWith(font, automatic, [&](QFontDialog& box) {
        if (QComboBox* list = colorList(box)) shownForAutomatic = list->currentText();
        QTest::keyClick(&box, Qt::Key_Return);
    }));
    // An invalid colour shows as Black in the list.
    EXPECT_EQ(shownForAutomatic, "Black");
    EXPECT_FALSE(automatic.isValid()) << "the automatic colour stays automatic unless another is picked";

    QColor custom(0x12, 0x34, 0x56);
    int entries = 0;
    // A colour outside the list shows as Custom; choosing Red and pressing Return must give red.
    ASSERT_TRUE(chooseFontWith(font, custom, [&](QFontDialog& box) {
        QComboBox* list = colorList(box);
        if (!list) return;
        entries = list->count();
        EXPECT_EQ(list->currentText(), "Custom");
        list->setFocus();
        list->setCurrentIndex(list->findText(QStringLiteral("Red")));
        QTest::keyClick(&box, Qt::Key_Return);
    }));
    EXPECT_EQ(entries, 17) << "the sixteen colours and the text's own";
    EXPECT_EQ(custom, QColor(Qt::red));

    QColor cancelled(Qt::blue);
    // Escape gives false and leaves the colour as it was, even after the list changed.
    EXPECT_FALSE(chooseFontWith(font, cancelled, [&](QFontDialog& box) {
        if (QComboBox* list = colorList(box)) list->setCurrentIndex(0);
        QTest::keyClick(&box, Qt::Key_Escape);
    }));
    EXPECT_EQ(cancelled, QColor(Qt::blue));
}

TEST(Dialogs, theFontBoxKeepsAFaceThisMachineLacksUnlessAnotherIsPicked) {
    const QString missing = QStringLiteral("Ledgrove Nowhere Sans");
    // The test needs a family this machine lacks, so it stops if the name is installed.
    ASSERT_FALSE(QFontDatabase::families().contains(missing));

    QFont font(missing, 11);
    ASSERT_TRUE(chooseFontWith(font, [](QFontDialog& box) { QTest::keyClick(&box, Qt::Key_Return); }));
    EXPECT_EQ(font.family(), missing);
    EXPECT_EQ(font.pointSize(), 11);

    QFont picked(missing, 11);
    QString other;
    // Clicks the first row of the first list view whose family differs from the one the box shows,
    // and records it; the loop ends once a family is chosen.
    ASSERT_TRUE(chooseFontWith(picked, [&other](QFontDialog& box) {
        const QString shown = box.currentFont().family();
        auto* families = box.findChildren<QListView*>().value(0);
        if (families) {
            QAbstractItemModel* model = families->model();
            for (int row = 0; row < model->rowCount() && other.isEmpty(); ++row) {
                const QModelIndex index = model->index(row, 0);
                if (index.data().toString() == shown) continue;
                other = index.data().toString();
                families->scrollTo(index);
                QTest::mouseClick(families->viewport(), Qt::LeftButton, {}, families->visualRect(index).center());
            }
        }
        QTest::keyClick(&box, Qt::Key_Return);
    }));
    ASSERT_FALSE(other.isEmpty());
    EXPECT_EQ(picked.family(), other);

    QFont styled(missing, 11);
    styled.setBold(true);
    styled.setItalic(true);
    // Bold and italic must survive accepting the box unchanged.
    ASSERT_TRUE(chooseFontWith(styled, [](QFontDialog& box) { QTest::keyClick(&box, Qt::Key_Return); }));
    EXPECT_TRUE(styled.bold()) << "the stand-in face's style list need not hold the text's style";
    EXPECT_TRUE(styled.italic());

    QFont kept(missing, 11);
    EXPECT_FALSE(chooseFontWith(kept, [](QFontDialog& box) { QTest::keyClick(&box, Qt::Key_Escape); }));
    EXPECT_EQ(kept.family(), missing);
}
