// Two programs on one project folder: the second is told, and opens it read-only or not at all.

#include "Workspace.h"

#include <gtest/gtest.h>

#include "components/LgRichEd.h"
#include "windows/editor/REMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

namespace {

// Looks a node up by its place in the flattened tree, where children count in order. For a tree of
// A with child Первый and then B, index 0 is A, 1 is Первый and 2 is B.
QTreeWidgetItem* node(const std::unique_ptr<TFormDiziv>& window, int index) { return window->Tree1->nodeByAbsoluteIndex(index); }

// Does what a user does to add a child under the node at parent. It selects that node, adds a
// node, types the name into the word field, and lets the rename give the new node that name. The
// rename needs the added node to exist, so the order matters.
void addNode(const std::unique_ptr<TFormDiziv>& window, int parent, const QString& name) {
    window->Tree1->setCurrentItem(node(window, parent));
    window->ADD_Node();
    window->wrd->setText(name);
    window->RenameFile();
}

// The exact confirmation the second program must ask, with the project folder filled in. The tests
// compare whole strings, so any change of wording in the program must be made here as well.
QString inUseQuestion(const QString& folder) {
    return QStringLiteral(
               "The project \"%1\" is open in another Ledgrove program.\n"
               "Yes: open it here read-only; nothing is saved to it.\nNo: choose another project.")
        .arg(folder);
}

// A user's click on a menu of the editor's menu bar, then on one of its items.
void clickMenuItem(QMenuBar* bar, const QString& menu, const QString& item) {
    // Matches the menu title by its full text, mnemonic ampersand included, such as "&File". If
    // two titles match, the last one wins.
    QAction* title = nullptr;
    for (QAction* action : bar->actions())
        if (action->text() == menu) title = action;
    // An ASSERT inside a void helper only returns from the helper, so the calling test goes on
    // after a failure here.
    ASSERT_TRUE(title) << menu.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    // The cast yields null when no popup is open or the active popup is not a QMenu.
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(popup) << "the menu opens";
    QAction* chosen = nullptr;
    for (QAction* action : popup->actions())
        if (action->text() == item) chosen = action;
    ASSERT_TRUE(chosen) << item.toStdString();
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(chosen).center());
}

// Keeps only the snapshot entries whose relative path begins with folder. With "P/" it keeps
// "P/Menue" but drops "Out/Копия.rtf" and "Link".
QMap<QString, QByteArray> filesUnder(const QMap<QString, QByteArray>& snapshot, const QString& folder) {
    QMap<QString, QByteArray> found;
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it)
        if (it.key().startsWith(folder)) found.insert(it.key(), it.value());
    return found;
}

}  // namespace

TEST(SharedProject, secondProgramReadsTheProjectAndWritesNothingToIt) {
    Workspace ws;
    // project() returns the project folder's path, which is used to build the expected question
    // and the file paths below.
    const QString dir = ws.project({{"Menue", "A\r\nB\r\n"}, {"A.rtf", "a"}});
    auto first = ws.open();
    addNode(first, 0, QStringLiteral("Первый"));
    // The snapshot is taken after the first program's own edit, so any difference found later can
    // only come from the second program.
    const QMap<QString, QByteArray> before = ws.program.snapshot();

    // One prepared answer, Yes, for the in-use question: open the project read-only.
    ws.dialogs.answers = {true};
    auto second = ws.open();
    // Exactly one question, with the folder in it, so opening asks once and asks only that.
    EXPECT_EQ(ws.dialogs.confirmations, QStringList{inUseQuestion(dir)});
    EXPECT_TRUE(second->projectHeldElsewhere());
    EXPECT_TRUE(second->readOnly());
    EXPECT_EQ(second->ProjectDir, dir);
    // The dotted child shows that the node the first program added was already on disk when the
    // second program read the tree.
    EXPECT_EQ(nodeTexts(second->Tree1), QStringList({"A", QStringLiteral(".Первый"), "B"}));
    EXPECT_FALSE(second->StandardToolBar->isVisibleTo(second.get()));
    EXPECT_FALSE(second->N6->menuAction()->isVisible());

    // Every command that would write the tree or a file does nothing.
    second->Tree1->setCurrentItem(node(second, 0));
    // The commands are called directly rather than through the hidden toolbar or menu. Each
    // command must therefore refuse on its own, not only through the hidden controls.
    second->ADD_Node();
    second->Edit_node();
    second->Move_UP();
    second->Dell_node();
    second->writeLayerFiles();
    second->Tree_prog();
    second->DelTopLevel();
    // Destroying the second window runs whatever it does on close, so the comparison below also
    // covers a save made on closing.
    second.reset();
    EXPECT_EQ(ws.program.snapshot(), before);

    // The first program goes on, and its closing save keeps every node it made.
    addNode(first, 2, QStringLiteral("Второй"));
    // Closing the first program runs its closing save.
    first.reset();
    // Both added nodes come back, each indented one tab under its parent, with CRLF line ends.
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("A\r\n\t\xCF\xE5\xF0\xE2\xFB\xE9\r\nB\r\n\t\xC2\xF2\xEE\xF0\xEE\xE9\r\n"));
}

TEST(SharedProject, choosingAnotherProjectOpensNoneAndWritesNothing) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    auto first = ws.open();
    const QMap<QString, QByteArray> before = ws.program.snapshot();
    // No: choose another project instead of opening this one read-only.
    ws.dialogs.answers = {false};
    auto second = ws.open();
    EXPECT_FALSE(second->projectOpen());
    EXPECT_FALSE(second->projectHeldElsewhere());
    EXPECT_EQ(second->Tree1->count(), 0);
    // With no project open, the title is the bare program name.
    EXPECT_EQ(second->windowTitle(), "Ledgrove");
    second.reset();
    EXPECT_EQ(ws.program.snapshot(), before);
}

TEST(SharedProject, sameFolderThroughALinkIsTheSameProject) {
    Workspace ws;
    const QString dir = ws.project({{"Menue", "A\r\nB\r\n"}});
    // P is the project folder, and Link is a symbolic link to it.
    ASSERT_TRUE(QFile::link(ws.program.file("P"), ws.program.file("Link")));
    auto first = ws.open();
    ws.dialogs.answers = {true};
    // Opened through the link path, the project must still be found held, so the lock has to
    // compare resolved folders rather than path strings.
    auto second = ws.open({ws.program.file("Link")});
    EXPECT_EQ(ws.dialogs.confirmations.size(), 1);
    EXPECT_TRUE(second->projectHeldElsewhere());
}

TEST(SharedProject, projectIsFreeAgainOnceTheFirstProgramEnds) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    // Opening and destroying the first window at once releases its hold on the project.
    ws.open().reset();
    auto again = ws.open();
    EXPECT_TRUE(ws.dialogs.confirmations.isEmpty());
    EXPECT_FALSE(again->readOnly());
    addNode(again, 0, QStringLiteral("C"));
    // The node reaches the tree file straight after the edit, which shows the project is writable.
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
    // Q is held by no program, so pointing the window at it and reloading the tree lifts read-only
    // mode.
    second->ProjectDir = ws.program.file("Q/");
    second->LoadMenue();
    EXPECT_FALSE(second->readOnly());
    EXPECT_TRUE(second->StandardToolBar->isVisibleTo(second.get()));
    addNode(second, 0, QStringLiteral("Z"));
    EXPECT_EQ(ws.program.read("Q/Menue"), QByteArray("X\r\n\tZ\r\nY\r\n"));
}

// The note editor of the program that only reads the project writes nothing into its folder,
// by Save, Save As or printing into a file; Save As outside the folder still keeps the text.
TEST(SharedProject, theReadOnlyEditorWritesNothingIntoTheProject) {
    Workspace ws;
    const QString dir = ws.project({{"Menue", "A\r\nB\r\n"}, {"A.rtf", "{\\rtf1 text of A\\par}"}});
    textfiles::createFolder(ws.program.file("Out"));
    auto first = ws.open();
    ws.dialogs.answers = {true};
    auto second = ws.open();
    ASSERT_TRUE(second->projectHeldElsewhere());
    // The editor and the main window reach each other through these globals. They are set here and
    // cleared at the end, before each window goes.
    FormDiziv = second.get();
    auto editor = std::make_unique<TFormEdit>();
    FormEdit = editor.get();
    second->resize(900, 600);
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));
    const QRect row = second->Tree1->visualItemRect(second->Tree1->nodeByAbsoluteIndex(0));
    // Clicking the row of node 0 loads its note, A.rtf, into the editor.
    QTest::mouseClick(second->Tree1->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(editor->EditFileName(), dir + "A.rtf");
    ASSERT_TRUE(editor->Editor->isReadOnly());
    const QMap<QString, QByteArray> before = filesUnder(ws.program.snapshot(), "P/");
    // The refusal message expected for a given target path, with the project folder and the file
    // filled in.
    const auto refusal = [&](const QString& file) {
        return QStringLiteral("The project \"%1\" is open in another Ledgrove program and is only read here: \"%2\" is not written. "
                              "Save As can keep the text outside the project folder.")
            .arg(dir, file);
    };

    const struct {
        const char* name;
        QString target;
        bool written;
    } cases[] = {
        {"a new file in the project", dir + "Copy.rtf", false},
        {"the note's own file", dir + "A.rtf", false},
        {"a folder of the project", dir + "temp/Copy.rtf", false},
        {"the project through a link", ws.program.file("Link/Copy.rtf"), false},
        {"outside the project", ws.program.file(QStringLiteral("Out/Копия.rtf")), true},
    };
    // The array above only holds paths, so the link they name can be created after it and before
    // the loop uses it.
    ASSERT_TRUE(QFile::link(ws.program.file("P"), ws.program.file("Link")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ws.dialogs.messages.clear();
        ws.dialogs.confirmations.clear();
        // The path the save box will return. An empty list afterwards proves the box was shown and
        // took it.
        ws.dialogs.saveFiles = {c.target};
        clickMenuItem(editor->MainMenu, "&File", "Save &As...");
        EXPECT_TRUE(ws.dialogs.saveFiles.empty()) << "the save box was shown";
        EXPECT_EQ(ws.dialogs.messages, c.written ? QStringList() : QStringList{refusal(c.target)});
        EXPECT_TRUE(ws.dialogs.confirmations.isEmpty()) << "no overwrite question for a file that is not written";
        // A target exists afterwards only when it was written or was already there. Only A.rtf was
        // already there.
        EXPECT_EQ(QFileInfo::exists(c.target), c.written || c.target == dir + "A.rtf");
        EXPECT_EQ(filesUnder(ws.program.snapshot(), "P/"), before);
    }
    // value_or("") turns a missing file into a failed contains check instead of an empty optional.
    EXPECT_TRUE(ws.program.read(QStringLiteral("Out/Копия.rtf")).value_or("").contains("text of A"));

    // Back on the note, Save (Ctrl+S) and printing into a file in the project are refused too.
    const QRect other = second->Tree1->visualItemRect(second->Tree1->nodeByAbsoluteIndex(1));
    // Save As outside the project may have left the editor on the new file. Clicking away and back
    // reloads A.rtf, as the next assertion checks.
    QTest::mouseClick(second->Tree1->viewport(), Qt::LeftButton, {}, other.center());
    QTest::mouseClick(second->Tree1->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(editor->EditFileName(), dir + "A.rtf");
    ws.dialogs.messages.clear();
    editor->Editor->setFocus();
    QTest::keyClick(editor->Editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ws.dialogs.messages, QStringList{refusal(dir + "A.rtf")});
    // The path the print box returns, inside the project folder.
    ws.dialogs.printFiles = {dir + "A.pdf"};
    editor->FilePrintCmd->trigger();
    // Messages add up, so the print refusal follows the Save refusal.
    EXPECT_EQ(ws.dialogs.messages, QStringList({refusal(dir + "A.rtf"), refusal(dir + "A.pdf")}));
    EXPECT_EQ(filesUnder(ws.program.snapshot(), "P/"), before);

    // The editor goes first and each global is cleared as its window goes. The last snapshot then
    // also covers anything written on close.
    editor.reset();
    FormEdit = nullptr;
    second.reset();
    FormDiziv = nullptr;
    EXPECT_EQ(filesUnder(ws.program.snapshot(), "P/"), before);
}
