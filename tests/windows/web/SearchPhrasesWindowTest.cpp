/*
 * Tests the search phrase window, Form_keys, which lists the lines of the keywords file. Pressing
 * Enter in the edit line adds a phrase, saves the file and rewrites UrlsForDownload with one query
 * per phrase for the chosen search engine. Moves and deletions stay in memory until a later save
 * or closing the window. Activation reads the file again only when it changed on disk and nothing
 * is unsaved. Making files writes one download page per phrase, draws a new name when one is
 * taken, and stops at a line that gives no name.
 */
#include "WebWindows.h"

#include "windows/web/U_manager.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs a Form_keys action by name.
void trigger(const char* name) { triggerAction(Form_keys, name); }

QStringList entries() { return listTexts(Form_keys->ListBox1); }

}  // namespace

TEST(SearchPhrasesWindow, editingCommandsKeepKeywordsAndQueryList) {
    WebWindows web;
    web.project({{"Menue", "A\r\n"}, {"keywords", "one\r\ntwo\r\n"}});
    web.open();
    Form_keys->show();
    EXPECT_EQ(entries(), (QStringList{"one", "two"}));
    EXPECT_EQ(Form_keys->EditS1->text(), QStringLiteral("http://www.google.com/search?q="));
    // Switches the query prefix from the default shown above to the Yandex one used in
    // UrlsForDownload.
    trigger("YandexClick");

    typeText(Form_keys->Edit1, "дом сад");
    QTest::keyClick(Form_keys->Edit1, Qt::Key_Return);
    // The keywords file holds the typed phrase in bytes that differ from its UTF-8 form. The query
    // percent-encodes those same bytes, with '+' for the space.
    EXPECT_EQ(web.read("keywords"), QByteArray("one\r\ntwo\r\n\xE4\xEE\xEC \xF1\xE0\xE4\r\n"));
    EXPECT_EQ(web.read("UrlsForDownload"),
              QByteArray("http://www.yandex.ru/yandsearch?text=one&stype=www&nl=0\r\n"
                         "http://www.yandex.ru/yandsearch?text=two&stype=www&nl=0\r\n"
                         "http://www.yandex.ru/yandsearch?text=%E4%EE%EC+%F1%E0%E4&stype=www&nl=0\r\n"));

    // Moves and the Delete key save nothing; "Insert line" keeps them and saves them with the
    // new line.
    Form_keys->ListBox1->setCurrentRow(2);
    trigger("MoveLineUpClick");
    EXPECT_EQ(entries(), (QStringList{"one", "дом сад", "two"}));
    QTest::keyClick(Form_keys->ListBox1, Qt::Key_Delete);
    EXPECT_EQ(entries(), (QStringList{"one", "two"}));
    EXPECT_EQ(web.read("keywords"), QByteArray("one\r\ntwo\r\n\xE4\xEE\xEC \xF1\xE0\xE4\r\n"));
    // Enter in the list copies the current row into the edit line, and InsertLine then adds that
    // text to the list.
    QTest::keyClick(Form_keys->ListBox1, Qt::Key_Return);
    EXPECT_EQ(Form_keys->Edit1->text(), QStringLiteral("two"));
    trigger("InsertLineClick");
    EXPECT_EQ(entries(), (QStringList{"one", "two", "two"}));

    Form_keys->ListBox1->setCurrentRow(0);
    trigger("EditLineClick");
    EXPECT_EQ(Form_keys->Edit1->text(), QStringLiteral("one"));
    // EditLine takes "one" out of the list into the edit line and saves the list, so the earlier
    // insert reaches the file too.
    EXPECT_EQ(web.read("keywords"), QByteArray("two\r\ntwo\r\n"));

    // The main window wrote the setting on when it was missing.
    ASSERT_TRUE(Form_keys->CheckBox1->isChecked());
    // Unchecking writes "0" to the ShowWordsForm setting at once.
    QTest::mouseClick(Form_keys->CheckBox1, Qt::LeftButton);
    EXPECT_EQ(Registry::readString("ShowWordsForm", ""), QStringLiteral("0"));
    RecordingLauncher launcher;
    trigger("OpenListClick");
    EXPECT_EQ(launcher.started, QStringList{"notepad.exe " + web.ws.program.file("P/keywords")});
}

TEST(SearchPhrasesWindow, movesAndDeletionsOutliveActivationsAndAChangeOnDiskUntilTheWindowCloses) {
    WebWindows web;
    web.project({{"Menue", "A\r\n"}, {"keywords", "one\r\ntwo\r\nthree\r\n"}});
    web.open();
    FormDiziv->show();
    Form_keys->show();
    activate(Form_keys);
    clickRow(Form_keys->ListBox1, 2);
    trigger("MoveLineUpClick");
    activate(FormDiziv);
    activate(Form_keys);
    EXPECT_EQ(entries(), (QStringList{"one", "three", "two"}));

    clickRow(Form_keys->ListBox1, 0);
    QTest::keyClick(Form_keys->ListBox1, Qt::Key_Delete);
    activate(FormDiziv);
    activate(Form_keys);
    EXPECT_EQ(entries(), (QStringList{"three", "two"}));

    // Changed elsewhere while the list holds unsaved edits: the window keeps what the user made.
    web.ws.program.write("P/keywords", "elsewhere\r\n");
    activate(FormDiziv);
    activate(Form_keys);
    EXPECT_EQ(entries(), (QStringList{"three", "two"}));
    // Closing writes the list the user made over the file's other contents.
    Form_keys->close();
    EXPECT_EQ(web.read("keywords"), QByteArray("three\r\ntwo\r\n"));
}

TEST(SearchPhrasesWindow, aChangeOnDiskShowsOnActivationWhenNothingIsUnsaved) {
    WebWindows web;
    web.project({{"Menue", "A\r\n"}, {"keywords", "one\r\ntwo\r\n"}});
    web.open();
    FormDiziv->show();
    Form_keys->show();
    activate(Form_keys);
    clickRow(Form_keys->ListBox1, 1);
    // Unchanged on disk, the list is not read again: the selection stays.
    activate(FormDiziv);
    activate(Form_keys);
    // The file is unchanged on disk, so activation leaves the list and its selection alone.
    EXPECT_EQ(Form_keys->ListBox1->currentRow(), 1);

    web.ws.program.write("P/keywords", "one\r\ntwo\r\n\xEA\xEE\xF2\r\n");
    activate(FormDiziv);
    activate(Form_keys);
    EXPECT_EQ(entries(), (QStringList{"one", "two", "кот"}));
    // A move put back by hand is no unsaved edit.
    clickRow(Form_keys->ListBox1, 1);
    trigger("MoveLineUpClick");
    // Up then down returns the saved order. That counts as no unsaved edit, so the next change on
    // disk replaces the list.
    trigger("MoveLineDownClick");
    web.ws.program.write("P/keywords", "four\r\n");
    activate(FormDiziv);
    activate(Form_keys);
    EXPECT_EQ(entries(), QStringList{"four"});
}

TEST(SearchPhrasesWindow, makeFilesWritesEachPageOnceDrawingNamesAgainAndStoppingAtAnEmptyName) {
    WebWindows web;
    web.project({{"Menue", "A\r\n"}, {"keywords", "\xE4\xEE\xEC\r\nurl:x\r\n\xEA\xEE\xF2\r\n"}, {"дом_1.htm", "<p>mine\r\n"}});
    web.open();
    WindowRegistry manager;
    manager.create(FormM);
    // Numbers run 1, 2, 3. A page named дом_1 already exists, so the first phrase draws again and
    // gets дом_2.
    Form_keys->randomNumber = [n = 0u]() mutable { return ++n; };
    Form_keys->show();
    trigger("GoogleClick");
    QTest::mouseClick(Form_keys->ButtonMakeFile, Qt::LeftButton);
    EXPECT_FALSE(Form_keys->isVisible());
    EXPECT_TRUE(FormM->isVisible());
    EXPECT_EQ(web.ws.dialogs.messages,
              QStringList{"The line \"url:x\" gives no page name: no page was made for it or for the lines after it."});
    // "url:x" gives an empty name, so the run stops there and the line after it gets no page.
    EXPECT_FALSE(textfiles::fileExists(web.ws.program.file("P/кот_3.htm")));
    EXPECT_EQ(Form_keys->NewPageName, QStringLiteral("дом_2"));
    EXPECT_EQ(web.read("дом_1.htm"), QByteArray("<p>mine\r\n"));
    EXPECT_EQ(web.read("дом_2.htm"), QByteArray("<!-- DownloadPage=\"True\"-->\r\n<!-- SearchWords=\"\xE4\xEE\xEC\"-->\r\n"
                                               "<!-- DownloadURL=\"http://www.google.com/search?q=%E4%EE%EC\" -->\r\n"));

    const auto before = web.ws.program.snapshot();
    FormM->DownloadDir = web.ws.program.file("elsewhere/");
    // A second run writes nothing and stops at the same line before it sets DownloadDir.
    trigger("Check_html_files");
    EXPECT_EQ(web.ws.program.snapshot(), before);
    EXPECT_EQ(FormM->DownloadDir, web.ws.program.file("elsewhere/")) << "the run ended before its end";
    EXPECT_TRUE(Form_keys->NewPageName.isEmpty());
    EXPECT_TRUE(Form_keys->Downloadmanager1->isEnabled());

    // The web panel's single link: the last entry only.
    Form_keys->ListBox1->addItem("url:http://a.ru/");
    // With LastLineOnly set, only the added last entry is turned into a page. Its number, 3, shows
    // that the second run drew none. This run reaches its end and points DownloadDir at the
    // project folder.
    Form_keys->LastLineOnly = true;
    Form_keys->Check_html_files();
    EXPECT_EQ(Form_keys->NewPageName, QStringLiteral("p___a_ru__3"));
    EXPECT_EQ(FormM->DownloadDir, web.ws.program.file("P/"));
}
