/*
 * Drives the main tree window TFormDiziv through its node commands and checks what each one leaves
 * behind. Each test builds its own Workspace holding a project: the tree file "Menue" plus node
 * files under "P/". It then opens the window and acts through direct method calls, sent key and
 * mouse events, and dialog answers or picked files queued in ws.dialogs. Afterwards it compares
 * the tree widget, the bytes on disk, the recorded dialog texts and the registry. nodeTexts shows
 * depth as leading dots, so "A\r\n\tChild" reads back as "A", ".Child". Tests that need
 * FormSearch, FormICO or FormHTMLKategory point that global at a local form and set it back to
 * nullptr before the form is destroyed.
 */
#include "Workspace.h"

#include "windows/main/UnitICO.h"
#include "windows/main/UnitSearch.h"
#include "windows/web/UnitHtmlKategory.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Delivers a lone KeyPress with no KeyRelease, synchronously through sendEvent, so the target gets
// it even when the window was never shown or focused; the tests that never call show() use this
// instead of QTest::keyClick.
void press(QWidget* widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Looks a node up by its absolute index, counting every node depth-first from 0: in
// "A\r\n\tA1\r\nB\r\n\tB1\r\n\t\tB11\r\nC" index 2 is B and index 5 is C.
QTreeWidgetItem* node(const std::unique_ptr<TFormDiziv>& window, int index) { return window->Tree1->nodeByAbsoluteIndex(index); }

}  // namespace

TEST(NodeCommands, insertYesTypedNameEnterAddsAFirstChild) {
    Workspace ws;
    ws.project({{"Menue", "Root\r\n\tOld\r\nOther\r\n"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 0));
    // Confirmation prompts take their answers from this queue in order; true stands for yes.
    ws.dialogs.answers = {true};
    press(window->Tree1, Qt::Key_Insert);
    EXPECT_EQ(ws.dialogs.confirmations, QStringList{"Add node?"});
    EXPECT_TRUE(window->Panel1->isVisibleTo(window.get()));
    // The undo copy is written as soon as the panel opens, before any name is typed, so it still
    // holds the tree exactly as it was.
    EXPECT_EQ(ws.program.read("P/menue_undo"), QByteArray("Root\r\n\tOld\r\nOther\r\n"));
    // The leading and trailing blanks are expected to be trimmed off: CurrentNodeName and the
    // registry both get the bare name.
    window->wrd->setText("  Новый узел ");
    press(window->wrd, Qt::Key_Return);
    EXPECT_FALSE(window->Panel1->isVisibleTo(window.get()));
    // The new line is one tab deep and comes before Old, so the added node became Root's first
    // child; its bytes are the name in the tree file's single-byte encoding, not UTF-8.
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("Root\r\n\t\xCD\xEE\xE2\xFB\xE9 \xF3\xE7\xE5\xEB\r\n\tOld\r\nOther\r\n"));
    EXPECT_EQ(window->CurrentNodeName, QStringLiteral("Новый узел"));
    EXPECT_EQ(Registry::readString("FileName", ""), QStringLiteral("Новый узел"));

    ws.dialogs.answers = {false};
    press(window->Tree1, Qt::Key_Insert);
    // Four nodes are Root, the new child, Old and Other: answering no to the second "Add node?"
    // leaves the tree as it was.
    EXPECT_EQ(window->Tree1->count(), 4) << "No adds nothing";
}

TEST(NodeCommands, insertInAnEmptyTreeLoadsTheTemplate) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    auto window = ws.open();
    window->Tree1->clear();
    window->ADD_Node();
    // ADD_Node on a tree with no nodes does not add a child; the tree ends up holding the single
    // node "Menue".
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList{"Menue"});
}

TEST(NodeCommands, arrowKeysDoNothingAndEveryKeyIsSwallowed) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\nC\r\n"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 1));
    for (const int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_Tab}) press(window->Tree1, key);
    // Down, Up, Home, End and Tab are all consumed by Tree1 without moving the selection, so B at
    // index 1 is still current.
    EXPECT_EQ(window->Tree1->currentItem(), node(window, 1));
}

TEST(NodeCommands, renameMovesTheNodesFileAndShowsIt) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}, {"A.txt", "text"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 0));
    window->Edit_node();
    // Edit_node puts the current node's text in wrd and saves its undo copy as menue_undo.txt, a
    // different file from the menue_undo that Insert writes.
    EXPECT_EQ(window->wrd->text(), QStringLiteral("A"));
    EXPECT_EQ(ws.program.read("P/menue_undo.txt"), QByteArray("A\r\nB\r\n"));
    window->wrd->setText("Renamed");
    window->RenameFile();
    // RenameFile rewrites the node's line in the tree file, moves A.txt to Renamed.txt with the
    // same bytes, and points CurrentNodeFile at the new path.
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("Renamed\r\nB\r\n"));
    EXPECT_EQ(ws.program.read("P/Renamed.txt"), QByteArray("text"));
    EXPECT_FALSE(textfiles::fileExists(ws.program.file("P/A.txt")));
    EXPECT_EQ(window->CurrentNodeFile, ws.program.file("P/Renamed.txt"));
}

// A name a node file already answers to, under any node extension and in any case, is
// refused: the node keeps its name, the panel stays open for another, and no byte changes.
TEST(NodeCommands, renameOntoATakenNameIsRefusedAndChangesNothing) {
    // Each taken name differs in extension or letter case, and each gets a fresh Workspace, so
    // files left by one case cannot affect the next; SCOPED_TRACE tags any failure with the name
    // in play.
    for (const char* taken : {"B.rtf", "B.txt", "b.HTM", "B.Html", "B.shtm"}) {
        SCOPED_TRACE(taken);
        Workspace ws;
        ws.project({{"Menue", "A\r\nB\r\n"}, {"A.rtf", "a"}, {taken, "b"}});
        auto window = ws.open();
        window->show();
        window->Tree1->setCurrentItem(node(window, 0));
        window->Edit_node();
        // The snapshot is taken after Edit_node has already written its undo copy, so the equality
        // check below proves the refused rename itself writes nothing.
        const auto before = ws.program.snapshot();
        window->wrd->setText("B");
        // Return in the name box commits the rename just as RenameFile does.
        QTest::keyClick(window->wrd, Qt::Key_Return);
        EXPECT_EQ(ws.dialogs.messages, QStringList{"Please enter another name. this name already exists"});
        EXPECT_TRUE(window->Panel1->isVisible());
        EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", "B"}));
        EXPECT_EQ(ws.program.snapshot(), before);
        // Another name goes through.
        window->wrd->setText("C");
        QTest::keyClick(window->wrd, Qt::Key_Return);
        // The second name is free, so the line becomes "C" and A.rtf moves to C.rtf; the panel was
        // left open for exactly this retry.
        EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("C\r\nB\r\n"));
        EXPECT_EQ(ws.program.read("P/C.rtf"), QByteArray("a"));
    }
}

TEST(NodeCommands, addWithATakenNameAddsNothing) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}, {"Menue_ind", "0\r\n0\r\n"}, {"B.rtf", "b"}});
    auto window = ws.open();
    window->show();
    window->Tree1->setCurrentItem(node(window, 0));
    const auto before = ws.program.snapshot();
    ws.dialogs.answers = {true};
    QTest::keyClick(window->Tree1, Qt::Key_Insert);
    // A lowercase "b" still clashes with B.rtf, so the check for a taken name ignores letter case.
    QTest::keyClicks(window->wrd, "b");
    QTest::keyClick(window->wrd, Qt::Key_Return);
    EXPECT_EQ(ws.dialogs.messages, QStringList{"Please enter another name. this name already exists"});
    EXPECT_TRUE(window->Panel1->isVisible());
    auto after = ws.program.snapshot();
    // Insert writes the undo copies before the name is checked, so they are removed from the
    // comparison; every other file must be unchanged.
    after.remove("P/menue_undo");
    after.remove("P/menue_undo.txt");
    EXPECT_EQ(after, before);
    QTest::keyClick(window->wrd, Qt::Key_Escape);
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", "B"}));
    // Destroying the window saves the tree; the tree file still reads "A\r\nB\r\n", so the node
    // left unnamed is not saved.
    window.reset();
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("A\r\nB\r\n"));
}

// The tree file holds windows-1251: a name with a character it cannot hold is refused, named
// by that character, by every command that names a node.
TEST(NodeCommands, aNameOutsideWindows1251IsRefusedNamingTheCharacter) {
    // The refusal names the first character the encoding cannot hold: for "Café 日本" that is é,
    // which comes before 日.
    const QString refusal = QStringLiteral("The character \"é\" cannot be stored in a node name; please enter the name without it.");
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}, {"Menue_ind", "0\r\n0\r\n"}, {"A.rtf", "a"}});
    auto window = ws.open();
    window->show();
    const auto before = ws.program.snapshot();
    window->Tree1->setCurrentItem(node(window, 0));
    window->Edit_node();
    window->wrd->setText(QStringLiteral("Café 日本"));
    // Button1 commits the rename, just as Return does in the name box.
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    window->ADD_Node();
    window->wrd->setText(QStringLiteral("Café"));
    QTest::keyClick(window->wrd, Qt::Key_Return);
    // After the refused add, Escape removes the unnamed node, which is why the tree still reads A,
    // B below.
    QTest::keyClick(window->wrd, Qt::Key_Escape);
    // The file dialog returns this queued path; the node name OpenFile would derive from it
    // contains é, so it is refused like a typed name.
    ws.dialogs.files = {QStringLiteral("/home/u/Café.odt")};
    window->OpenFile();
    EXPECT_EQ(ws.dialogs.messages, QStringList({refusal, refusal, refusal}));
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", "B"}));
    auto after = ws.program.snapshot();
    after.remove("P/menue_undo");
    after.remove("P/menue_undo.txt");
    EXPECT_EQ(after, before);
}

// A project made on Windows may hold two nodes of one name: deleting one leaves the file to
// the other, and deleting that one too erases it.
TEST(NodeCommands, deletingOneOfTwoSameNamedNodesKeepsTheirFile) {
    Workspace ws;
    // December and DECEMBER both answer to December.rtf when letter case is ignored; deleting
    // index 1 removes the December child and leaves the file, because DECEMBER still uses it.
    ws.project({{"Menue", "Notes\r\n\tDecember\r\nDECEMBER\r\n"}, {"December.rtf", "d"}});
    auto window = ws.open();
    window->show();
    window->Tree1->setCurrentItem(node(window, 1));
    QTest::keyClick(window->Tree1, Qt::Key_Delete);
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("Notes\r\nDECEMBER\r\n"));
    EXPECT_EQ(ws.program.read("P/December.rtf"), QByteArray("d"));
    // After the first delete, index 1 is DECEMBER, the last node using the file, so this delete
    // erases December.rtf.
    window->Tree1->setCurrentItem(node(window, 1));
    QTest::keyClick(window->Tree1, Qt::Key_Delete);
    EXPECT_FALSE(textfiles::fileExists(ws.program.file("P/December.rtf")));
}

// A node without a file becomes a description node; a description node renamed moves no file.
TEST(NodeCommands, renameWithAPercentChangesOnlyTheText) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}, {"A % old.rtf", "a"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 1));
    window->Edit_node();
    // B has no file, so giving it a description after "%" changes only its line in the tree file
    // and produces no message.
    window->wrd->setText("B % about B");
    window->RenameFile();
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("A\r\nB % about B\r\n"));
    EXPECT_TRUE(ws.dialogs.messages.isEmpty()) << ws.dialogs.messages.join('|').toStdString();
    // Setting the item text directly makes A a description node without going through a rename;
    // its file "A % old.rtf" exists only on disk.
    node(window, 0)->setText(0, "A % old");
    window->Tree1->setCurrentItem(node(window, 0));
    window->Edit_node();
    // Clearing here drops whatever the Edit_node call just above reported, so the empty check
    // below sees only the rename's messages.
    ws.dialogs.messages.clear();
    window->wrd->setText("A % new");
    // Renaming a description node rewrites only the text: "A % old.rtf" keeps its name and bytes.
    window->RenameFile();
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("A % new\r\nB % about B\r\n"));
    EXPECT_EQ(ws.program.read("P/A % old.rtf"), QByteArray("a"));
    EXPECT_TRUE(ws.dialogs.messages.isEmpty()) << ws.dialogs.messages.join('|').toStdString();
    window->Edit_node();
    // Edit_node on a node whose text holds "%" reports this message.
    EXPECT_EQ(ws.dialogs.messages, QStringList{QStringLiteral("Редактировать можно только ту часть описания, что находится до символа\"%\"")});
}

TEST(NodeCommands, renameToNothingAsksForAName) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 0));
    window->Edit_node();
    window->wrd->setText("   ");
    // Three blanks trim down to an empty name, so RenameFile asks for a name, keeps the panel open
    // and changes no node.
    window->RenameFile();
    EXPECT_EQ(ws.dialogs.messages, QStringList{"Please enter node name"});
    EXPECT_TRUE(window->Panel1->isVisibleTo(window.get()));
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", "B"}));
}

TEST(NodeCommands, deleteErasesOnlyTheLastFileOfTheNode) {
    Workspace ws;
    ws.project({{"Menue", "A\r\n\tChild\r\nB\r\nC\r\n"}, {"A.txt", "t"}, {"A.rtf", "r"}, {"Child.txt", "c"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 0));
    // The first delete is answered no; the second finds the queue empty and still goes ahead, as
    // the two recorded prompts and the changed tree file show.
    ws.dialogs.answers = {false};
    window->Dell_node();
    EXPECT_EQ(window->Tree1->count(), 4) << "Cancel keeps the node";
    window->Dell_node();
    EXPECT_EQ(ws.dialogs.confirmations, QStringList({"Delete node?", "Delete node?"}));
    // The node goes together with its child line, and the tree file before the delete is kept as
    // menue_undo.
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("B\r\nC\r\n"));
    EXPECT_EQ(ws.program.read("P/menue_undo"), QByteArray("A\r\n\tChild\r\nB\r\nC\r\n"));
    EXPECT_TRUE(textfiles::fileExists(ws.program.file("P/A.txt")));
    // Only A.rtf is erased; A.txt and the child's Child.txt stay on disk.
    EXPECT_FALSE(textfiles::fileExists(ws.program.file("P/A.rtf")));
    EXPECT_TRUE(textfiles::fileExists(ws.program.file("P/Child.txt")));

    window->undo();
    // undo restores the tree from the saved copy, child and all.
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", ".Child", "B", "C"}));
}

TEST(NodeCommands, undoAfterAnAdd) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 1));
    // Called directly, ADD_Node opens the panel without the "Add node?" prompt that the Insert key
    // shows; the name is then committed with RenameFile.
    window->ADD_Node();
    window->wrd->setText("New");
    window->RenameFile();
    // B had no children, so New becomes its only child, at depth one.
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", "B", ".New"}));
    window->undo();
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", "B"}));
}

TEST(NodeCommands, moveUpExchangesTextsOnly) {
    Workspace ws;
    ws.project({{"Menue", "Parent\r\n\tFirst\r\n\tSecond\r\n"}, {"Menue_ind", "1\r\n2\r\n3\r\n"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 1));
    // Move_UP swaps the texts of First and the node above it: the tree keeps its shape, Menue_ind
    // keeps its lines, and the current item follows the text up to index 0.
    window->Move_UP();
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("First\r\n\tParent\r\n\tSecond\r\n"));
    EXPECT_EQ(ws.program.read("P/Menue_ind"), QByteArray("1\r\n2\r\n3\r\n"));
    EXPECT_EQ(window->Tree1->currentItem(), node(window, 0));
    // At index 0 the call does nothing and the tree file keeps its bytes.
    window->Move_UP();  // the first node has nothing above it
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("First\r\n\tParent\r\n\tSecond\r\n"));
}

TEST(NodeCommands, dragAndDropMovesTheDraggedNodeAndKeepsTheCurrentOne) {
    Workspace ws;
    ws.project({{"Menue", "A\r\n\tA1\r\nB\r\n\tB1\r\n\t\tB11\r\nC\r\n"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 5));  // C
    // Tree1Click makes the highlighted node current; CurrentNodeIndex is that node's absolute
    // index.
    window->Tree1Click();
    EXPECT_EQ(window->CurrentNodeIndex, 5);

    // Upward drop: B moves under A; C stays current.
    window->Tree1DragDrop(node(window, 2), node(window, 0));
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("A\r\n\tA1\r\n\tB\r\n\t\tB1\r\n\t\t\tB11\r\nC\r\n"));
    EXPECT_EQ(window->CurrentNodeIndex, 5);
    EXPECT_EQ(window->Tree1->currentItem()->text(0), QStringLiteral("C"));

    const QByteArray before = *ws.program.read("P/Menue");
    // Both drops are refused: a node cannot go into its own subtree or onto itself, so the tree
    // and its file stay as they were after the first drop.
    window->Tree1DragDrop(node(window, 2), node(window, 4));  // B into its own grandchild
    window->Tree1DragDrop(node(window, 2), node(window, 2));  // B onto itself
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", ".A1", ".B", "..B1", "...B11", "C"}));
    EXPECT_EQ(ws.program.read("P/Menue"), before);
}

TEST(NodeCommands, findEmptiesAndShowsTheSearchWindow) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    auto window = ws.open();
    TFormSearch search;
    // Find_node works on the global FormSearch, so the test points it at a local form and resets
    // it before that form is destroyed.
    FormSearch = &search;
    search.Edit1->setText("old");
    search.ListFind->addItem("old");
    window->Find_node();
    EXPECT_TRUE(search.Edit1->text().isEmpty());
    EXPECT_EQ(search.ListFind->count(), 0);
    EXPECT_TRUE(search.isVisible());
    // Find_node places the search window 10 pixels to the right of the main window.
    EXPECT_EQ(search.x(), window->x() + 10);
    FormSearch = nullptr;
}

TEST(NodeCommands, addNodeFromFileStructure) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 1));
    ws.dialogs.files = {"/home/u/docs/plan.odt"};
    window->OpenFile();
    // OpenFile adds a child of the current node B whose text is the file name, " % ", then the
    // full path: "plan.odt % /home/u/docs/plan.odt".
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("A\r\nB\r\n\tplan.odt % /home/u/docs/plan.odt\r\n"));
    ws.dialogs.files = {"/home/u/docs/Report.doc"};
    window->Edit_node();
    // During a rename, Button2Click fills the name box from a picked file's base name:
    // "/home/u/docs/Report.doc" gives "Report".
    window->Button2Click();
    EXPECT_EQ(window->wrd->text(), QStringLiteral("Report"));
}

TEST(NodeSelection, pageAndTextFilesAndTheSameNameRule) {
    Workspace ws;
    ws.project({{"Menue", "Page\r\nBoth\r\nNote\r\nPlain\r\nNone\r\n  \r\n"},
                {"Page.htm", "h"}, {"Page.html", "h"}, {"Page.rtf", "r"},
                {"Note.rtf", "r"}, {"Note.txt", "t"}, {"Plain.rtf", "r"}});
    auto window = ws.open();
    struct Case {
        int index;
        QString file;
        bool page;
    };
    // Case table: Page has .htm, .html and .rtf and picks Page.html as a page; Note has .rtf and
    // .txt and picks the .txt; Plain has only .rtf; None has no file and gets an empty path.
    const Case cases[] = {{0, "P/Page.html", true}, {2, "P/Note.txt", false}, {3, "P/Plain.rtf", false}, {4, "", false}};
    for (const Case& c : cases) {
        window->Tree1->setCurrentItem(node(window, c.index));
        window->Tree1Click();
        EXPECT_EQ(window->CurrentNodeIndex, c.index);
        EXPECT_EQ(window->CurrentNodeFile, c.file.isEmpty() ? QString() : ws.program.file(c.file)) << c.index;
        // The page controls n_i1, n_i4 and PanelWeb are enabled or visible only when the node's
        // file is a page.
        EXPECT_EQ(window->n_i1->isEnabled(), c.page);
        EXPECT_EQ(window->n_i4->isEnabled(), c.page);
        EXPECT_EQ(window->PanelWeb->isVisibleTo(window.get()), c.page);
        // Every click stores the node's text under the registry key "FileName".
        EXPECT_EQ(Registry::readString("FileName", ""), node(window, c.index)->text(0));
    }
    // A node whose text is only blanks shows nothing; the current node stays as it was named.
    window->Tree1->setCurrentItem(node(window, 5));
    window->Tree1Click();
    // A blank node moves CurrentNodeIndex to 5 but leaves CurrentNodeName at "None", the node
    // clicked before it.
    EXPECT_EQ(window->CurrentNodeName, QStringLiteral("None"));
    EXPECT_EQ(window->CurrentNodeIndex, 5);
}

TEST(NodeSelection, clickingTheCurrentNodeAgainLoadsNothing) {
    Workspace ws;
    ws.project({{"Menue", "Same\r\nSame\r\n"}, {"Same.txt", "t"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 0));
    window->Tree1Click();
    // The marker shows whether any file lookup follows: the second node has the same name as the
    // current one, so only the index changes and the marker stays.
    window->CurrentNodeFile = "marker";
    window->Tree1->setCurrentItem(node(window, 1));
    window->Tree1Click();
    EXPECT_EQ(window->CurrentNodeIndex, 1);
    EXPECT_EQ(window->CurrentNodeFile, QStringLiteral("marker"));
}

TEST(NodeSelection, outsideProgramsGetTheNodesFile) {
    Workspace ws;
    // The launcher records the commands started and the files opened instead of running anything.
    RecordingLauncher launcher;
    ws.project({{"Menue", "Note\r\nPage\r\n"}, {"Note.txt", "t"}, {"Note.rtf", "r"}, {"Page.htm", "h"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 0));
    window->Tree1Click();
    window->ButtonTXT();
    // For Note, ButtonTXT starts notepad on Note.txt, but OpenExEditor opens Note.rtf;
    // ShowStopList and Calculator1Click start their fixed commands.
    window->OpenExEditor();
    window->ShowStopList();
    window->Calculator1Click();
    window->Tree1->setCurrentItem(node(window, 1));
    window->Tree1Click();
    window->OpenExEditor();
    // For Page, OpenExEditor and OpenExployer1Click both open Page.htm.
    window->OpenExployer1Click();
    EXPECT_EQ(launcher.started, QStringList({"notepad.exe " + ws.program.file("P/Note.txt"),
                                             "notepad.exe " + ws.program.file("P/StopList"), "calc.exe"}));
    EXPECT_EQ(launcher.opened, QStringList({ws.program.file("P/Note.rtf"), ws.program.file("P/Page.htm"),
                                            ws.program.file("P/Page.htm")}));
}

TEST(NodeSelection, reReadMarksTheCurrentNode) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 1));
    window->Tree1Click();
    window->ButtonReReadFileClick();
    // ButtonReReadFileClick sets the current node's image and selected-image indices to these
    // values.
    EXPECT_EQ(TreeControl::imageIndex(node(window, 1)), 19);
    EXPECT_EQ(TreeControl::selectedIndex(node(window, 1)), 39);
}

TEST(NodeSelection, externalEditorCheckItemsGoTogether) {
    Workspace ws;
    auto window = ws.open();
    window->N_exEditor->trigger();
    // Checking N_exEditor also checks N_FormOnTop and sets WindowStaysOnTopHint; unchecking it
    // clears both.
    EXPECT_TRUE(window->N_FormOnTop->isChecked());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    window->N_exEditor->trigger();
    EXPECT_FALSE(window->N_FormOnTop->isChecked());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // N_FormOnTop alone sets the stay-on-top hint and leaves N_exEditor unchecked.
    window->N_FormOnTop->trigger();
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->N_exEditor->isChecked());
}

// A node added with "Add node" and left without a name has no file yet: it goes again, and
// no sequence of commands saves a tree that reads back with another shape.
TEST(NodeCommands, anAddedNodeLeftWithoutANameIsRemoved) {
    struct Case {
        const char* leave;
        // act leaves the panel in one way; a null act means the window is destroyed while the
        // panel is still open.
        std::function<void(TFormDiziv&)> act;
    };
    const Case cases[] = {
        {"Escape", [](TFormDiziv& w) { QTest::keyClick(w.wrd, Qt::Key_Escape); }},
        {"a click on another node",
         [](TFormDiziv& w) {
             QTreeWidgetItem* other = w.Tree1->nodeByAbsoluteIndex(2);
             // Clicks the row of the node at absolute index 2 through the viewport, at the centre
             // of its rectangle, as a user would.
             QTest::mouseClick(w.Tree1->viewport(), Qt::LeftButton, {}, w.Tree1->visualItemRect(other).center());
         }},
        {"Move node Up", [](TFormDiziv& w) { w.Move_UP(); }},
        {"Delete node", [](TFormDiziv& w) { w.Dell_node(); }},
        {"Add node", [](TFormDiziv& w) { w.ADD_Node(); QTest::keyClick(w.wrd, Qt::Key_Escape); }},
        {"closing", nullptr},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.project({{"Menue", "Top\r\n\tChild\r\nOther\r\n"}});
        auto window = ws.open();
        window->show();
        window->Tree1->setCurrentItem(node(window, 0));
        window->ADD_Node();
        // Four nodes: while the panel is open, the unnamed node is already in the tree.
        EXPECT_EQ(window->Tree1->count(), 4);
        if (c.act) {
            c.act(*window);
            EXPECT_FALSE(window->Panel1->isVisible()) << c.leave;
            EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"Top", ".Child", "Other"})) << c.leave;
        }
        // Destroying the window saves the tree, so the check below proves the unnamed node never
        // reaches the tree file by any of these routes.
        window.reset();
        EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("Top\r\n\tChild\r\nOther\r\n")) << c.leave;
    }
}

TEST(NodeCommands, escapeOnARenameKeepsTheName) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}, {"A.rtf", "a"}});
    auto window = ws.open();
    window->show();
    window->Tree1->setCurrentItem(node(window, 0));
    window->Edit_node();
    window->wrd->setText("Other");
    // Escape on a rename closes the panel and keeps the old name; A.rtf is untouched.
    QTest::keyClick(window->wrd, Qt::Key_Escape);
    EXPECT_FALSE(window->Panel1->isVisible());
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", "B"}));
    EXPECT_EQ(ws.program.read("P/A.rtf"), QByteArray("a"));
}

// A node without text at the top level has no line of its own in the tree file.
TEST(NodeCommands, moveUpNeverPutsANodeWithoutTextAtTheTop) {
    Workspace ws;
    ws.project({{"Menue", "Top\r\n\t\r\n\t\tGrandchild\r\nOther\r\n"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 1));
    // Moving the blank child up would put a node without text at the top level, where it has no
    // line of its own in the tree file.
    window->Move_UP();
    window.reset();
    // Reopening reads the tree file back, so the unchanged shape shows the saved file still
    // describes the same tree.
    auto again = ws.open();
    EXPECT_EQ(nodeTexts(again->Tree1), QStringList({"Top", ".", "..Grandchild", "Other"}));
}

TEST(NodeCommands, nameThatCannotBeAFileIsRefusedAndTheTreeFileKeepsItsBytes) {
    const QString noFile = QStringLiteral("\"%1\" cannot name the node's file; please enter another name");
    const struct {
        const char* label;
        QString typed;
        QString message;
    } cases[] = {
        {"slash", QStringLiteral("a/b"), noFile.arg("a/b")},
        {"backslash", QStringLiteral("a\\b"), noFile.arg("a\\b")},
        {"parent folder", QStringLiteral(".."), noFile.arg("..")},
        {"control character", QStringLiteral("a") + QChar(0x01) + QStringLiteral("b"),
         "A node name cannot hold a line break, a TAB or another control character; please enter the name without it."},
        {"longer than the disk takes", QString(300, QLatin1Char('n')), "The name is too long: "},
        {"slash before the description", QStringLiteral("a/b % about"), noFile.arg("a/b % about")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Workspace ws;
        ws.project({{"Menue", "A\r\nB\r\n"}, {"A.rtf", "a"}});
        auto window = ws.open();
        window->show();
        window->Tree1->setCurrentItem(node(window, 0));
        window->Edit_node();
        window->wrd->setText(c.typed);
        QTest::mouseClick(window->Button1, Qt::LeftButton);
        // ASSERT ends this case if the count is wrong, so messages[0] is never read from an empty
        // list.
        ASSERT_EQ(ws.dialogs.messages.size(), 1);
        EXPECT_TRUE(ws.dialogs.messages[0].startsWith(c.message)) << ws.dialogs.messages[0].toStdString();
        EXPECT_TRUE(window->Panel1->isVisible()) << "the panel stays open for another name";
        EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", "B"}));
        EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("A\r\nB\r\n"));
        EXPECT_EQ(ws.program.read("P/A.rtf"), QByteArray("a"));
    }
}

TEST(NodeCommands, addedNodeGetsNoNameThatCannotBeAFile) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 0));
    window->ADD_Node();
    window->wrd->setText("x/y");
    press(window->wrd, Qt::Key_Return);
    ASSERT_EQ(ws.dialogs.messages.size(), 1);
    // The same add goes through once the name is fixed; a blank inside a name is allowed, and "x
    // y" becomes A's child.
    window->wrd->setText("x y");
    press(window->wrd, Qt::Key_Return);
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("A\r\n\tx y\r\nB\r\n"));
}

TEST(NodeCommands, descriptionAfterAPercentMayBeAPath) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}, {"A.rtf", "a"}});
    auto window = ws.open();
    window->Tree1->setCurrentItem(node(window, 1));
    window->Edit_node();
    window->wrd->setText("B % /home/me/b.txt");
    window->RenameFile();
    EXPECT_TRUE(ws.dialogs.messages.isEmpty());
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("A\r\nB % /home/me/b.txt\r\n"));
    // B has no file, so the description changes only B's line, and A.rtf keeps its bytes.
    EXPECT_EQ(ws.program.read("P/A.rtf"), QByteArray("a"));
}

TEST(NodeCommands, treeKeysRunTheirCommands) {
    Workspace ws;
    RecordingLauncher launcher;
    ws.project({{"Menue", "Note\r\nB\r\n"}, {"Note.txt", "t"}});
    auto window = ws.open();
    TFormICO icons;
    FormICO = &icons;
    TFormHTMLKategory kategory;
    FormHTMLKategory = &kategory;
    window->show();
    window->Tree1->setCurrentItem(node(window, 0));
    // Return on the tree makes the highlighted node current and loads its Note.txt.
    QTest::keyClick(window->Tree1, Qt::Key_Return);
    EXPECT_EQ(window->CurrentNodeFile, ws.program.file("P/Note.txt"));
    // Ctrl+R re-reads the node's file and marks it, Ctrl+T starts notepad on the .txt, Ctrl+K
    // shows the category form and Tab shows the icon form; none of these keys moves the selection.
    QTest::keyClick(window->Tree1, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(TreeControl::imageIndex(node(window, 0)), 19);
    QTest::keyClick(window->Tree1, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(launcher.started, QStringList{"notepad.exe " + ws.program.file("P/Note.txt")});
    QTest::keyClick(window->Tree1, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(kategory.isVisible());
    QTest::keyClick(window->Tree1, Qt::Key_Tab);
    EXPECT_TRUE(icons.isVisible());
    EXPECT_EQ(window->Tree1->currentItem(), node(window, 0)) << "no key moves the selection";
    FormICO = nullptr;
    FormHTMLKategory = nullptr;
}

// The highlight is the node the pop-up menu's commands act on: a right-click does not move it.
TEST(NodeCommands, rightClickKeepsTheHighlightOnTheNodeTheMenuActsOn) {
    Workspace ws;
    RecordingLauncher launcher;
    ws.project({{"Menue", "A\r\nB\r\n"}, {"A.htm", "a"}, {"B.htm", "b"}});
    auto window = ws.open();
    window->show();
    QTest::mouseClick(window->Tree1->viewport(), Qt::LeftButton, {}, window->Tree1->visualItemRect(node(window, 0)).center());
    // The right-click lands on B but the highlight stays on A, so the pop-up menu's commands act
    // on A.
    QTest::mouseClick(window->Tree1->viewport(), Qt::RightButton, {}, window->Tree1->visualItemRect(node(window, 1)).center());
    EXPECT_EQ(window->Tree1->currentItem(), node(window, 0));
    window->OpenExEditor();
    // OpenExEditor opens A's page, not B's.
    EXPECT_EQ(launcher.opened, QStringList{ws.program.file("P/A.htm")});
}

// Drops that reach the tree's own drop handling: only a node of this tree dropped on a node
// moves anything.
TEST(NodeCommands, dropsFromOutsideOrBesideEveryNodeMoveNothing) {
    Workspace ws;
    ws.project({{"Menue", "A\r\nB\r\n"}});
    auto window = ws.open();
    window->show();
    window->Tree1->setCurrentItem(node(window, 1));
    const auto before = ws.program.snapshot();
    QMimeData data;
    data.setText("outside");
    const QPoint onA = window->Tree1->visualItemRect(node(window, 0)).center();
    // A point two pixels above the bottom of the viewport lies below both rows, so a drop there
    // lands beside every node.
    const QPoint below(onA.x(), window->Tree1->viewport()->height() - 2);
    for (const QPoint at : {onA, below}) {
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // A drop of plain text from outside reaches the viewport's drop handling directly; neither
        // position moves a node.
        QCoreApplication::sendEvent(window->Tree1->viewport(), &drop);
        EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", "B"}));
    }
    // The snapshot check shows that no drop wrote any file.
    EXPECT_EQ(ws.program.snapshot(), before);
}
