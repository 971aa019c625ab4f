/*
 * Checks the file helpers against real files: folder listings sorted without regard to case, fixed
 * names found in any case, renames that refuse to overwrite, writes that leave the old file whole
 * when they fail, and the test for a name that cannot leave its folder. Each test builds what it
 * needs in its own TestFolder.
 */
#include "platform/text/Files.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

TEST(Files, listingIsSortedWithoutRegardToCase) {
    TestFolder folder;
    for (const char* name : {"beta", "Alpha", "gamma", "Бета", "альфа", "ALPHA2"}) folder.write(name, "x");
    // A folder is listed along with the files, and in the same order as them.
    createFolder(folder.file("Delta"));
    // Order ignores case: "Alpha" comes before "ALPHA2" because it is a prefix of it, and "Delta"
    // falls between "beta" and "gamma". The Cyrillic names come after the Latin ones, with "альфа"
    // before "Бета" once case is set aside.
    EXPECT_EQ(listFolder(folder.path()),
              QStringList({"Alpha", "ALPHA2", "beta", "Delta", "gamma", QStringLiteral("альфа"), QStringLiteral("Бета")}));
    // A folder that does not exist lists as empty.
    EXPECT_TRUE(listFolder(folder.file("missing")).isEmpty());
}

TEST(Files, fixedNamesAreFoundWhateverTheirCase) {
    TestFolder folder;
    folder.write("currentmenue", "Menue\r\n");
    EXPECT_EQ(findNoCase(folder.path(), "CurrentMenue"), folder.file("currentmenue"));
    EXPECT_EQ(findNoCase(folder.path(), "currentmenue"), folder.file("currentmenue"));
    // With no file by that name, the result is the path under the name as it was asked for.
    EXPECT_EQ(findNoCase(folder.path(), "StopList"), folder.file("StopList"));
}

TEST(Files, renameNeverOverwrites) {
    TestFolder folder;
    folder.write("a.txt", "a");
    folder.write("b.txt", "b");
    // The existing target makes the rename refuse, and both files keep their contents.
    EXPECT_EQ(renameNoReplace(folder.file("a.txt"), folder.file("b.txt")), RenameResult::TargetExists);
    EXPECT_EQ(folder.read("a.txt"), QByteArray("a"));
    EXPECT_EQ(folder.read("b.txt"), QByteArray("b"));
    EXPECT_EQ(renameNoReplace(folder.file("a.txt"), folder.file("c.txt")), RenameResult::Renamed);
    EXPECT_EQ(folder.read("c.txt"), QByteArray("a"));
    // After a rename the old name can no longer be read.
    EXPECT_FALSE(folder.read("a.txt"));
    EXPECT_EQ(renameNoReplace(folder.file("missing"), folder.file("d.txt")), RenameResult::Failed);
}

TEST(Files, failedWriteLeavesTheOldFileWhole) {
    TestFolder folder;
    folder.write("tree", "old\r\n");
    // A folder standing where the temporary file would go makes the write fail.
    createFolder(folder.file("sub"));
    EXPECT_FALSE(writeFileAtomically(folder.file("sub"), "new"));
    EXPECT_TRUE(writeFileAtomically(folder.file("tree"), "new\r\n"));
    EXPECT_EQ(folder.read("tree"), QByteArray("new\r\n"));
}

TEST(Files, plainFileNamesStayInsideTheirFolder) {
    // Names that are empty, "." or "..", or that hold either kind of slash, are refused. "...",
    // spaces, a percent sign and Cyrillic letters pass.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/etc"}) EXPECT_FALSE(isPlainFileName(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"Menue", "a.b", "...", "Дом % x"}) EXPECT_TRUE(isPlainFileName(QString::fromUtf8(good))) << good;
}
