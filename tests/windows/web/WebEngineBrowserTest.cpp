// The browser calls on the web engine, over a local page.

#include "LoopbackServer.h"
#include "support/TestFolders.h"
#include "webengine/WebEngineBrowser.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Waits for a browser's answer.
template <typename T, typename Ask>
std::optional<T> answer(Ask ask) {
    // The answer stays empty until the browser calls back. qWaitFor keeps the event loop running
    // for up to 10 s, and the helper returns nullopt on timeout, so a missing answer fails the
    // comparison instead of hanging the test.
    std::optional<T> got;
    ask([&got](const T& value) { got = value; });
    if (!QTest::qWaitFor([&got] { return got.has_value(); }, 10000)) return std::nullopt;
    return got;
}

}  // namespace

TEST(WebEngineBrowser, answersAboutItsPageAndShowsOnlyTheProgramsMenu) {
    TestFolder folder;
    // The page has two hrefs, a name-only anchor and an iframe. Only the two hrefs count as links,
    // the relative one made absolute against the page's file URL.
    folder.write("page.html", "<html><body><p>Intro text</p>\n<a href=\"a.html\">First</a> <a name=\"n\">anchor</a>\n"
                              "<a href=\"http://other.example/b\">Second</a>\n<iframe src=\"frame.html\"></iframe></body></html>\n");
    folder.write("frame.html", "<p>frame</p>");
    QWidget window;
    window.resize(400, 300);
    // The window owns the browser and deletes it at the end of the test.
    auto* browser = new WebEngineBrowser(&window);
    browser->resize(400, 300);
    QList<NavigationResult> completions;
    browser->onCompleted([&completions](const NavigationResult& result) { completions.append(result); });
    window.show();
    browser->navigate(folder.file("page.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, 20000));
    // The extra 300 ms lets a second completion arrive, for example one from the iframe's load;
    // the test expects exactly one.
    QTest::qWait(300);
    ASSERT_EQ(completions.size(), 1);
    EXPECT_TRUE(completions[0].ok);
    EXPECT_EQ(completions[0].finalUrl, QUrl::fromLocalFile(folder.file("page.html")));

    EXPECT_EQ(answer<QStringList>([&](auto done) { browser->links(done); }),
              (QStringList{QUrl::fromLocalFile(folder.file("a.html")).toString(), "http://other.example/b"}));
    // elements lists every anchor in document order, giving the name-only anchor an empty address.
    const QList<BrowserElement> links = {{"A", "First", QUrl::fromLocalFile(folder.file("a.html")).toString()},
                                         {"A", "anchor", ""},
                                         {"A", "Second", "http://other.example/b"}};
    EXPECT_EQ(answer<QList<BrowserElement>>([&](auto done) { browser->elements("A", done); }), links);
    // Index 1 is the second anchor, counted as in the elements list.
    browser->setElementText("A", 1, "anchor N1");
    EXPECT_EQ(answer<QList<BrowserElement>>([&](auto done) { browser->elements("A", done); })->at(1).text, QStringLiteral("anchor N1"));
    // An empty string, not a missing answer, stands for no selection.
    EXPECT_EQ(answer<QString>([&](auto done) { browser->selectedText(done); }), QString());
    browser->triggerPageAction(QWebEnginePage::SelectAll);
    // The page action takes effect asynchronously, so the selection is polled until it holds the
    // paragraph's text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer<QString>([&](auto done) { browser->selectedText(done); })->contains("Intro text"); }, 5000));

    // A right click reaches the program's menu, never the page.
    QMenu menu;
    menu.addAction("Command");
    browser->setPopupMenu(&menu);
    // focusProxy is the widget that takes mouse input for the rendered page, so the clicks go
    // there rather than to the browser widget.
    QWidget* surface = browser->focusProxy();
    ASSERT_TRUE(surface);
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }, 2000));
    menu.hide();
    // With the menu removed, the same right click must leave it hidden.
    browser->setPopupMenu(nullptr);
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(20, 20));
    QTest::qWait(300);
    EXPECT_FALSE(menu.isVisible());
}

TEST(WebEngineBrowser, aFetchedPageIsAskedForOnceAndKeptAsServedAndShown) {
    useWebEngineBrowsers();
    LoopbackServer server;
    TestFolder folder;
    // Bytes no decoding keeps: windows-1251 letters, runs of blanks, CR LF; a page too large to
    // show from a data address comes from the program's own address instead.
    const QByteArray small = "<html><body>\r\n<p>\xcf\xf0\xe8\xe2\xe5\xf2  spaces   kept</p>\r\n</body></html>\r\n";
    QByteArray large = "<html><body>\r\n";
    while (large.size() < 3 * 1024 * 1024) large += "<p>\xcf\xf0\xe8\xe2\xe5\xf2 a line of a large page</p>\r\n";
    server.page("small.html", small);
    server.page("large.html", large);
    struct Case {
        const char* name;
        QString path;
        QByteArray page;
        QString charset;
    };
    // With vary=1 the server adds a line "<p>answer N</p>" that changes with each request. A
    // second request would therefore show up as a view that differs from the saved bytes.
    const Case cases[] = {
        {"small", "/page/small.html?vary=1&charset=windows-1251", small, "windows-1251"},
        {"large", "/page/large.html?vary=1&charset=windows-1251", large, "windows-1251"},
        // With no charset named, the engine tells windows-1251 from the letters, as it does
        // for a page it loads itself.
        {"no charset served", "/page/small.html?vary=1", small, "windows-1251"},
    };
    for (const Case& c : cases) {
        auto browser = std::make_unique<WebEngineBrowser>(nullptr);
        QList<NavigationResult> completions;
        browser->onCompleted([&completions](const NavigationResult& result) { completions.append(result); });
        // A limit of 100 MiB is far above the 3 MiB page, so every case may be kept.
        browser->fetch(server.url(c.path), 100 * 1024 * 1024);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, 30000)) << c.name;
        EXPECT_TRUE(completions[0].ok) << c.name;
        EXPECT_EQ(completions[0].httpStatus, 200) << c.name;
        EXPECT_EQ(completions[0].finalUrl, QUrl(server.url(c.path))) << c.name;
        // saveSource writes the bytes as fetched and reports the charset the engine settled on.
        const std::optional<SavedSource> saved = answer<SavedSource>([&](auto done) { browser->saveSource(folder.file("source"), done); });
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ(saved->result, SavedSource::Saved) << c.name;
        EXPECT_EQ(saved->charset, c.charset) << c.name;
        const QByteArray kept = folder.read("source").value_or("");
        ASSERT_TRUE(kept.startsWith(c.page)) << c.name;
        // The view shows the answer that was kept, and the server was asked once.
        const QString answerLine = QString::fromLatin1(kept.mid(c.page.size())).trimmed();
        EXPECT_TRUE(answerLine.startsWith("<p>answer ")) << c.name;
        const std::optional<QList<BrowserElement>> shown = answer<QList<BrowserElement>>([&](auto done) { browser->elements("P", done); });
        ASSERT_TRUE(shown && !shown->isEmpty()) << c.name;
        // The last paragraph shown must match the saved answer line, so the view rendered the same
        // response rather than fetching its own.
        EXPECT_EQ("<p>" + shown->last().text + "</p>", answerLine) << c.name;
        // The wait gives a late second request or a second completion time to arrive before the
        // counts are checked.
        QTest::qWait(300);
        EXPECT_EQ(server.requests().count(c.path), 1) << c.name;
        EXPECT_EQ(completions.size(), 1) << c.name;
    }

    // Too large to keep: refused, and nothing written. A page navigate showed is not kept.
    auto browser = std::make_unique<WebEngineBrowser>(nullptr);
    bool completed = false;
    browser->onCompleted([&completed](const NavigationResult&) { completed = true; });
    // A 10-byte limit is smaller than the page. The fetch still completes, but saveSource then
    // refuses to write.
    browser->fetch(server.url("/page/small.html"), 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }, 20000));
    const std::optional<SavedSource> refused = answer<SavedSource>([&](auto done) { browser->saveSource(folder.file("large"), done); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result, SavedSource::TooLarge);
    EXPECT_EQ(folder.read("large"), std::nullopt);
    folder.write("page.html", small);
    completed = false;
    // A page loaded by navigate has no fetched bytes to keep, so saving fails and writes no file.
    browser->navigate(folder.file("page.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }, 20000));
    const std::optional<SavedSource> shown = answer<SavedSource>([&](auto done) { browser->saveSource(folder.file("shown"), done); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->result, SavedSource::Failed);
    EXPECT_EQ(folder.read("shown"), std::nullopt);
}

TEST(WebEngineBrowser, crashedRendererIsAFailedCompletion) {
    auto browser = std::make_unique<WebEngineBrowser>(nullptr);
    QList<NavigationResult> completions;
    browser->onCompleted([&completions](const NavigationResult& result) { completions.append(result); });
    bool crashed = false;
    QObject::connect(browser->page(), &QWebEnginePage::renderProcessTerminated, [&crashed] { crashed = true; });
    browser->navigate("chrome://crash");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, 20000));
    EXPECT_TRUE(crashed);
    EXPECT_FALSE(completions[0].ok);
}
