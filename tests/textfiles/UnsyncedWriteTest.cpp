/*
 * Tests writeFileAtomicallyUnsynced: it replaces and creates files and fails without leaving
 * anything behind. Also tests syncFolder, which succeeds on an existing folder and fails on a
 * missing one.
 */
#include "textfiles/Files.h"

#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(UnsyncedWrite, replacesWholeFilesAndLeavesNothingBehindOnFailure) {
    TestFolder folder;
    folder.write("old", "old bytes");
    EXPECT_TRUE(textfiles::writeFileAtomicallyUnsynced(folder.file("old"), "new"));
    EXPECT_TRUE(textfiles::writeFileAtomicallyUnsynced(folder.file("новый"), QByteArray(100000, 'x')));
    EXPECT_EQ(folder.read("old"), QByteArray("new"));
    EXPECT_EQ(folder.read("новый"), QByteArray(100000, 'x'));
    // A new file can be read by others as any new file can, not only by its owner.
    EXPECT_TRUE(QFile::permissions(folder.file("новый")) & QFile::ReadOther);

    EXPECT_FALSE(textfiles::writeFileAtomicallyUnsynced(folder.file("missing/x"), "x"));
    folder.write("blocked", "a file");
    EXPECT_FALSE(textfiles::writeFileAtomicallyUnsynced(folder.file("blocked/x"), "x"));
    // Hidden files are listed too, so a temporary file left by a failed write would show, hidden
    // or not.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"blocked", "old", "новый"}));

    EXPECT_TRUE(textfiles::syncFolder(folder.path()));
    EXPECT_FALSE(textfiles::syncFolder(folder.file("missing/")));
}
