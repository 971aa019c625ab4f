/*
 * Drives the main window through a Workspace fixture: each test builds a project folder of tree
 * files, opens the window, calls its commands directly and then checks the tree widget, the
 * registry values, the messages the fixture's dialogs collected and the bytes left on disk. A tree
 * file holds one node per CRLF line, with leading tabs giving the depth, and a layer's icon
 * numbers sit one per line in a file of the same name with "_ind" added. Files of the folder that
 * project() returns are read back under "P/". Many tests snapshot the program folder, destroy the
 * window so that its shutdown save runs, and compare again.
 */
#include "Workspace.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pairs each node's image and selected-image index in preorder, so one comparison covers the icons
// of the whole tree.
std::vector<std::pair<int, int>> images(const TreeControl* tree) {
    std::vector<std::pair<int, int>> out;
    for (const QTreeWidgetItem* node : tree->preorder())
        out.emplace_back(TreeControl::imageIndex(node), TreeControl::selectedIndex(node));
    return out;
}

}  // namespace

TEST(MainWindow, iconFileIsAppliedAsFarAsTheTreeGoes) {
    struct Case {
        QByteArray icons;
        std::vector<std::pair<int, int>> expected;
    };
    // The tree A, B (child of A), C has three nodes in preorder. "5" fills only A, with 5 and 25,
    // and the rest stay 0/0. Five lines fill the three nodes and the last two go unused. An
    // unreadable "x" gives image 0 but selected 20, and the next line, 14, goes to B as 14/34, so
    // each read line yields its number and that number plus 20.
    const Case cases[] = {
        {"5\r\n", {{5, 25}, {0, 0}, {0, 0}}},
        {"1\r\n2\r\n3\r\n4\r\n5\r\n", {{1, 21}, {2, 22}, {3, 23}}},
        {"x\r\n14\r\n", {{0, 20}, {14, 34}, {0, 0}}},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.project({{"Menue", "A\r\n\tB\r\nC\r\n"}, {"Menue_ind", c.icons}});
        auto window = ws.open();
        EXPECT_EQ(images(window->Tree1), c.expected) << c.icons.toStdString();
    }
}

TEST(MainWindow, missingTemplateGivesOneNodeMenue) {
    Workspace ws;
    ws.project({{"CurrentMenue", "Layer\r\n"}});
    // A folder in its place: the template exists but cannot be read.
    QFile::remove(ws.program.file("menue_clear"));
    textfiles::createFolder(ws.program.file("menue_clear"));
    auto window = ws.open();
    // The unreadable template neither creates the missing layer's file nor fails the open; the
    // tree falls back to a single "Menue" node.
    ASSERT_FALSE(textfiles::fileExists(ws.program.file("P/Layer")));
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList{"Menue"});
}

TEST(MainWindow, storedNodeIsSelectedWhenTheTreeHasIt) {
    Workspace ws;
    ws.project({{"Menue", "A\r\n\tB\r\nC\r\n"}});
    // "index2" stores the selected node's absolute preorder index: 0 is A, 1 is B and 2 is C.
    Registry::writeInteger("index2", 2);
    auto window = ws.open();
    ASSERT_TRUE(window->Tree1->currentItem());
    EXPECT_EQ(window->Tree1->currentItem()->text(0), QStringLiteral("C"));
    EXPECT_EQ(window->CurrentNodeIndex, 2);
}

// The stored node stands drawn in view after a restart, its parents open.
TEST(MainWindow, storedNodeIsDrawnWithItsParentsExpanded) {
    Workspace ws;
    QByteArray tree = "Menue\r\n\tA\r\n";
    // Preorder indices: 0 Menue, 1 A, 2 to 61 the sixty fillers, and 62 Deep, a grandchild of
    // Menue far enough down that the view must scroll to show it.
    for (int i = 0; i < 60; ++i) tree += "\t\tfiller " + QByteArray::number(i) + "\r\n";
    tree += "\t\tDeep\r\nLast\r\n";
    ws.project({{"Menue", tree}});
    Registry::writeInteger("index2", 62);
    auto window = ws.open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTreeWidgetItem* deep = window->Tree1->nodeByAbsoluteIndex(62);
    ASSERT_EQ(deep->text(0), QStringLiteral("Deep"));
    EXPECT_EQ(window->Tree1->currentItem(), deep);
    EXPECT_TRUE(deep->parent()->isExpanded());
    EXPECT_TRUE(deep->parent()->parent()->isExpanded());
    const QRect drawn = window->Tree1->visualItemRect(deep);
    EXPECT_TRUE(drawn.isValid());
    // The item must lie inside the viewport, not merely be selected, so the view scrolled to it
    // after the window was exposed.
    EXPECT_TRUE(window->Tree1->viewport()->rect().contains(drawn.center()));
}

TEST(MainWindow, renamePanelShowsWholeCaptionsAtTheDefaultTreeWidth) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    auto window = ws.open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The panel width and button checks below assume this default tree width.
    ASSERT_EQ(window->Tree1->width(), 180);
    window->Tree1->setCurrentItem(window->Tree1->nodeByAbsoluteIndex(0));
    window->Edit_node();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Panel1->width(), 170);
    for (const QPushButton* button : {window->Button1, window->Button2}) {
        // Each button keeps at least 8 pixels beyond its caption's text width and ends inside the
        // panel's contents.
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8) << button->text().toStdString();
        EXPECT_LE(button->geometry().right(), window->Panel1->contentsRect().right()) << button->text().toStdString();
    }
}

// A save the file system refuses: the user is told once, naming the file and the reason, and
// the tree files keep their bytes.
TEST(MainWindow, failedSaveIsToldAndKeepsTheTreeFiles) {
    struct Case {
        const char* what;
        std::function<void(TFormDiziv&)> command;
    };
    // One save comes from a tree command and the other from the shutdown save that destroying the
    // window runs.
    const Case cases[] = {
        {"Move node Up", [](TFormDiziv& w) { w.Move_UP(); }},
        {"closing", [](TFormDiziv&) {}},
    };
    for (const Case& c : cases) {
        Workspace ws;
        const QString dir = ws.project({{"Menue", "A\r\n\tB\r\n"}, {"Menue_ind", "0\r\n0\r\n"}, {"CurrentMenue", "Menue\r\n"}});
        auto window = ws.open();
        window->Tree1->setCurrentItem(window->Tree1->nodeByAbsoluteIndex(1));
        const auto before = ws.program.snapshot();
        {
            UnwritableFolder unwritable(ws.program.path(), dir);
            // Where the folder cannot be made unwritable in this environment, the test is skipped
            // rather than passing without a refused write.
            if (!unwritable.active()) GTEST_SKIP() << "the folder cannot be made unwritable here";
            c.command(*window);
            // The window is destroyed inside the block so its shutdown save runs while the folder
            // is still unwritable.
            if (QString(c.what) == "closing") window.reset();
        }
        ASSERT_EQ(ws.dialogs.messages.size(), 1) << c.what;
        EXPECT_TRUE(ws.dialogs.messages[0].startsWith("Could not save \"" + dir)) << ws.dialogs.messages[0].toStdString();
        // Matching "ermission" accepts the system reason whether it is written with a capital P or
        // not.
        EXPECT_TRUE(ws.dialogs.messages[0].contains("ermission")) << ws.dialogs.messages[0].toStdString();
        // The failed save must leave every tree and icon file exactly as it was, not partly
        // written.
        EXPECT_EQ(ws.program.snapshot(), before) << c.what;
    }
}

TEST(MainWindow, treeOfOneNodeIsNeverWritten) {
    Workspace ws;
    ws.project({{"Menue", "Only\r\n"}});
    auto window = ws.open();
    const auto before = ws.program.snapshot();
    window->Tree1->topLevelItem(0)->setText(0, "Changed");
    // Neither an explicit save nor the shutdown save writes a tree of one top-level node, even
    // after its caption changed; only the registry gets index 0.
    window->SaveLayer();
    window.reset();
    EXPECT_EQ(ws.program.snapshot(), before);
    EXPECT_EQ(Registry::readString("index2", ""), QStringLiteral("0"));
}

TEST(MainWindow, shutDownSaveWritesLayersTreeAndIcons) {
    Workspace ws;
    ws.project({{"CurrentMenue", "Menue\r\nSecond\r\n"}, {"Second", "X\r\n\tY\r\n"}, {"Second_ind", "3\r\n4\r\n"}});
    auto window = ws.open();
    // With several layers listed in CurrentMenue, the last one listed is the one opened.
    EXPECT_EQ(window->MenueFileName, QStringLiteral("Second"));
    TreeControl::setImageIndex(window->Tree1->nodeByAbsoluteIndex(1), 9);
    window->Tree1->addChildFirst(nullptr, "New");
    // Y's icon is set to 9 and New goes in as the first top-level node, so the shutdown save
    // writes New, X, Y with icons 0, 3, 9: the new node gets 0 and the others keep their order.
    window.reset();
    EXPECT_EQ(ws.program.read("P/CurrentMenue"), QByteArray("Menue\r\nSecond\r\n"));
    EXPECT_EQ(ws.program.read("P/Second"), QByteArray("New\r\nX\r\n\tY\r\n"));
    EXPECT_EQ(ws.program.read("P/Second_ind"), QByteArray("0\r\n3\r\n9\r\n"));
}

// A line more than one level deeper than the line before: the user is told once, every node
// is kept, and the save writes the whole tree.
TEST(MainWindow, levelJumpKeepsEveryNode) {
    Workspace ws;
    ws.project({{"Menue", "A\r\n\t\t\tB\r\n\t\t\t\tC\r\nD\r\n\t\tE\r\n"}});
    auto window = ws.open();
    // B jumps from depth 0 to 3 and is reported. E jumps from 0 to 2 and adds no second message.
    EXPECT_EQ(ws.dialogs.messages, QStringList{"Invalid level (3) for item \"B\""});
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", ".B", "..C", "D", ".E"}));
    window.reset();
    // B is clamped to depth 1, C stays one level below B, and E is clamped to depth 1, so the save
    // writes the clamped depths and drops no node.
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("A\r\n\tB\r\n\t\tC\r\nD\r\n\tE\r\n"));
}

TEST(MainWindow, cyrillicTreeIsWrittenBackByteForByte) {
    if (!haveProgram("iconv")) GTEST_SKIP() << "iconv is not installed";
    Workspace ws;
    const QString dir = ws.project({});
    ws.program.write("utf8", QStringLiteral("Дом\r\n\tКухня % заметки\r\n\t\tЁлка «новая»\r\nСад №2\r\n").toUtf8());
    int code = -1;
    // The project's Menue is made windows-1251 from the UTF-8 text; the line with % checks that
    // the percent sign is read as plain text.
    runShell(QStringLiteral("iconv -f UTF-8 -t CP1251 '%1' > '%2'").arg(ws.program.file("utf8"), dir + "Menue"), &code);
    ASSERT_EQ(code, 0);
    const QByteArray original = *ws.program.read("P/Menue");
    auto window = ws.open();
    EXPECT_EQ(window->Tree1->topLevelItem(0)->text(0), QStringLiteral("Дом"));
    window.reset();
    runShell(QStringLiteral("cmp '%1' '%2'").arg(ws.program.file("utf8"), dir + "Menue"), &code);
    // cmp exits nonzero when the files differ, so the saved file was not written back as UTF-8.
    EXPECT_NE(code, 0) << "the tree file must stay windows-1251";
    ws.program.write("original", original);
    runShell(QStringLiteral("cmp '%1' '%2'").arg(ws.program.file("original"), dir + "Menue"), &code);
    // Loading and saving again must reproduce the windows-1251 bytes exactly.
    EXPECT_EQ(code, 0);
}

TEST(MainWindow, readOnlyModeOpensTheProgramFolderAndClosingWritesOnlySettings) {
    Workspace ws;
    // A RunFromHere file in the program folder makes the window open that folder itself in
    // read-only mode.
    ws.program.write("RunFromHere", "");
    ws.program.write("Menue", "A\r\n\tB\r\n");
    ws.program.write("CurrentMenue", "Menue\r\n");
    const auto before = ws.program.snapshot();
    auto window = ws.open();
    EXPECT_EQ(window->ProjectDir, ws.program.path());
    EXPECT_TRUE(window->readOnly());
    EXPECT_TRUE(window->StandardToolBar->isHidden());
    EXPECT_FALSE(window->N6->menuAction()->isVisible());
    EXPECT_FALSE(window->N9->menuAction()->isVisible());
    EXPECT_EQ(Registry::readString("ShowDirForm", ""), QStringLiteral("1"));
    EXPECT_EQ(Registry::readString("ShowWordsForm", ""), QStringLiteral("1"));
    window->Tree1->addChildFirst(nullptr, "New");
    window->Help_prog();
    window->Dir_prog();
    window->DelTopLevel();
    // Help, choosing a project and cutting the first level all leave the read-only project open
    // and unchanged.
    EXPECT_EQ(window->ProjectDir, ws.program.path());
    window.reset();
    // Closing writes only registry settings; the folder, with the node added before, keeps every
    // byte.
    EXPECT_EQ(ws.program.snapshot(), before);
    EXPECT_EQ(Registry::readString("index2", ""), QStringLiteral("0"));
}

TEST(MainWindow, settingsAndRestrictedCode) {
    struct Case {
        QString admin;
        bool hidden;
    };
    // Only the restricted code hides the three n_i items; any other number, or text that is not a
    // number, leaves them shown.
    for (const Case& c : {Case{QString::number(TFormDiziv::kRestrictedModeCode), true}, Case{"5", false}, Case{"x", false}}) {
        Workspace ws;
        Registry::writeString("Admin", c.admin);
        Registry::writeInteger("formDiziv_width", 700);
        Registry::writeInteger("formDiziv_height", 500);
        Registry::writeInteger("formDiziv_Left", 300);
        auto window = ws.open();
        EXPECT_EQ(!window->n_i31->isVisible(), c.hidden);
        EXPECT_EQ(!window->n_i2->isVisible(), c.hidden);
        EXPECT_EQ(!window->n_i1->isVisible(), c.hidden);
        EXPECT_EQ(window->size(), QSize(700, 500));
        // Size comes from the stored width and height, but the stored left edge is not kept.
        EXPECT_EQ(window->pos(), QPoint(0, 0)) << "opening the project moves the window to the corner";
        EXPECT_EQ(Registry::readString("ShowDirForm", ""), QStringLiteral("1"));
        EXPECT_EQ(Registry::readString("ShowWordsForm", ""), QStringLiteral("1"));
    }
}

TEST(MainWindow, commandLineFolderKeepsItsCase) {
    Workspace ws;
    ws.program.write("dir", "Project1/\r\n");
    textfiles::createFolder(ws.program.file("notes/Mixed"));
    auto window = ws.open({ws.program.file("notes/Mixed")});
    // The folder keeps its mixed case and gains a trailing slash, and a new project is set up in
    // it.
    EXPECT_EQ(window->ProjectDir, ws.program.file("notes/Mixed/"));
    EXPECT_TRUE(textfiles::fileExists(ws.program.file("notes/Mixed/CurrentMenue")));
}

// A folder given on the command line that does not exist is made with its parents and opens
// as a new project, on a first start too; one that cannot be made, or a remembered folder that
// vanished, is named with the system's reason and the program folder opens in its place.
TEST(MainWindow, missingProjectFolderIsMadeOrNamed) {
    struct Case {
        const char* name;
        bool firstStart;
        // Both folder fields are empty when the case has no such folder.
        QString remembered, argument;  // "%1" stands for the program folder
        QString opened;
        QString message;
    };
    const Case cases[] = {
        {"given, missing", false, "", "%1home/u/notes", "%1home/u/notes/", ""},
        {"given on a first start", true, "", "%1notes", "%1notes/", ""},
        {"given, cannot be made", false, "", "%1file/notes", "%1",
         "The project folder \"%1file/notes/\" cannot be made: Not a directory. The project \"%1\" is open in its place."},
        {"remembered, vanished", false, "%1usb/notes/", "", "%1",
         "The project folder \"%1usb/notes/\" is not there: No such file or directory. The project \"%1\" is open in its place."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        // The program path ends in a slash, so "%1home" becomes a folder inside it.
        const auto at = [&ws](const QString& text) { return QString(text).replace("%1", ws.program.path()); };
        // A missing "dir" file is what makes a start count as the first one.
        if (!c.firstStart) ws.program.write("dir", "Project1/\r\n");
        // A plain file named "file" makes "file/notes" impossible to create, giving "Not a
        // directory".
        ws.program.write("file", "x");
        Registry::writeString("path", at(c.remembered));
        auto window = ws.open(c.argument.isEmpty() ? QStringList() : QStringList{at(c.argument)});
        EXPECT_EQ(window->ProjectDir, at(c.opened));
        // The message is posted, not shown during the open, so none is there until the event loop
        // runs.
        EXPECT_TRUE(ws.dialogs.messages.isEmpty()) << "told once the event loop runs";
        QTest::qWait(20);
        EXPECT_EQ(ws.dialogs.messages, c.message.isEmpty() ? QStringList() : QStringList{at(c.message)});
        // Whichever folder opens gets a Menue file holding the single node "Menue".
        EXPECT_EQ(ws.program.read(at(c.opened).mid(ws.program.path().size()) + "Menue"), QByteArray("Menue\r\n"));
        // A remembered folder that has vanished is reported and not made again.
        EXPECT_FALSE(textfiles::fileExists(ws.program.file("usb")));
        // Project1/temp appears only on a first start.
        EXPECT_EQ(textfiles::fileExists(ws.program.file("Project1/temp")), c.firstStart);
    }
}

TEST(MainWindow, undoLoadsTheUndoCopy) {
    Workspace ws;
    ws.project({{"Menue", "A\r\n\tB\r\n"}, {"menue_undo", "Old\r\n\tTree\r\n"}});
    auto window = ws.open();
    window->undo();
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"Old", ".Tree"}));
    // Undo replaces the tree shown from menue_undo but leaves the project's Menue file unchanged.
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("A\r\n\tB\r\n")) << "undo itself writes nothing";
}

TEST(MainWindow, cutFirstLevelMovesEveryNodeUp) {
    Workspace ws;
    ws.project({{"Menue", "Root\r\n\tA\r\n\t\tB\r\n\tC\r\n"}});
    auto window = ws.open();
    window->DelTopLevel();
    // Each line loses its first character, which is the first tab on nested lines and the first
    // letter on top-level ones, so "Root" becomes "oot" and its children move up a level; the
    // command writes the file at once.
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("oot\r\nA\r\n\tB\r\nC\r\n"));
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"oot", "A", ".B", "C"}));
}

TEST(MainWindow, helpOpensTheHelpProjectWithoutChangingThePath) {
    Workspace ws;
    const QString dir = ws.project({{"Menue", "A\r\n\tB\r\n"}});
    textfiles::createFolder(ws.program.file("Help"));
    auto window = ws.open();
    window->Help_prog();
    EXPECT_EQ(window->ProjectDir, ws.program.file("Help/"));
    EXPECT_TRUE(textfiles::fileExists(ws.program.file("Help/CurrentMenue")));
    // The help folder opens as a project with its own CurrentMenue, while the remembered "path"
    // still names the user's project.
    EXPECT_EQ(Registry::readString("path", ""), dir);
}

TEST(MainWindow, choosingAnotherProjectSavesAndEmptiesTheTree) {
    Workspace ws;
    ws.project({{"CurrentMenue", "Menue\r\nL2\r\n"}, {"L2", "A\r\n\tB\r\n"}});
    auto window = ws.open();
    window->Tree1->addChildFirst(nullptr, "N");
    window->Dir_prog();
    // Choosing another project first saves the current layer, here L2 with its new node, then
    // empties the tree and resets the layers to the single "Menue".
    EXPECT_EQ(ws.program.read("P/L2"), QByteArray("N\r\nA\r\n\tB\r\n"));
    EXPECT_EQ(window->Tree1->count(), 0);
    EXPECT_EQ(window->layerNames(), QStringList{"Menue"});
}

TEST(Layers, switchAddDeleteAndShift) {
    Workspace ws;
    ws.project({{"CurrentMenue", "A\r\nB\r\nC\r\n"}, {"A", "a1\r\na2\r\n"}, {"B", "b1\r\nb2\r\n"}, {"C", "c1\r\nc2\r\n"}});
    auto window = ws.open();
    EXPECT_EQ(window->MenueFileName, QStringLiteral("C"));
    // The last of the three listed layers, C at index 2, opens first.
    EXPECT_EQ(window->MenueIndex, 2);
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"c1", "c2"}));

    window->TN->setCurrentIndex(0);
    EXPECT_EQ(window->MenueFileName, QStringLiteral("A"));
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"a1", "a2"}));

    window->ShiftLeft();  // nothing stands left of the first tab
    EXPECT_EQ(window->layerNames(), QStringList({"A", "B", "C"}));
    // Moving A right swaps it with B; the first tab now holds B, and B becomes the current layer
    // with its tree loaded.
    window->ShiftRight();
    EXPECT_EQ(window->layerNames(), QStringList({"B", "A", "C"}));
    EXPECT_EQ(window->MenueFileName, QStringLiteral("B"));
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"b1", "b2"}));

    window->ADD_Page();
    EXPECT_TRUE(window->Edit1->isVisibleTo(window.get()));
    window->Edit1->setText("D");
    window->Edit1KeyDown(Qt::Key_Return);
    EXPECT_FALSE(window->Edit1->isVisibleTo(window.get()));
    // Return adds the typed name as a new layer at the end and hides the editor; the current layer
    // stays B.
    EXPECT_EQ(window->layerNames(), QStringList({"B", "A", "C", "D"}));
    window->ADD_Page();
    window->Edit1->setText("E");
    window->Edit1KeyDown(Qt::Key_Escape);
    // Escape clears the editor, and the layer list below shows that no E was added.
    EXPECT_TRUE(window->Edit1->text().isEmpty());

    window->Dell_Page();
    EXPECT_EQ(window->layerNames(), QStringList({"A", "C", "D"}));
    // Deleting the current layer B drops its tab but leaves its tree file on disk.
    EXPECT_TRUE(textfiles::fileExists(ws.program.file("P/B")));
    window->N23Click();
    EXPECT_TRUE(window->TN->isHidden());
}

TEST(Layers, renameMovesTheFilesButNeverOverwrites) {
    Workspace ws;
    ws.project({{"CurrentMenue", "Menue\r\nL\r\n"}, {"L", "a\r\nb\r\n"}, {"L_ind", "1\r\n2\r\n"}, {"Taken", "t\r\n"}});
    auto window = ws.open();

    window->N20Click();
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("L"));
    window->Edit2->setText("Renamed");
    // Enter and Return both confirm a rename; the tree and its icon file move to the new name and
    // the old file goes.
    window->Edit2KeyDown(Qt::Key_Enter);
    EXPECT_EQ(window->layerNames(), QStringList({"Menue", "Renamed"}));
    EXPECT_EQ(ws.program.read("P/Renamed"), QByteArray("a\r\nb\r\n"));
    EXPECT_EQ(ws.program.read("P/Renamed_ind"), QByteArray("1\r\n2\r\n"));
    EXPECT_FALSE(textfiles::fileExists(ws.program.file("P/L")));

    window->N20Click();
    window->Edit2->setText("Taken");
    window->Edit2KeyDown(Qt::Key_Return);
    EXPECT_EQ(ws.program.read("P/Taken"), QByteArray("t\r\n"));
    EXPECT_EQ(ws.program.read("P/Renamed"), QByteArray("a\r\nb\r\n"));
    ASSERT_EQ(ws.dialogs.messages.size(), 1);
    // Renaming onto an existing file is refused with one message naming that file, and both files
    // keep their bytes.
    EXPECT_TRUE(ws.dialogs.messages[0].contains(ws.program.file("P/Taken")));
}

// A refused layer rename keeps the layer's name, so its tree goes on being saved to its own
// file and no other layer's file is written over.
TEST(Layers, refusedRenameKeepsEveryLayersTreeInItsOwnFile) {
    Workspace ws;
    ws.project({{"CurrentMenue", "Menue\r\nL\r\n"}, {"Menue", "m1\r\nm2\r\n"}, {"L", "l1\r\nl2\r\n"}});
    auto window = ws.open();
    window->show();
    window->N20Click();
    window->Edit2->setText("Menue");
    // A real key press on the editor, so the refusal follows the same path as a user's Return.
    QTest::keyClick(window->Edit2, Qt::Key_Return);
    ASSERT_EQ(ws.dialogs.messages.size(), 1);
    EXPECT_EQ(window->MenueFileName, QStringLiteral("L"));
    EXPECT_EQ(window->layerNames(), QStringList({"Menue", "L"}));

    window->Tree1->setCurrentItem(window->Tree1->nodeByAbsoluteIndex(1));
    window->Move_UP();
    window->TN->setCurrentIndex(0);
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"m1", "m2"}));
    window.reset();
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("m1\r\nm2\r\n"));
    // After the refused rename, L's moved nodes are saved to L's own file, and Menue's file keeps
    // its own tree.
    EXPECT_EQ(ws.program.read("P/L"), QByteArray("l2\r\nl1\r\n"));
    EXPECT_EQ(ws.program.read("P/CurrentMenue"), QByteArray("Menue\r\nL\r\n"));
}

TEST(Layers, renameWithoutTreeFileChangesOnlyTheName) {
    Workspace ws;
    ws.project({{"CurrentMenue", "Menue\r\nNoFile\r\n"}});
    auto window = ws.open();
    const auto before = ws.program.snapshot();
    window->N20Click();
    window->Edit2->setText("Other");
    window->Edit2KeyDown(Qt::Key_Return);
    EXPECT_EQ(window->MenueFileName, QStringLiteral("Other"));
    EXPECT_EQ(window->layerNames(), QStringList({"Menue", "Other"}));
    // With no tree file to move, the rename writes nothing and reports nothing.
    EXPECT_EQ(ws.program.snapshot(), before);
    EXPECT_TRUE(ws.dialogs.messages.isEmpty());
}

// A layer name that would address a file outside the project keeps its tab but has no file.
TEST(Layers, namesOutsideTheProjectHaveNoFile) {
    Workspace ws;
    ws.project({{"CurrentMenue", "../escape\r\n"}});
    ws.program.write("escape", "x\r\ny\r\n");
    auto window = ws.open();
    EXPECT_EQ(window->MenueFileName, QStringLiteral("../escape"));
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList{"Menue"}) << "the template opens";
    window->Tree1->addChildFirst(nullptr, "n");
    window.reset();
    // Adding a node and closing must not write the file outside the project that the name points
    // to.
    EXPECT_EQ(ws.program.read("escape"), QByteArray("x\r\ny\r\n"));
}
