/*
 * Tests where recovery copies go and how they are named: a folder under XDG_DATA_HOME, and for
 * each text its base name plus the time, numbered when that name is taken and cut to fit a
 * 255-byte file name.
 */
#include "textfiles/RecoveryFiles.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace textfiles;

TEST(RecoveryFiles, theFolderIsTheProgramsOwnUnderTheUsersDataFolder) {
    TestFolder data;
    // data.path() ends in '/' and chopped(1) drops it; both spellings must give the same folder.
    for (const QString& given : {data.path(), data.path().chopped(1)}) {
        qputenv("XDG_DATA_HOME", given.toUtf8());
        EXPECT_EQ(recoveryFolder(), data.path() + "Vostrel/Ledgrove/recovery/");
    }
    qunsetenv("XDG_DATA_HOME");
}

TEST(RecoveryFiles, aNewNameForEachTextNeverOneThatExists) {
    const QDateTime at(QDate(2026, 12, 13), QTime(10, 5, 7));
    const QString longLatin(250, QLatin1Char('a'));
    // 125 letters of two UTF-8 bytes each make 250 bytes, like the Latin name. Both are cut to 200
    // bytes, which is 200 Latin or 100 Cyrillic letters, so no letter is split.
    const QString longCyrillic(125, QChar(0x0416));
    struct Case {
        const char* name;
        QString textFile;
        QStringList existing;
        QString expected;
    };
    const Case cases[] = {
        {"a note", "/p/Budget.txt", {}, "Budget 2026-12-13 10-05-07.rtf"},
        {"dots in the name", "/p/v1.2 plan.txt", {}, "v1.2 plan 2026-12-13 10-05-07.rtf"},
        {"a new text", "Untitled", {}, "Untitled 2026-12-13 10-05-07.rtf"},
        {"taken twice", "/p/Budget.txt", {"Budget 2026-12-13 10-05-07.rtf", "Budget 2026-12-13 10-05-07 (2).rtf"},
         "Budget 2026-12-13 10-05-07 (3).rtf"},
        {"a long Latin name is cut", "/p/" + longLatin + ".txt", {}, QString(200, QLatin1Char('a')) + " 2026-12-13 10-05-07.rtf"},
        {"a long Cyrillic name is cut whole letters", "/p/" + longCyrillic + ".txt", {},
         QString(100, QChar(0x0416)) + " 2026-12-13 10-05-07.rtf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        for (const QString& name : c.existing) folder.write(name, "x");
        const QString path = recoveryFileName(folder.path(), c.textFile, at);
        EXPECT_EQ(path, folder.path() + c.expected);
        EXPECT_FALSE(QFileInfo::exists(path));
        // The longest expected name is 200 bytes plus 24 for " 2026-12-13 10-05-07.rtf", which is
        // 224 and within 255.
        EXPECT_LE(QFileInfo(path).fileName().toUtf8().size(), 255);
    }
}
