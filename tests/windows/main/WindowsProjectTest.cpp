// A project made on Windows: a windows-1251 tree with CR LF and TABs, and node files whose
// names and extensions are spelled in any case.

#include "Workspace.h"

#include "textfiles/Cp1251.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

// Builds one project on disk for each test. ws owns the temporary program folder, dir is the
// project path with a trailing slash as ws.project returns it, and launcher's opened list is
// checked after OpenExEditor.
struct WindowsProject {
    Workspace ws;
    QString dir;
    RecordingLauncher launcher;

    // False when the outside tools the fixture is made with are missing.
    bool make() {
        // Returns before anything is written, so the test skips instead of failing on a machine
        // without these tools.
        if (!haveProgram("iconv") || !haveProgram("cmp")) return false;
        // Extensions are upper case and text lines end in CR LF. The tree file is not in this map
        // because it is written below in windows-1251.
        dir = ws.project({{"CurrentMenue", "Menue\r\n"},
                          {"Menue_ind", "0\r\n14\r\n2\r\n3\r\n"},
                          {"StopList", "http://ads.\r\n"},
                          {QStringLiteral("Страница 1.HTM"), "<html><body>page</body></html>\r\n"},
                          {QStringLiteral("Первая заметка.RTF"), "{\\rtf1\\ansi note}"},
                          {"notes.TXT", "plain\r\n"}});
        // Node names differ in case from their files ("ПЕРВАЯ заметка" against "Первая
        // заметка.RTF", "Notes" against "notes.TXT"), so a node has to find its file whatever the
        // case of its name and extension.
        ws.program.write("menue.utf8", QStringLiteral("Проект\r\n\tСтраница 1\r\n\tПЕРВАЯ заметка\r\n\tNotes\r\n").toUtf8());
        int code = -1;
        // Converts the UTF-8 tree into the project's "Menue". The single quotes keep paths with
        // spaces whole, and make succeeds only when the exit code passed back is 0.
        runShell(QStringLiteral("iconv -f UTF-8 -t CP1251 '%1' > '%2'").arg(ws.program.file("menue.utf8"), dir + "Menue"), &code);
        return code == 0;
    }

    // Every file of the project is byte-identical with its copy in "before/".
    void expectUnchanged() {
        // Snapshot keys are paths relative to the program folder. Only "P/" keys are project
        // files, and mid(2) drops that prefix, so "P/Menue" is compared with "before/Menue".
        for (const QString& name : ws.program.snapshot().keys()) {
            if (!name.startsWith("P/")) continue;
            int code = -1;
            runShell(QStringLiteral("cmp '%1' '%2'").arg(ws.program.file(name), ws.program.file("before/" + name.mid(2))), &code);
            // cmp exits with 0 only for identical files, and the streamed name tells which file
            // changed.
            EXPECT_EQ(code, 0) << name.toStdString();
        }
    }
};

}  // namespace

TEST(WindowsProject, everyNodeFindsItsFileAndOpenAndCloseChangeNoByte) {
    WindowsProject p;
    if (!p.make()) GTEST_SKIP() << "iconv or cmp is not installed";
    int code = -1;
    // The copy is taken before the window opens, so anything written by opening, clicking,
    // rebuilding or closing counts as a change.
    runShell(QStringLiteral("cp -r '%1' '%2'").arg(p.dir, p.ws.program.file("before")), &code);
    ASSERT_EQ(code, 0);

    auto window = p.ws.open();
    ASSERT_EQ(nodeTexts(window->Tree1), QStringList({"Проект", ".Страница 1", ".ПЕРВАЯ заметка", ".Notes"}));
    struct Case {
        int index;
        QString file;
        bool page;
    };
    // index is the absolute node index, with the root at 0. page is true only for the HTM file.
    const Case cases[] = {{1, "Страница 1.HTM", true}, {2, "Первая заметка.RTF", false}, {3, "notes.TXT", false}};
    for (const Case& c : cases) {
        window->Tree1->setCurrentItem(window->Tree1->nodeByAbsoluteIndex(c.index));
        window->Tree1Click();
        EXPECT_EQ(window->CurrentNodeFile, p.dir + c.file) << c.index;
        EXPECT_EQ(window->n_i1->isEnabled(), c.page) << "Load all links follows the page";
        // All three nodes reach OpenExEditor, yet the expectation below lists only the HTM and the
        // RTF file.
        window->OpenExEditor();
    }
    EXPECT_EQ(p.launcher.opened, QStringList({p.dir + "Страница 1.HTM", p.dir + "Первая заметка.RTF"}));

    window->Tree_prog();
    EXPECT_EQ(window->Tree1->count(), 4) << "the rebuild finds every file's node";
    // The window is destroyed before comparing, so anything written while closing is caught too.
    window.reset();
    p.expectUnchanged();
}

TEST(WindowsProject, renameAndDeleteMoveAndRemoveTheRightFile) {
    WindowsProject p;
    if (!p.make()) GTEST_SKIP() << "iconv or cmp is not installed";
    auto window = p.ws.open();
    // Index 2 is the node "ПЕРВАЯ заметка", whose file is "Первая заметка.RTF".
    window->Tree1->setCurrentItem(window->Tree1->nodeByAbsoluteIndex(2));
    window->Edit_node();
    window->wrd->setText(QStringLiteral("Вторая заметка"));
    // The file takes the new node text but keeps its upper-case ".RTF" extension, and its content
    // moves unchanged.
    window->RenameFile();
    EXPECT_TRUE(p.ws.dialogs.messages.isEmpty()) << p.ws.dialogs.messages.join('|').toStdString();
    EXPECT_EQ(p.ws.program.read(QStringLiteral("P/Вторая заметка.RTF")), QByteArray("{\\rtf1\\ansi note}"));
    EXPECT_FALSE(textfiles::fileExists(p.dir + "Первая заметка.RTF"));
    EXPECT_EQ(window->CurrentNodeFile, p.dir + "Вторая заметка.RTF");

    window->Tree1->setCurrentItem(window->Tree1->nodeByAbsoluteIndex(3));
    // After the rename, index 3 is still the Notes node, so only notes.TXT may disappear.
    window->Dell_node();
    EXPECT_FALSE(textfiles::fileExists(p.dir + "notes.TXT"));
    EXPECT_TRUE(textfiles::fileExists(p.dir + "Страница 1.HTM"));
    // The tree is written back in windows-1251 with CR LF and TABs. The renamed node keeps its
    // typed spelling, and the deleted node is gone.
    EXPECT_EQ(p.ws.program.read("P/Menue"),
              textfiles::encodeCp1251(QStringLiteral("Проект\r\n\tСтраница 1\r\n\tВторая заметка\r\n")));
}
