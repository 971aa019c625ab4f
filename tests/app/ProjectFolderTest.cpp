/*
 * Tests how opening a workspace prepares the project folder. A fresh program folder gets Project1
 * with its default files, and an empty tree file gets a first item. Fixed files are found whatever
 * their letter case, and folders that cannot be read fall back to the program folder. The last
 * test checks the pure helpers for folder paths, arguments, icon lines and layer file names.
 */
#include "Workspace.h"

#include "app/workspace/ProjectFolder.h"

#include <gtest/gtest.h>

#include <QFileInfo>

TEST(ProjectFolder, freshProgramFolderMakesProject1WithItsFiles) {
    Workspace ws;
    auto window = ws.open();
    EXPECT_EQ(window->ProjectDir, ws.program.file("Project1/"));
    // Every line the first start writes ends in CRLF, and dir lists Project1/ before Help/.
    const QMap<QString, QByteArray> expected = {
        {"dir", "Project1/\r\nHelp/\r\n"},
        {"menue_clear", "Menue\r\n"},
        {"Project1/CurrentMenue", "Menue\r\n"},
        {"Project1/Menue", "Menue\r\n"},
        {"Project1/Menue_ind", "0\r\n"},
        {"Project1/StopList", "Menue\r\n"},
    };
    EXPECT_EQ(ws.program.snapshot(), expected);
    // The folders are made before "Project1/" is chosen, so the first start makes "deleteditems"
    // beside the program; the project gets its own at the next open.
    for (const char* folder : {"temp", "deleteditems", "Help", "Project1/temp"})
        EXPECT_TRUE(QFileInfo(ws.program.file(folder)).isDir()) << folder;
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList{"Menue"});
    EXPECT_EQ(window->windowTitle(), window->ProjectDir);
    EXPECT_EQ(window->MenueFileName, QStringLiteral("Menue"));
}

TEST(ProjectFolder, emptyTreeFileBecomesFirstItem) {
    Workspace ws;
    ws.project({{"Menue", ""}});
    auto window = ws.open();
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("first item\r\n"));
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList{"first item"});
}

// A missing, unreadable or empty project folder falls back to the program folder; a new,
// empty project folder is kept.
TEST(ProjectFolder, fallBackOnlyWhenTheFolderCannotBeRead) {
    TestFolder program;
    program.write("dir", "Project1/\r\n");
    textfiles::createFolder(program.file("empty"));
    // An existing but empty folder is kept as the project even though it holds no files.
    EXPECT_EQ(workspace::prepareProjectFolder(program.path(), program.file("empty/")).projectDir,
              program.file("empty/"));
    // A missing folder and an empty path both fall back to the program folder, and the check after
    // these shows that the missing folder is not created.
    EXPECT_EQ(workspace::prepareProjectFolder(program.path(), program.file("missing/")).projectDir, program.path());
    EXPECT_EQ(workspace::prepareProjectFolder(program.path(), QString()).projectDir, program.path());
    EXPECT_FALSE(textfiles::fileExists(program.file("missing")));
}

TEST(ProjectFolder, fixedFilesAreFoundWhateverTheirCase) {
    Workspace ws;
    const QString dir = ws.project({{"currentmenue", "Menue\r\n"}, {"MENUE", "A\r\n\tB\r\n"}, {"stoplist", "x\r\n"}});
    auto window = ws.open();
    // The tab before B makes it a child of A, which nodeTexts shows with a leading dot.
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", ".B"}));
    window.reset();
    // Each found file keeps its own case, so they were opened rather than rewritten under the
    // default names. Menue_ind, temp and deleteditems are added beside them.
    EXPECT_EQ(textfiles::listFolder(dir),
              QStringList({"currentmenue", "deleteditems", "MENUE", "Menue_ind", "stoplist", "temp"}));
}

TEST(ProjectFolder, folderPathsAndArguments) {
    EXPECT_EQ(workspace::asFolderPath("a\\b"), QStringLiteral("a/b/"));
    EXPECT_EQ(workspace::asFolderPath("/x/"), QStringLiteral("/x/"));
    EXPECT_EQ(workspace::asFolderPath(""), QString());
    EXPECT_EQ(workspace::projectDirFromArgument("/tmp/MyNotes"), QStringLiteral("/tmp/MyNotes/"));
    // Blanks around a number are trimmed, text and empty lines read as 0, and a negative value is
    // kept.
    EXPECT_EQ(workspace::parseIconLines({"3", " 7 ", "x", "", "-1"}), QList<int>({3, 7, 0, 0, -1}));
    // Layer names that would leave the folder, such as .. or a name with a slash, give an empty
    // path. The suffix is appended to the layer's name.
    EXPECT_TRUE(workspace::layerFile("/p/", "..").isEmpty());
    EXPECT_TRUE(workspace::layerFile("/p/", "a/b").isEmpty());
    EXPECT_EQ(workspace::layerFile("/p/", "Menue", "_ind"), QStringLiteral("/p/Menue_ind"));
}
