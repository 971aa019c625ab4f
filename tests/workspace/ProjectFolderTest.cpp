/*
 * Checks how the workspace picks and prepares the project folder at start: falling back to the
 * program folder, normalizing folder paths, making a folder named on the command line, creating
 * "Project1/" on a first start, and which extracted entries come ahead of node files. Each test
 * builds a TestFolder, calls one workspace function and compares the result with a path built from
 * that same folder, so the expectations hold wherever the temporary folder lies.
 */
#include "support/TestFolders.h"
#include "textfiles/Files.h"
#include "workspace/ProjectFolder.h"

#include <gtest/gtest.h>

// A missing, unreadable or empty project folder falls back to the program folder; a new,
// empty project folder is kept.
TEST(ProjectFolder, fallBackOnlyWhenTheFolderCannotBeRead) {
    TestFolder program;
    program.write("dir", "Project1/\r\n");
    // The folder exists and holds nothing, yet it is returned as it stands.
    textfiles::createFolder(program.file("empty"));
    EXPECT_EQ(workspace::prepareProjectFolder(program.path(), program.file("empty/")).projectDir,
              program.file("empty/"));
    // A folder that is not there yields the program folder and is not created, as the last check
    // shows.
    EXPECT_EQ(workspace::prepareProjectFolder(program.path(), program.file("missing/")).projectDir, program.path());
    EXPECT_EQ(workspace::prepareProjectFolder(program.path(), QString()).projectDir, program.path());
    EXPECT_FALSE(textfiles::fileExists(program.file("missing")));
}

TEST(ProjectFolder, folderPathsAndArguments) {
    EXPECT_EQ(workspace::asFolderPath("a\\b"), QStringLiteral("a/b/"));
    EXPECT_EQ(workspace::asFolderPath("/x/"), QStringLiteral("/x/"));
    EXPECT_EQ(workspace::asFolderPath(""), QString());
    EXPECT_EQ(workspace::projectDirFromArgument("/tmp/MyNotes"), QStringLiteral("/tmp/MyNotes/"));
    // Each line gives one number in its own place: blanks around a number are trimmed, while text,
    // an empty line, a negative value or anything from 40 up becomes 0, so "39" stays and "40" and
    // INT_MAX do not.
    EXPECT_EQ(workspace::parseIconLines({"3", " 7 ", "x", "", "-1", "39", "40", "2147483647"}), QList<int>({3, 7, 0, 0, 0, 39, 0, 0}));
    // The result matches picking positions 0, 2 and 3 of the first list and dropping position 5,
    // which lies past its end.
    EXPECT_EQ(workspace::nodeImages({1, 2, 3, 4}, {0, 2, 3, 5}), QList<int>({1, 3, 4}));
    EXPECT_TRUE(workspace::layerFile("/p/", "..").isEmpty());
    EXPECT_TRUE(workspace::layerFile("/p/", "a/b").isEmpty());
    // The suffix is joined straight onto the layer name inside the project folder.
    EXPECT_EQ(workspace::layerFile("/p/", "Menue", "_ind"), QStringLiteral("/p/Menue_ind"));
}

// A folder named on the command line is made with its parents; a remembered one is never made.
TEST(ProjectFolder, startFolderMakesTheGivenFolderAndNamesWhatCannotBeOpened) {
    TestFolder base;
    // A plain file, so the last case cannot make a folder below it.
    base.write("file", "x");
    textfiles::createFolder(base.file("there"));
    struct Case {
        QString remembered, argument;
        QString projectDir;  // "%1" stands for the base folder
        bool given;
        QString problem;
    };
    // In the fourth case the argument wins over the remembered folder and sets given; a remembered
    // folder that is gone is still returned, with a problem text, but is not made.
    const Case cases[] = {
        {"", "", "", false, ""},
        {"%1there/", "", "%1there/", false, ""},
        {"%1gone/", "", "%1gone/", false, "The project folder \"%1gone/\" is not there: No such file or directory"},
        {"%1gone/", "%1new/deeper", "%1new/deeper/", true, ""},
        {"", "%1there", "%1there/", true, ""},
        {"", "%1file/sub", "%1file/sub/", false, "The project folder \"%1file/sub/\" cannot be made: Not a directory"},
    };
    for (const Case& c : cases) {
        // Puts the base path in for %1, so each expected path and message is absolute, as the
        // function returns them.
        const auto at = [&base](const QString& text) { return QString(text).replace("%1", base.path()); };
        const workspace::StartFolder start = workspace::startFolder(at(c.remembered), at(c.argument));
        EXPECT_EQ(start.projectDir, at(c.projectDir)) << c.argument.toStdString();
        EXPECT_EQ(start.given, c.given) << c.argument.toStdString();
        EXPECT_EQ(start.problem, at(c.problem)) << c.argument.toStdString();
    }
    EXPECT_TRUE(textfiles::folderReadable(base.file("new/deeper")));
    EXPECT_FALSE(textfiles::fileExists(base.file("gone")));
}

// A first start makes "Project1/", and opens it unless a folder was given on the command line.
TEST(ProjectFolder, firstStartOpensAGivenFolder) {
    TestFolder program;
    textfiles::createFolder(program.file("notes"));
    // With the flag set and the folder present the given folder opens; without the flag, or with
    // the folder missing, the new "Project1/" wins.
    EXPECT_EQ(workspace::projectFolderToOpen(program.path(), program.file("notes/"), true), program.file("notes/"));
    EXPECT_EQ(workspace::projectFolderToOpen(program.path(), program.file("notes/"), false), program.file("Project1/"));
    EXPECT_EQ(workspace::projectFolderToOpen(program.path(), program.file("missing/"), true), program.file("Project1/"));
    EXPECT_EQ(workspace::prepareProjectFolder(program.path(), program.file("notes/"), true).projectDir, program.file("notes/"));
    EXPECT_TRUE(textfiles::fileExists(program.file("Project1/temp")));
    // The prepared "notes/" folder gets a tree file whose one line is its root, ending in CRLF.
    EXPECT_EQ(program.read("notes/Menue"), QByteArray("Menue\r\n"));
}

TEST(ProjectFolder, anExtractionGivesTheProjectsOwnFilesBeforeTheNodeFiles) {
    struct Case {
        const char* entry;
        bool first;
    };
    const Case cases[] = {
        {"Menue", true},
        {"Menue_ind", true},
        {"CurrentMenue", true},
        {"Work_ind", true},
        {"StopList", true},
        {"picture.jpg", true},
        {"backup/Menue", true},
        {"Apple.txt", false},
        {"Apple.TXT", false},
        {"Plan.rtf", false},
        {"Page.htm", false},
        {"Page.HTML", false},
        {"Page.shtm", false},
        {"sub/Note.rtf", false},
        {"Why?", false},
        {"all*", false},
        {"<set>", false},
        {"folder/", false},
    };
    for (const Case& c : cases) {
        // Labels each failure with its entry, since the expectation alone shows only true or
        // false.
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(workspace::extractedBeforeNodeFiles(QString::fromUtf8(c.entry)), c.first);
    }
}
