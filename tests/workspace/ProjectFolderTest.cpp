#include "support/TestFolders.h"
#include "textfiles/Files.h"
#include "workspace/ProjectFolder.h"

#include <gtest/gtest.h>

// A missing, unreadable or empty project folder falls back to the program folder; a new,
// empty project folder is kept.
TEST(ProjectFolder, fallBackOnlyWhenTheFolderCannotBeRead) {
    TestFolder program;
    program.write("dir", "Project1/\r\n");
    textfiles::createFolder(program.file("empty"));
    EXPECT_EQ(workspace::prepareProjectFolder(program.path(), program.file("empty/")).projectDir,
              program.file("empty/"));
    EXPECT_EQ(workspace::prepareProjectFolder(program.path(), program.file("missing/")).projectDir, program.path());
    EXPECT_EQ(workspace::prepareProjectFolder(program.path(), QString()).projectDir, program.path());
    EXPECT_FALSE(textfiles::fileExists(program.file("missing")));
}

TEST(ProjectFolder, folderPathsAndArguments) {
    EXPECT_EQ(workspace::asFolderPath("a\\b"), QStringLiteral("a/b/"));
    EXPECT_EQ(workspace::asFolderPath("/x/"), QStringLiteral("/x/"));
    EXPECT_EQ(workspace::asFolderPath(""), QString());
    EXPECT_EQ(workspace::projectDirFromArgument("/tmp/MyNotes"), QStringLiteral("/tmp/MyNotes/"));
    EXPECT_EQ(workspace::parseIconLines({"3", " 7 ", "x", "", "-1", "39", "40", "2147483647"}), QList<int>({3, 7, 0, 0, 0, 39, 0, 0}));
    EXPECT_EQ(workspace::nodeImages({1, 2, 3, 4}, {0, 2, 3, 5}), QList<int>({1, 3, 4}));
    EXPECT_TRUE(workspace::layerFile("/p/", "..").isEmpty());
    EXPECT_TRUE(workspace::layerFile("/p/", "a/b").isEmpty());
    EXPECT_EQ(workspace::layerFile("/p/", "Menue", "_ind"), QStringLiteral("/p/Menue_ind"));
}
