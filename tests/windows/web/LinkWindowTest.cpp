// The link window: harvesting a page's links, editing the lists and writing download pages.

#include "WebWindows.h"
#include "support/ScriptedBrowser.h"
#include "windows/web/U_Internet.h"
#include "windows/web/U_manager.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Fixture for the link window. ScriptedBrowsers is the first member, so it is built before any
// window and the browsers the windows create are ScriptedBrowser objects. The project is written
// to a folder whose path is kept in dir.
struct LinkWindow {
    ScriptedBrowsers browsers;
    WebWindows web;
    QString dir;
    explicit LinkWindow(QMap<QString, QByteArray> files = {}) {
        // QMap::insert replaces any "Menue" entry the caller passed, so every fixture gets this
        // tree file with one child node under the root.
        files.insert("Menue", "Menue\r\n\t\xD1\xE0\xE9\xF2\r\n");
        dir = web.project(files);
        // The "FileName" setting names the node the window opens on. The first test shows EditURL
        // set to that node's page in dir.
        Registry::writeString("FileName", QStringLiteral("Сайт"));
        web.open();
        web.windows.create(FormI);
        web.windows.create(FormM);
        // The lambda reads next at each call, so the window's random numbers run 1, 2, 3 and so on
        // through a test.
        FormI->randomNumber = [this] { return next++; };
    }
    // The cast relies on WB1 having been created while ScriptedBrowsers was alive.
    ScriptedBrowser* browser() const { return static_cast<ScriptedBrowser*>(FormI->WB1); }
    // "Define URLs" on a page whose links are these.
    void define(const QStringList& links) const {
        triggerAction(FormI, "ButtonLoadLinksClick");
        browser()->linkList = links;
        // Completes the load as a success with status 200 at the requested URL.
        browser()->complete({true, 200, browser()->url()});
    }
    QStringList links() const { return listTexts(FormI->LB_url); }
    QStringList stop() const { return listTexts(FormI->LB_stop); }
    // The next random number FormI is given. It is read through the lambda set in the constructor.
    quint32 next = 1;
};

}  // namespace

// With both Сайт.htm and Сайт.html present, the window opens on the .html page. The stop list
// shows its entries sorted although the file holds them as z then a. Nothing is harvested yet, so
// the commands that need links stay disabled and the browser has no context menu.
TEST(LinkWindow, opensOnTheLastNodesPageWithTheStopListAndCommandsDisabled) {
    LinkWindow w({{"Сайт.htm", "<p>"}, {"Сайт.html", "<p>"}, {"StopList", "http://z/\r\nhttp://a/\r\n"}});
    EXPECT_EQ(FormI->windowTitle(), QStringLiteral("Download all URLs from the page"));
    EXPECT_EQ(FormI->EditURL->text(), w.dir + "Сайт.html");
    EXPECT_EQ(w.stop(), (QStringList{"http://a/", "http://z/"}));
    EXPECT_FALSE(FormI->MakeFiles->isEnabled());
    EXPECT_FALSE(FormI->Downloadmanager1->isEnabled());
    EXPECT_TRUE(FormI->EditURL1->text().isEmpty());
    EXPECT_FALSE(FormI->WB1->view()->contextMenuPolicy() == Qt::ActionsContextMenu);
    EXPECT_EQ(w.browser()->popupMenu(), nullptr);
}

// The StopList file ends in a blank line. That blank line must not match every link, or the link
// list would come out empty.
TEST(LinkWindow, defineUrlsListsTheLinksLessMailLocalPrefixStopEntriesAndCopies) {
    LinkWindow w({{"StopList", "http://ads.example/\r\n\r\n"}});
    FormI->EditURL->setText(w.dir + "page.html");
    w.define({"http://b.example/x", "mailto:me@b.example", "file:///home/u/p.html", "http://b.example/x",
              "http://ads.example/1", "http://ADS.example/2"});
    EXPECT_EQ(w.browser()->navigations, QStringList{w.dir + "page.html"});
    EXPECT_EQ(w.links(), (QStringList{"/home/u/p.html", "http://ADS.example/2", "http://b.example/x"}));
    EXPECT_TRUE(FormI->MakeFiles->isEnabled());
    EXPECT_TRUE(FormI->Downloadmanager1->isEnabled());
}

TEST(LinkWindow, listCommandsMoveEditDeleteAndMaskEntries) {
    LinkWindow w({{"StopList", "http://s/\r\n"}});
    FormI->show();
    w.define({"http://a/1", "http://a/2", "http://b/1", "http://c/1"});

    FormI->LB_url->setCurrentRow(1);
    QTest::mouseClick(FormI->ButtonTOstop, Qt::LeftButton);
    EXPECT_EQ(w.links(), (QStringList{"http://a/1", "http://b/1", "http://c/1"}));
    EXPECT_EQ(w.stop(), (QStringList{"http://a/2", "http://s/"}));
    EXPECT_EQ(FormI->LB_url->currentRow(), 1);

    FormI->LB_stop->setCurrentRow(0);
    QTest::mouseClick(FormI->ButtonTOlist, Qt::LeftButton);
    EXPECT_EQ(w.links(), (QStringList{"http://a/1", "http://a/2", "http://b/1", "http://c/1"}));
    EXPECT_EQ(w.stop(), QStringList{"http://s/"});

    // A click puts the link into the edit line; typing holds the list, Enter writes the link.
    const QRect third = FormI->LB_url->visualItemRect(FormI->LB_url->item(2));
    QTest::mouseClick(FormI->LB_url->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(FormI->EditURL1->text(), QStringLiteral("http://b/1"));
    FormI->EditURL1->setFocus();
    QTest::keyClick(FormI->EditURL1, Qt::Key_2);
    // While EditURL1 is being edited, the link list is disabled so the row the edit will overwrite
    // cannot change. Escape gives the list back.
    EXPECT_FALSE(FormI->LB_url->isEnabled());
    QTest::keyClick(FormI->EditURL1, Qt::Key_Escape);
    EXPECT_TRUE(FormI->LB_url->isEnabled());
    FormI->EditURL1->setText("http://b/9");
    QTest::keyClick(FormI->EditURL1, Qt::Key_Return);
    EXPECT_EQ(w.links()[2], QStringLiteral("http://b/9"));

    QTest::keyClick(FormI->LB_url, Qt::Key_Delete);
    EXPECT_EQ(w.links(), (QStringList{"http://a/1", "http://a/2", "http://c/1"}));
    EXPECT_EQ(FormI->LB_url->currentRow(), 2);

    FormI->EditURL1->setText("http://a");
    QTest::mouseClick(FormI->Button1, Qt::LeftButton);
    EXPECT_EQ(w.links(), (QStringList{"http://a/1", "http://a/2"}));
    FormI->EditURL1->clear();
    QTest::mouseClick(FormI->Button1, Qt::LeftButton);
    EXPECT_EQ(w.links(), (QStringList{"http://a/1", "http://a/2"}));

    // A double click sends a link to the stop list, which is written at once, the new entry last.
    const QRect first = FormI->LB_url->visualItemRect(FormI->LB_url->item(0));
    QTest::mousePress(FormI->LB_url->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(FormI->LB_url->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(w.stop(), (QStringList{"http://a/1", "http://s/"}));
    // The file keeps insertion order, with the new entry appended, while the list widget shows the
    // entries sorted.
    EXPECT_EQ(w.web.read("StopList"), QByteArray("http://s/\r\nhttp://a/1\r\n"));
    EXPECT_EQ(FormStopList->stopList.lines(), (QStringList{"http://s/", "http://a/1"}));

    // Enter in the stop entry's edit line and the Delete key change the file too.
    FormI->LB_stop->setCurrentRow(1);
    FormI->EditStopURL->setText("http://t/");
    QTest::keyClick(FormI->EditStopURL, Qt::Key_Return);
    EXPECT_EQ(w.web.read("StopList"), QByteArray("http://a/1\r\nhttp://t/\r\n"));
    FormI->LB_stop->setCurrentRow(0);
    QTest::keyClick(FormI->LB_stop, Qt::Key_Delete);
    EXPECT_EQ(w.web.read("StopList"), QByteArray("http://t/\r\n"));
    FormI->close();
    EXPECT_EQ(w.web.read("StopList"), QByteArray("http://t/\r\n"));
}

// While both windows are open, edits made in the stop list window and in the link window each keep
// the other's changes.
TEST(LinkWindow, keepsInStepWithTheStopListWindowWhileOpen) {
    LinkWindow w({{"StopList", "http://s/\r\n"}});
    FormI->show();
    FormStopList->show();
    QPlainTextEdit* memo = FormStopList->MemoStop;
    memo->moveCursor(QTextCursor::End);
    typeText(memo, "\nhttp://b/");
    FormStopList->close();
    // Closing the stop list window writes the typed entry into the file after the existing one.
    EXPECT_EQ(w.web.read("StopList"), QByteArray("http://s/\r\nhttp://b/\r\n"));

    // The links of the next page are filtered by the list as it is now.
    w.define({"http://a/1", "http://b/1"});
    EXPECT_EQ(w.links(), QStringList{"http://a/1"});
    EXPECT_EQ(w.stop(), (QStringList{"http://b/", "http://s/"}));

    // A link sent to the stop list here keeps the entry added there.
    FormI->LB_url->setCurrentRow(0);
    QTest::mouseClick(FormI->ButtonTOstop, Qt::LeftButton);
    FormI->close();
    EXPECT_EQ(w.web.read("StopList"), QByteArray("http://s/\r\nhttp://b/\r\nhttp://a/1\r\n"));

    // Typing there that is not yet written is kept too.
    FormI->show();
    FormStopList->show();
    memo->moveCursor(QTextCursor::End);
    typeText(memo, "\nhttp://c/");
    FormI->LB_stop->setCurrentRow(0);
    QTest::mouseClick(FormI->ButtonTOlist, Qt::LeftButton);
    EXPECT_EQ(w.web.read("StopList"), QByteArray("http://s/\r\nhttp://b/\r\nhttp://c/\r\n"));
    EXPECT_EQ(w.stop(), (QStringList{"http://b/", "http://c/", "http://s/"}));
}

TEST(LinkWindow, closingWithoutChangesLeavesTheStopListAsItWas) {
    LinkWindow w({{"StopList", "http://z/\r\nhttp://a/\r\n"}});
    FormI->show();
    FormI->close();
    // The file stays in its unsorted z, a order, so showing the list sorted does not rewrite it.
    EXPECT_EQ(w.web.read("StopList"), QByteArray("http://z/\r\nhttp://a/\r\n"));
}

// known.example already has a download page, so only new.example gets one, under the name
// new_example_a_b_1.htm. The download manager is shown with an empty file list until it is
// prepared.
TEST(LinkWindow, makeFilesWritesOnePagePerNewLinkOnceAndShowsTheManagerUnprepared) {
    LinkWindow w({{"known.htm", "<!-- DownloadPage=\"True\"-->\r\n<!-- DownloadURL=\"http://known.example/\" -->\r\n"},
                  {"old.htm", "<!-- DownloadPage=\"True\"-->\r\n<!-- DownloadURL=\"http://old.example/\" -->\r\n"}});
    w.define({"http://known.example/", "http://new.example/a/b?c=1"});
    triggerAction(FormI, "MakeFilesClick");
    EXPECT_EQ(w.web.read("new_example_a_b_1.htm"),
              QByteArray("<!-- DownloadPage=\"True\"-->\r\n<!-- DownloadURL=\"http://new.example/a/b?c=1\" -->\r\n"));
    EXPECT_TRUE(FormM->isVisible());
    EXPECT_EQ(FormM->LB_files->count(), 0);

    const auto files = w.web.ws.program.snapshot();
    // The second run finds a page for every link and writes nothing, so the project snapshot is
    // unchanged.
    triggerAction(FormI, "MakeFilesClick");
    EXPECT_EQ(w.web.ws.program.snapshot(), files);

    FormM->close();
    triggerAction(FormI, "Downloadmanager1Click");
    EXPECT_TRUE(FormM->isVisible());
    EXPECT_EQ(FormM->LB_files->count(), 0);
    triggerAction(FormM, "B_PrepareClick");
    // Preparing lists every download page in the folder, including old.htm whose link was never
    // harvested, sorted by path.
    EXPECT_EQ(listTexts(FormM->LB_files), (QStringList{w.dir + "known.htm", w.dir + "new_example_a_b_1.htm", w.dir + "old.htm"}));
}

TEST(LinkWindow, loadAllLinksOfTheShownPageDefinesThemAndShowsTheWindow) {
    LinkWindow w({{"Сайт.htm", "<p>"}});
    w.web.click("Сайт");
    // The command points EditURL at the shown node's .htm page, harvests it and shows the window
    // with its commands enabled.
    FormDiziv->DownloadAllurls1Click();
    EXPECT_EQ(FormI->EditURL->text(), w.dir + "Сайт.htm");
    EXPECT_EQ(w.browser()->navigations, QStringList{w.dir + "Сайт.htm"});
    EXPECT_TRUE(FormI->isVisible());
    EXPECT_TRUE(FormI->MakeFiles->isEnabled());
}
