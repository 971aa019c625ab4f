/*
 * Drives the category filter window FormFiltr beside the main window FormDiziv, on a project whose
 * pages carry header comments of the form <!-- Name="value" -->. Activating the window fills
 * TreeKat with one top-level node per header name and one child per value. Keyword lists are split
 * at commas and semicolons and trimmed. A node is marked through the "SelectClick" action; tab 1
 * then shows the marked categories in TreeView1, and tab 2 lists in ListFiles the pages matching
 * any mark. Clicking a listed file moves the main window's tree to that page's node.
 */
#include "WebWindows.h"

#include "textfiles/Cp1251.h"
#include "textfiles/TextList.h"
#include "windows/web/UnitFiltr.h"

#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {


// Finds a node by its chain of texts from the root, each followed by "/". A top-level node is
// "UserKategory/" and a child is "DownloadPage/True/", and the first match in preorder wins. A
// miss is recorded as a non-fatal failure and returns null, which mark then asserts on.
QTreeWidgetItem* nodeAt(const TreeControl* tree, const QString& path) {
    for (QTreeWidgetItem* node : tree->preorder()) {
        QString full;
        for (const QTreeWidgetItem* n = node; n; n = n->parent()) full.prepend(n->text(0) + '/');
        if (full == path) return node;
    }
    ADD_FAILURE() << "no node " << path.toStdString();
    return nullptr;
}

void clickTab(int index) {
    QTabBar* tabs = FormFiltr->PC1;
    // Clicks the centre of the tab, so the window gets the same mouse event a user would give.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
}

// Marks a category of the tree as the user does: select its node, then "Select" in the menu.
void mark(const QString& path) {
    QTreeWidgetItem* node = nodeAt(FormFiltr->TreeKat, path);
    // An ASSERT inside a void helper returns only from mark. The test goes on with the failure
    // recorded.
    ASSERT_TRUE(node);
    FormFiltr->TreeKat->setCurrentItem(node);
    triggerAction(FormFiltr, "SelectClick");
}

// The Menue text is windows-1251 with TAB indentation. It lists kw twice, once at the top level
// and once under Дом, and Дом.rtf has no header.
struct CategoryFilterWindow : ::testing::Test {
    WebWindows web;
    QString project;
    void SetUp() override {
        project = web.project({
            {"Menue", textfiles::encodeCp1251(u"Menue\r\n\tkw\r\n\tboth\r\n\tA\r\n\tmany1\r\n\tДом\r\n\t\tkw\r\n\tmany2\r\n")},
            {"kw.htm", "<!-- UserKeywords=\"a,b;c\" -->\r\n<html>\r\n"},
            {"both.html", "<!-- DownloadPage=\"True\"-->\r\n<!-- HidePage=\"True\"-->\r\n<html>\r\n"},
            {"A.HTM", "<!-- UserKeywords=\"a, b\" -->\r\n"},
            {"many1.htm", "<!-- UserKategory=\"x\" -->\r\n"},
            {"many2.htm", "<!-- UserKategory=\"x\" -->\r\n<p>\r\n"},
            {"Дом.rtf", "{\\rtf1 }"},
        });
        web.open();
        web.windows.create(FormFiltr);
        FormDiziv->show();
        FormFiltr->show();
        FormFiltr->activateWindow();
        // Waits for activation, because activation is what fills the category tree that every test
        // reads first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(FormFiltr));
    }
};

}  // namespace

TEST_F(CategoryFilterWindow, activationFillsTheCategoryTreeFromTheProjectsPages) {
    EXPECT_EQ(FormFiltr->windowTitle(), "Filtr form");
    EXPECT_TRUE(FormFiltr->windowFlags() & Qt::WindowStaysOnTopHint);
    // Five pages have headers: kw, both, A, many1 and many2. Дом.rtf has none.
    EXPECT_EQ(FormFiltr->KategoryFiles.size(), 5);
    // Names and values come out sorted and merged. "a, b" and "a,b;c" give one a, one b and one c.
    EXPECT_EQ(nodeTexts(FormFiltr->TreeKat), (QStringList{"DownloadPage", ".True", "HidePage", ".True", "UserKategory", ".x",
                                                          "UserKeywords", ".a", ".b", ".c"}));
    EXPECT_TRUE(FormFiltr->Panel2->isVisible());
    EXPECT_FALSE(FormFiltr->Panel3->isVisible());
    // The filter window sits three pixels to the right of the main window.
    EXPECT_EQ(FormFiltr->x(), FormDiziv->x() + 3);
}

TEST_F(CategoryFilterWindow, markedCategoriesGiveTheSelectedTreeAndTheFiles) {
    mark("DownloadPage/True/");
    // A marked node shows kMarkImage, while an unmarked node shows image 0, as checked further
    // down.
    EXPECT_EQ(TreeControl::imageIndex(nodeAt(FormFiltr->TreeKat, "DownloadPage/True/")), FormFiltr->kMarkImage);
    clickTab(1);
    EXPECT_TRUE(FormFiltr->Panel3->isVisible());
    EXPECT_FALSE(FormFiltr->Panel2->isVisible());
    EXPECT_EQ(nodeTexts(FormFiltr->TreeView1), (QStringList{"DownloadPage", ".True"}));
    clickTab(2);
    EXPECT_TRUE(FormFiltr->Panel4->isVisible());
    // The text "True" is held by both marks of the page.
    EXPECT_EQ(listTexts(FormFiltr->ListFiles), QStringList{"both"});

    clickTab(0);
    mark("UserKeywords/b/");
    // Marking a top-level node takes the whole category, so both many pages match without a value
    // being marked.
    mark("UserKategory/");
    clickTab(1);
    EXPECT_EQ(nodeTexts(FormFiltr->TreeView1),
              (QStringList{"DownloadPage", ".True", "UserKategory", "UserKeywords", ".b"}));
    clickTab(2);
    // The list is the union over all marks. A.HTM and kw come from keyword b, both from
    // DownloadPage, and many1 and many2 from UserKategory; only A.HTM is listed with its
    // extension.
    EXPECT_EQ(listTexts(FormFiltr->ListFiles), (QStringList{"A.HTM", "both", "kw", "many1", "many2"}));

    // A double click in the selected tree takes the mark off its category.
    clickTab(1);
    QTreeWidgetItem* selected = nodeAt(FormFiltr->TreeView1, "UserKategory/");
    const QPoint at = FormFiltr->TreeView1->visualItemRect(selected).center();
    QTest::mouseClick(FormFiltr->TreeView1->viewport(), Qt::LeftButton, {}, at);
    // The first click selects the row. The double click then removes the category from TreeView1
    // and takes its mark off in TreeKat.
    QTest::mouseDClick(FormFiltr->TreeView1->viewport(), Qt::LeftButton, {},
                       FormFiltr->TreeView1->visualItemRect(selected).center());
    EXPECT_EQ(nodeTexts(FormFiltr->TreeView1), (QStringList{"DownloadPage", ".True", "UserKeywords", ".b"}));
    EXPECT_EQ(TreeControl::imageIndex(nodeAt(FormFiltr->TreeKat, "UserKategory/")), 0);
    clickTab(2);
    EXPECT_EQ(listTexts(FormFiltr->ListFiles), (QStringList{"A.HTM", "both", "kw"}));

    // "Clear" unmarks; SelectKategory adds the selected category without marking it.
    clickTab(0);
    FormFiltr->TreeKat->setCurrentItem(nodeAt(FormFiltr->TreeKat, "DownloadPage/True/"));
    triggerAction(FormFiltr, "ClearClick");
    FormFiltr->TreeKat->setCurrentItem(nodeAt(FormFiltr->TreeKat, "HidePage/"));
    FormFiltr->SelectKategory();
    // The selected tree now holds HidePage, and UserKategory again, while the cleared DownloadPage
    // line stays.
    EXPECT_EQ(nodeTexts(FormFiltr->TreeView1), (QStringList{"DownloadPage", ".True", "HidePage", "UserKategory", "UserKeywords", ".b"}));
    clickTab(2);
    // Only keyword b still adds files. The cleared DownloadPage mark, the unmarked UserKategory
    // and the unmarked HidePage add none, so the file list follows the marks, not the selected
    // tree.
    EXPECT_EQ(listTexts(FormFiltr->ListFiles), (QStringList{"A.HTM", "kw"}));
}

TEST_F(CategoryFilterWindow, aFileClickSelectsTheLastNodeOfThatNameAndShowsIt) {
    mark("UserKeywords/c/");
    clickTab(2);
    ASSERT_EQ(listTexts(FormFiltr->ListFiles), QStringList{"kw"});
    QListWidget* files = FormFiltr->ListFiles;
    // The page kw has two nodes in the tree, and the click has to pick the last of them.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
    QTreeWidgetItem* current = FormDiziv->Tree1->currentItem();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->text(0), "kw");
    EXPECT_EQ(current->parent()->text(0), "Дом");
    EXPECT_EQ(FormDiziv->CurrentNodeName, "kw");
    // Absolute indexes run Menue 0, kw 1, both 2, A 3, many1 4, Дом 5, kw 6, many2 7, so 6 is the
    // nested kw.
    EXPECT_EQ(FormDiziv->CurrentNodeIndex, 6);
    EXPECT_EQ(FormDiziv->CurrentNodeFile, project + "kw.htm");
    // Showing the node leaves the filter window in its place beside the main window.
    EXPECT_EQ(FormFiltr->x(), FormDiziv->x() + 3);
}

TEST_F(CategoryFilterWindow, anotherProjectIsFilledAgainAndOnlyTreeview1IsWritten) {
    // A second project Q with a single page, whose header value is written in windows-1251.
    web.ws.program.write("Q/Menue", "Menue\r\n\tq\r\n");
    web.ws.program.write("Q/q.htm", textfiles::encodeCp1251(u"<!-- SearchWords=\"другой\"-->\r\n"));
    FormDiziv->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FormDiziv));
    FormDiziv->ProjectDir = web.ws.program.file("Q/");
    FormDiziv->CurrentNodeIndex = 0;
    // Switches the main window to Q. The filter window refills only on its next activation below.
    FormDiziv->LoadMenue();
    // From here on, refilling, marking, listing and rereading must write nothing to the program
    // folder.
    const auto before = web.ws.program.snapshot();
    FormFiltr->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FormFiltr));
    EXPECT_EQ(nodeTexts(FormFiltr->TreeKat), (QStringList{"SearchWords", ".другой"}));
    mark("SearchWords/");
    clickTab(2);
    EXPECT_EQ(listTexts(FormFiltr->ListFiles), QStringList{"q"});
    clickTab(0);
    triggerAction(FormFiltr, "RereadFilterTree");
    mark("SearchWords/другой/");
    clickTab(1);
    EXPECT_EQ(web.ws.program.snapshot(), before);

    // Destroying the windows writes treeview1: the selected tree at that moment, TAB-indented with
    // CR LF, in windows-1251.
    web.windows.destroyAll();
    EXPECT_EQ(web.ws.program.read("treeview1"), textfiles::encodeCp1251(u"SearchWords\r\n\tдругой\r\n"));
}

TEST_F(CategoryFilterWindow, theMainWindowsCommandShowsTheWindowFilled) {
    FormFiltr->hide();
    // Hidden and emptied, so only the main window's command can bring it back filled.
    FormFiltr->TreeKat->clear();
    triggerAction(FormDiziv, "Filrtreebykategory1Click");
    EXPECT_TRUE(FormFiltr->isVisible());
    // Four top-level categories: DownloadPage, HidePage, UserKategory and UserKeywords.
    EXPECT_EQ(FormFiltr->TreeKat->topLevelItemCount(), 4);
}
