#include "Workspace.h"

#include "textfiles/Cp1251.h"
#include "windows/main/UnitHistory.h"
#include "windows/main/UnitICO.h"
#include "windows/main/UnitMove.h"
#include "windows/main/UnitSearch.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

QByteArray cp1251(const QString& text) { return textfiles::encodeCp1251(text); }

// The main window on project "P/" with the four tool windows made as the program makes them.
struct Tools {
    Workspace ws;
    std::unique_ptr<TFormDiziv> main;
    std::unique_ptr<TFormHistory> history;
    std::unique_ptr<TFormSearch> search;
    std::unique_ptr<TFormICO> icons;
    std::unique_ptr<TFormMove> reorganizer;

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
    ~Tools() {
        FormMove = nullptr;
        FormICO = nullptr;
        FormSearch = nullptr;
        FormHistory = nullptr;
        FormDiziv = nullptr;
    }
    QTreeWidgetItem* node(int index) const { return main->Tree1->nodeByAbsoluteIndex(index); }
};

// Types text key by key, each press followed by its release; keyClicks knows only ASCII.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void clickItem(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out.append(list->item(i)->text());
    return out;
}

}  // namespace

TEST(SearchWindow, typingListsTheMatchingTreeLinesAndAClickSelectsTheNode) {
    Tools t({{"Menue", cp1251("Menue\r\n\tПривет мир\r\n\tДругое\r\n\t\tпривет\r\n\tМир ПРИВЕТ\r\n")}});
    t.main->Find_node();
    ASSERT_TRUE(t.search->isVisible());
    typeText(t.search->Edit1, QStringLiteral("Привет"));
    EXPECT_EQ(items(t.search->ListFind), QStringList({"привет мир <1>", "привет <3>"}));

    const QString current = t.main->CurrentNodeName;
    clickItem(t.search->ListFind, 1);
    EXPECT_EQ(t.main->Tree1->currentItem(), t.node(3));
    EXPECT_EQ(t.main->CurrentNodeName, current) << "the node is selected, not shown";
    EXPECT_FALSE(t.search->isVisible());

    t.main->Find_node();
    QTest::keyClicks(t.search->Edit1, QStringLiteral("   "));
    EXPECT_EQ(t.search->ListFind->count(), 0);
    EXPECT_TRUE(t.ws.dialogs.messages.isEmpty());
    QTest::mouseClick(t.search->Button3, Qt::LeftButton);
    EXPECT_FALSE(t.search->isVisible());
}

TEST(SearchWindow, searchReadsTheTreeFileAndSaysWhenThereIsNone) {
    Tools t({{"Menue", "Alpha\r\nBeta\r\n"}});
    t.main->Find_node();
    textfiles::removeFile(t.ws.program.file("P/Menue"));
    QTest::keyClicks(t.search->Edit1, QStringLiteral("a"));
    EXPECT_EQ(t.search->ListFind->count(), 0);
    EXPECT_EQ(t.ws.dialogs.messages.value(0), QStringLiteral("File CURRENT MENUE not exists"));
}

TEST(SearchWindow, layoutFollowsTheWindowWidth) {
    Tools t({{"Menue", "A\r\nB\r\n"}});
    t.search->show();
    t.search->resize(400, 300);
    for (QWidget* w : {static_cast<QWidget*>(t.search->Edit1), static_cast<QWidget*>(t.search->ListFind),
                       static_cast<QWidget*>(t.search->Button3)})
        EXPECT_EQ(w->width(), 385);
    EXPECT_EQ(t.search->Button3->y(), t.search->ListFind->y() + t.search->ListFind->height() + 5);
    EXPECT_EQ(t.search->windowTitle(), QStringLiteral("Search form"));
    EXPECT_EQ(t.search->Button3->text(), QStringLiteral("Close"));
}

TEST(HistoryWindow, closeKeepsTheLastFiftyNamesInTheHistoryFile) {
    Tools t({{"Menue", "A\r\nB\r\n"}});
    QStringList names;
    for (int i = 0; i < 60; ++i) names.append(QStringLiteral("Узел %1").arg(i));
    t.history->ListBoxH->addItems(names);
    t.main->ShowTheHistory();
    t.history->close();
    EXPECT_EQ(items(t.history->ListBoxH), names.mid(10));
    EXPECT_EQ(t.ws.program.read("P/history"), cp1251(names.mid(10).join("\r\n") + "\r\n"));
}

TEST(HistoryWindow, anotherProjectWithoutHistoryStartsWithAnEmptyList) {
    Tools t({{"Menue", "A\r\nB\r\n"}, {"history", "A\r\n"}});
    t.main->Timer1Timer();
    ASSERT_EQ(items(t.history->ListBoxH), QStringList{"A"});
    t.ws.program.write("Q/Menue", "X\r\nY\r\n");
    t.ws.program.write("Q/CurrentMenue", "Menue\r\n");
    t.main->ProjectDir = t.ws.program.file("Q/");
    t.main->LoadMenue();
    EXPECT_TRUE(items(t.history->ListBoxH).isEmpty());
    t.main->ShowTheHistory();
    t.history->close();
    EXPECT_NE(t.ws.program.read("Q/history"), std::optional<QByteArray>("A\r\n")) << "P's names written into Q";
}

TEST(HistoryWindow, clickShowsTheNodeAndDropsNamesNoNodeHas) {
    Tools t({{"Menue", cp1251("Menue\r\n\tЗаметка\r\n\tСтатья\r\n")},
             {cp1251("Заметка.txt"), "note"},
             {"Статья.html", "<html></html>"}});
    t.history->ListBoxH->addItems({"Статья", "Пропавший", "Заметка"});
    t.main->ShowTheHistory();

    clickItem(t.history->ListBoxH, 0);
    EXPECT_EQ(t.main->CurrentNodeName, QStringLiteral("Статья"));
    EXPECT_EQ(t.main->CurrentNodeIndex, 2);
    EXPECT_EQ(t.main->CurrentNodeFile, t.ws.program.file("P/Статья.html")) << "the node's own file, not the last node's";
    EXPECT_EQ(t.main->Tree1->currentItem(), t.node(2));

    clickItem(t.history->ListBoxH, 1);
    EXPECT_EQ(items(t.history->ListBoxH), QStringList({"Статья", "Заметка"}));
    EXPECT_EQ(t.main->CurrentNodeName, QStringLiteral("Статья"));

    QTest::mouseClick(t.history->ButtonDown, Qt::LeftButton);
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
    t.history->ListBoxH->findChild<QAction*>("dellNode")->trigger();
    EXPECT_EQ(items(t.history->ListBoxH), QStringList({"two", "three"}));
    t.history->ListBoxH->setCurrentRow(1);
    QTest::keyClick(t.history->ListBoxH, Qt::Key_6, Qt::ControlModifier);  // no character: nothing happens
    QKeyEvent character30(QEvent::KeyPress, Qt::Key_AsciiCircum, Qt::ControlModifier, QStringLiteral("\x1e"));
    QCoreApplication::sendEvent(t.history->ListBoxH, &character30);
    EXPECT_EQ(items(t.history->ListBoxH), QStringList({"two"}));
    QTest::mouseClick(t.history->ButtonClear, Qt::LeftButton);
    EXPECT_EQ(t.history->ListBoxH->count(), 0);
}

TEST(IconWindow, choosingAnIconOnAOneNodeTreeWritesBothFiles) {
    Tools t({{"Menue", cp1251("Один\r\n")}});
    textfiles::removeFile(t.ws.program.file("P/Menue"));
    t.main->Tree1->setCurrentItem(t.node(0));
    t.main->ICO();
    ASSERT_EQ(t.icons->LV1->count(), TreeControl::kImageCount);
    clickItem(t.icons->LV1, 5);
    EXPECT_EQ(TreeControl::imageIndex(t.node(0)), 5);
    EXPECT_EQ(TreeControl::selectedIndex(t.node(0)), 25);
    EXPECT_EQ(t.ws.program.read("P/Menue"), cp1251("Один\r\n"));
    EXPECT_EQ(t.ws.program.read("P/Menue_ind"), QByteArray("5\r\n"));
}

TEST(IconWindow, iconGoesToTheSelectedNodeOfALargerTree) {
    Tools t({{"Menue", "A\r\n\tB\r\nC\r\n"}});
    t.main->Tree1->setCurrentItem(t.node(1));
    t.main->ICO();
    clickItem(t.icons->LV1, 12);
    EXPECT_EQ(t.ws.program.read("P/Menue"), QByteArray("A\r\n\tB\r\nC\r\n"));
    EXPECT_EQ(t.ws.program.read("P/Menue_ind"), QByteArray("0\r\n12\r\n0\r\n"));
    t.icons->LV1->findChild<QAction*>("close1Click")->trigger();
    EXPECT_FALSE(t.icons->isVisible());
}

// Project "P/" gives a node to project "Q/" chosen in the folder tree.
struct Reorganizing : Tools {
    Reorganizing(const QMap<QString, QByteArray>& extraTarget = {})
        : Tools({{"Menue", cp1251("Menue\r\n\tСтатья\r\n\t\tВложенная\r\n\tЗаметка\r\n")},
                 {"Menue_ind", "0\r\n6\r\n0\r\n0\r\n"},
                 {"Статья.html", "<html>статья</html>"},
                 {"Вложенная.rtf", "{\\rtf1 child}"},
                 {"Заметка.rtf", "{\\rtf1 note}"}}) {
        ws.program.write("Q/Menue", cp1251("Корень\r\n\tПапка\r\n"));
        ws.program.write("Q/Menue_ind", "0\r\n3\r\n");
        for (auto it = extraTarget.begin(); it != extraTarget.end(); ++it) ws.program.write(it.key(), it.value());
        textfiles::createFolder(ws.program.file("Empty"));
        main->Tree1->setCurrentItem(node(3));  // Заметка is current
        main->Tree1Click();
        main->Restruct1Click();
    }
    void chooseFolder(const QString& name) {
        const QRect rect = folderRect(reorganizer->dl, ws.program.file(name));
        ASSERT_TRUE(rect.isValid()) << name.toStdString();
        QTest::mouseClick(reorganizer->dl->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

TEST(MoveWindow, draggingANonCurrentNodeMovesItAndItsFileToTheChosenProject) {
    Reorganizing t;
    ASSERT_TRUE(t.reorganizer->isVisible());
    EXPECT_EQ(t.reorganizer->dl->folder() + "/", t.main->ProjectDir);
    t.chooseFolder("Q");
    EXPECT_EQ(t.reorganizer->MoveTargetDir, t.ws.program.file("Q/"));
    EXPECT_EQ(nodeTexts(t.reorganizer->TV), QStringList({"Корень", ".Папка"}));

    // Drags of the real control cannot run offscreen: the drop handler gets what TV's drop gives it.
    t.reorganizer->TVDragDrop(t.node(1), t.reorganizer->TV->nodeByAbsoluteIndex(1));
    EXPECT_TRUE(t.ws.dialogs.messages.isEmpty()) << t.ws.dialogs.messages.join('|').toStdString();
    EXPECT_EQ(nodeTexts(t.reorganizer->TV), QStringList({"Корень", ".Папка", "..Статья"}));
    EXPECT_EQ(t.ws.program.read("Q/Статья.html"), QByteArray("<html>статья</html>"));
    EXPECT_FALSE(textfiles::fileExists(t.ws.program.file("P/Статья.html")));
    EXPECT_EQ(t.ws.program.read("P/Вложенная.rtf"), QByteArray("{\\rtf1 child}")) << "the children's files stay";
    EXPECT_EQ(t.ws.program.read("Q/Menue_ind"), QByteArray("0\r\n3\r\n6\r\n"));
    if (haveProgram("iconv")) {
        EXPECT_EQ(runShell("iconv -f CP1251 -t UTF-8 '" + t.ws.program.file("Q/Menue") + "'"),
                  QStringLiteral("Корень\r\n\tПапка\r\n\t\tСтатья\r\n").toUtf8());
    }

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
    t.chooseFolder("Empty");
    EXPECT_EQ(t.reorganizer->TV->count(), 0);

    t.chooseFolder("P");
    ASSERT_EQ(t.reorganizer->TV->count(), 4);
    const auto before = t.ws.program.snapshot();
    t.reorganizer->TVDragDrop(t.node(3), t.reorganizer->TV->nodeByAbsoluteIndex(0));
    EXPECT_EQ(t.ws.dialogs.messages.size(), 1);
    EXPECT_EQ(t.ws.program.snapshot(), before);
    EXPECT_EQ(t.main->Tree1->count(), 4);
}

TEST(MoveWindow, movingTheCurrentNodeLeavesNoCurrentNodeBehind) {
    Reorganizing t;
    t.chooseFolder("Q");
    t.reorganizer->TVDragDrop(t.node(3), t.reorganizer->TV->nodeByAbsoluteIndex(0));
    EXPECT_EQ(t.ws.program.read("Q/Заметка.rtf"), QByteArray("{\\rtf1 note}"));
    EXPECT_TRUE(t.main->CurrentNodeName.isEmpty());
    EXPECT_TRUE(t.main->CurrentNodeFile.isEmpty());
    EXPECT_EQ(t.main->CurrentNodeIndex, 0);
    QTest::mouseClick(t.reorganizer->Panel1, Qt::LeftButton);
    EXPECT_FALSE(t.reorganizer->isVisible());
}
