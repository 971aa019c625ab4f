/*
 * Checks three things about the stop-list window. Text typed in its box is written to the
 * project's StopList file only at the next click in the box or when the window closes. The box
 * reloads from whichever project the main window points at. MakeStopRecord toggles a tree node's
 * mark and adds or removes that node's address in the same list that the box shows.
 */
#include "WebWindows.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(StopListWindow, typingIsWrittenAtTheNextClickOrCloseAndAClickAloneWritesNothing) {
    WebWindows web;
    // The project's StopList file ends each line with CR LF, but the box shows the list without
    // the trailing line end.
    web.project({{"Menue", "A\r\n"}, {"StopList", "http://a/\r\n"}});
    web.open();
    FormStopList->show();
    QPlainTextEdit* memo = FormStopList->MemoStop;
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("http://a/"));

    // The snapshot covers every program file, so a click with nothing typed must change no file at
    // all.
    const auto before = web.ws.program.snapshot();
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    EXPECT_EQ(web.ws.program.snapshot(), before);

    memo->moveCursor(QTextCursor::End);
    // Typing alone leaves the file as it was. The following click writes it, with the non-ASCII
    // letter stored as the single byte the expectation shows and a CR LF added after the last
    // line.
    typeText(memo, "\nhttp://б/");
    EXPECT_EQ(web.read("StopList"), QByteArray("http://a/\r\n"));
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    EXPECT_EQ(web.read("StopList"), QByteArray("http://a/\r\nhttp://\xE1/\r\n"));

    // A trailing blank is kept as typed; closing the window is enough to write it.
    typeText(memo, " ");
    FormStopList->close();
    EXPECT_EQ(web.read("StopList"), QByteArray("http://a/\r\nhttp://\xE1/ \r\n"));
}

TEST(StopListWindow, followsTheProjectOfTheMainWindow) {
    WebWindows web;
    web.project({{"Menue", "A\r\n"}, {"StopList", "http://a/\r\n"}});
    // Q is a second project that has a Menue but no StopList.
    web.ws.program.write("Q/Menue", "B\r\n");
    web.open();
    FormStopList->show();
    typeText(FormStopList->MemoStop, "x");
    FormStopList->hide();
    // The project changes while the window is hidden. On the next show the box reloads from Q,
    // which has no list, so it is empty.
    FormDiziv->ProjectDir = web.ws.program.file("Q/");
    FormStopList->show();
    EXPECT_EQ(FormStopList->MemoStop->toPlainText(), QString());
    // The pending edit went to the project it was made in.
    EXPECT_EQ(web.read("StopList"), QByteArray("xhttp://a/\r\n"));
    EXPECT_FALSE(web.ws.program.read("Q/StopList").has_value());
}

TEST(StopListWindow, stopRecordTogglesTheMarkAndEditsTheSharedList) {
    WebWindows web;
    web.project({{"Menue", "Menue\r\n\tPage\r\n\tOther\r\n"},
                 {"StopList", "http://b/\r\n"},
                 {"Page.htm", "<!-- urlfordownload=\"http://a/\" -->\r\n<p>\r\n"}});
    web.open();
    web.click("Page");
    QTreeWidgetItem* page = FormDiziv->Tree1->currentItem();
    // The selected node's page names its address in a urlfordownload comment, and insert puts that
    // address at the front of the list and updates the box too.
    FormDiziv->MakeStopRecord("insert");
    EXPECT_EQ(TreeControl::imageIndex(page), 15);
    EXPECT_EQ(TreeControl::selectedIndex(page), 35);
    EXPECT_EQ(web.read("StopList"), QByteArray("http://a/\r\nhttp://b/\r\n"));
    EXPECT_EQ(FormStopList->MemoStop->toPlainText(), QStringLiteral("http://a/\nhttp://b/"));

    // A second insert turns the mark back off and adds no duplicate; only "dellete" takes the
    // address out.
    FormDiziv->MakeStopRecord("insert");
    EXPECT_EQ(TreeControl::imageIndex(page), 0);
    EXPECT_EQ(web.read("StopList"), QByteArray("http://a/\r\nhttp://b/\r\n"));
    FormDiziv->MakeStopRecord("dellete");
    EXPECT_EQ(web.read("StopList"), QByteArray("http://b/\r\n"));

    // A node without a page stands for itself.
    web.click("Other");
    // Other has no Page file, so its own text is inserted.
    FormDiziv->MakeStopRecord("insert");
    EXPECT_EQ(web.read("StopList"), QByteArray("Other\r\nhttp://b/\r\n"));
}
