/*
 * Opens the main window on a fresh or prepared program folder and checks which project folder it
 * picks, which files and folders the opening writes, and how the tree file is read. The checks go
 * through the Workspace's byte snapshot of the program folder, whose keys are paths relative to
 * it.
 */
#include "Workspace.h"

#include <gtest/gtest.h>

#include <QFileInfo>

TEST(ProjectFolder, freshProgramFolderMakesProject1WithItsFiles) {
    Workspace ws;
    auto window = ws.open();
    // With no project yet, the window picks a new "Project1/" folder beside the program.
    EXPECT_EQ(window->ProjectDir, ws.program.file("Project1/"));
    const QMap<QString, QByteArray> expected = {
        {"dir", "Project1/\r\nHelp/\r\n"},
        {"menue_clear", "Menue\r\n"},
        {"Project1/CurrentMenue", "Menue\r\n"},
        {"Project1/Menue", "Menue\r\n"},
        {"Project1/Menue_ind", "0\r\n"},
        {"Project1/StopList", "Menue\r\n"},
    };
    // The snapshot lists files only, so the folders made by the opening are checked separately
    // below.
    EXPECT_EQ(ws.program.snapshot(), expected);
    // The folders are made before "Project1/" is chosen, so the first start makes "deleteditems"
    // beside the program; the project gets its own at the next open.
    for (const char* folder : {"temp", "deleteditems", "Help", "Project1/temp"})
        EXPECT_TRUE(QFileInfo(ws.program.file(folder)).isDir()) << folder;
    // A tree file holding just "Menue" gives a single node of that name.
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList{"Menue"});
    EXPECT_EQ(window->windowTitle(), window->ProjectDir);
    EXPECT_EQ(window->MenueFileName, QStringLiteral("Menue"));
}

TEST(ProjectFolder, emptyTreeFileBecomesFirstItem) {
    Workspace ws;
    ws.project({{"Menue", ""}});
    auto window = ws.open();
    // An empty tree file is rewritten on disk with one node line, CRLF-terminated, and the tree
    // shows that node.
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("first item\r\n"));
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList{"first item"});
}

TEST(ProjectFolder, fixedFilesAreFoundWhateverTheirCase) {
    Workspace ws;
    // The fixed names are given in other cases; the tree below comes from "MENUE", and its
    // tab-indented "B" is shown as a child.
    const QString dir = ws.project({{"currentmenue", "Menue\r\n"}, {"MENUE", "A\r\n\tB\r\n"}, {"stoplist", "x\r\n"}});
    auto window = ws.open();
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", ".B"}));
    window.reset();
    // The opening adds "Menue_ind", "temp" and "deleteditems" but no second tree, current or stop
    // file in the usual case, so the files already there were used as they are.
    EXPECT_EQ(textfiles::listFolder(dir),
              QStringList({"currentmenue", "deleteditems", "MENUE", "Menue_ind", "stoplist", "temp"}));
}
