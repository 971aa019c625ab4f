// The web windows a command calls up come to the front, also when they stood open behind the
// main window.

#include "WebWindows.h"
#include "support/ScriptedBrowser.h"
#include "windows/web/U_Internet.h"
#include "windows/web/U_manager.h"
#include "windows/web/UnitFiltr.h"
#include "windows/web/UnitHTML.h"

#include <QTest>

TEST(WindowsToFront, aCommandBringsItsOpenWindowToTheFront) {
    ScriptedBrowsers browsers;
    WebWindows web;
    web.project({{"Menue", "Menue\r\n\tPage\r\n"}, {"Page.htm", "<p>page\r\n"}});
    web.open();
    web.windows.create(FormM);
    web.windows.create(FormI);
    web.windows.create(FormFiltr);
    web.windows.create(FormHTML);
    FormDiziv->show();
    web.click("Page");
    struct Case {
        const char* command;
        QWidget* window;
    };
    const Case cases[] = {
        {"Downloadmanager1Click", FormM},      {"Showdownloadmanager1Click", FormM}, {"DownloadAllurls1Click", FormI},
        {"ButtonStopListClick", FormStopList}, {"SearchWordsform1Click", Form_keys}, {"HTMLmaker", FormHTML},
        {"Filrtreebykategory1Click", FormFiltr},
    };
    // Each window is first shown behind an active main window, so the check afterwards shows that
    // the command brought it forward.
    for (const Case& c : cases) {
        c.window->show();
        QApplication::setActiveWindow(FormDiziv);
        ASSERT_NE(QApplication::activeWindow(), c.window) << c.command;
        triggerAction(FormDiziv, c.command);
        // Delivers the activation events before the active window is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), c.window) << c.command;
        // Hidden again, so the next case starts with only its own window shown behind the main
        // one.
        c.window->hide();
    }
}
