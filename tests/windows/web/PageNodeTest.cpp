/*
 * Tests clicking a tree node and turning paths into browser URLs. Clicking a page node shows its
 * page in the web panel, preferring the .html file over the .htm file. Before the view switches,
 * header edits pending for the previous node are written into that node's .htm file. A node
 * without a page hides the panel and leaves the browser on its last page. browserUrl turns local
 * paths into file URLs and keeps web addresses as they are.
 */
#include "WebWindows.h"

#include "platform/Browser.h"

#include <gtest/gtest.h>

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
    // The added UserDescription header lands in the .htm file, after the existing header line,
    // while the shown .html file is untouched.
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
    // '#' and '?' in a local path stay part of the file name rather than becoming a fragment or a
    // query.
    EXPECT_EQ(browserUrl("/p/a#b?.html").toLocalFile(), QStringLiteral("/p/a#b?.html"));
    EXPECT_EQ(browserUrl("http://example.org/a?b"), QUrl("http://example.org/a?b"));
    // A file URL given as text becomes the same URL as its local path.
    EXPECT_EQ(browserUrl("file:///p/a.html"), QUrl::fromLocalFile("/p/a.html"));
}
