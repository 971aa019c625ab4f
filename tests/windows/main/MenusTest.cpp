/*
 * Checks the main window's tool bar, menu bar and popup menus by turning each into rows of object
 * name, caption, visibility and enabled state and comparing them with fixed lists. It also checks
 * that the restricted code hides tool buttons and that read-only mode refuses every tree command
 * and leaves the folder unchanged. The captions are compared exactly, spelling included, so a
 * caption changed in the window must be changed here too.
 */
#include "Workspace.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// "name|caption|visible|enabled" for each action, separators as "-".
QStringList describe(const QList<QAction*>& actions) {
    QStringList rows;
    for (const QAction* action : actions) {
        if (action->isSeparator()) {
            rows.append("-");
            continue;
        }
        // A hidden action reads as disabled; the row shows the enabled state it was given.
        const bool enabled = action->isVisible() ? action->isEnabled() : true;
        rows.append(QStringLiteral("%1|%2|%3|%4").arg(action->objectName(), action->text()).arg(action->isVisible()).arg(enabled));
    }
    return rows;
}

}  // namespace

TEST(Menus, toolBarAndMenusAsLaidOut) {
    Workspace ws;
    auto window = ws.open();
    // Opened with no project files: undo starts hidden and "Load all links" is shown but disabled.
    EXPECT_EQ(describe(window->StandardToolBar->actions()),
              QStringList({"Dir_prog|Open dir|1|1", "-", "ADD_Node|Add node|1|1", "Dell_node|Dell node|1|1",
                           "Edit_node|Edit node|1|1", "Find_node|Find the node|1|1",
                           "Filrtreebykategory1Click|Filter|1|1", "Tree1Click|Edit text|1|1", "undo|Undo|0|1", "-",
                           "Tree_prog|Draw the tree|1|1", "Restruct1Click|Restruct|1|1", "-",
                           "Searchwordsform2Click|Search form|1|1", "Downloadmanager1Click|Download manager|1|1",
                           "DownloadAllurls1Click|Load all links|1|0", "-", "Help_prog|Help|1|1", "Exit_prog|Exit|1|1"}));
    QStringList menus;
    for (const QAction* menu : window->menuBar()->actions())
        menus.append(menu->text() + "|" + QString::number(menu->isVisible()));
    // The update and Internet menus are in the menu bar but hidden.
    EXPECT_EQ(menus, QStringList({"Operations whith tree|1", QStringLiteral("Обнов кат|0"), "Operation whith Internet|0", "?|1"}));
    EXPECT_EQ(describe(window->N6->actions()),
              QStringList({"Dir_prog|Coose project catalog form|1|1", "SearchWordsform1Click|Internet search engine form|1|1",
                           "ShowStopList|Show the StopList file|1|1", "Tree_prog|reDraw the tree|1|1",
                           "zip|Make the archive|1|1", "unZip|Extract from the archive|1|1",
                           "ShowTheHistory|Show the history|0|1", "HTMLmaker|Make the HTML report |1|1",
                           "N_FormOnTopClick|Always on top|1|1", "N_exEditorClick|Use only external Editor|1|1",
                           "Restruct1Click|Restruct files|1|1", "Filrtreebykategory1Click|Filer by kategory|1|1"}));
    EXPECT_EQ(describe(window->n_i4->actions()),
              QStringList({"Searchwordsform2Click|Search words form|1|1", "Downloadmanager1Click|Download Manager|1|1",
                           "Addlinks1Click|Add links|1|1", "DownloadAllurls1Click|Download Urls|0|1",
                           "FronPage1Click|FronPage|0|1", "DownloadselectedURL1Click|Download selected URL|1|1"}));
    EXPECT_EQ(describe(window->N9->actions()), QStringList({"Help_prog|Help|1|1", "N32Click|Author|1|1", "Exit_prog|Exit|1|1",
                                                            "Calculator1Click|Calculator|1|1"}));
    EXPECT_EQ(describe(window->PopTree1->actions()),
              QStringList({"ADD_Node|Add node|1|1", "Edit_node|Rename node|1|1", "Move_UP|Move node Up|1|1",
                           "DelTopLevel|Cut first level|0|1", "Dell_node|Delete node|1|1", "ICO|Assign tne icon|1|1", "-",
                           "Find_node|Find the node|1|1", "OpenExEditor|Open external|1|1", "undo|Undo|0|1",
                           "OpenFile|Add node from file structure|0|1"}));
    EXPECT_EQ(describe(window->PopTN->actions()),
              QStringList({"ADD_Page|Add the layer|1|1", "Dell_Page|Delete the layer|1|1", "N20Click|Rename the layer|1|1",
                           "ShiftLeft|Move to left|1|1", "ShiftRight|Shift to right|1|1", "OpenExEditor|Edit|1|1",
                           "N23Click|Delete all layers|1|1"}));
    // ButtonTXT names two rows with different captions, so rows match by order and not by name.
    EXPECT_EQ(describe(window->Popup_internet->actions()),
              QStringList({"ButtonHTMLKategoryClick|Show kategory form|1|1", "ButtonTXT|Show search form|1|1",
                           "ButtonTXT|Show as text file|1|1", "Showdownloadmanager1Click|Show download manager|1|1",
                           "ButtonStopListClick|Show stop list|1|1", "OpenExployer1Click|Open Exployer|1|1", "-",
                           "DownloadselectedURL1Click|Download selected URL|1|1", "ButtonReReadFileClick|Re read page|1|1",
                           "DownloadAllurls1Click|Download all URLs|1|1", "-",
                           "ButtonDelSelection1Click|Delete text befor selection|1|1", "ButtonReturn1Click|Undo deleting|0|1",
                           "DeleteStyleHTMLClick|Delete style and scripts|1|1"}));
}

TEST(Menus, restrictedCodeHidesThreeToolButtons) {
    Workspace ws;
    // Stored as an integer here, where the other test stores the code as text; both hide the same
    // actions.
    Registry::writeInteger("Admin", TFormDiziv::kRestrictedModeCode);
    auto window = ws.open();
    QStringList hidden;
    for (const QAction* action : window->StandardToolBar->actions()) {
        if (!action->isSeparator() && !action->isVisible()) hidden.append(action->objectName());
    }
    // Undo is hidden in any case, so the restricted code adds the three search and download
    // buttons.
    EXPECT_EQ(hidden, QStringList({"undo", "Searchwordsform2Click", "Downloadmanager1Click", "DownloadAllurls1Click"}));
}

// In read-only mode the tree commands are refused and the folder keeps every byte; the menus
// of the tool bar are hidden.
TEST(Menus, readOnlyModeRefusesEveryTreeCommand) {
    Workspace ws;
    ws.program.write("RunFromHere", "");
    ws.program.write("Menue", "A\r\n\tB\r\nC\r\n");
    // Files named after nodes A and C, and new.rtf, let the snapshot catch any command that
    // renames, deletes or creates node files.
    ws.program.write("A.txt", "a");
    ws.program.write("C.rtf", "c");
    ws.program.write("new.rtf", "n");
    const auto before = ws.program.snapshot();
    auto window = ws.open();
    EXPECT_FALSE(window->StandardToolBar->isVisibleTo(window.get()));
    EXPECT_FALSE(window->N6->menuAction()->isVisible());
    EXPECT_FALSE(window->N9->menuAction()->isVisible());
    const auto node = [&](int i) { return window->Tree1->nodeByAbsoluteIndex(i); };
    window->Tree1->setCurrentItem(node(0));
    window->ADD_Node();
    window->Edit_node();
    window->wrd->setText("Z");
    window->RenameFile();
    window->Dell_node();
    window->Move_UP();
    window->Tree1->setCurrentItem(node(2));
    window->Move_UP();
    // Dragging C onto A would move a node if the command were not refused.
    window->Tree1DragDrop(node(2), node(0));
    // The file dialog is given an answer, so OpenFile would have a file to add if it ran.
    ws.dialogs.files = {"/x/y.txt"};
    window->OpenFile();
    window->DelTopLevel();
    window->Dir_prog();
    window->Help_prog();
    // Every command left the tree as it was loaded, node for node and depth for depth.
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"A", ".B", "C"}));
    window.reset();
    EXPECT_EQ(ws.program.snapshot(), before);
}
