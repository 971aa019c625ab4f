// The web panel's page commands on the page it shows.

#include "WebWindows.h"
#include "support/ScriptedBrowser.h"
#include "windows/web/U_manager.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// A page with a keyword header, then a body whose paragraph holds a non-ASCII word followed by "
// one". The cut tests select from that paragraph.
const QByteArray kPage = "<!-- UserKeywords=\" \" -->\r\n<html><body>\r\n<p>\xD1\xE0\xE9\xF2 one</p>\r\n</body></html>";

// Fixture for the web panel. The tree file puts the Сайт page and Other under Web. The main window
// is shown and the Сайт node clicked, so its page is current before any command runs.
struct Panel {
    ScriptedBrowsers browsers;
    WebWindows web;
    explicit Panel(QMap<QString, QByteArray> files) {
        files.insert("Menue", "Menue\r\n\tWeb\r\n\t\t\xD1\xE0\xE9\xF2\r\n\t\tOther\r\n");
        web.project(files);
        web.open();
        FormDiziv->show();
        web.click("Сайт");
    }
    ScriptedBrowser* panel() const { return static_cast<ScriptedBrowser*>(FormDiziv->WB1); }
    // The messages shown by dialogs so far, in order.
    const QStringList& messages() const { return web.ws.dialogs.messages; }
    QString file(const QString& name) const { return web.ws.program.file("P/" + name); }
    // Runs a main-window action by name, the same way a menu or button would.
    void run(const char* command) const { triggerAction(FormDiziv, command); }
};

}  // namespace

TEST(PagePanel, cutAndUndoBringTheBytesBackOnlyOntoTheirOwnPage) {
    Panel p({{"Сайт.htm", kPage},
             {"Other.htm", "<p>other\r\n"},
             {"d.htm", "<!-- DownloadPage=\"True\"-->\r\n<!-- DownloadURL=\"http://h/\" -->\r\n"}});
    EXPECT_FALSE(FormDiziv->ButtonReturn1->isVisible());
    p.panel()->selection = "one";
    p.run("ButtonDelSelection1Click");
    // The cut drops every byte from the start of the file up to where the selection begins and
    // ends the rest with CRLF. The keyword header goes with it, which is why the category list is
    // empty afterwards.
    EXPECT_EQ(p.web.read("Сайт.htm"), QByteArray("one</p>\r\n</body></html>\r\n"));
    EXPECT_TRUE(FormDiziv->ButtonReturn1->isVisible());
    EXPECT_EQ(p.panel()->navigations.last(), p.file("Сайт.htm"));
    EXPECT_EQ(FormHTMLKategory->ListKategory->count(), 0);

    // The download manager's "Show kategory form" makes its page current; the panel's page
    // is still the one the commands act on.
    p.web.windows.create(FormM);
    FormM->B_PrepareClick();
    FormM->LB_files->setCurrentRow(0);
    // The manager's command makes d.htm the current node file. Undo must still restore the page
    // the cut was made on, not the current one.
    triggerAction(FormM, "ShowKategoryFormClick");
    ASSERT_EQ(FormDiziv->CurrentNodeFile, p.file("d.htm"));
    p.run("ButtonReturn1Click");
    EXPECT_EQ(p.web.read("Сайт.htm"), kPage);
    EXPECT_EQ(p.web.read("d.htm"), QByteArray("<!-- DownloadPage=\"True\"-->\r\n<!-- DownloadURL=\"http://h/\" -->\r\n"));

    // Another page hides the entry, and its undo leaves it alone.
    p.run("ButtonDelSelection1Click");
    p.web.click("Other");
    EXPECT_FALSE(FormDiziv->ButtonReturn1->isVisible());
    p.run("ButtonReturn1Click");
    EXPECT_EQ(p.web.read("Other.htm"), QByteArray("<p>other\r\n"));
    EXPECT_TRUE(p.messages().isEmpty()) << p.messages().join('|').toStdString();
}

TEST(PagePanel, cutFindsCyrillicTextOfADownloadedUtf8Page) {
    const QByteArray page = "<!-- DownloadURL=\"http://h/\" -->\r\n<html><head><meta charset=\"utf-8\"></head>\r\n<p>" +
                            QStringLiteral("Текст на русском").toUtf8() + "</p>\r\n";
    Panel p({{"Сайт.htm", page}});
    p.panel()->selection = QStringLiteral("русском");
    // The selection is searched for in the file's UTF-8 bytes. The kept text begins on the line
    // that holds the selection, and the meta charset line stays at the top of what remains.
    p.run("ButtonDelSelection1Click");
    EXPECT_TRUE(p.messages().isEmpty()) << p.messages().join('|').toStdString();
    EXPECT_EQ(p.web.read("Сайт.htm"), QStringLiteral("<meta charset=\"utf-8\">\r\nрусском</p>\r\n").toUtf8());
    p.run("ButtonReturn1Click");
    // Undo restores the exact original bytes, header line included.
    EXPECT_EQ(p.web.read("Сайт.htm"), page);
}

TEST(PagePanel, cutTellsWhenThereIsNothingToCutAndLeavesThePage) {
    struct Case {
        QString selection;
        QString message;
    };
    const Case cases[] = {
        {"", "Please select text."},
        {"two", "Do not find selection. Please select text befor you want delete tags"},
        {"One", "Do not find selection. Please select text befor you want delete tags"},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case keeps the messages of one case out of the next.
        Panel p({{"Сайт.htm", kPage}});
        p.panel()->selection = c.selection;
        p.run("ButtonDelSelection1Click");
        EXPECT_EQ(p.messages(), QStringList{c.message}) << c.selection.toStdString();
        EXPECT_EQ(p.web.read("Сайт.htm"), kPage);
        EXPECT_FALSE(FormDiziv->ButtonReturn1->isVisible());
    }
    // The first line is searched too.
    Panel p({{"Сайт.htm", "<p>a b c"}});
    p.panel()->selection = "b";
    p.run("ButtonDelSelection1Click");
    // The page has no line break, yet "b" is still found; the kept text gets CRLF appended.
    EXPECT_EQ(p.web.read("Сайт.htm"), QByteArray("b c\r\n"));
}

TEST(PagePanel, deleteStyleAndScriptsBreaksKeywordsUndoablyAndAlwaysReloads) {
    const QByteArray page = "<p onclick=onclick()>\n<script>x</script>";
    Panel p({{"Сайт.htm", page}, {"Other.htm", "<p>plain\r\n"}});
    const qsizetype before = p.panel()->navigations.size();
    FormDiziv->DeleteStyleHTML->click();
    // A '#' after the first letter breaks each event attribute and script tag. LF line ends come
    // out as CRLF, and the page is reloaded once.
    EXPECT_EQ(p.web.read("Сайт.htm"), QByteArray("<p o#nclick=o#nclick()>\r\n<s#cript>x</s#cript>\r\n"));
    EXPECT_EQ(p.panel()->navigations.size(), before + 1);
    EXPECT_TRUE(FormDiziv->ButtonReturn1->isVisible());
    p.run("ButtonReturn1Click");
    EXPECT_EQ(p.web.read("Сайт.htm"), page);

    p.web.click("Other");
    const auto files = p.web.ws.program.snapshot();
    // Other.htm has nothing to break, so no file changes, and its page is still the last one
    // navigated to.
    p.run("DeleteStyleHTMLClick");
    EXPECT_EQ(p.web.ws.program.snapshot(), files);
    EXPECT_EQ(p.panel()->navigations.last(), p.file("Other.htm"));
}

TEST(PagePanel, downloadSelectedUrlMakesAWaitingChildNodeForTheOneLinkShowingIt) {
    Panel p({{"Сайт.htm", kPage}});
    p.panel()->elementList = {{"A", "News", "http://h.example/news/today"},
                              {"A", "Old News", "http://h.example/old"},
                              {"A", "Home", "http://h.example/"}};
    QTreeWidgetItem* site = FormDiziv->Tree1->currentItem();

    p.panel()->selection = " News ";
    p.run("DownloadselectedURL1Click");
    // The selection is trimmed to "News", which both the first and the second link contain. Each
    // match gets N1 or N2 appended to its text, and no node is made.
    EXPECT_EQ(p.panel()->textsSet, (QList<std::tuple<QString, qsizetype, QString>>{{"A", 0, "NewsN1"}, {"A", 1, "Old NewsN2"}}));
    EXPECT_EQ(p.messages(), QStringList{"Find more then one selecrion."});
    EXPECT_EQ(site->childCount(), 0);

    // The drawn number becomes part of the new node's name.
    Form_keys->randomNumber = [] { return 77u; };
    p.panel()->selection = "Home";
    p.run("DownloadselectedURL1Click");
    ASSERT_EQ(site->childCount(), 1);
    const QTreeWidgetItem* node = site->child(0);
    EXPECT_EQ(node->text(0), QStringLiteral("p___h_example__77"));
    EXPECT_EQ(TreeControl::imageIndex(node), 19);
    EXPECT_EQ(TreeControl::selectedIndex(node), 39);
    EXPECT_EQ(p.web.read(node->text(0) + ".htm"),
              QByteArray("<!-- DownloadPage=\"True\"-->\r\n<!-- SearchWords=\"url:http://h.example/\"-->\r\n"
                         "<!-- DownloadURL=\"http://h.example/\" -->\r\n"));
    // The link is also added to the search phrase list with a "url:" prefix.
    EXPECT_EQ(listTexts(Form_keys->ListBox1).last(), QStringLiteral("url:http://h.example/"));
    // Like every command that adds a node, it is in the tree file at once.
    EXPECT_EQ(p.web.read("Menue"), QByteArray("Menue\r\n\tWeb\r\n\t\t\xD1\xE0\xE9\xF2\r\n\t\t\tp___h_example__77\r\n\t\tOther\r\n"));

    // A page for this URL already exists, so a second run adds no node and says so.
    p.run("DownloadselectedURL1Click");
    EXPECT_EQ(site->childCount(), 1);
    EXPECT_EQ(p.messages().last(), QStringLiteral("File whth this URL olready exists"));

    struct Case {
        QString selection;
        QString message;
    };
    // A selection of spaces trims to nothing. "news" differs from "News" in case, so it matches no
    // link.
    for (const Case& c : {Case{"  ", "Please select text."}, Case{"news", "Please select URL again."}}) {
        p.panel()->selection = c.selection;
        p.run("DownloadselectedURL1Click");
        EXPECT_EQ(p.messages().last(), c.message);
    }
    EXPECT_EQ(site->childCount(), 1);
}

TEST(PagePanel, downloadSelectedUrlWithoutADocumentSaysSo) {
    ScriptedBrowsers browsers;
    WebWindows web;
    web.project({{"Menue", "Menue\r\n"}});
    web.open();
    // With no project page open, the command stops at a message.
    triggerAction(FormDiziv, "DownloadselectedURL1Click");
    EXPECT_EQ(web.ws.dialogs.messages, QStringList{"The is no document"});
}

TEST(PagePanel, treePathEntryWritesTheNodesPlace) {
    Panel p({{"Сайт.htm", "<p>\r\n"}});
    p.run("LoadTreeKategory");
    // The TreeKategory header holds the node's parents from the root, each followed by '/', and
    // goes in as the page's first line.
    EXPECT_EQ(p.web.read("Сайт.htm"), QByteArray("<!-- TreeKategory=\"Menue/Web/\"-->\r\n<p>\r\n"));
}

TEST(PagePanel, rightClickOnThePagePopsTheMenuAndOnASlotNothing) {
    WebWindows web;
    web.project({{"Menue", "Menue\r\n\t\xD1\xE0\xE9\xF2\r\n"}, {"Сайт.htm", "<p>\r\n"}});
    web.open();
    web.windows.create(FormM);
    FormDiziv->show();
    web.click("Сайт");
    QWidget* view = FormDiziv->WB1->view();
    QTest::mouseClick(view, Qt::RightButton, {}, view->rect().center());
    EXPECT_EQ(QApplication::activePopupWidget(), FormDiziv->Popup_internet);
    FormDiziv->Popup_internet->close();

    FormM->show();
    // A right click in a manager slot browser pops no menu, unlike the panel's own view.
    QWidget* slot = FormM->slotBrowser(1)->view();
    QTest::mouseClick(slot, Qt::RightButton, {}, slot->rect().center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
