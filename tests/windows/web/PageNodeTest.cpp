#include "WebWindows.h"

#include "webengine/WebEngineBrowser.h"

#include <QAction>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void clickNode(const QString& text) {
    TreeControl* tree = FormDiziv->Tree1;
    for (QTreeWidgetItem* node : tree->preorder()) {
        if (node->text(0) != text) continue;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        return;
    }
    ADD_FAILURE() << "no node " << text.toStdString();
}

struct PageProject {
    WebWindows web;
    explicit PageProject(const QMap<QString, QByteArray>& pages) {
        QMap<QString, QByteArray> files = pages;
        files.insert("Menue", "Menue\r\n\t\xD1\xE0\xE9\xF2\r\n\tB\r\n\tNote\r\n");
        web.project(files);
        web.open();
        FormDiziv->show();
        FormDiziv->Tree1->expandAll();
    }
};

}  // namespace

TEST(PageNode, clickShowsTheHtmlFileAndSavesThePreviousHeaderEditsFirst) {
    PageProject project({{"Сайт.htm", "<!-- UserKeywords=\" \" -->\r\n<p>htm\r\n"},
                         {"Сайт.html", "<p>html\r\n"},
                         {"B.htm", "<p>b\r\n"},
                         {"Note.txt", "text\r\n"}});
    WebWindows& web = project.web;
    clickNode("Сайт");
    EXPECT_EQ(FormDiziv->WB1->url(), QUrl::fromLocalFile(web.ws.program.file("P/Сайт.html")));
    EXPECT_TRUE(FormDiziv->PanelWeb->isVisible());
    EXPECT_FALSE(FormDiziv->PanelEditor->isVisible());
    ASSERT_EQ(FormHTMLKategory->ListKategory->count(), 1);

    triggerAction(FormHTMLKategory, "AddUserDescriptionClick");
    clickNode("B");
    EXPECT_EQ(FormDiziv->WB1->url(), QUrl::fromLocalFile(web.ws.program.file("P/B.htm")));
    EXPECT_EQ(web.read("Сайт.htm"), QByteArray("<!-- UserKeywords=\" \" -->\r\n<!-- UserDescription=\" \" -->\r\n<p>htm\r\n"));
    EXPECT_EQ(web.read("Сайт.html"), QByteArray("<p>html\r\n"));

    // "Re read page" marks the page shown for download again.
    FormDiziv->ButtonReReadFileClick();
    EXPECT_EQ(web.read("B.htm"), QByteArray("<!-- DownloadPage=\"True\"-->\r\n<p>b\r\n"));

    clickNode("Note");
    EXPECT_FALSE(FormDiziv->PanelWeb->isVisible());
    EXPECT_EQ(FormDiziv->WB1->url(), QUrl::fromLocalFile(web.ws.program.file("P/B.htm")));
}

TEST(PageNode, browserTargetsAreFileUrlsOrAddresses) {
    EXPECT_EQ(browserUrl("/p/Сайт 1.html"), QUrl::fromLocalFile("/p/Сайт 1.html"));
    EXPECT_EQ(browserUrl("/p/a#b?.html").toLocalFile(), QStringLiteral("/p/a#b?.html"));
    EXPECT_EQ(browserUrl("http://example.org/a?b"), QUrl("http://example.org/a?b"));
    EXPECT_EQ(browserUrl("file:///p/a.html"), QUrl::fromLocalFile("/p/a.html"));
}

TEST(WebEngine, pageNodeClickLoadsTheHtmlFileAndItsScriptCannotReadOtherFiles) {
    useWebEngineBrowsers();
    const QByteArray page =
        "<!-- UserKeywords=\" \" -->\r\n<html><head><title>start</title><script>\r\n"
        "var x = new XMLHttpRequest();\r\n"
        "try { x.open('GET', 'secret.txt', false); x.send(); document.title = 'read:' + x.responseText; }\r\n"
        "catch (e) { document.title = 'blocked'; }\r\n"
        "</script></head><body>\xD1\xE0\xE9\xF2</body></html>\r\n";
    {
        PageProject project({{"Сайт.html", page}, {"secret.txt", "secret"}});
        auto* view = qobject_cast<QWebEngineView*>(FormDiziv->WB1->view());
        ASSERT_TRUE(view);
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        clickNode("Сайт");
        ASSERT_TRUE(loaded.wait(60000));
        EXPECT_TRUE(loaded.first().first().toBool());
        EXPECT_EQ(view->url(), QUrl::fromLocalFile(project.web.ws.program.file("P/Сайт.html")));
        EXPECT_EQ(view->title(), QStringLiteral("blocked"));
    }
    setBrowserFactory(nullptr);
}
