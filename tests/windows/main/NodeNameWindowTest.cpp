// Node names through the main window's own controls: the rename panel, "Add node", the tree
// rebuild, with the editor docked as the program makes it and each note read back as shown.

#include "Workspace.h"

#include "components/LgRichEd.h"
#include "support/StandardErrorCapture.h"
#include "textfiles/Cp1251.h"
#include "windows/editor/REMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>


namespace {

QByteArray cp1251(const QString& text) { return textfiles::encodeCp1251(text); }

// The main window on project "P/" holding the tree and files given, shown, with its editor.
struct Project {
    using Files = QMap<QString, QByteArray>;

    explicit Project(const QString& tree, const QMap<QString, QByteArray>& files) {
        QMap<QString, QByteArray> all = files;
        all.insert("Menue", cp1251(tree));
        dir = ws.project(all);
        static_cast<void>(openWithEditor(ws, main, editor));
        main->Tree1->expandAll();
    }
    ~Project() { closeWithEditor(main, editor); }
    QTreeWidgetItem* node(int index) const { return main->Tree1->nodeByAbsoluteIndex(index); }
    void click(int index) { clickNode(*main, index); }
    // "Edit node" on the tool bar, the name typed into the panel key by key, and Enter.
    void rename(const QString& name) {
        main->findChild<QAction*>("Edit_node")->trigger();
        main->wrd->selectAll();
        typeInto(main->wrd, name);
        QTest::keyClick(main->wrd, Qt::Key_Return);
    }
    static void typeInto(QWidget* widget, const QString& text) {
        for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QString shownText() const { return editor->Editor->Lines.Text().trimmed(); }
    Files files() const {
        Files all = ws.program.snapshot();
        for (const char* scratch : {"P/menue_undo", "P/menue_undo.txt", "P/Menue_ind"}) all.remove(scratch);
        return all;
    }

    Workspace ws;
    RecordingLauncher launcher;
    QString dir;
    std::unique_ptr<TFormDiziv> main;
    std::unique_ptr<TFormEdit> editor;
};

const QString kTooLong = QStringLiteral("The name is too long: this folder's file system takes file names of at most");

}  // namespace

// A name of 245 letters once passed and its note could then never be saved: refused now,
// by rename and by add, naming the limit; the longest name taken is saved and read back.
TEST(NodeNameWindow, aNameTooLongForItsNotesIsRefusedAndTheLongestTakenKeepsItsNote) {
    Project p("Note\r\nOther\r\n", {{"Note.rtf", "{\\rtf1\\ansi Short name\\par}"}});
    p.click(0);
    ASSERT_EQ(p.shownText(), "Short name");
    const auto before = p.files();

    p.rename(QString(245, 'n'));
    ASSERT_EQ(p.ws.dialogs.messages.size(), 1);
    EXPECT_TRUE(p.ws.dialogs.messages[0].startsWith(kTooLong)) << p.ws.dialogs.messages[0].toStdString();
    EXPECT_TRUE(p.ws.dialogs.messages[0].contains("at most 255 bytes")) << p.ws.dialogs.messages[0].toStdString();
    EXPECT_TRUE(p.main->Panel1->isVisible());
    QTest::keyClick(p.main->wrd, Qt::Key_Escape);
    EXPECT_EQ(nodeTexts(p.main->Tree1), QStringList({"Note", "Other"}));
    EXPECT_EQ(p.files(), before);

    p.main->Tree1->setCurrentItem(p.node(1));
    p.ws.dialogs.answers = {true};
    QTest::keyClick(p.main->Tree1, Qt::Key_Insert);
    Project::typeInto(p.main->wrd, QString(123, QChar(u'ж')));
    QTest::keyClick(p.main->wrd, Qt::Key_Return);
    ASSERT_EQ(p.ws.dialogs.messages.size(), 2);
    EXPECT_TRUE(p.ws.dialogs.messages[1].startsWith(kTooLong));
    QTest::keyClick(p.main->wrd, Qt::Key_Escape);
    EXPECT_EQ(nodeTexts(p.main->Tree1), QStringList({"Note", "Other"})) << "the node left unnamed goes";
    EXPECT_EQ(p.files(), before);

    // The longest name taken: the note moves with it, is changed, saved and shown again.
    const QString longest(226, 'n');
    p.click(0);
    p.rename(longest);
    EXPECT_EQ(p.ws.dialogs.messages.size(), 2);
    EXPECT_EQ(p.shownText(), "Short name");
    Project::typeInto(p.editor->Editor, QStringLiteral("Kept "));
    ASSERT_EQ(p.editor->StatusPanelText(1), "Modified");
    p.click(1);
    EXPECT_EQ(p.ws.dialogs.messages.size(), 2) << p.ws.dialogs.messages.join('|').toStdString();
    EXPECT_TRUE(p.ws.program.read("P/" + longest + ".rtf").value_or("").contains("Kept "));
    p.click(0);
    EXPECT_TRUE(p.shownText().contains("Kept ")) << p.shownText().toStdString();
    EXPECT_EQ(p.editor->EditFileName(), p.dir + longest + ".rtf");
}

// "Budget" once became "Budget 100%" and showed an empty note while Budget.rtf stayed in no node.
TEST(NodeNameWindow, aPercentAddedToANoteNameIsRefusedAndTheNoteStaysShown) {
    Project p("Budget\r\nOther\r\n", {{"Budget.rtf", "{\\rtf1\\ansi Sum: 100\\par}"}});
    p.click(0);
    ASSERT_EQ(p.shownText(), "Sum: 100");
    const auto before = p.files();
    p.rename("Budget 100%");
    ASSERT_EQ(p.ws.dialogs.messages.size(), 1);
    EXPECT_TRUE(p.ws.dialogs.messages[0].startsWith("\"%\" marks a description node")) << p.ws.dialogs.messages[0].toStdString();
    EXPECT_TRUE(p.ws.dialogs.messages[0].contains(p.dir + "Budget.rtf"));
    QTest::keyClick(p.main->wrd, Qt::Key_Escape);
    EXPECT_EQ(nodeTexts(p.main->Tree1), QStringList({"Budget", "Other"}));
    EXPECT_EQ(p.files(), before);
    p.click(1);
    p.click(0);
    EXPECT_EQ(p.main->CurrentNodeFile, p.dir + "Budget.rtf");
    EXPECT_EQ(p.shownText(), "Sum: 100");
}

// Two nodes of one name share Ideas.rtf: the one renamed takes a copy, the other keeps the file.
TEST(NodeNameWindow, renamingOneOfTwoSameNamedNodesLeavesBothNotesShown) {
    Project p("Work\r\n\tIdeas\r\nHome\r\n\tIdeas\r\n", {{"Ideas.rtf", "{\\rtf1\\ansi Shared ideas\\par}"}});
    p.click(1);
    ASSERT_EQ(p.shownText(), "Shared ideas");
    p.rename("Work ideas");
    EXPECT_TRUE(p.ws.dialogs.messages.isEmpty()) << p.ws.dialogs.messages.join('|').toStdString();
    EXPECT_EQ(p.ws.program.read("P/Menue"), QByteArray("Work\r\n\tWork ideas\r\nHome\r\n\tIdeas\r\n"));
    EXPECT_EQ(p.main->CurrentNodeFile, p.dir + "Work ideas.rtf");
    EXPECT_EQ(p.shownText(), "Shared ideas");
    p.click(3);
    EXPECT_EQ(p.main->CurrentNodeFile, p.dir + "Ideas.rtf");
    EXPECT_EQ(p.shownText(), "Shared ideas");
}

// A node with Both.rtf and Both.txt shows the .txt: a rename takes both, so the node shows the
// same text after it and no left-over file blocks the old name.
TEST(NodeNameWindow, aNodeWithARichAndAPlainFileIsRenamedWhole) {
    Project p("Both\r\nOther\r\n", {{"Both.rtf", "{\\rtf1\\ansi Older rich text\\par}"}, {"Both.txt", "Newer plain text\r\n"}});
    p.click(0);
    ASSERT_EQ(p.shownText(), "Newer plain text");
    p.rename("Renamed");
    EXPECT_TRUE(p.ws.dialogs.messages.isEmpty()) << p.ws.dialogs.messages.join('|').toStdString();
    EXPECT_EQ(p.ws.program.read("P/Renamed.txt"), QByteArray("Newer plain text\r\n"));
    EXPECT_EQ(p.ws.program.read("P/Renamed.rtf"), QByteArray("{\\rtf1\\ansi Older rich text\\par}"));
    EXPECT_FALSE(textfiles::fileExists(p.dir + "Both.txt"));
    EXPECT_FALSE(textfiles::fileExists(p.dir + "Both.rtf"));
    EXPECT_EQ(p.shownText(), "Newer plain text");
    // The old name is free for a new node.
    p.main->Tree1->setCurrentItem(p.node(1));
    p.ws.dialogs.answers = {true};
    QTest::keyClick(p.main->Tree1, Qt::Key_Insert);
    Project::typeInto(p.main->wrd, "Both");
    QTest::keyClick(p.main->wrd, Qt::Key_Return);
    EXPECT_TRUE(p.ws.dialogs.messages.isEmpty()) << p.ws.dialogs.messages.join('|').toStdString();
    EXPECT_EQ(nodeTexts(p.main->Tree1), QStringList({"Renamed", "Other", ".Both"}));
}

// Files whose names the tree cannot hold once split it, made levels or nodes without a file:
// the rebuild leaves them out and names them, in a message when the user asked, on standard
// error when another program asked through the settings.
TEST(NodeNameWindow, theRebuildLeavesOutOddFileNamesAndNamesThem) {
    const QStringList odd = {"Line1\nNote.rtf", " Note.rtf", "\tDeep.rtf", "café.rtf"};
    QMap<QString, QByteArray> files = {{"Note.rtf", "{\\rtf1\\ansi The note\\par}"}};
    for (const QString& name : odd) files.insert(name, "{\\rtf1 odd}");
    Project p("Menue\r\n\tNote\r\n", files);
    const QStringList tree = nodeTexts(p.main->Tree1);
    const QByteArray treeFile = *p.ws.program.read("P/Menue");
    const QStringList named = {"\"Line1<line break>Note.rtf\"", "\" Note.rtf\"", "\"<TAB>Deep.rtf\"", "\"café.rtf\""};

    QToolBar* bar = p.main->StandardToolBar;
    QTest::mouseClick(bar->widgetForAction(p.main->findChild<QAction*>("Tree_prog")), Qt::LeftButton);
    EXPECT_EQ(nodeTexts(p.main->Tree1), tree);
    EXPECT_EQ(p.ws.program.read("P/Menue"), treeFile);
    ASSERT_EQ(p.ws.dialogs.messages.size(), 1);
    for (const QString& name : named) EXPECT_TRUE(p.ws.dialogs.messages[0].contains(name)) << name.toStdString();
    p.click(1);
    EXPECT_EQ(p.shownText(), "The note");

    StandardErrorCapture error;
    Registry::writeInteger("Redraw", 1);
    p.main->TimerTreeTimer();
    const QString written = error.text();
    EXPECT_EQ(p.ws.dialogs.messages.size(), 1) << "nobody asked through the window";
    for (const QString& name : named) EXPECT_TRUE(written.contains(name)) << written.toStdString();
    EXPECT_EQ(Registry::readInteger("Redraw", 0), 0);
    EXPECT_EQ(nodeTexts(p.main->Tree1), tree);
    EXPECT_EQ(p.ws.program.read("P/Menue"), treeFile);
}
