/*
 * Exercises FormHTMLKategory, which shows in ListKategory the header comment lines at the top of
 * the current node's page and lets the user add, edit and delete them. Pending edits are written,
 * replacing the page's header and keeping its body byte for byte, on events such as leaving the
 * node, coming back to the window, ReLoad1 or closing. An unchanged list is never written. Header
 * edits for a node without an HTML page go to a separate shtm file, and the StopList action
 * appends to the project's stop list. The fixture leaves the node Page selected in the main
 * window.
 */
#include "WebWindows.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Only the first line is header. The comment after <html> belongs to the body and must survive
// every rewrite unchanged.
const QByteArray kPage = "<!-- TreeKategory=\"Menue/\"-->\r\n<html>\r\n<!-- body comment -->\r\n</html>\r\n";

void menu(const char* name) { triggerAction(FormHTMLKategory, name); }

QStringList items() { return listTexts(FormHTMLKategory->ListKategory); }

void select(int row) { clickRow(FormHTMLKategory->ListKategory, row); }

// Page is clicked last, so each test starts on Page.html's header. Other.htm has no header at all.
struct CategoryWindow : ::testing::Test {
    WebWindows web;
    void SetUp() override {
        web.project({{"Menue", "Menue\r\n\tPage\r\n\tOther\r\n"}, {"Page.html", kPage}, {"Other.htm", "<p>\r\n"}});
        web.open();
        FormDiziv->show();
        FormHTMLKategory->show();
        activate(FormDiziv);
        web.click("Page");
    }
};

}  // namespace

TEST_F(CategoryWindow, unchangedListIsNeverWritten) {
    // The comment after <html> is not listed.
    EXPECT_EQ(items(), QStringList{"<!-- TreeKategory=\"Menue/\"-->"});
    const auto before = web.ws.program.snapshot();
    // Selecting, moving with an arrow key, switching windows, changing nodes and closing must
    // leave every file as it was.
    select(0);
    QTest::keyClick(FormHTMLKategory->ListKategory, Qt::Key_Down);
    activate(FormHTMLKategory);
    activate(FormDiziv);
    web.click("Other");
    web.click("Page");
    FormHTMLKategory->close();
    EXPECT_EQ(web.ws.program.snapshot(), before);
}

TEST_F(CategoryWindow, editsReachThePageAsTheUserMakesThem) {
    menu("AddUserKeywordsClick");
    // A second add of the same line is ignored, so the list ends with one keywords line.
    menu("AddUserKeywordsClick");
    EXPECT_EQ(items(), (QStringList{"<!-- TreeKategory=\"Menue/\"-->", "<!-- UserKeywords=\" \" -->"}));

    // Edit the keywords line through the edit box.
    select(1);
    // A double click opens the row in EditKategory and disables the list until the edit ends.
    QTest::mouseDClick(FormHTMLKategory->ListKategory->viewport(), Qt::LeftButton, {},
                       FormHTMLKategory->ListKategory->visualItemRect(FormHTMLKategory->ListKategory->item(1)).center());
    QLineEdit* edit = FormHTMLKategory->EditKategory;
    ASSERT_TRUE(edit->isEnabled());
    EXPECT_FALSE(FormHTMLKategory->ListKategory->isEnabled());
    edit->selectAll();
    typeText(edit, "<!-- UserKeywords=\"дом, сад\" -->");
    // Return puts the typed text into row 1 and enables the list again, but nothing reaches the
    // page yet.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(FormHTMLKategory->ListKategory->isEnabled());

    // Escape leaves the item as it was.
    QTest::mouseDClick(FormHTMLKategory->ListKategory->viewport(), Qt::LeftButton, {},
                       FormHTMLKategory->ListKategory->visualItemRect(FormHTMLKategory->ListKategory->item(0)).center());
    // Escape after typing leaves row 0 as it was, which the later file contents confirm.
    typeText(edit, "lost");
    QTest::keyClick(edit, Qt::Key_Escape);

    // Add a description and delete it again with the Delete key.
    menu("AddUserDescriptionClick");
    select(2);
    // Delete removes the selected description row. With the add and the delete both pending, the
    // file is still kPage.
    QTest::keyClick(FormHTMLKategory->ListKategory, Qt::Key_Delete);
    EXPECT_EQ(web.read("Page.html"), kPage);

    // ReLoad1 adds a DownloadPage line and writes the whole list, so the edited keywords line
    // reaches the page ahead of the unchanged body.
    menu("ReLoad1Click");
    const QByteArray body = "<html>\r\n<!-- body comment -->\r\n</html>\r\n";
    EXPECT_EQ(web.read("Page.html"), "<!-- TreeKategory=\"Menue/\"-->\r\n<!-- UserKeywords=\"\xE4\xEE\xEC, \xF1\xE0\xE4\" -->\r\n"
                                     "<!-- DownloadPage=\"True\"-->\r\n" + body);

    // Run again, ReLoad1 adds no second DownloadPage line. HidePage then takes the place of
    // DownloadPage instead of being added beside it.
    menu("ReLoad1Click");
    menu("HidePageClick");
    const QByteArray hidden = "<!-- TreeKategory=\"Menue/\"-->\r\n<!-- UserKeywords=\"\xE4\xEE\xEC, \xF1\xE0\xE4\" -->\r\n"
                              "<!-- HidePage=\"True\"-->\r\n";
    EXPECT_EQ(web.read("Page.html"), hidden + body);

    // Leaving the window and coming back writes the pending line.
    menu("AddUserDescriptionClick");
    activate(FormHTMLKategory);
    activate(FormDiziv);
    activate(FormHTMLKategory);
    EXPECT_EQ(items().last(), QStringLiteral("<!-- UserDescription=\" \" -->"));
    EXPECT_EQ(web.read("Page.html"), hidden + "<!-- UserDescription=\" \" -->\r\n" + body);

    // Moving to another node writes the pending deletion first.
    select(0);
    // Deleting row 0 drops the TreeKategory line. It is written when the main window moves to
    // Other, before the list shows Other's empty header.
    QTest::keyClick(FormHTMLKategory->ListKategory, Qt::Key_Delete);
    activate(FormDiziv);
    web.click("Other");
    EXPECT_EQ(web.read("Page.html"), "<!-- UserKeywords=\"\xE4\xEE\xEC, \xF1\xE0\xE4\" -->\r\n<!-- HidePage=\"True\"-->\r\n"
                                     "<!-- UserDescription=\" \" -->\r\n" + body);
    EXPECT_TRUE(items().isEmpty());
    // The window title follows the current node's name.
    EXPECT_EQ(FormHTMLKategory->windowTitle(), QStringLiteral("Other"));
}

TEST_F(CategoryWindow, aHalfTypedEditOutlivesActivationsAndAChangeOnDisk) {
    activate(FormHTMLKategory);
    QListWidget* list = FormHTMLKategory->ListKategory;
    select(0);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QLineEdit* edit = FormHTMLKategory->EditKategory;
    ASSERT_TRUE(edit->isEnabled());
    edit->selectAll();
    // An unfinished line, which switching windows must neither end nor replace with a reloaded
    // list.
    typeText(edit, "<!-- UserKeywords=\"дом");
    activate(FormDiziv);
    activate(FormHTMLKategory);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->text(), QStringLiteral("<!-- UserKeywords=\"дом"));

    // A header written elsewhere meanwhile does not take the line away either.
    const QByteArray body = "<html>\r\n<!-- body comment -->\r\n</html>\r\n";
    // The page changes on disk while the edit is still open, yet the edit keeps its text.
    web.ws.program.write("P/Page.html", "<!-- DownloadPage=\"True\"-->\r\n" + body);
    activate(FormDiziv);
    activate(FormHTMLKategory);
    EXPECT_EQ(edit->text(), QStringLiteral("<!-- UserKeywords=\"дом"));
    typeText(edit, ", сад\" -->");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(items(), QStringList{"<!-- UserKeywords=\"дом, сад\" -->"});
    activate(FormDiziv);
    web.click("Other");
    // The list is written over the header on disk. The DownloadPage line written in the meantime
    // is dropped, and only the committed keywords line remains.
    EXPECT_EQ(web.read("Page.html"), "<!-- UserKeywords=\"\xE4\xEE\xEC, \xF1\xE0\xE4\" -->\r\n" + body);
}

TEST_F(CategoryWindow, aHeaderChangedOnDiskShowsOnActivationWhenNothingIsUnsaved) {
    activate(FormHTMLKategory);
    select(0);
    // Unchanged on disk, the list is not read again: the selection stays.
    activate(FormDiziv);
    activate(FormHTMLKategory);
    // With the file unchanged, the list is not read again, so the selection of row 0 survives.
    EXPECT_TRUE(FormHTMLKategory->ListKategory->item(0)->isSelected());

    web.ws.program.write("P/Page.html", "<!-- DownloadPage=\"True\"-->\r\n" + kPage);
    activate(FormDiziv);
    activate(FormHTMLKategory);
    // After the change on disk, activation rereads the header, which now has two lines.
    EXPECT_EQ(items(), (QStringList{"<!-- DownloadPage=\"True\"-->", "<!-- TreeKategory=\"Menue/\"-->"}));
    const auto before = web.ws.program.snapshot();
    FormHTMLKategory->close();
    // Closing writes nothing, since the reread list matches the page.
    EXPECT_EQ(web.ws.program.snapshot(), before);
}

TEST_F(CategoryWindow, headerOfTheHtmPageIsShownAndRewrittenWhenBothExist) {
    web.ws.program.write("P/Both.htm", "<!-- A -->\r\n<p>htm\r\n");
    web.ws.program.write("P/Both.html", "<!-- B -->\r\n<p>html\r\n");
    FormDiziv->CurrentNodeName = "Both";
    FormDiziv->CurrentNodeFile = web.ws.program.file("P/Both.html");
    // Called directly with CurrentNodeFile on Both.html, the window still reads Both.htm.
    FormHTMLKategory->LoadHTMLList();
    EXPECT_EQ(items(), QStringList{"<!-- A -->"});
    menu("AddUserKeywordsClick");
    FormHTMLKategory->close();
    // The new line goes after the last header line of Both.htm, and Both.html keeps its bytes.
    EXPECT_EQ(web.read("Both.htm"), QByteArray("<!-- A -->\r\n<!-- UserKeywords=\" \" -->\r\n<p>htm\r\n"));
    EXPECT_EQ(web.read("Both.html"), QByteArray("<!-- B -->\r\n<p>html\r\n"));
}

TEST_F(CategoryWindow, nodeWithoutPageGetsAnShtmFileOfTheAddedLines) {
    web.ws.program.write("P/Note.txt", "text\r\n");
    FormDiziv->CurrentNodeName = "Note";
    FormDiziv->CurrentNodeFile = web.ws.program.file("P/Note.txt");
    activate(FormHTMLKategory);
    // A txt page has no header lines to show.
    EXPECT_TRUE(items().isEmpty());
    menu("AddUserDescriptionClick");
    activate(FormDiziv);
    web.click("Other");
    // The added line goes to a new file named after the node with the shtm extension. The txt file
    // is left alone.
    EXPECT_EQ(web.read("Note.shtm"), QByteArray("<!-- UserDescription=\" \" -->\r\n"));
    EXPECT_EQ(web.read("Note.txt"), QByteArray("text\r\n"));
}

TEST_F(CategoryWindow, stopListLineAndSourceAddressReachTheStopList) {
    web.ws.program.write("P/StopList", "http://old/\r\n");
    web.ws.program.write("P/Src.htm", "<!-- urlfordownload=\" http://src/ \" -->\r\n<p>\r\n");
    FormStopList->LoadStopList();
    // A memo edit made before is kept.
    FormStopList->MemoStop->moveCursor(QTextCursor::End);
    // The memo text is unsaved here, and StopListClick must keep it when it writes the stop list.
    typeText(FormStopList->MemoStop, "\nhttp://memo/");
    FormDiziv->CurrentNodeName = "Src";
    FormDiziv->CurrentNodeFile = web.ws.program.file("P/Src.htm");
    FormHTMLKategory->LoadHTMLList();
    // The urlfordownload value is trimmed of its spaces and appended after the old entry and the
    // memo's line.
    menu("StopListClick");
    EXPECT_EQ(web.read("StopList"), QByteArray("http://old/\r\nhttp://memo/\r\nhttp://src/\r\n"));
    FormDiziv->Tree1->setCurrentItem(FormDiziv->Tree1->nodeByAbsoluteIndex(1));
    FormDiziv->CurrentNodeIndex = 1;
    // MakeStopRecord with "insert" puts the name of node 1, Page, at the top of the stop list.
    FormDiziv->MakeStopRecord("insert");
    EXPECT_EQ(web.read("StopList"), QByteArray("Page\r\nhttp://old/\r\nhttp://memo/\r\nhttp://src/\r\n"));

    // A page without a source address adds an empty line.
    web.click("Other");
    // Other has no urlfordownload line, so an empty line is appended.
    menu("StopListClick");
    EXPECT_EQ(web.read("StopList"), QByteArray("Page\r\nhttp://old/\r\nhttp://memo/\r\nhttp://src/\r\n\r\n"));
    // StopListClick also queued a StopList comment in Src.htm's header, which was written when the
    // node changed to Other.
    EXPECT_EQ(web.read("Src.htm"), QByteArray("<!-- urlfordownload=\" http://src/ \" -->\r\n<!-- StopList -->\r\n<p>\r\n"));
}

TEST_F(CategoryWindow, treeKategoryWritesTheAncestorsOfTheSelectedNode) {
    web.ws.program.write("P/Menue", "Menue\r\n\tWeb\r\n\t\tDeep\r\n\tOther\r\n");
    web.ws.program.write("P/Deep.htm", "<!-- UserKeywords=\" \" -->\r\n<p>\r\n");
    FormDiziv->LoadMenue();
    // Deep sits under Web under Menue, so its ancestors give "Menue/Web/".
    web.click("Deep");
    menu("AddUserDescriptionClick");
    menu("TreeKategoryClick");
    // The TreeKategory line goes first, ahead of the existing keywords line, and the pending
    // description is written in the same step.
    EXPECT_EQ(web.read("Deep.htm"),
              QByteArray("<!-- TreeKategory=\"Menue/Web/\"-->\r\n<!-- UserKeywords=\" \" -->\r\n<!-- UserDescription=\" \" -->\r\n<p>\r\n"));
    EXPECT_EQ(items().first(), QStringLiteral("<!-- TreeKategory=\"Menue/Web/\"-->"));
    const auto before = web.ws.program.snapshot();
    // Running it again with the same path leaves every file unchanged.
    menu("TreeKategoryClick");
    EXPECT_EQ(web.ws.program.snapshot(), before);
    // A top-level node has an empty path.
    web.click("Menue");
    // The main window's selection is Menue while CurrentNodeName still names Deep. The path comes
    // from the selected node, and Deep.htm is the file written.
    FormDiziv->CurrentNodeName = "Deep";
    FormDiziv->LoadTreeKategory();
    EXPECT_TRUE(web.read("Deep.htm")->startsWith("<!-- TreeKategory=\"\"-->\r\n<!-- UserKeywords"));
}

TEST_F(CategoryWindow, aPageThatCannotBeReadIsNotReplaced) {
    menu("AddUserKeywordsClick");
    // Write-only for the owner, so reading the page fails unless the process may read any file.
    QFile::setPermissions(web.ws.program.file("P/Page.html"), QFileDevice::WriteOwner);
    if (QFile(web.ws.program.file("P/Page.html")).open(QIODevice::ReadOnly)) GTEST_SKIP() << "running with rights that read any file";
    // Leaving the node with a pending keywords line must not overwrite a page that could not be
    // read, and one message reports it.
    web.click("Other");
    QFile::setPermissions(web.ws.program.file("P/Page.html"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(web.read("Page.html"), kPage);
    EXPECT_EQ(web.ws.dialogs.messages.size(), 1);
}
