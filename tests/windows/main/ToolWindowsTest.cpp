/*
 * Drives the main tree window together with its search, history, icon and reorganizer tool windows
 * by clicks, keys and drags, then checks both the widgets and the project files they write. Tools
 * builds a project from a file map, opens the main window and makes each tool window, publishing
 * each one in the global pointer the windows use to reach each other. It clears those pointers on
 * destruction. Reorganizing and SubtreeMove add a second project, Q/, chosen in the reorganizer's
 * folder tree. dragNode replaces the tree's drag loop so that an offscreen drag reaches a target
 * row.
 */
#include "Workspace.h"

#include "components/LgRichEd.h"
#include "textfiles/Cp1251.h"
#include "windows/editor/REMain.h"
#include "windows/main/UnitHistory.h"
#include "windows/main/UnitICO.h"
#include "windows/main/UnitMove.h"
#include "windows/main/UnitSearch.h"
#include "workspace/NodeFiles.h"
#include "workspace/TreeCommands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Tree files and some names are kept in Windows-1251, so expected bytes are built from readable
// text.
QByteArray cp1251(const QString& text) { return textfiles::encodeCp1251(text); }

// The main window on project "P/" with the four tool windows made as the program makes them.
struct Tools {
    // ws is declared first, so it is destroyed last, after every window that works on its folders.
    Workspace ws;
    std::unique_ptr<TFormDiziv> main;
    std::unique_ptr<TFormHistory> history;
    std::unique_ptr<TFormSearch> search;
    std::unique_ptr<TFormICO> icons;
    std::unique_ptr<TFormMove> reorganizer;

    // The main window is opened and published in FormDiziv before any tool window is made, and
    // each global is set right after its window.
    explicit Tools(const QMap<QString, QByteArray>& files) {
        ws.project(files);
        main = ws.open();
        FormDiziv = main.get();
        history = std::make_unique<TFormHistory>();
        FormHistory = history.get();
        search = std::make_unique<TFormSearch>();
        FormSearch = search.get();
        icons = std::make_unique<TFormICO>();
        FormICO = icons.get();
        reorganizer = std::make_unique<TFormMove>();
        FormMove = reorganizer.get();
    }
    // A destructor body runs before members are destroyed. The globals are therefore null before
    // any window is destroyed and never point at a destroyed one.
    ~Tools() {
        FormMove = nullptr;
        FormICO = nullptr;
        FormSearch = nullptr;
        FormHistory = nullptr;
        FormDiziv = nullptr;
    }
    // Flattened tree order, as in the other tests. The first tree line is index 0.
    QTreeWidgetItem* node(int index) const { return main->Tree1->nodeByAbsoluteIndex(index); }
};

// Types text key by key, each press followed by its release; keyClicks knows only ASCII.
void typeText(QWidget* widget, const QString& text) {
    // Key_unknown with the character as the event text carries Cyrillic letters that keyClicks
    // cannot type.
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void clickItem(QListWidget* list, int row) {
    // Clicks the centre of the row's rectangle, so the row must be laid out and visible.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// A user's drag of a node of one tree onto a node of another: a press on the node and moves
// past the drag distance start the tree's drag, and the drag loop, which the offscreen
// platform does not run, carries it to the target row and drops it there, where the button
// is released.
void dragNode(TreeControl* from, QTreeWidgetItem* node, TreeControl* onto, QTreeWidgetItem* target) {
    // The drop point is in the target viewport's coordinates. A target scrolled out of view fails
    // the assertion instead of dropping somewhere else.
    const QPoint dropAt = onto->visualItemRect(target).center();
    ASSERT_TRUE(onto->viewport()->rect().contains(dropAt));
    // Stands in for the platform drag loop. It sends enter, move and drop to the target viewport
    // in that order, and returns the drop's action so the source tree learns whether the drop was
    // taken.
    TreeControl::setDragLoop([onto, dropAt](QDrag& drag) {
        QDragEnterEvent enter(dropAt, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto->viewport(), &enter);
        QDragMoveEvent move(dropAt, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto->viewport(), &move);
        QDropEvent drop(QPointF(dropAt), Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto->viewport(), &drop);
        return drop.dropAction();
    });
    const QPoint start = from->visualItemRect(node).center();
    QTest::mousePress(from->viewport(), Qt::LeftButton, {}, start);
    // A 4-pixel move stays within Qt's default start distance. The 30-pixel move passes it and
    // starts the drag, which runs the loop set above.
    for (const int step : {4, 30}) {
        const QPointF at(start + QPoint(step, 0));
        // The moved-event button is NoButton while LeftButton is held in the buttons, which is how
        // Qt describes a move with the button down.
        QMouseEvent move(QEvent::MouseMove, at, from->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(from->viewport(), &move);
    }
    QTest::mouseRelease(onto->viewport(), Qt::LeftButton, {}, dropAt);
    // Restores the default loop so that no later drag runs this loop and its captured widgets.
    TreeControl::setDragLoop({});
}

QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out.append(list->item(i)->text());
    return out;
}

}  // namespace

TEST(SearchWindow, typingListsTheMatchingTreeLinesAndAClickSelectsTheNode) {
    // Tree lines by index: Menue 0, Привет мир 1, Другое 2, привет 3, Мир ПРИВЕТ 4.
    Tools t({{"Menue", cp1251("Menue\r\n\tПривет мир\r\n\tДругое\r\n\t\tпривет\r\n\tМир ПРИВЕТ\r\n")}});
    t.main->Find_node();
    ASSERT_TRUE(t.search->isVisible());
    typeText(t.search->Edit1, QStringLiteral("Привет"));
    // The match ignores case and needs the text at the start of a line, so Мир ПРИВЕТ is left out.
    // Each hit is lowercased and followed by its node index: 1 and 3.
    EXPECT_EQ(items(t.search->ListFind), QStringList({"привет мир <1>", "привет <3>"}));

    const QString current = t.main->CurrentNodeName;
    // Row 1 of the results is "привет <3>", so node 3 becomes current.
    clickItem(t.search->ListFind, 1);
    EXPECT_EQ(t.main->Tree1->currentItem(), t.node(3));
    EXPECT_EQ(t.main->CurrentNodeName, current) << "the node is selected, not shown";
    EXPECT_FALSE(t.search->isVisible());

    t.main->Find_node();
    // Blank text lists nothing and raises no message.
    QTest::keyClicks(t.search->Edit1, QStringLiteral("   "));
    EXPECT_EQ(t.search->ListFind->count(), 0);
    EXPECT_TRUE(t.ws.dialogs.messages.isEmpty());
    QTest::mouseClick(t.search->Button3, Qt::LeftButton);
    EXPECT_FALSE(t.search->isVisible());
}

TEST(SearchWindow, searchReadsTheTreeFileAndSaysWhenThereIsNone) {
    Tools t({{"Menue", "Alpha\r\nBeta\r\n"}});
    t.main->Find_node();
    // The tree file is removed after the window opens. The message shows that the search reads the
    // file on each search, not the tree in memory.
    textfiles::removeFile(t.ws.program.file("P/Menue"));
    QTest::keyClicks(t.search->Edit1, QStringLiteral("a"));
    EXPECT_EQ(t.search->ListFind->count(), 0);
    EXPECT_EQ(t.ws.dialogs.messages.value(0), QStringLiteral("File CURRENT MENUE not exists"));
}

TEST(SearchWindow, layoutFollowsTheWindowWidth) {
    Tools t({{"Menue", "A\r\nB\r\n"}});
    t.search->show();
    t.search->resize(400, 300);
    // Each of the three controls spans 385 of the window's 400 pixels.
    for (QWidget* w : {static_cast<QWidget*>(t.search->Edit1), static_cast<QWidget*>(t.search->ListFind),
                       static_cast<QWidget*>(t.search->Button3)})
        EXPECT_EQ(w->width(), 385);
    // The Close button sits 5 pixels below the list.
    EXPECT_EQ(t.search->Button3->y(), t.search->ListFind->y() + t.search->ListFind->height() + 5);
    EXPECT_EQ(t.search->windowTitle(), QStringLiteral("Search form"));
    EXPECT_EQ(t.search->Button3->text(), QStringLiteral("Close"));
}

TEST(HistoryWindow, closeKeepsTheLastFiftyNamesInTheHistoryFile) {
    Tools t({{"Menue", "A\r\nB\r\n"}});
    QStringList names;
    // Sixty names, ten more than are kept.
    for (int i = 0; i < 60; ++i) names.append(QStringLiteral("Узел %1").arg(i));
    t.history->ListBoxH->addItems(names);
    t.main->ShowTheHistory();
    t.history->close();
    // Closing trims the list to the last fifty, Узел 10 to Узел 59, and writes them one per line
    // with CRLF, the last line included.
    EXPECT_EQ(items(t.history->ListBoxH), names.mid(10));
    EXPECT_EQ(t.ws.program.read("P/history"), cp1251(names.mid(10).join("\r\n") + "\r\n"));
}

TEST(HistoryWindow, anotherProjectWithoutHistoryStartsWithAnEmptyList) {
    Tools t({{"Menue", "A\r\nB\r\n"}, {"history", "A\r\n"}});
    // The start-up timer loads P's history into the list.
    t.main->Timer1Timer();
    ASSERT_EQ(items(t.history->ListBoxH), QStringList{"A"});
    t.ws.program.write("Q/Menue", "X\r\nY\r\n");
    t.ws.program.write("Q/CurrentMenue", "Menue\r\n");
    t.main->ProjectDir = t.ws.program.file("Q/");
    // Reloading the tree for another project replaces the history with that project's own, which
    // is empty here.
    t.main->LoadMenue();
    EXPECT_TRUE(items(t.history->ListBoxH).isEmpty());
    t.main->ShowTheHistory();
    t.history->close();
    // Closing writes Q's history file. It must not hold P's single name.
    EXPECT_NE(t.ws.program.read("Q/history"), std::optional<QByteArray>("A\r\n")) << "P's names written into Q";
}

TEST(HistoryWindow, clickShowsTheNodeAndDropsNamesNoNodeHas) {
    Tools t({{"Menue", cp1251("Menue\r\n\tЗаметка\r\n\tСтатья\r\n")},
             {cp1251("Заметка.txt"), "note"},
             {"Статья.html", "<html></html>"}});
    // Пропавший names no node in the tree.
    t.history->ListBoxH->addItems({"Статья", "Пропавший", "Заметка"});
    t.main->ShowTheHistory();

    // Статья is node 2, and the node's file is found by its own name with its own extension.
    clickItem(t.history->ListBoxH, 0);
    EXPECT_EQ(t.main->CurrentNodeName, QStringLiteral("Статья"));
    EXPECT_EQ(t.main->CurrentNodeIndex, 2);
    EXPECT_EQ(t.main->CurrentNodeFile, t.ws.program.file("P/Статья.html")) << "the node's own file, not the last node's";
    EXPECT_EQ(t.main->Tree1->currentItem(), t.node(2));

    // Clicking a name that no node has drops it from the list and leaves the shown node as it was.
    clickItem(t.history->ListBoxH, 1);
    EXPECT_EQ(items(t.history->ListBoxH), QStringList({"Статья", "Заметка"}));
    EXPECT_EQ(t.main->CurrentNodeName, QStringLiteral("Статья"));

    QTest::mouseClick(t.history->ButtonDown, Qt::LeftButton);
    // Down on the last row does nothing more. Row 1, Заметка, is node 1.
    QTest::mouseClick(t.history->ButtonDown, Qt::LeftButton);  // stays on the last name
    EXPECT_EQ(t.history->ListBoxH->currentRow(), 1);
    EXPECT_EQ(t.main->CurrentNodeIndex, 1);
    QTest::mouseClick(t.history->ButtonUp, Qt::LeftButton);
    EXPECT_EQ(t.main->CurrentNodeName, QStringLiteral("Статья"));
}

TEST(HistoryWindow, deleteTheLineCharacter30AndClear) {
    Tools t({{"Menue", "A\r\nB\r\n"}});
    t.history->ListBoxH->addItems({"one", "two", "three"});
    t.main->ShowTheHistory();
    t.history->ListBoxH->setCurrentRow(0);
    // The list's delete action, found by its object name, removes the current row.
    t.history->ListBoxH->findChild<QAction*>("dellNode")->trigger();
    EXPECT_EQ(items(t.history->ListBoxH), QStringList({"two", "three"}));
    t.history->ListBoxH->setCurrentRow(1);
    // Ctrl+6 sent by QTest carries no text, so it is not character 30.
    QTest::keyClick(t.history->ListBoxH, Qt::Key_6, Qt::ControlModifier);  // no character: nothing happens
    // A key whose text is character 30 deletes the current row. Row 1, "three", goes.
    QKeyEvent character30(QEvent::KeyPress, Qt::Key_AsciiCircum, Qt::ControlModifier, QStringLiteral("\x1e"));
    QCoreApplication::sendEvent(t.history->ListBoxH, &character30);
    EXPECT_EQ(items(t.history->ListBoxH), QStringList({"two"}));
    QTest::mouseClick(t.history->ButtonClear, Qt::LeftButton);
    EXPECT_EQ(t.history->ListBoxH->count(), 0);
}

TEST(IconWindow, choosingAnIconOnAOneNodeTreeWritesBothFiles) {
    Tools t({{"Menue", cp1251("Один\r\n")}});
    // With the tree file gone, choosing an icon must write both the tree file and the icon file
    // afresh.
    textfiles::removeFile(t.ws.program.file("P/Menue"));
    t.main->Tree1->setCurrentItem(t.node(0));
    t.main->ICO();
    ASSERT_EQ(t.icons->LV1->count(), TreeControl::kImageCount);
    // Row 5 of the icon list gives the node image 5.
    clickItem(t.icons->LV1, 5);
    EXPECT_EQ(TreeControl::imageIndex(t.node(0)), 5);
    EXPECT_EQ(TreeControl::selectedIndex(t.node(0)), 25);
    EXPECT_EQ(t.ws.program.read("P/Menue"), cp1251("Один\r\n"));
    // One icon number per node in tree order. A one-node tree gives one line.
    EXPECT_EQ(t.ws.program.read("P/Menue_ind"), QByteArray("5\r\n"));
}

TEST(IconWindow, iconGoesToTheSelectedNodeOfALargerTree) {
    Tools t({{"Menue", "A\r\n\tB\r\nC\r\n"}});
    t.main->Tree1->setCurrentItem(t.node(1));
    t.main->ICO();
    clickItem(t.icons->LV1, 12);
    EXPECT_EQ(t.ws.program.read("P/Menue"), QByteArray("A\r\n\tB\r\nC\r\n"));
    // B is node 1, so the second of the three lines becomes 12 and the others stay 0.
    EXPECT_EQ(t.ws.program.read("P/Menue_ind"), QByteArray("0\r\n12\r\n0\r\n"));
    // The icon list's close action, found by its object name, hides the window.
    t.icons->LV1->findChild<QAction*>("close1Click")->trigger();
    EXPECT_FALSE(t.icons->isVisible());
}

// Project "P/" gives a node to project "Q/" chosen in the folder tree.
struct Reorganizing : Tools {
    // P's nodes by index: Menue 0, Статья 1, Вложенная 2 (a child of Статья), Заметка 3. Their
    // icons are 0, 6, 0 and 0, so only Статья's icon is non-zero.
    Reorganizing(const QMap<QString, QByteArray>& extraTarget = {})
        : Tools({{"Menue", cp1251("Menue\r\n\tСтатья\r\n\t\tВложенная\r\n\tЗаметка\r\n")},
                 {"Menue_ind", "0\r\n6\r\n0\r\n0\r\n"},
                 {"Статья.html", "<html>статья</html>"},
                 {"Вложенная.rtf", "{\\rtf1 child}"},
                 {"Заметка.rtf", "{\\rtf1 note}"}}) {
        ws.program.write("Q/Menue", cp1251("Корень\r\n\tПапка\r\n"));
        ws.program.write("Q/Menue_ind", "0\r\n3\r\n");
        // Extra files are written after Q's tree and icons, so a case can add to Q or overwrite
        // what is there.
        for (auto it = extraTarget.begin(); it != extraTarget.end(); ++it) ws.program.write(it.key(), it.value());
        // A folder with no tree file in it.
        textfiles::createFolder(ws.program.file("Empty"));
        // Заметка is made current and shown before the reorganizer opens, so a move of another
        // node must keep it current.
        main->Tree1->setCurrentItem(node(3));  // Заметка is current
        main->Tree1Click();
        main->Restruct1Click();
    }
    void chooseFolder(const QString& name) {
        // The row of the folder in the reorganizer's folder view. The rectangle is invalid when
        // the folder is not listed.
        const QRect rect = folderRect(reorganizer->dl, ws.program.file(name));
        ASSERT_TRUE(rect.isValid()) << name.toStdString();
        QTest::mouseClick(reorganizer->dl->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

TEST(MoveWindow, draggingANonCurrentNodeMovesItWithItsChildAndTheirFilesToTheChosenProject) {
    Reorganizing t;
    ASSERT_TRUE(t.reorganizer->isVisible());
    // The folder view starts on the current project, whose path ends with a slash.
    EXPECT_EQ(t.reorganizer->dl->folder() + "/", t.main->ProjectDir);
    t.chooseFolder("Q");
    EXPECT_EQ(t.reorganizer->MoveTargetDir, t.ws.program.file("Q/"));
    EXPECT_EQ(nodeTexts(t.reorganizer->TV), QStringList({"Корень", ".Папка"}));

    // The main window must be shown so that rows have rectangles for the drag.
    t.main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.main.get()));
    // Drags Статья, node 1, onto Папка, row 1 of Q's tree.
    dragNode(t.main->Tree1, t.node(1), t.reorganizer->TV, t.reorganizer->TV->nodeByAbsoluteIndex(1));
    EXPECT_TRUE(t.ws.dialogs.messages.isEmpty()) << t.ws.dialogs.messages.join('|').toStdString();
    EXPECT_EQ(nodeTexts(t.reorganizer->TV), QStringList({"Корень", ".Папка", "..Статья", "...Вложенная"}));
    EXPECT_EQ(t.ws.program.read("Q/Статья.html"), QByteArray("<html>статья</html>"));
    EXPECT_FALSE(textfiles::fileExists(t.ws.program.file("P/Статья.html")));
    EXPECT_EQ(t.ws.program.read("Q/Вложенная.rtf"), QByteArray("{\\rtf1 child}")) << "the child's file goes with it";
    EXPECT_FALSE(textfiles::fileExists(t.ws.program.file("P/Вложенная.rtf")));
    // Q keeps its own 0 and 3, and the moved nodes bring theirs in tree order: 6 for Статья and 0
    // for Вложенная.
    EXPECT_EQ(t.ws.program.read("Q/Menue_ind"), QByteArray("0\r\n3\r\n6\r\n0\r\n"));
    // The encoding check runs only where iconv is installed.
    if (haveProgram("iconv")) {
        EXPECT_EQ(runShell("iconv -f CP1251 -t UTF-8 '" + t.ws.program.file("Q/Menue") + "'"),
                  QStringLiteral("Корень\r\n\tПапка\r\n\t\tСтатья\r\n\t\t\tВложенная\r\n").toUtf8());
    }

    // With the subtree gone, Заметка moves from index 3 to 1, and the index the window keeps
    // follows it.
    EXPECT_EQ(nodeTexts(t.main->Tree1), QStringList({"Menue", ".Заметка"}));
    EXPECT_EQ(t.main->CurrentNodeName, QStringLiteral("Заметка"));
    EXPECT_EQ(t.main->CurrentNodeIndex, 1);
    EXPECT_EQ(t.main->Tree1->currentItem(), t.node(1)) << "the current node stays selected";
    EXPECT_EQ(t.ws.program.read("P/Menue"), cp1251("Menue\r\n\tЗаметка\r\n"));
}

TEST(MoveWindow, anExistingTargetFileStaysAndNeitherTreeChanges) {
    Reorganizing t({{"Q/Статья.html", "<html>чужая</html>"}});
    t.chooseFolder("Q");
    const auto before = t.ws.program.snapshot();
    // The drop handler is called directly with the dragged node and the target row, without a
    // drag.
    t.reorganizer->TVDragDrop(t.node(1), t.reorganizer->TV->nodeByAbsoluteIndex(0));
    ASSERT_EQ(t.ws.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.ws.dialogs.messages[0].contains("already exists")) << t.ws.dialogs.messages[0].toStdString();
    EXPECT_EQ(t.ws.program.snapshot(), before);
    EXPECT_EQ(nodeTexts(t.reorganizer->TV), QStringList({"Корень", ".Папка"}));
    EXPECT_EQ(nodeTexts(t.main->Tree1), QStringList({"Menue", ".Статья", "..Вложенная", ".Заметка"}));
}

TEST(MoveWindow, theCurrentProjectIsNoTargetAndAFolderWithoutATreeShowsNone) {
    Reorganizing t;
    t.chooseFolder("Q");
    // A folder with no tree file shows an empty target tree.
    t.chooseFolder("Empty");
    EXPECT_EQ(t.reorganizer->TV->count(), 0);

    t.chooseFolder("P");
    // Choosing P shows the current project's own four nodes as the target.
    ASSERT_EQ(t.reorganizer->TV->count(), 4);
    const auto before = t.ws.program.snapshot();
    // A drop into the project the node comes from is refused with one message and writes nothing.
    t.reorganizer->TVDragDrop(t.node(3), t.reorganizer->TV->nodeByAbsoluteIndex(0));
    EXPECT_EQ(t.ws.dialogs.messages.size(), 1);
    EXPECT_EQ(t.ws.program.snapshot(), before);
    EXPECT_EQ(t.main->Tree1->count(), 4);
}

TEST(MoveWindow, movingTheCurrentNodeLeavesNoCurrentNodeBehind) {
    Reorganizing t;
    t.chooseFolder("Q");
    // Moves Заметка, the current node, to Q's root row.
    t.reorganizer->TVDragDrop(t.node(3), t.reorganizer->TV->nodeByAbsoluteIndex(0));
    EXPECT_EQ(t.ws.program.read("Q/Заметка.rtf"), QByteArray("{\\rtf1 note}"));
    // The moved node was current, so name, file and index are all cleared.
    EXPECT_TRUE(t.main->CurrentNodeName.isEmpty());
    EXPECT_TRUE(t.main->CurrentNodeFile.isEmpty());
    EXPECT_EQ(t.main->CurrentNodeIndex, 0);
    // A click on the panel closes the reorganizer.
    QTest::mouseClick(t.reorganizer->Panel1, Qt::LeftButton);
    EXPECT_FALSE(t.reorganizer->isVisible());
}

// Project "P/" holds a three-level subtree with a note in each kind of file; project "Q/" is
// the target chosen in the folder tree, both windows shown as the user sees them.
struct SubtreeMove : Tools {
    std::unique_ptr<TFormEdit> editor;

    // Nodes by index: Menue 0, Альфа 1, Дочь 2, Внучка 3, Сын 4, Остаётся 5. Their icons are 0 and
    // 5 to 9. The notes differ in extension and its case.
    explicit SubtreeMove(const QMap<QString, QByteArray>& extra = {})
        : Tools({{"Menue", cp1251("Menue\r\n\tАльфа\r\n\t\tДочь\r\n\t\t\tВнучка\r\n\t\tСын\r\n\tОстаётся\r\n")},
                 {"Menue_ind", "0\r\n5\r\n6\r\n7\r\n8\r\n9\r\n"},
                 {"Альфа.rtf", "{\\rtf1\\ansi Alpha text}"},
                 {"Дочь.txt", cp1251("Текст дочери\r\n")},
                 {"Внучка.htm", "<html>grand</html>"},
                 {"Сын.RTF", "{\\rtf1\\ansi Son text}"},
                 {"Остаётся.rtf", "{\\rtf1 stays}"}}) {
        ws.program.write("Q/Menue", cp1251("Корень\r\n\tПапка\r\n"));
        ws.program.write("Q/Menue_ind", "0\r\n3\r\n");
        ws.program.write("Q/CurrentMenue", "Menue\r\n");
        for (auto it = extra.begin(); it != extra.end(); ++it) ws.program.write(it.key(), it.value());
        editor = std::make_unique<TFormEdit>();
        FormEdit = editor.get();
        // Both windows are shown and the tree is expanded so that every row has a rectangle to
        // click or drag. The exposure results are discarded.
        main->resize(900, 600);
        main->show();
        static_cast<void>(QTest::qWaitForWindowExposed(main.get()));
        main->Tree1->expandAll();
        main->Restruct1Click();
        static_cast<void>(QTest::qWaitForWindowExposed(reorganizer.get()));
        const QRect rect = folderRect(reorganizer->dl, ws.program.file("Q"));
        // Choosing Q here fills the reorganizer's target tree with Q's tree.
        QTest::mouseClick(reorganizer->dl->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // The editor is destroyed and FormEdit cleared before the base destroys the main and tool
    // windows.
    ~SubtreeMove() {
        editor.reset();
        FormEdit = nullptr;
    }
    // Drags "Альфа" from the main tree onto "Папка" of the target's tree.
    void dragAlpha() { dragNode(main->Tree1, node(1), reorganizer->TV, reorganizer->TV->nodeByAbsoluteIndex(1)); }
    // A missing file reads as "<missing>", so a failure shows it instead of an empty optional.
    QByteArray file(const QString& name) const { return ws.program.read(name).value_or("<missing>"); }
};

// Альфа and the three nodes below it.
const QStringList kSubtree = {"Альфа", "Дочь", "Внучка", "Сын"};

TEST(MoveWindow, aSubtreeMovesWholeAndItsNotesOpenInTheTarget) {
    SubtreeMove t;
    ASSERT_EQ(nodeTexts(t.reorganizer->TV), QStringList({"Корень", ".Папка"}));
    t.dragAlpha();
    EXPECT_TRUE(t.ws.dialogs.messages.isEmpty()) << t.ws.dialogs.messages.join('|').toStdString();

    // Both projects read back: every node once, in its place with its icon, its file beside it.
    EXPECT_EQ(t.file("Q/Menue"), cp1251("Корень\r\n\tПапка\r\n\t\tАльфа\r\n\t\t\tДочь\r\n\t\t\t\tВнучка\r\n\t\t\tСын\r\n"));
    // Q's 0 and 3 are kept, and the four moved icons, 5 to 8, follow in tree order.
    EXPECT_EQ(t.file("Q/Menue_ind"), "0\r\n3\r\n5\r\n6\r\n7\r\n8\r\n");
    EXPECT_EQ(t.file("P/Menue"), cp1251("Menue\r\n\tОстаётся\r\n"));
    EXPECT_EQ(t.file("P/Menue_ind"), "0\r\n9\r\n");
    for (const QString& name : kSubtree) {
        SCOPED_TRACE(name.toStdString());
        // Each moved node has a file in Q and none left in P.
        EXPECT_FALSE(workspace::nodeViewFor(t.ws.program.file("Q/"), name).file.isEmpty());
        EXPECT_TRUE(workspace::anyNodeFile(t.ws.program.file("P/"), name).isEmpty());
    }
    EXPECT_EQ(t.file("Q/Сын.RTF"), "{\\rtf1\\ansi Son text}");
    EXPECT_EQ(t.file("P/Остаётся.rtf"), "{\\rtf1 stays}");
    EXPECT_EQ(nodeTexts(t.main->Tree1), QStringList({"Menue", ".Остаётся"}));
    EXPECT_EQ(nodeTexts(t.reorganizer->TV), QStringList({"Корень", ".Папка", "..Альфа", "...Дочь", "....Внучка", "...Сын"}));

    // The target opened as a project shows the notes with their text.
    t.reorganizer->close();
    t.main->ProjectDir = t.ws.program.file("Q/");
    // Opening Q as the project shows that the moved tree is read back as the reorganizer showed
    // it.
    t.main->LoadMenue();
    ASSERT_EQ(nodeTexts(t.main->Tree1), nodeTexts(t.reorganizer->TV));
    t.main->Tree1->expandAll();
    // Indexes in Q's tree: Корень 0, Папка 1, Альфа 2, Дочь 3, Внучка 4, Сын 5.
    const std::pair<int, QString> notes[] = {{2, "Alpha text"}, {3, "Текст дочери"}, {5, "Son text"}};
    for (const auto& [index, text] : notes) {
        SCOPED_TRACE(text.toStdString());
        const QRect row = t.main->Tree1->visualItemRect(t.node(index));
        QTest::mouseClick(t.main->Tree1->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_TRUE(t.editor->EditFileName().startsWith(t.ws.program.file("Q/"))) << t.editor->EditFileName().toStdString();
        EXPECT_EQ(t.editor->Editor->Lines.Text().trimmed(), text);
    }
    // Внучка, node 4, keeps the icon 7 it had in P.
    EXPECT_EQ(TreeControl::imageIndex(t.node(4)), 7) << "the icons came along";
}

// A name the target holds, as the node dragged or as one of its children, under the same or
// another extension and case: the move is refused, the message names it, nothing changes.
TEST(MoveWindow, aTakenNameInTheTargetRefusesTheMoveAndBothFoldersStayByteForByte) {
    // The target already holds a name of the subtree: the dragged node itself, or a child under
    // another case or extension. Each pair is the file planted and the name the message must show.
    const std::pair<QString, QString> cases[] = {
        {"Q/Альфа.rtf", "Альфа.rtf"},
        {"Q/СЫН.txt", "СЫН.txt"},
        {"Q/внучка.HTML", "внучка.HTML"},
    };
    for (const auto& [taken, named] : cases) {
        SCOPED_TRACE(taken.toStdString());
        // A new fixture for each case, so one refused move cannot affect the next.
        SubtreeMove t({{taken, "theirs"}});
        const auto before = t.ws.program.snapshot();
        t.dragAlpha();
        ASSERT_EQ(t.ws.dialogs.messages.size(), 1);
        EXPECT_TRUE(t.ws.dialogs.messages[0].contains(named)) << t.ws.dialogs.messages[0].toStdString();
        EXPECT_EQ(t.ws.program.snapshot(), before);
        EXPECT_EQ(nodeTexts(t.reorganizer->TV), QStringList({"Корень", ".Папка"}));
        // The main tree keeps all six nodes.
        EXPECT_EQ(t.main->Tree1->count(), 6);
    }
}

// The second file cannot be moved (it is immutable, which holds for root too), or a file the
// target holds under that name is: the first file, already moved, comes back.
TEST(MoveWindow, aFileThatCannotMoveMovesNothing) {
    // Either the source file of Дочь is stuck, or a file in Q under that name is.
    for (const QString& stuck : {QStringLiteral("P/Дочь.txt"), QStringLiteral("Q/Дочь.txt")}) {
        SCOPED_TRACE(stuck.toStdString());
        SubtreeMove t(stuck.startsWith('Q') ? QMap<QString, QByteArray>{{stuck, "theirs"}} : QMap<QString, QByteArray>{});
        // The file is made immutable for the life of this object. held() reports whether the file
        // system kept it so.
        const ImmutableFile immutable(t.ws.program.file(stuck));
        if (!immutable.held()) GTEST_SKIP() << "the file system does not keep files immutable here";
        const auto before = t.ws.program.snapshot();
        t.dragAlpha();
        ASSERT_EQ(t.ws.dialogs.messages.size(), 1);
        EXPECT_TRUE(t.ws.dialogs.messages[0].contains(t.ws.program.file(stuck))) << t.ws.dialogs.messages[0].toStdString();
        // An unchanged snapshot shows that Альфа.rtf, moved before the failure, came back to P.
        EXPECT_EQ(t.ws.program.snapshot(), before);
        EXPECT_EQ(nodeTexts(t.reorganizer->TV), QStringList({"Корень", ".Папка"}));
        EXPECT_EQ(t.main->Tree1->count(), 6);
    }
}

// Two nodes of one name, "Work/Ideas" and "Home/Ideas", share Ideas.rtf: moving "Work" to
// another project takes a copy there, and "Home/Ideas" keeps the file and its text.
TEST(MoveWindow, movingOneOfTwoSameNamedNodesLeavesBothNotesShown) {
    // Node indexes: Menue 0, Work 1, Ideas 2, Home 3, Ideas 4. Both Ideas nodes use Ideas.rtf.
    Tools t({{"Menue", "Menue\r\n\tWork\r\n\t\tIdeas\r\n\tHome\r\n\t\tIdeas\r\n"},
             {"Work.rtf", "{\\rtf1\\ansi Work text}"},
             {"Ideas.rtf", "{\\rtf1\\ansi Shared ideas}"}});
    t.ws.program.write("Q/Menue", cp1251("Корень\r\n\tПапка\r\n"));
    t.ws.program.write("Q/CurrentMenue", "Menue\r\n");
    TFormEdit editor;
    FormEdit = &editor;
    t.main->resize(900, 600);
    t.main->show();
    static_cast<void>(QTest::qWaitForWindowExposed(t.main.get()));
    t.main->Tree1->expandAll();
    const auto click = [&t](int index) {
        QTest::mouseClick(t.main->Tree1->viewport(), Qt::LeftButton, {}, t.main->Tree1->visualItemRect(t.node(index)).center());
    };
    // Shows Home/Ideas, node 4.
    click(4);
    ASSERT_EQ(editor.Editor->Lines.Text().trimmed(), "Shared ideas");

    t.main->Restruct1Click();
    static_cast<void>(QTest::qWaitForWindowExposed(t.reorganizer.get()));
    QTest::mouseClick(t.reorganizer->dl->viewport(), Qt::LeftButton, {}, folderRect(t.reorganizer->dl, t.ws.program.file("Q")).center());
    dragNode(t.main->Tree1, t.node(1), t.reorganizer->TV, t.reorganizer->TV->nodeByAbsoluteIndex(1));
    EXPECT_TRUE(t.ws.dialogs.messages.isEmpty()) << t.ws.dialogs.messages.join('|').toStdString();
    EXPECT_EQ(nodeTexts(t.main->Tree1), QStringList({"Menue", ".Home", "..Ideas"}));
    EXPECT_EQ(t.ws.program.read("Q/Work.rtf"), QByteArray("{\\rtf1\\ansi Work text}"));
    EXPECT_FALSE(textfiles::fileExists(t.ws.program.file("P/Work.rtf")));
    // The shared file is copied rather than moved, because Home/Ideas in P still uses it.
    EXPECT_EQ(t.ws.program.read("Q/Ideas.rtf"), QByteArray("{\\rtf1\\ansi Shared ideas}"));
    EXPECT_EQ(t.ws.program.read("P/Ideas.rtf"), QByteArray("{\\rtf1\\ansi Shared ideas}"));

    t.reorganizer->close();
    // In the smaller tree, Home is node 1 and its Ideas is node 2.
    click(1);
    click(2);
    EXPECT_EQ(t.main->CurrentNodeFile, t.ws.program.file("P/Ideas.rtf"));
    EXPECT_EQ(editor.Editor->Lines.Text().trimmed(), "Shared ideas");
    // The project it went to shows the moved note with its text.
    t.main->ProjectDir = t.ws.program.file("Q/");
    t.main->LoadMenue();
    t.main->Tree1->expandAll();
    ASSERT_EQ(nodeTexts(t.main->Tree1), QStringList({"Корень", ".Папка", "..Work", "...Ideas"}));
    // In Q, node 3 is the Ideas under Work.
    click(3);
    EXPECT_EQ(t.main->CurrentNodeFile, t.ws.program.file("Q/Ideas.rtf"));
    EXPECT_EQ(editor.Editor->Lines.Text().trimmed(), "Shared ideas");
    // The editor is a local declared after t, so it is destroyed first. The global is cleared
    // before that.
    FormEdit = nullptr;
}

// A drag the tree refuses (onto the node's own child), one cancelled before any drop, and one
// the reorganizer refuses: each ends with the shown node selected again, so Delete asks about
// the node the editor shows.
TEST(TreeDrag, aRefusedOrCancelledDragLeavesTheShownNodeSelected) {
    // Node indexes: A 0, A1 1, B 2, B1 3, C 4. Only C has a note.
    Tools t({{"Menue", "A\r\n\tA1\r\nB\r\n\tB1\r\nC\r\n"}, {"C.rtf", "{\\rtf1\\ansi Shown note}"}});
    t.ws.program.write("Q/Menue", "Root\r\n\tFolder\r\n");
    TFormEdit editor;
    FormEdit = &editor;
    t.main->resize(900, 600);
    t.main->show();
    static_cast<void>(QTest::qWaitForWindowExposed(t.main.get()));
    t.main->Tree1->expandAll();
    QTest::mouseClick(t.main->Tree1->viewport(), Qt::LeftButton, {}, t.main->Tree1->visualItemRect(t.node(4)).center());
    ASSERT_EQ(t.main->CurrentNodeName, "C");
    const QStringList tree = nodeTexts(t.main->Tree1);
    // Checks that the tree is unchanged, C is selected and current, and its note is still in the
    // editor.
    const auto shownNodeIsSelected = [&t, &editor, &tree] {
        EXPECT_EQ(nodeTexts(t.main->Tree1), tree);
        EXPECT_EQ(t.main->Tree1->currentItem(), t.node(4));
        EXPECT_EQ(t.main->CurrentNodeName, "C");
        EXPECT_EQ(editor.Editor->Lines.Text().trimmed(), "Shown note");
    };

    {
        SCOPED_TRACE("onto its own child");
        // B, node 2, dropped onto its own child B1, node 3, is refused by the tree.
        dragNode(t.main->Tree1, t.node(2), t.main->Tree1, t.node(3));
        shownNodeIsSelected();
    }

    // A loop that drops nowhere and returns IgnoreAction, the same as a drag the user cancels.
    TreeControl::setDragLoop([](QDrag&) { return Qt::IgnoreAction; });
    const QPoint start = t.main->Tree1->visualItemRect(t.node(0)).center();
    QTest::mousePress(t.main->Tree1->viewport(), Qt::LeftButton, {}, start);
    for (const int step : {4, 30}) {
        const QPointF at(start + QPoint(step, 0));
        QMouseEvent move(QEvent::MouseMove, at, t.main->Tree1->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(t.main->Tree1->viewport(), &move);
    }
    QTest::mouseRelease(t.main->Tree1->viewport(), Qt::LeftButton, {}, t.main->Tree1->viewport()->rect().bottomRight() - QPoint(5, 5));
    TreeControl::setDragLoop({});
    {
        SCOPED_TRACE("cancelled");
        shownNodeIsSelected();
    }

    t.main->Restruct1Click();
    static_cast<void>(QTest::qWaitForWindowExposed(t.reorganizer.get()));
    QTest::mouseClick(t.reorganizer->dl->viewport(), Qt::LeftButton, {}, folderRect(t.reorganizer->dl, t.ws.program.file("Q")).center());
    // B has no note file, so the reorganizer refuses to move it.
    dragNode(t.main->Tree1, t.node(2), t.reorganizer->TV, t.reorganizer->TV->nodeByAbsoluteIndex(1));
    EXPECT_EQ(t.ws.dialogs.messages, QStringList{"The is no file for move."});
    t.reorganizer->close();
    // Clicking in the tree after the reorganizer closes must show C again, not B.
    t.main->Tree1Click();
    shownNodeIsSelected();

    // Answer No to the delete question, so the tree stays as it was.
    t.ws.dialogs.answers = {false};
    QTest::keyClick(t.main->Tree1, Qt::Key_Delete);
    // Delete asks once, about the shown node C, which is selected again.
    EXPECT_EQ(t.ws.dialogs.confirmations, QStringList{"Delete node?"});
    EXPECT_EQ(nodeTexts(t.main->Tree1), tree);
    FormEdit = nullptr;
}
