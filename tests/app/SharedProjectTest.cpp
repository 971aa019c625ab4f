// Two programs on one project folder: the second is told, and opens it read-only or not at all.

#include "Workspace.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

namespace {

// The index counts every node in tree order, children included. After a child is added under node
// 0, B moves to index 2.
QTreeWidgetItem* node(const std::unique_ptr<TFormDiziv>& window, int index) { return window->Tree1->nodeByAbsoluteIndex(index); }

// Adds a child under the node at parent and names it through the edit field and RenameFile, as a
// user would.
void addNode(const std::unique_ptr<TFormDiziv>& window, int parent, const QString& name) {
    window->Tree1->setCurrentItem(node(window, parent));
    window->ADD_Node();
    window->wrd->setText(name);
    window->RenameFile();
}

// The exact question shown when another program holds the project; %1 is the project folder.
QString inUseQuestion(const QString& folder) {
    return QStringLiteral(
               "The project \"%1\" is open in another Ledgrove program.\n"
               "Yes: open it here read-only; nothing is saved to it.\nNo: choose another project.")
        .arg(folder);
}

}  // namespace

TEST(SharedProject, secondProgramReadsTheProjectAndWritesNothingToIt) {
    Workspace ws;
    const QString dir = ws.project({{"Menue", "A\r\nB\r\n"}, {"A.rtf", "a"}});
    auto first = ws.open();
    addNode(first, 0, QStringLiteral("Первый"));
    const QMap<QString, QByteArray> before = ws.program.snapshot();

    // The queued Yes to the in-use question makes the second program open the project read-only.
    ws.dialogs.answers = {true};
    auto second = ws.open();
    EXPECT_EQ(ws.dialogs.confirmations, QStringList{inUseQuestion(dir)});
    EXPECT_TRUE(second->projectHeldElsewhere());
    EXPECT_TRUE(second->readOnly());
    EXPECT_EQ(second->ProjectDir, dir);
    EXPECT_EQ(nodeTexts(second->Tree1), QStringList({"A", QStringLiteral(".Первый"), "B"}));
    // Read-only mode hides the standard toolbar and the N6 menu.
    EXPECT_FALSE(second->StandardToolBar->isVisibleTo(second.get()));
    EXPECT_FALSE(second->N6->menuAction()->isVisible());

    // Every command that would write the tree or a file does nothing.
    second->Tree1->setCurrentItem(node(second, 0));
    // Each of these commands runs while the project is read-only, and the snapshot comparison
    // below shows that none of them wrote anything.
    second->ADD_Node();
    second->Edit_node();
    second->Move_UP();
    second->Dell_node();
    second->writeLayerFiles();
    second->Tree_prog();
    second->DelTopLevel();
    second.reset();
    // The comparison comes after the second window is destroyed, so it also covers anything that
    // would be saved on closing.
    EXPECT_EQ(ws.program.snapshot(), before);

    // The first program goes on, and its closing save keeps every node it made.
    addNode(first, 2, QStringLiteral("Второй"));
    first.reset();
    // Both children appear as tab-indented lines under their parents, so the second program did
    // not stop the first from saving.
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("A\r\n\t\xCF\xE5\xF0\xE2\xFB\xE9\r\nB\r\n\t\xC2\xF2\xEE\xF0\xEE\xE9\r\n"));
}

TEST(SharedProject, choosingAnotherProjectOpensNoneAndWritesNothing) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    auto first = ws.open();
    const QMap<QString, QByteArray> before = ws.program.snapshot();
    ws.dialogs.answers = {false};
    auto second = ws.open();
    // Answering No leaves the second window with no project, an empty tree and the bare title.
    EXPECT_FALSE(second->projectOpen());
    EXPECT_FALSE(second->projectHeldElsewhere());
    EXPECT_EQ(second->Tree1->count(), 0);
    EXPECT_EQ(second->windowTitle(), "Ledgrove");
    second.reset();
    EXPECT_EQ(ws.program.snapshot(), before);
}

TEST(SharedProject, sameFolderThroughALinkIsTheSameProject) {
    Workspace ws;
    const QString dir = ws.project({{"Menue", "A\r\nB\r\n"}});
    // The link gives a second path to P, and opening through it must still be recognised as the
    // project already held.
    ASSERT_TRUE(QFile::link(ws.program.file("P"), ws.program.file("Link")));
    auto first = ws.open();
    ws.dialogs.answers = {true};
    auto second = ws.open({ws.program.file("Link")});
    EXPECT_EQ(ws.dialogs.confirmations.size(), 1);
    EXPECT_TRUE(second->projectHeldElsewhere());
}

TEST(SharedProject, projectIsFreeAgainOnceTheFirstProgramEnds) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    // The first window is destroyed at once, which frees the project for the next open.
    ws.open().reset();
    auto again = ws.open();
    EXPECT_TRUE(ws.dialogs.confirmations.isEmpty());
    EXPECT_FALSE(again->readOnly());
    addNode(again, 0, QStringLiteral("C"));
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("A\r\n\tC\r\nB\r\n"));
}

TEST(SharedProject, anotherProjectOpenedLaterIsWritableAgain) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    ws.program.write("Q/Menue", "X\r\nY\r\n");
    auto first = ws.open();
    ws.dialogs.answers = {true};
    auto second = ws.open();
    ASSERT_TRUE(second->readOnly());
    // Switching ProjectDir and reloading through LoadMenue clears read-only mode for a project
    // that no other program holds.
    second->ProjectDir = ws.program.file("Q/");
    second->LoadMenue();
    EXPECT_FALSE(second->readOnly());
    EXPECT_TRUE(second->StandardToolBar->isVisibleTo(second.get()));
    addNode(second, 0, QStringLiteral("Z"));
    EXPECT_EQ(ws.program.read("Q/Menue"), QByteArray("X\r\n\tZ\r\nY\r\n"));
}
