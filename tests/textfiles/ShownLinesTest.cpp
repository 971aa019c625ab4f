/*
 * ShownLines keeps the file and the lines a window last showed; takesAnew decides from what is now
 * on disk, and from whether edits are pending, whether the window reloads.
 */
#include "textfiles/ShownLines.h"

#include <gtest/gtest.h>

using namespace textfiles;

TEST(ShownLines, aWindowTakesItsFileAnewOnlyWhenItChangedAndNothingIsUnsaved) {
    struct Case {
        const char* name;
        QString file;
        QStringList onDisk;
        bool unsavedEdits;
        bool takesAnew;
    };
    const QStringList read = {"one", "two"};
    // For the same file, the window reloads only when the lines differ and nothing is unsaved; for
    // another file it always reloads, edits or not.
    const Case cases[] = {
        {"unchanged", "/p/keywords", read, false, false},
        {"unchanged, edits pending", "/p/keywords", read, true, false},
        {"changed elsewhere", "/p/keywords", {"one", "two", "three"}, false, true},
        {"emptied elsewhere", "/p/keywords", {}, false, true},
        {"changed elsewhere, edits pending", "/p/keywords", {"three"}, true, false},
        {"another file", "/q/keywords", read, false, true},
        {"another file, edits pending", "/q/keywords", {"three"}, true, true},
    };
    ShownLines shown;
    shown.remember("/p/keywords", read);
    for (const Case& c : cases) EXPECT_EQ(shown.takesAnew(c.file, c.onDisk, c.unsavedEdits), c.takesAnew) << c.name;
}

TEST(ShownLines, nothingShownYetTakesTheFileAndAWriteCountsAsRead) {
    ShownLines shown;
    EXPECT_TRUE(shown.takesAnew(QString(), {}, false));
    EXPECT_TRUE(shown.takesAnew("/p/keywords", {}, true));
    // Remembering after a write makes the written lines the baseline, so reading them back does
    // not count as a change.
    shown.remember("/p/keywords", {"written"});
    EXPECT_EQ(shown.lines(), QStringList{"written"});
    EXPECT_FALSE(shown.takesAnew("/p/keywords", {"written"}, false));
}
