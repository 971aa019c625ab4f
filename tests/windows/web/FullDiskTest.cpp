// The web windows' writers on a really full disk (the project folder a small tmpfs of the
// test's own), through the windows' own controls: the page's category lines, the stop list,
// the search phrases and a downloaded page's merge. Every file stays exactly as it was and the
// message names the system's reason.

#include "WebWindows.h"
#include "support/ScriptedBrowser.h"
#include "support/SmallFileSystem.h"
#include "windows/web/U_manager.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray pageOfSize(qsizetype size) {
    QByteArray page = "<!-- TreeKategory=\"Menue/\"-->\r\n<html>\r\n";
    while (page.size() < size) page += "<p>a paragraph of the saved page</p>\r\n";
    return page + "</html>\r\n";
}

struct Row {
    const char* name;
    QMap<QString, QByteArray> files;
    // Runs the command as the user does; the disk is full by then.
    std::function<void(WebWindows&)> command;
};

}  // namespace

TEST(FullDisk, webWindowsKeepTheOldFilesAndSayWhy) {
    const QByteArray download = "<!-- DownloadPage=\"True\"-->\r\n<!-- DownloadURL=\"http://h.example/p1.html\" -->\r\n";
    const std::vector<Row> rows = {
        {"category lines of a small page", {{"Page.html", pageOfSize(41)}},
         [](WebWindows& web) {
             web.click("Page");
             triggerAction(FormHTMLKategory, "AddUserKeywordsClick");
             web.click("Other");
         }},
        {"category lines of a 16 KB page", {{"Page.html", pageOfSize(16 * 1024)}},
         [](WebWindows& web) {
             web.click("Page");
             triggerAction(FormHTMLKategory, "AddUserKeywordsClick");
             web.click("Other");
         }},
        {"category lines of a large page", {{"Page.html", pageOfSize(600 * 1024)}},
         [](WebWindows& web) {
             web.click("Page");
             triggerAction(FormHTMLKategory, "AddUserKeywordsClick");
             web.click("Other");
         }},
        {"stop list", {{"StopList", "http://a/\r\n"}},
         [](WebWindows&) {
             FormStopList->show();
             FormStopList->MemoStop->moveCursor(QTextCursor::End);
             typeText(FormStopList->MemoStop, "\nhttp://b/");
             QTest::mouseClick(FormStopList->MemoStop->viewport(), Qt::LeftButton);
         }},
        {"search phrases", {{"keywords", "one\r\ntwo\r\n"}},
         [](WebWindows&) {
             Form_keys->show();
             typeText(Form_keys->Edit1, "дом сад");
             QTest::keyClick(Form_keys->Edit1, Qt::Key_Return);
         }},
        {"downloaded page", {{"p1.htm", download}},
         [](WebWindows& web) {
             web.windows.create(FormM);
             triggerAction(FormM, "B_PrepareClick");
             triggerAction(FormM, "StartDownloadClick");
             static_cast<ScriptedBrowser*>(FormM->slotBrowser(1))->serve("<html>\r\n<p>served</p>\r\n");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedBrowsers browsers;
        WebWindows web;
        textfiles::createFolder(web.ws.program.file("P"));
        const SmallFileSystem disk(4 << 20, web.ws.program.file("P").toStdString());
        if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
        QMap<QString, QByteArray> files = row.files;
        files.insert("Menue", "Menue\r\n\tPage\r\n\tOther\r\n");
        web.project(files);
        web.open();
        FormDiziv->show();
        FormHTMLKategory->show();
        textfiles::createFolder(web.ws.program.file("P/temp"));
        const auto before = web.ws.program.snapshot();
        ASSERT_TRUE(disk.fill());
        row.command(web);
        auto after = web.ws.program.snapshot();
        after.remove("P/.filler");
        EXPECT_EQ(after, before);
        ASSERT_FALSE(web.ws.dialogs.messages.isEmpty());
        for (const QString& message : web.ws.dialogs.messages)
            EXPECT_TRUE(message.endsWith(": No space left on device")) << message.toStdString();
        // The windows write what they hold once they end; the disk is still full then.
        web.ws.dialogs.messages.clear();
    }
}

// A queued page that cannot be deleted stays, in the folder and in the queue, and the message
// names it and the system's reason.
TEST(FullDisk, aDownloadPageThatCannotBeDeletedStaysAndIsNamed) {
    ScriptedBrowsers browsers;
    WebWindows web;
    const QString dir = web.project({{"Menue", "Menue\r\n\tNote\r\n"},
                                     {"p1.htm", "<!-- DownloadPage=\"True\"-->\r\n<!-- DownloadURL=\"http://h.example/p1.html\" -->\r\n"}});
    web.open();
    web.windows.create(FormM);
    triggerAction(FormM, "B_PrepareClick");
    ASSERT_EQ(listTexts(FormM->LB_files), QStringList{dir + "p1.htm"});
    const ImmutableFile stuck(dir + "p1.htm");
    if (!stuck.held()) GTEST_SKIP() << "the file system does not keep files immutable here";
    FormM->LB_files->setCurrentRow(0);
    triggerAction(FormM, "DeleteTaskFileClick");
    EXPECT_EQ(web.ws.dialogs.messages, QStringList{QStringLiteral("Could not delete \"%1\": Operation not permitted").arg(dir + "p1.htm")});
    EXPECT_TRUE(web.read("p1.htm"));
    EXPECT_EQ(listTexts(FormM->LB_files), QStringList{dir + "p1.htm"});
}
