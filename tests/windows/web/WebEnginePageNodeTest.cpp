/*
 * Clicks a tree node whose page file carries a script that tries to read a sibling file with a
 * synchronous XMLHttpRequest. It checks that the web panel loads the page by its local file
 * address in the program's P/ folder, and that the title stays as the markup sets it.
 */
#include "WebWindows.h"

#include "webengine/WebEngineBrowser.h"

#include <QSignalSpy>
#include <QWebEngineView>
#include <gtest/gtest.h>

TEST(WebEngine, pageNodeClickLoadsTheHtmlFileAndItsScriptNeverRuns) {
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
        // The first web engine load can be slow, so a minute is allowed; the first argument of
        // loadFinished must report success.
        ASSERT_TRUE(loaded.wait(60000));
        EXPECT_TRUE(loaded.first().first().toBool());
        EXPECT_EQ(view->url(), QUrl::fromLocalFile(project.web.ws.program.file("P/Сайт.html")));
        // The script would have named the title after what it read.
        EXPECT_EQ(view->title(), QStringLiteral("start"));
    }
    setBrowserFactory(nullptr);
}
