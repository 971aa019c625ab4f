/*
 * Checks the tree rebuild (Tree_prog), which adds note and page files found in the project folder
 * as nodes under the first node, and the timer poll (TimerTreeTimer), which rebuilds when another
 * program sets a request in the settings file. In the usual case the rebuilt tree is saved to the
 * tree and icon files. In read-only mode only the window shows the new nodes.
 */
#include "Workspace.h"

#include "workspace/NodeFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTimer>

TEST(Rebuild, newFilesBecomeFirstChildrenOfTheFirstNode) {
    Workspace ws;
    // Of these files only a, b, c and d become new nodes, as the expected tree shows: a's two
    // files give one node, Other already has a node, and e.shtm, the HidePage page, notes.TXT and
    // the folder named folder.rtf are left out.
    ws.project({{"Menue", "Menue\r\n\tc % about c\r\nOther\r\n"},
                {"a.rtf", "r"}, {"a.txt", "t"}, {"b.html", "<html>"}, {"c.rtf", "r"}, {"d.htm", "<html>"},
                {"e.shtm", "x"}, {"Other.rtf", "r"},
                {"hidden.htm", "<!DOCTYPE html>\r\n<!-- HidePage=\"True\"-->\r\n<html>\r\n"}, {"notes.TXT", "t"}});
    textfiles::createFolder(ws.program.file("P/folder.rtf"));
    auto window = ws.open();
    window->Tree_prog();
    // Listing order a, b, c, d: the one found last stands on top.
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"Menue", ".d", ".c", ".b", ".a", ".c % about c", "Other"}));
    // The existing "c % about c" line does not stop a separate "c" node from being added.
    EXPECT_EQ(ws.program.read("P/Menue"), QByteArray("Menue\r\n\td\r\n\tc\r\n\tb\r\n\ta\r\n\tc % about c\r\nOther\r\n"));
    EXPECT_EQ(ws.program.read("P/Menue_ind"), QByteArray("0\r\n14\r\n14\r\n14\r\n14\r\n0\r\n0\r\n"));
    EXPECT_EQ(TreeControl::selectedIndex(window->Tree1->nodeByAbsoluteIndex(1)), 34);
    EXPECT_EQ(ws.program.read("P/CurrentMenue"), QByteArray("Menue\r\n"));
    // A window setting that is written at shut-down is already in the settings file after the
    // rebuild.
    EXPECT_TRUE(Registry::readString("formDiziv_width", "").toInt() > 0) << "the rebuild saves as at shut-down";

    window->Tree_prog();
    // The second rebuild finds every file already has a node, so the tree keeps its seven nodes.
    EXPECT_EQ(window->Tree1->count(), 7) << "a second rebuild adds nothing";
}

TEST(Rebuild, inReadOnlyModeOnlyTheScreenChanges) {
    Workspace ws;
    ws.program.write("RunFromHere", "");
    ws.program.write("Menue", "Menue\r\n\tx\r\n");
    ws.program.write("new.rtf", "r");
    const auto before = ws.program.snapshot();
    auto window = ws.open();
    window->Tree_prog();
    // The new file is listed first among the children, ahead of the existing "x".
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"Menue", ".new", ".x"}));
    // The "RunFromHere" file makes this read-only mode: the tree, icon and settings files in the
    // program folder keep their bytes.
    EXPECT_EQ(ws.program.snapshot(), before);
}

// Another program asks for a rebuild through the settings file; the poll sees it at once.
TEST(Rebuild, redrawRequestIsServedOnceAndReset) {
    Workspace ws;
    ws.project({{"Menue", "Menue\r\n\tx\r\n"}, {"new.rtf", "r"}});
    auto window = ws.open();
    window->TimerTreeTimer();
    // Called by hand, with no request set, the poll leaves the tree untouched even though
    // "new.rtf" is waiting.
    EXPECT_EQ(window->Tree1->count(), 2) << "no request, no rebuild";

    QProcess other;
    // A separate shell process appends the request to the settings file, so the poll must reread
    // the file and cannot rely on a value held in memory.
    other.start("/bin/sh", {"-c", QStringLiteral("printf '[Ledgrove]\\nRedraw=1\\n' >> '%1'").arg(Registry::fileName())});
    ASSERT_TRUE(other.waitForFinished());
    window->TimerTreeTimer();
    EXPECT_EQ(nodeTexts(window->Tree1), QStringList({"Menue", ".new", ".x"}));
    // After serving the request, the poll writes "0" back, so the next tick does not rebuild
    // again.
    EXPECT_EQ(Registry::readString("Redraw", ""), QStringLiteral("0"));

    Registry::writeString("Redraw", "2");
    window->TimerTreeTimer();
    // A value other than "1" is not served and is left as it is, and the timer keeps running with
    // its 60-second interval.
    EXPECT_EQ(Registry::readString("Redraw", ""), QStringLiteral("2"));
    EXPECT_EQ(window->TimerTree->interval(), 60000);
    EXPECT_TRUE(window->TimerTree->isActive());
}
