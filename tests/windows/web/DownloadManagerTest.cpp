// The download manager's wiring over scripted browsers: queue, slots, merges and the end of a
// run. What the merge writes is tested line by line in tests/pages.

#include "WebWindows.h"
#include "support/ScriptedBrowser.h"
#include "textfiles/Cp1251.h"
#include "windows/web/U_manager.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// Builds the two header lines that mark a page for download: the DownloadPage flag, then the
// DownloadURL comment, each ending in CRLF. The first test shows that prepare queues a page only
// when both lines are present and the address is a usable remote one.
QByteArray downloadPage(const QByteArray& url) {
    return "<!-- DownloadPage=\"True\"-->\r\n<!-- DownloadURL=\"" + url + "\" -->\r\n";
}

QString pageUrl(int n) { return "http://h.example/p" + QString::number(n) + ".html"; }

// ScriptedBrowsers is declared before WebWindows, so it is constructed first and destroyed last,
// and it outlives the windows that use slot browsers.
struct Manager {
    ScriptedBrowsers browsers;
    WebWindows web;
    QString dir;

    // A project with download pages p1.htm to p<count>.htm.
    explicit Manager(int count, QMap<QString, QByteArray> files = {}) {
        // insert replaces any Menue a caller passes, so the tree file is always this one-node
        // tree.
        files.insert("Menue", "Menue\r\n\tNote\r\n");
        // Adds p1.htm to p<count>.htm, each pointing at pageUrl(n). A count of 0 adds none.
        for (int n = 1; n <= count; ++n) files.insert("p" + QString::number(n) + ".htm", downloadPage(pageUrl(n).toLatin1()));
        // The returned folder ends in a separator, since queue entries are compared as dir +
        // "p1.htm".
        dir = web.project(files);
        web.open();
        // Every helper below reaches the window through the global FormM, so it always refers to
        // the window created most recently.
        web.windows.create(FormM);
    }
    // Slots are numbered from 1. The static_cast is unchecked, so the tests rely on every slot
    // browser being a ScriptedBrowser.
    ScriptedBrowser* slot(int number) const { return static_cast<ScriptedBrowser*>(FormM->slotBrowser(number)); }
    // LB_files and LB_URLs are parallel lists: row i of one is the address of row i of the other.
    QStringList queue() const { return listTexts(FormM->LB_files); }
    QStringList urls() const { return listTexts(FormM->LB_URLs); }
    // The use boxes are found by object name, CheckBox1 to CheckBox3, one per slot.
    QCheckBox* use(int number) const { return FormM->findChild<QCheckBox*>("CheckBox" + QString::number(number)); }
    // An absent file reads as the literal "missing", which later checks use to prove a file was
    // not written or was deleted.
    QByteArray read(const QString& name) const { return web.read(name).value_or("missing"); }
    void prepare() const { triggerAction(FormM, "B_PrepareClick"); }
};

}  // namespace

// Prepare runs twice. The queue is rebuilt each time rather than appended to, while the bad pages
// get one error line per run. plain.htm lacks the DownloadPage flag, so it is neither queued nor
// marked.
TEST(DownloadManager, prepareQueuesMarkedPagesAndTellsPagesWithoutAnAddressEachTime) {
    Manager m(2, {{"local.htm", downloadPage("file:///etc/passwd")},
                  {"empty.html", downloadPage("")},
                  {"plain.htm", "<!-- DownloadURL=\"http://x/\" -->\r\n"}});
    m.prepare();
    m.prepare();
    EXPECT_EQ(m.queue(), (QStringList{m.dir + "p1.htm", m.dir + "p2.htm"}));
    EXPECT_EQ(m.urls(), (QStringList{pageUrl(1), pageUrl(2)}));
    EXPECT_EQ(m.read("local.htm"), downloadPage("file:///etc/passwd") + "<h1>Error. This file is lokal</h1>\r\n"
                                                                        "<h1>Error. This file is lokal</h1>\r\n");
    EXPECT_EQ(m.read("empty.html"), downloadPage("") + "<h1>Error. The file is no file to download</h1>\r\n"
                                                       "<h1>Error. The file is no file to download</h1>\r\n");
    EXPECT_EQ(m.read("plain.htm"), "<!-- DownloadURL=\"http://x/\" -->\r\n");
    // The stop-download command stays hidden while no run is going.
    EXPECT_FALSE(FormM->NStop1->isVisible());

    // The main window's command prepares the list before it shows the window.
    m.web.ws.program.write("P/p3.htm", downloadPage("http://h.example/p3.html"));
    FormDiziv->Downloadmanager1Click();
    EXPECT_EQ(m.queue().size(), 3);
    EXPECT_TRUE(FormM->isVisible());
}

// Three slots share five pages: p1 to p3 go to slots 1 to 3, and p4 and p5 stay queued.
TEST(DownloadManager, startGivesEachSlotAPageAndACompletedSlotMergesAndTakesTheNext) {
    Manager m(5);
    m.prepare();
    triggerAction(FormM, "StartDownloadClick");
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(m.slot(n)->navigations, QStringList{pageUrl(n)}) << n;
    EXPECT_EQ(m.queue(), (QStringList{m.dir + "p4.htm", m.dir + "p5.htm"}));
    EXPECT_TRUE(FormM->PanelControl->isEnabled());
    EXPECT_TRUE(FormM->Timer1->isActive());

    // Progress reported by slot 2 lands in the progress bar with the same number.
    m.slot(2)->progress(40);
    EXPECT_EQ(FormM->findChild<QProgressBar*>("ProgressBar2")->value(), 40);
    // Completing slot 2 merges its page into p2.htm and makes the slot take the queue head, p4.
    m.slot(2)->serve("<html>\r\n<a href=\"x\">x</a>\r\n");
    EXPECT_EQ(m.slot(2)->navigations.last(), pageUrl(4));
    const QStringList page2 = QString::fromLatin1(m.read("p2.htm")).split("\r\n");
    ASSERT_EQ(page2.size(), 6);
    EXPECT_EQ(page2[0], QStringLiteral("<!-- DownloadURL=\"http://h.example/p2.html\" -->"));
    EXPECT_TRUE(QRegularExpression("^<!-- Date/Time= [^\"]+ [^\"]+ -->$").match(page2[1]).hasMatch()) << page2[1].toStdString();
    EXPECT_EQ(page2.mid(2), (QStringList{"<meta charset=\"utf-8\">", "<html>", "<a href=\"http://h.example/x\">x</a>", ""}));

    m.slot(1)->serve("<p>one");
    // Splitting on CR leaves an LF at the start of every piece after the first, and mid(1) drops
    // it before matching the second line.
    EXPECT_TRUE(QRegularExpression("^<!-- DataTime=\"[^\"]+/[^\"]+\" -->$").match(m.read("p1.htm").split('\r')[1].mid(1)).hasMatch());
    // Slot 1 takes p5, the last queued page, which empties the queue.
    EXPECT_EQ(m.slot(1)->navigations.last(), pageUrl(5));
    EXPECT_TRUE(m.queue().isEmpty());
    // A completion with the queue empty leaves the slot idle.
    m.slot(3)->serve("<p>three");
    EXPECT_EQ(m.slot(3)->navigations.size(), 1);
    EXPECT_EQ(m.read("temp/download3.html"), "missing");
}

// The served text begins with the project's own header comments. The merge writes them indented by
// one space, so the next prepare does not queue p1 again and the tree still lists p1.
TEST(DownloadManager, aServedPageThatOpensWithHeaderLikeCommentsIsNotMarkedNorHiddenByThem) {
    Manager m(1);
    m.prepare();
    triggerAction(FormM, "StartDownloadClick");
    m.slot(1)->serve("<!-- DownloadPage=\"True\"-->\r\n<!-- HidePage=\"True\"-->\r\n<html lang=\"ru\">\r\n<p>page\r\n");
    EXPECT_TRUE(m.read("p1.htm").contains("\r\n <!-- DownloadPage=\"True\"-->\r\n <!-- HidePage=\"True\"-->\r\n"));
    m.prepare();
    EXPECT_TRUE(m.queue().isEmpty());
    FormDiziv->Tree_prog();
    QStringList nodes;
    for (const QTreeWidgetItem* node : FormDiziv->Tree1->preorder()) nodes.append(node->text(0));
    EXPECT_TRUE(nodes.contains(QStringLiteral("p1"))) << nodes.join(',').toStdString();
}

// The BOM FF FE is followed by each QChar's two bytes in memory order, which is UTF-16LE on a
// little-endian host.
TEST(DownloadManager, aPageReadAsUtf16IsStoredAsUtf8WithoutItsByteOrderMark) {
    Manager m(1);
    m.prepare();
    triggerAction(FormM, "StartDownloadClick");
    const QString text = QStringLiteral("<html><body><p>Текст</p></body></html>\r\n");
    QByteArray utf16("\xFF\xFE");
    for (const QChar ch : text) utf16 += QByteArray(reinterpret_cast<const char*>(&ch), 2);
    m.slot(1)->charset = QStringLiteral("UTF-16LE");
    m.slot(1)->serve(utf16);
    // The five LF-split pieces are the URL, the date, the charset, the text and an empty tail.
    // Each piece keeps its CR, so the expected text drops only its final LF.
    const QList<QByteArray> lines = m.read("p1.htm").split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2], "<meta charset=\"UTF-8\">\r");
    EXPECT_EQ(lines[3], text.toUtf8().chopped(1));
}

// One step loads three of seven pages, leaving 7 − 3 = 4 queued. It also unchecks every use box,
// so completions take nothing more from the queue.
TEST(DownloadManager, oneStepLoadsThreePagesAndClearsTheUseBoxes) {
    Manager m(7);
    m.prepare();
    triggerAction(FormM, "OneStepClick");
    EXPECT_EQ(m.queue().size(), 4);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_FALSE(m.use(n)->isChecked());
        m.slot(n)->serve("<p>");
        EXPECT_EQ(m.slot(n)->navigations, QStringList{pageUrl(n)});
    }
    EXPECT_EQ(m.queue().size(), 4);
    // A checked box starts its slot at once.
    QTest::mouseClick(m.use(2), Qt::LeftButton);
    EXPECT_EQ(m.slot(2)->navigations.last(), pageUrl(4));
}

// Clicking a box during a run unchecks it. The slot finishes and merges its current page (the flag
// is gone) but loads nothing more, so p4 stays queued.
TEST(DownloadManager, uncheckedUseBoxStopsItsSlotAfterTheCurrentPage) {
    Manager m(4);
    m.prepare();
    triggerAction(FormM, "StartDownloadClick");
    QTest::mouseClick(m.use(2), Qt::LeftButton);
    EXPECT_EQ(m.slot(2)->navigations.size(), 1);
    m.slot(2)->serve("<p>two");
    EXPECT_FALSE(m.read("p2.htm").contains("DownloadPage"));
    EXPECT_EQ(m.slot(2)->navigations.size(), 1);
    EXPECT_EQ(m.queue(), QStringList{m.dir + "p4.htm"});
}

// Each case ends slot 1's load without a merge. p1.htm must stay byte for byte as it was, and only
// a failed source save shows a message.
TEST(DownloadManager, failedStoppedAndAbandonedDownloadsLeaveThePageAsItWas) {
    struct Case {
        const char* what;
        std::function<void(Manager&)> act;
        QString message;
    };
    const Case cases[] = {
        {"HTTP 404", [](Manager& m) { m.slot(1)->serve("<p>not found", 404); }, {}},
        {"load error", [](Manager& m) { m.slot(1)->complete({false, 0, QUrl(pageUrl(1))}); }, {}},
        {"old browser's error page",
         [](Manager& m) { m.slot(1)->serve(textfiles::encodeCp1251(u"<title>Нет страницы для отображения </title>")); }, {}},
        {"source not saved",
         [](Manager& m) {
             // The result is set before serving, so the slot's save of the served source reports
             // failure.
             m.slot(1)->saveResult = SavedSource::Failed;
             m.slot(1)->serve("<p>");
         },
         "Fail to save HTML source"},
        {"source too large",
         [](Manager& m) {
             m.slot(1)->saveResult = SavedSource::TooLarge;
             m.slot(1)->serve("<p>");
         },
         {}},
        {"stop",
         [](Manager& m) {
             // The per-slot stop button stops slot 1, so the page served afterwards arrives late
             // and is dropped.
             QTest::mouseClick(FormM->findChild<QPushButton*>("ButtonStop1"), Qt::LeftButton);
             m.slot(1)->serve("<p>late");
         },
         {}},
        {"stop download",
         [](Manager& m) {
             // The stop-download command stops the run and sends the slot to about:blank.
             triggerAction(FormM, "NStop1");
             m.slot(1)->serve("<p>late");
             EXPECT_EQ(m.slot(1)->navigations.last(), QStringLiteral("about:blank"));
         },
         {}},
    };
    // Each case builds a fresh Manager, so FormM and the dialog records start clean.
    for (const Case& c : cases) {
        Manager m(2);
        m.prepare();
        triggerAction(FormM, "StartDownloadClick");
        const QByteArray before = m.read("p1.htm");
        c.act(m);
        EXPECT_EQ(m.read("p1.htm"), before) << c.what;
        EXPECT_EQ(m.web.ws.dialogs.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
    }
    // A slot sent to the next page abandons the one it was loading.
    Manager m(4);
    m.prepare();
    triggerAction(FormM, "StartDownloadClick");
    QTest::mouseClick(FormM->findChild<QPushButton*>("Down1"), Qt::LeftButton);
    m.slot(1)->serve("<p>four");
    EXPECT_EQ(m.read("p1.htm"), downloadPage(pageUrl(1).toLatin1()));
    EXPECT_TRUE(m.read("p4.htm").endsWith("<p>four\r\n"));
}

// A prepare during the run skips p1 to p3, which the slots are loading.
TEST(DownloadManager, prepareDuringARunSkipsPagesBeingLoaded) {
    Manager m(4);
    m.prepare();
    triggerAction(FormM, "StartDownloadClick");
    m.prepare();
    EXPECT_EQ(m.queue(), QStringList{m.dir + "p4.htm"});
}

TEST(DownloadManager, queueCommandsKeepPagesWithTheirAddresses) {
    Manager m(4);
    m.prepare();
    FormM->LB_files->setCurrentRow(1);
    // Deleting row 1 removes the entry from both lists, keeping them paired.
    triggerAction(FormM, "DeleteFromDownloadClick");
    EXPECT_EQ(m.queue(), (QStringList{m.dir + "p1.htm", m.dir + "p3.htm", m.dir + "p4.htm"}));
    EXPECT_EQ(m.urls(), (QStringList{pageUrl(1), pageUrl(3), pageUrl(4)}));

    FormM->LB_files->setCurrentRow(1);
    // The one scripted answer refuses the first confirmation. The second confirmation, with no
    // answer left, deletes p3.htm, as the check after it shows.
    m.web.ws.dialogs.answers = {false};
    triggerAction(FormM, "DeleteTaskFileClick");
    EXPECT_NE(m.read("p3.htm"), "missing");
    triggerAction(FormM, "DeleteTaskFileClick");
    EXPECT_EQ(m.web.ws.dialogs.confirmations, (QStringList{"Delete file?", "Delete file?"}));
    EXPECT_EQ(m.read("p3.htm"), "missing");
    // The list is prepared anew: the page only taken off the queue comes back.
    EXPECT_EQ(m.queue(), (QStringList{m.dir + "p1.htm", m.dir + "p2.htm", m.dir + "p4.htm"}));
    EXPECT_EQ(FormM->LB_files->currentRow(), 0);

    // Clicking row 2 of the file list selects row 2 of the address list.
    QTest::mouseClick(FormM->LB_files->viewport(), Qt::LeftButton, {}, FormM->LB_files->visualItemRect(FormM->LB_files->item(2)).center());
    EXPECT_EQ(FormM->LB_URLs->currentRow(), 2);
    triggerAction(FormM, "ShowKategoryFormClick");
    EXPECT_EQ(FormDiziv->CurrentNodeFile, m.dir + "p4.htm");
    EXPECT_EQ(FormDiziv->CurrentNodeName, QStringLiteral("p4"));
    EXPECT_TRUE(FormHTMLKategory->isVisible());
    FormHTMLKategory->LoadHTMLList();
    EXPECT_EQ(listTexts(FormHTMLKategory->ListKategory).size(), 2);

    // Another project's paths are no queue of this one.
    FormDiziv->Dir_prog();
    EXPECT_TRUE(m.queue().isEmpty());
}

// p1 is put back by hand as row 0 while slot 1 loads it. Deleting it stops slot 1 once, and the
// late page does not recreate the file.
TEST(DownloadManager, deletingThePageASlotLoadsStopsThatSlot) {
    Manager m(2);
    m.prepare();
    triggerAction(FormM, "StartDownloadClick");
    m.web.ws.program.write("P/p3.htm", downloadPage("http://h.example/p3.html"));
    // The loading page is queued again only by hand: put it back as the selected entry.
    FormM->LB_files->insertItem(0, m.dir + "p1.htm");
    FormM->LB_URLs->insertItem(0, pageUrl(1));
    FormM->LB_files->setCurrentRow(0);
    triggerAction(FormM, "DeleteTaskFileClick");
    EXPECT_EQ(m.slot(1)->stops, 1);
    m.slot(1)->serve("<p>late");
    EXPECT_EQ(m.read("p1.htm"), "missing");
}

TEST(DownloadManager, showPutsOneSlotsBrowserInView) {
    Manager m(3);
    m.prepare();
    FormM->show();
    triggerAction(FormM, "StartDownloadClick");
    QTest::mouseClick(FormM->findChild<QPushButton*>("ButtonShow2"), Qt::LeftButton);
    // The title names the shown slot and its address, and only that slot's browser is visible.
    EXPECT_EQ(FormM->windowTitle(), "#2 " + pageUrl(2));
    EXPECT_TRUE(m.slot(2)->isVisible());
    EXPECT_FALSE(m.slot(1)->isVisible());
    EXPECT_FALSE(m.slot(3)->isVisible());
    EXPECT_EQ(m.slot(1)->popupMenu(), nullptr);
}

// The end timer runs every 60000 ms and is cut to 10 ms here, so the wait finishes in at most 5 s.
// Once the queue is empty after the last merge, the window hides, the timer stops and the tree
// lists p1 exactly once.
TEST(DownloadManager, endTimerRebuildsTheTreeOnceTheQueueIsEmptyAndCloses) {
    Manager m(1, {{"Menue", "Menue\r\n\tNote\r\n"}});
    FormDiziv->show();
    m.prepare();
    FormM->show();
    triggerAction(FormM, "StartDownloadClick");
    EXPECT_EQ(FormM->Timer1->interval(), 60000);
    FormM->Timer1->setInterval(10);
    m.slot(1)->serve("<p>one");
    ASSERT_TRUE(QTest::qWaitFor([] { return !FormM->isVisible(); }, 5000));
    EXPECT_FALSE(FormM->Timer1->isActive());
    QStringList texts;
    for (const QTreeWidgetItem* node : FormDiziv->Tree1->preorder()) texts.append(node->text(0));
    EXPECT_EQ(texts.count("p1"), 1);
}

// Closing the manager hides the category window but lets slot 1 keep loading. Its page still
// merges, which removes the DownloadPage flag.
TEST(DownloadManager, closingTheWindowClosesTheCategoryWindowAndLeavesLoadingPages) {
    Manager m(1);
    m.prepare();
    FormM->show();
    triggerAction(FormM, "StartDownloadClick");
    FormHTMLKategory->show();
    FormM->close();
    EXPECT_FALSE(FormHTMLKategory->isVisible());
    // The slot still loads while the window is hidden, and merges when its page comes.
    m.slot(1)->serve("<p>one");
    EXPECT_FALSE(m.read("p1.htm").contains("DownloadPage"));
}
