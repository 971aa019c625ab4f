// The browser calls on the web engine, over a local page.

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
    std::optional<T> got;
    ask([&got](const T& value) { got = value; });
    if (!QTest::qWaitFor([&got] { return got.has_value(); }, 10000)) return std::nullopt;
    return got;
}

}  // namespace

TEST(WebEngineBrowser, answersAboutItsPageAndShowsOnlyTheProgramsMenu) {
    TestFolder folder;
    folder.write("page.html", "<html><body><p>Intro text</p>\n<a href=\"a.html\">First</a> <a name=\"n\">anchor</a>\n"
                              "<a href=\"http://other.example/b\">Second</a>\n<iframe src=\"frame.html\"></iframe></body></html>\n");
    folder.write("frame.html", "<p>frame</p>");
    QWidget window;
    window.resize(400, 300);
    auto* browser = new WebEngineBrowser(&window);
    browser->resize(400, 300);
    QList<NavigationResult> completions;
    browser->onCompleted([&completions](const NavigationResult& result) { completions.append(result); });
    window.show();
    browser->navigate(folder.file("page.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, 20000));
    QTest::qWait(300);
    ASSERT_EQ(completions.size(), 1);
    EXPECT_TRUE(completions[0].ok);
    EXPECT_EQ(completions[0].finalUrl, QUrl::fromLocalFile(folder.file("page.html")));

    EXPECT_EQ(answer<QStringList>([&](auto done) { browser->links(done); }),
              (QStringList{QUrl::fromLocalFile(folder.file("a.html")).toString(), "http://other.example/b"}));
    const QList<BrowserElement> links = {{"A", "First", QUrl::fromLocalFile(folder.file("a.html")).toString()},
                                         {"A", "anchor", ""},
                                         {"A", "Second", "http://other.example/b"}};
    EXPECT_EQ(answer<QList<BrowserElement>>([&](auto done) { browser->elements("A", done); }), links);
    browser->setElementText("A", 1, "anchor N1");
    EXPECT_EQ(answer<QList<BrowserElement>>([&](auto done) { browser->elements("A", done); })->at(1).text, QStringLiteral("anchor N1"));
    EXPECT_EQ(answer<QString>([&](auto done) { browser->selectedText(done); }), QString());
    browser->triggerPageAction(QWebEnginePage::SelectAll);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer<QString>([&](auto done) { browser->selectedText(done); })->contains("Intro text"); }, 5000));

    // A right click reaches the program's menu, never the page.
    QMenu menu;
    menu.addAction("Command");
    browser->setPopupMenu(&menu);
    QWidget* surface = browser->focusProxy();
    ASSERT_TRUE(surface);
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }, 2000));
    menu.hide();
    browser->setPopupMenu(nullptr);
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(20, 20));
    QTest::qWait(300);
    EXPECT_FALSE(menu.isVisible());
}

TEST(WebEngineBrowser, savedSourceIsTheFileAsItWasAndTooLargeIsRefused) {
    TestFolder folder;
    const QByteArray page = "<html><body>\r\n<p>\xcf\xf0\xe8\xe2\xe5\xf2  spaces   kept</p>\r\n</body></html>\r\n";
    folder.write("page.html", page);
    auto browser = std::make_unique<WebEngineBrowser>(nullptr);
    bool completed = false;
    browser->onCompleted([&completed](const NavigationResult&) { completed = true; });
    browser->navigate(folder.file("page.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }, 20000));
    const std::optional<SavedSource> saved = answer<SavedSource>([&](auto done) { browser->saveSource(folder.file("source"), 1000, done); });
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->result, SavedSource::Saved);
    EXPECT_EQ(folder.read("source"), page);
    EXPECT_FALSE(saved->charset.isEmpty());
    const std::optional<SavedSource> large = answer<SavedSource>([&](auto done) { browser->saveSource(folder.file("large"), 10, done); });
    ASSERT_TRUE(large);
    EXPECT_EQ(large->result, SavedSource::TooLarge);
    EXPECT_EQ(folder.read("large"), std::nullopt);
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
