// The link window against a loopback HTTP server, with the web engine's browsers: the links
// it lists, the pages it writes and the download manager fetching them.

#include "LoopbackServer.h"
#include "WebWindows.h"
#include "pages/LinkHarvest.h"
#include "webengine/WebEngineBrowser.h"
#include "windows/web/U_Internet.h"
#include "windows/web/U_manager.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

// Milliseconds allowed for the link list to fill and for the manager to fetch the pages; both
// waits poll and return as soon as their condition holds.
constexpr int kPageTimeout = 30000;

}  // namespace

TEST(WebEngineHarvest, listsThePagesLinksAsPythonReadsThemAndTheManagerFetchesThePagesWritten) {
    LoopbackServer server;
    // The page collects link cases: a duplicate, a single-quoted root-relative href, a dot segment
    // with a query, a mailto address, an anchor without href, an area in a map, a link under the
    // stop-list prefix, an absolute link with a fragment, padded blanks and an uppercase tag with
    // a bare query.
    const QByteArray page = "<html><body>\n"
                            "<a href=\"b.html\">b</a> <a href='/page/c.html'>c</a> <a href=\"sub/../d.html?x=1\">d</a>\n"
                            "<a href=\"b.html\">b again</a> <a href=\"mailto:me@example.org\">mail</a> <a name=\"n\">none</a>\n"
                            "<map name=\"m\"><area href=\"e.html\" alt=\"e\"></map> <a href=\"ads/x.html\">ad</a>\n"
                            "<a href=\"" + server.url("/page/f.html#top").toLatin1() + "\">f</a>\n"
                            "<a href=\"  g.html  \">g</a> <A HREF=\"?q=1\">q</A>\n"
                            "</body></html>\n";
    server.page("index.html", page);
    for (const char* name : {"b.html", "c.html", "d.html", "e.html", "f.html", "g.html"})
        server.page(name, QByteArray("<p>") + name + "\r\n");
    const QString pageUrl = server.url("/page/index.html");
    // With the empty entry, the StopList file written below is the prefix line followed by an
    // empty line.
    const QStringList stopLines = {server.url("/page/ads/"), ""};

    int code = 0;
    // The script reads the server's copy of the page with the page address as its base. Its
    // output, filtered by the same harvestLinks call with the stop list, is what the window must
    // list.
    const QString python = QString::fromUtf8(runShell("python3 " LEDGROVE_SOURCE_DIR "/tests/windows/web/page_links.py '" +
                                                      server.folder.file("pages/index.html") + "' '" + pageUrl + "'", &code));
    ASSERT_EQ(code, 0);
    const QStringList expected = webpages::harvestLinks(python.split('\n', Qt::SkipEmptyParts), stopLines);
    // Seven is the number of distinct pages the manager later asks the server for: b, c, d with
    // its query, e, f, g and the index with ?q=1.
    ASSERT_EQ(expected.size(), 7) << expected.join('|').toStdString();

    useWebEngineBrowsers();
    {
        WebWindows web;
        const QString dir = web.project({{"Menue", "Menue\r\n"}, {"StopList", (stopLines.join("\r\n") + "\r\n").toLatin1()}});
        web.open();
        web.windows.create(FormI);
        web.windows.create(FormM);
        quint32 next = 1;
        // A counter replaces the window's random source, so the values it draws are 1, 2, 3 … on
        // every run.
        FormI->randomNumber = [&next] { return next++; };
        FormI->show();
        FormI->EditURL->setText(pageUrl);
        triggerAction(FormI, "ButtonLoadLinksClick");
        // Links load asynchronously; the comparison waits until the list box has rows.
        ASSERT_TRUE(QTest::qWaitFor([] { return FormI->LB_url->count() > 0; }, kPageTimeout));
        EXPECT_EQ(listTexts(FormI->LB_url), expected);

        triggerAction(FormI, "MakeFilesClick");
        const auto written = web.ws.program.snapshot();
        // Only files under P/ ending in .htm count as pages written; one is expected per listed
        // link.
        const QStringList pages = written.keys().filter(QRegularExpression("^P/.*\\.htm$"));
        EXPECT_EQ(pages.size(), expected.size()) << written.keys().join('|').toStdString();
        // A second run must leave the program folder exactly as the first left it and must raise
        // no message.
        triggerAction(FormI, "MakeFilesClick");
        EXPECT_EQ(web.ws.program.snapshot(), written);
        EXPECT_TRUE(web.ws.dialogs.messages.isEmpty()) << web.ws.dialogs.messages.join('|').toStdString();

        ASSERT_TRUE(FormM->isVisible());
        triggerAction(FormM, "B_PrepareClick");
        ASSERT_EQ(listTexts(FormM->LB_URLs).size(), expected.size());
        triggerAction(FormM, "StartDownloadClick");
        // A written page still containing "DownloadPage" counts as not yet fetched; the wait ends
        // when no .htm file in the project folder does.
        const auto fetched = [&] {
            for (const QString& name : textfiles::listFolder(dir))
                if (name.endsWith(".htm") && web.read(name).value_or("").contains("DownloadPage")) return false;
            return true;
        };
        ASSERT_TRUE(QTest::qWaitFor(fetched, kPageTimeout)) << server.requests().join('|').toStdString();
        QStringList asked = server.requests();
        // The sorted rest must be the links as resolved: sub/../d.html?x=1 becomes
        // /page/d.html?x=1, f.html#top loses its fragment, and ?q=1 lands on /page/index.html?q=1.
        asked.removeAll("/page/index.html");
        asked.sort();
        EXPECT_EQ(asked, (QStringList{"/page/b.html", "/page/c.html", "/page/d.html?x=1", "/page/e.html", "/page/f.html",
                                      "/page/g.html", "/page/index.html?q=1"}));
        FormM->close();
    }
    // The browser factory is reset only after the block above has destroyed the windows.
    setBrowserFactory(nullptr);
}
