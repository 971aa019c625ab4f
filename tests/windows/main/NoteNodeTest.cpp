// Clicking note nodes: the editor docked in the main window loads each node's file and saves
// the text shown before, checked byte for byte on disk and by outside readers.

#include "Workspace.h"

#include "components/LgRichEd.h"
#include "platform/TerminationSignal.h"
#include "support/QtOutsideReaders.h"
#include "support/StandardErrorCapture.h"
#include "textfiles/Cp1251.h"
#include "windows/editor/REMain.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <QAction>
#include <QDir>
#include <QTextDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// Names of the two nodes in the default tree, at indexes 0 and 1; they are not ASCII, so the file
// names and the windows-1251 tree file carry letters beyond ASCII.
const QString kNote = QStringLiteral("Заметка");
const QString kOther = QStringLiteral("Другая");

// A main window on a project whose tree holds the given nodes, with the editor window docked
// as the program makes it.
struct NoteWorkspace {
    // Adds the tree file to the given files, lays them out, then opens the main window with the
    // editor docked; tree lists one node name per CRLF-ended line.
    explicit NoteWorkspace(const QMap<QString, QByteArray>& files, bool readOnly = false, const QString& tree = kNote + "\r\n" + kOther + "\r\n") {
        QMap<QString, QByteArray> withTree = files;
        // The tree text always replaces any "Menue" entry passed in files.
        withTree.insert("Menue", textfiles::encodeCp1251(tree));
        if (readOnly) {
            // Read-only case: the files go straight into the program folder beside the
            // "RunFromHere" marker, and dir is the program folder itself.
            ws.program.write("RunFromHere", "");
            for (auto it = withTree.begin(); it != withTree.end(); ++it) ws.program.write(it.key(), it.value());
            dir = ws.program.path();
        } else {
            dir = ws.project(withTree);
        }
        // The returned value is dropped; the tests use main and editor right after this call.
        static_cast<void>(openWithEditor(ws, main, editor));
    }
    // Members are destroyed after this body in reverse order, so the windows go before ws and the
    // folders it holds.
    ~NoteWorkspace() { closeWithEditor(main, editor); }

    // index counts nodes from the top of the whole tree, children included.
    void click(int index) { clickNode(*main, index); }
    // Sends one KeyPress per QChar straight to the edit control, with the character as the event's
    // text; no key release is sent and no focus is needed.
    void type(const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor->Editor, &press);
        }
    }
    // A file that cannot be read compares as "<missing>", so a missing file never passes for an
    // empty one.
    QByteArray file(const QString& name) const { return textfiles::readWholeFile(dir + name).value_or("<missing>"); }

    // Declared first so that it is destroyed last, after the windows that use its folders.
    Workspace ws;
    // Records the documents handed to outside programs; read back through wordProcessorDocuments.
    RecordingLauncher launcher;
    QString dir;
    std::unique_ptr<TFormDiziv> main;
    std::unique_ptr<TFormEdit> editor;
};

// unrtf writes letters outside ASCII as numeric character references.
QString withoutCharacterReferences(QString html) {
    // Matches decimal references only, such as "&#1078;"; hex forms like "&#x436;" stay as they
    // are.
    static const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
    // Searches again from the start after each replacement; each pass removes one reference, so
    // the loop ends once none is left.
    for (QRegularExpressionMatch match = reference.match(html); match.hasMatch(); match = reference.match(html))
        html.replace(match.capturedStart(), match.capturedLength(), QChar(match.captured(1).toInt()));
    return html;
}

// Makes the expected bytes with iconv instead of the program's own encoder. The text is a printf
// format inside single quotes, so "\\r\\n" in the C++ literal reaches printf as \r\n and comes out
// as CR LF.
QByteArray cp1251ByIconv(const QString& text) { return runShell(QStringLiteral("printf '%1' | iconv -f UTF-8 -t CP1251").arg(text)); }

}  // namespace

TEST(NoteNode, typedTextNodeIsSavedInWindows1251OnSwitching) {
    if (!haveProgram("iconv")) GTEST_SKIP() << "iconv is not installed";
    // Both a .txt and an .rtf file exist for the node, so the editor has to pick one of them.
    NoteWorkspace project({{kNote + ".txt", textfiles::encodeCp1251(QStringLiteral("Первая строка\r\n"))},
                           {kNote + ".rtf", "{\\rtf1 not shown}"}});
    project.click(0);
    EXPECT_TRUE(project.main->EditorShown);
    EXPECT_TRUE(project.editor->isVisible());
    EXPECT_EQ(project.editor->parentWidget(), project.main->PanelEditor);
    EXPECT_EQ(project.editor->EditFileName(), project.dir + kNote + ".txt") << ".txt wins over .rtf";
    // The loaded text ends with CRLF, so the caret at End sits on the empty last line, and the
    // typed words become a second line with no CRLF after them.
    QTextCursor end = project.editor->Editor->textCursor();
    end.movePosition(QTextCursor::End);
    project.editor->Editor->setTextCursor(end);
    project.type(QStringLiteral("Вторая ёлка"));
    EXPECT_EQ(project.editor->StatusPanelText(1), "Modified");
    // Leaving the node is what writes the file; no question is asked for the changed text.
    project.click(1);
    EXPECT_EQ(project.file(kNote + ".txt"), cp1251ByIconv(QStringLiteral("Первая строка\\r\\nВторая ёлка")));
    EXPECT_EQ(project.file(kNote + ".rtf"), "{\\rtf1 not shown}");
    // After the save, the status panel no longer shows "Modified".
    EXPECT_EQ(project.editor->StatusPanelText(1), "");
}

TEST(NoteNode, typedRichTextNodeReadsBackWithUnrtf) {
    if (!haveProgram("unrtf")) GTEST_SKIP() << "unrtf is not installed";
    NoteWorkspace project({{kNote + ".rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 plain\\par}"}});
    project.click(0);
    QTextCursor end = project.editor->Editor->textCursor();
    end.movePosition(QTextCursor::End);
    project.editor->Editor->setTextCursor(end);
    // The space is typed before Bold is turned on, so it must stay outside the <b> run checked
    // below.
    project.type(QStringLiteral(" "));
    QTest::mouseClick(project.editor->StandardToolBar->widgetForAction(project.editor->BoldButton), Qt::LeftButton);
    project.type(QStringLiteral("жирный"));
    project.click(1);
    // unrtf's stderr is dropped, and its numeric references are turned back into letters so the
    // Cyrillic word can be compared.
    const QString html = withoutCharacterReferences(QString::fromUtf8(runShell(QStringLiteral("unrtf --html '%1' 2>/dev/null").arg(project.dir + kNote + ".rtf"))));
    EXPECT_TRUE(html.contains(QStringLiteral("plain"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<b>жирный</b>"))) << html.toStdString();
}

TEST(NoteNode, nodeWithoutAFileGetsAnRtfFileOnceTyped) {
    NoteWorkspace project({});
    project.click(0);
    // A node with no file gets the .rtf path, yet nothing is marked changed.
    EXPECT_EQ(project.editor->EditFileName(), project.dir + kNote + ".rtf");
    EXPECT_EQ(project.editor->StatusPanelText(1), "");
    project.click(1);
    EXPECT_FALSE(textfiles::fileExists(project.dir + kNote + ".rtf")) << "an untouched empty text is not saved";
    // Node 1 is shown at this point, so the typing belongs to kOther and is saved by the click on
    // node 0.
    project.type(QStringLiteral("новый"));
    project.click(0);
    EXPECT_TRUE(project.file(kOther + ".rtf").startsWith("{\\rtf1"));
    // kNote still has no file, so the editor comes back empty and its caret status is reset.
    EXPECT_EQ(project.editor->Editor->Lines.Count(), 0);
    EXPECT_EQ(project.editor->StatusPanelText(0), "Line:   1   Col:   1") << "the caret's place of the text shown";
}

TEST(NoteNode, readOnlyModeSavesNothing) {
    // The second argument sets read-only mode.
    NoteWorkspace project({{kNote + ".txt", "abc\r\n"}}, true);
    project.click(0);
    project.type(QStringLiteral("xyz"));
    // In read-only mode the editor still marks the text as changed; only the save is withheld.
    EXPECT_EQ(project.editor->StatusPanelText(1), "Modified");
    project.click(1);
    EXPECT_EQ(project.file(kNote + ".txt"), "abc\r\n");
    EXPECT_FALSE(textfiles::fileExists(project.dir + kOther + ".rtf"));
}

TEST(NoteNode, textRefusedInACloseIsNotSavedByTheNextSwitch) {
    NoteWorkspace project({{kNote + ".txt", "abc\r\n"}});
    project.click(0);
    project.type(QStringLiteral("xyz"));
    // The answer queued here is the one given to the close's save question.
    project.ws.dialogs.choices = {Dialogs::Answer::No};
    project.editor->close();
    EXPECT_FALSE(project.main->EditorShown);
    EXPECT_EQ(project.editor->StatusPanelText(1), "");
    // The click after the refused close writes nothing and shows the editor again.
    project.click(1);
    EXPECT_EQ(project.file(kNote + ".txt"), "abc\r\n");
    EXPECT_TRUE(project.main->EditorShown);
}

TEST(NoteNode, clickingTheCurrentNodeAgainLoadsNothing) {
    NoteWorkspace project({{kNote + ".txt", "abc\r\n"}});
    project.click(0);
    project.type(QStringLiteral("x"));
    // A second click on the node already shown neither reloads nor saves, so the typed change is
    // kept unsaved.
    project.click(0);
    EXPECT_EQ(project.editor->StatusPanelText(1), "Modified");
    EXPECT_EQ(project.file(kNote + ".txt"), "abc\r\n");
}

// A command that closes the editor (here the node search) leaves the node current; a click on
// it or "Edit text" shows its text again.
TEST(NoteNode, theCurrentNoteComesBackAfterACommandClosedTheEditor) {
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "Edit text" : "a click on the node");
        NoteWorkspace project({{kNote + ".txt", "abc\r\n"}});
        project.click(0);
        project.type(QStringLiteral("x"));
        // Yes answers the save question asked before the search closes the editor.
        project.ws.dialogs.choices = {Dialogs::Answer::Yes};
        project.main->findChild<QAction*>("Find_node")->trigger();
        ASSERT_FALSE(project.editor->isVisible());
        // The caret starts at the beginning of the loaded text, so the typed "x" ends up before
        // "abc".
        ASSERT_EQ(project.file(kNote + ".txt"), "xabc\r\n");
        if (byButton) {
            // "Tree1Click" is the object name of the "Edit text" toolbar action.
            QAction* editText = project.main->findChild<QAction*>("Tree1Click");
            ASSERT_TRUE(editText);
            QTest::mouseClick(project.main->StandardToolBar->widgetForAction(editText), Qt::LeftButton);
        } else {
            project.click(0);
        }
        EXPECT_TRUE(project.editor->isVisible());
        EXPECT_EQ(project.editor->Editor->Lines.Text(), "xabc\r\n");
        EXPECT_EQ(project.editor->StatusPanelText(1), "");
    }
}

TEST(NoteNode, externalEditorGetsTheRtfPathWhateverFileTheNodeHas) {
    NoteWorkspace project({{kNote + ".txt", "abc\r\n"}});
    // With the outside editor chosen, a click hands the node's .rtf path to the launcher even
    // though only a .txt exists, and the docked editor stays hidden.
    project.main->N_exEditor->setChecked(true);
    project.click(0);
    EXPECT_EQ(project.launcher.wordProcessorDocuments, QStringList{project.dir + kNote + ".rtf"});
    EXPECT_FALSE(project.main->EditorShown);
    EXPECT_FALSE(project.editor->isVisible());
}

TEST(NoteNode, textOfANodeThatCannotHaveAFileSurvivesACancelledSaveBox) {
    // The first node's name holds a '/', so no file can be named after it and the editor shows
    // "Untitled".
    NoteWorkspace project({}, false, "a/b\r\n" + kOther + "\r\n");
    project.click(0);
    EXPECT_EQ(project.editor->EditFileName(), "Untitled");
    project.type(QStringLiteral("не потерять"));
    // Leaving the node opens the save box; with no file queued in saveFiles, the box gives none,
    // so the text, the selection and the current node all stay.
    project.click(1);
    EXPECT_EQ(project.ws.dialogs.saveFolders, QStringList{project.dir}) << "the save box opens in the project folder";
    EXPECT_EQ(project.editor->Editor->Lines.Text(), QStringLiteral("не потерять\r\n"));
    EXPECT_EQ(project.editor->StatusPanelText(1), "Modified");
    EXPECT_EQ(project.main->CurrentNodeName, "a/b");
    EXPECT_EQ(project.main->Tree1->currentItem(), project.main->Tree1->nodeByAbsoluteIndex(0));
    EXPECT_TRUE(project.ws.dialogs.messages.isEmpty());

    // Unchanged, the text is not pushed at the save box again: the user is asked.
    project.ws.dialogs.choices = {Dialogs::Answer::Cancel};
    project.click(1);
    // Once the save box has been cancelled, the unchanged text brings a question instead, and
    // Cancel keeps the user on the node.
    EXPECT_EQ(project.ws.dialogs.confirmations, QStringList{"Save changes to Untitled?"});
    EXPECT_EQ(project.ws.dialogs.saveFolders.size(), 1);
    EXPECT_EQ(project.main->CurrentNodeName, "a/b");

    project.ws.dialogs.choices = {Dialogs::Answer::Yes};
    // Yes, then the file queued for the save box: the text is saved there as RTF and the switch
    // goes through.
    project.ws.dialogs.saveFiles = {project.dir + "a-b.rtf"};
    project.click(1);
    EXPECT_TRUE(project.file("a-b.rtf").startsWith("{\\rtf1"));
    EXPECT_EQ(project.main->CurrentNodeName, kOther);
    // The node keeps its name "a/b" in the tree file; only the save went to a file with another
    // name.
    EXPECT_EQ(project.file("Menue"), textfiles::encodeCp1251("a/b\r\n" + kOther + "\r\n"));
}

TEST(NoteNode, failedSaveKeepsTheNoteShownAndIsToldOnceUntilTheTextChanges) {
    NoteWorkspace project({{kNote + ".txt", "abc\r\n"}});
    project.click(0);
    project.type(QStringLiteral("x"));
    UnwritableFolder unwritable(project.ws.program.path(), project.dir);
    // Some systems, such as a run with root rights, can still write to the folder, so the test is
    // skipped there.
    if (!unwritable.active()) GTEST_SKIP() << "cannot make the project folder unwritable here";
    // The message names the file and is followed by the system's reason, checked as a longer text
    // below.
    const QString told = QStringLiteral("Failed to Save Stream: %1: ").arg(project.dir + kNote + ".txt");
    project.click(1);
    ASSERT_EQ(project.ws.dialogs.messages.size(), 1);
    EXPECT_TRUE(project.ws.dialogs.messages[0].startsWith(told)) << project.ws.dialogs.messages[0].toStdString();
    EXPECT_GT(project.ws.dialogs.messages[0].size(), told.size()) << "the system's reason follows";
    EXPECT_EQ(project.main->CurrentNodeName, kNote);
    EXPECT_EQ(project.main->Tree1->currentItem(), project.main->Tree1->nodeByAbsoluteIndex(0));
    EXPECT_EQ(project.editor->StatusPanelText(1), "Modified");

    // A second try with the same text raises no new message; it asks instead, and Cancel keeps the
    // note.
    project.ws.dialogs.choices = {Dialogs::Answer::Cancel};
    project.click(1);
    EXPECT_EQ(project.ws.dialogs.messages.size(), 1);
    EXPECT_EQ(project.ws.dialogs.confirmations, QStringList{"Save changes to " + project.dir + kNote + ".txt?"});
    EXPECT_EQ(project.main->CurrentNodeName, kNote);

    // Any change to the text lets the next switch try the save again, and a new failure is
    // reported.
    project.type(QStringLiteral("y"));
    project.click(1);
    EXPECT_EQ(project.ws.dialogs.messages.size(), 2) << "a changed text is tried and told again";

    // No drops the change: the switch goes through and the file on disk keeps its old bytes.
    project.ws.dialogs.choices = {Dialogs::Answer::No};
    project.click(1);
    EXPECT_EQ(project.main->CurrentNodeName, kOther) << "No gives the text up";
    EXPECT_EQ(project.file(kNote + ".txt"), "abc\r\n");
}

TEST(NoteNode, closingTheProgramAsksForTheChangedTextAndCancelKeepsItOpen) {
    NoteWorkspace project({{kNote + ".txt", "abc\r\n"}});
    project.click(0);
    project.type(QStringLiteral("x"));
    project.ws.dialogs.choices = {Dialogs::Answer::Cancel};
    // close() returns false when the save question is cancelled, and the window stays open.
    EXPECT_FALSE(project.main->close());
    EXPECT_EQ(project.ws.dialogs.confirmations, QStringList{"Save changes to " + project.dir + kNote + ".txt?"});
    EXPECT_TRUE(project.main->isVisible());
    EXPECT_EQ(project.editor->StatusPanelText(1), "Modified");
    project.ws.dialogs.choices = {Dialogs::Answer::Yes};
    EXPECT_TRUE(project.main->close());
    EXPECT_EQ(project.file(kNote + ".txt"), "xabc\r\n");
}

TEST(NoteNode, projectOpenInAnotherProgramShowsNotesReadOnly) {
    NoteWorkspace project({{kNote + ".txt", "abc\r\n"}});
    // Queues a yes for the question asked while the second window opens the same project.
    project.ws.dialogs.answers = {true};
    auto second = project.ws.open();
    // The global main-window pointer has to name the window that handles the click; it is set back
    // to the first window below, after the second one is destroyed.
    FormDiziv = second.get();
    second->resize(900, 600);
    second->show();
    QTreeWidgetItem* node = second->Tree1->nodeByAbsoluteIndex(0);
    QTest::mouseClick(second->Tree1->viewport(), Qt::LeftButton, {}, second->Tree1->visualItemRect(node).center());
    // The note opened from the second window shows read-only in the editor, so typing marks
    // nothing changed and nothing is saved.
    EXPECT_TRUE(project.editor->Editor->isReadOnly());
    project.type(QStringLiteral("x"));
    EXPECT_EQ(project.editor->StatusPanelText(1), "");
    second.reset();
    FormDiziv = project.main.get();
    EXPECT_EQ(project.file(kNote + ".txt"), "abc\r\n");
}

TEST(NoteNode, cancellingTheSaveQuestionCancelsTheCommandThatAsked) {
    // Each of these commands asks about the changed note first, and a Cancel has to leave
    // everything as it was.
    for (const char* command : {"Dell_node", "Edit_node", "ADD_Node", "Dir_prog", "Help_prog"}) {
        SCOPED_TRACE(command);
        NoteWorkspace project({{kNote + ".txt", "abc\r\n"}});
        project.click(0);
        project.type(QStringLiteral("x"));
        // Leaving the project saves its tree as it stands: the icon file may be written.
        const auto withoutIcons = [&project] {
            auto files = project.ws.program.snapshot();
            // Snapshot keys are paths relative to the program folder; "P/" is the project folder.
            files.remove("P/Menue_ind");
            return files;
        };
        const auto files = withoutIcons();
        const QStringList tree = nodeTexts(project.main->Tree1);
        project.ws.dialogs.choices = {Dialogs::Answer::Cancel};
        QAction* action = project.main->findChild<QAction*>(command);
        ASSERT_TRUE(action);
        action->trigger();
        EXPECT_EQ(project.ws.dialogs.confirmations.last(), "Save changes to " + project.dir + kNote + ".txt?");
        EXPECT_EQ(withoutIcons(), files);
        EXPECT_EQ(nodeTexts(project.main->Tree1), tree);
        EXPECT_EQ(project.main->ProjectDir, project.dir);
        // Panel1 is where a node rename would take place; it stays hidden.
        EXPECT_FALSE(project.main->Panel1->isVisible()) << "no rename begins";
        EXPECT_EQ(project.editor->StatusPanelText(1), "Modified");
        EXPECT_TRUE(project.editor->isVisible());
    }
}

// Leaving a changed note saves it whatever the next node shows: a page, or no file at all.
TEST(NoteNode, changedNoteIsSavedOnGoingToAPageOrToANodeWithoutAFile) {
    // next picks the node after the note: 1 is a page with an .htm file, 2 is a node with no file.
    for (const int next : {1, 2}) {
        SCOPED_TRACE(next == 1 ? "a page node" : "a node without a file");
        NoteWorkspace project({{kNote + ".txt", "abc\r\n"}, {kOther + ".htm", "<html></html>\r\n"}}, false,
                              kNote + "\r\n" + kOther + "\r\n" + QStringLiteral("Пустой") + "\r\n");
        project.click(0);
        project.type(QStringLiteral("x"));
        project.click(next);
        EXPECT_EQ(project.file(kNote + ".txt"), "xabc\r\n");
        EXPECT_TRUE(project.ws.dialogs.confirmations.isEmpty());
        // The page panel is shown only for the page node.
        EXPECT_EQ(project.main->PanelWeb->isVisibleTo(project.main.get()), next == 1);
        project.click(0);
        // Coming back loads the saved bytes, and the text counts as unchanged.
        EXPECT_EQ(project.editor->Editor->Lines.Text(), "xabc\r\n");
        EXPECT_EQ(project.editor->StatusPanelText(1), "");
    }
}

// Select all, Delete, another node: the note is saved empty, and shows empty when it comes back.
TEST(NoteNode, emptiedNoteIsSavedAsAnEmptyDocumentOfItsKind) {
    for (const QString& extension : {QStringLiteral(".rtf"), QStringLiteral(".txt")}) {
        SCOPED_TRACE(extension.toStdString());
        NoteWorkspace project({{kNote + extension, extension == ".rtf" ? "{\\rtf1\\ansi old text\\par}" : "old text\r\n"}});
        project.click(0);
        project.editor->Editor->setFocus();
        // Ctrl+A then Delete empties the whole text through the keyboard, as a user would.
        QTest::keyClick(project.editor->Editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(project.editor->Editor, Qt::Key_Delete);
        project.click(1);
        const QByteArray saved = project.file(kNote + extension);
        if (extension == ".txt") {
            // An emptied plain-text note is saved as zero bytes.
            EXPECT_EQ(saved, "");
        } else {
            EXPECT_TRUE(saved.startsWith("{\\rtf1")) << saved.toStdString();
            if (haveProgram("unrtf")) {
                int code = -1;
                // code gets unrtf's exit status; 0 means it read the saved file as a whole RTF
                // document.
                const QString text = QString::fromUtf8(runShell(QStringLiteral("unrtf --text '%1' 2>/dev/null").arg(project.dir + kNote + extension), &code));
                EXPECT_EQ(code, 0);
                EXPECT_FALSE(text.contains("old")) << text.toStdString();
            }
        }
        project.click(0);
        EXPECT_EQ(project.editor->Editor->Lines.Text(), "");
        EXPECT_EQ(project.editor->StatusPanelText(1), "");
    }
}

// A refused name, while the node's note is shown: the tree file, every node file and the note
// shown keep their bytes.
TEST(NoteNode, refusedRenameLeavesTheShownNoteAsItWas) {
    NoteWorkspace project({{kNote + ".rtf", "{\\rtf1\\ansi note\\par}"}, {kOther + ".txt", "other\r\n"}});
    project.click(0);
    const QString shown = project.editor->Editor->Lines.Text();
    const auto before = project.ws.program.snapshot();
    project.main->findChild<QAction*>("Edit_node")->trigger();
    // The upper-case form of an existing name is refused, so names are compared without regard to
    // case.
    project.main->wrd->setText(kOther.toUpper());
    QTest::keyClick(project.main->wrd, Qt::Key_Return);
    EXPECT_EQ(project.ws.dialogs.messages, QStringList{"Please enter another name. this name already exists"});
    // Escape leaves the name editor without a rename.
    QTest::keyClick(project.main->wrd, Qt::Key_Escape);
    project.click(0);
    auto after = project.ws.program.snapshot();
    // The undo file may be written during the rename attempt, so it is left out of the comparison.
    after.remove("P/menue_undo.txt");
    EXPECT_EQ(after, before);
    EXPECT_EQ(project.main->CurrentNodeName, kNote);
    EXPECT_EQ(project.editor->Editor->Lines.Text(), shown);
}

// A session that ends sends SIGTERM (or SIGHUP, SIGINT) and kills what does not end: the
// changed note is saved with no question and the program ends, also while one of its own
// boxes, which waits for an answer, is open.
TEST(NoteNode, terminationSavesTheChangedNoteWithNoQuestionAndEnds) {
    // name labels the case, signal is the one raised, and ask, when set, opens one of the
    // program's boxes that waits for an answer.
    struct Case {
        const char* name;
        int signal;
        std::function<void(NoteWorkspace&)> ask;
    };
    const Case cases[] = {
        {"no box open", SIGTERM, nullptr},
        {"the closing save question open", SIGHUP, [](NoteWorkspace& p) { p.main->close(); }},
        {"\"Delete node?\" open", SIGINT, [](NoteWorkspace& p) { QTest::keyClick(p.main->Tree1, Qt::Key_Delete); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteWorkspace project({{kNote + ".txt", "abc\r\n"}});
        catchTermination();
        // On termination the main window ends without asking anything.
        endOnTermination(project.main.get(), [&project] { project.main->endUnattended(); });
        bool ended = false;
        // ended is set when the main window sends closed, which marks the program's end.
        QObject::connect(project.main.get(), &TFormDiziv::closed, [&ended] { ended = true; });
        project.click(0);
        project.type(QStringLiteral("x"));
        // The program's own boxes, which wait for an answer.
        setDialogs(nullptr);
        // The signal is raised 50 ms later from the event loop, so a box opened by ask is already
        // waiting for an answer when it arrives.
        QTimer::singleShot(50, [signal = c.signal] { ::raise(signal); });
        // ask may block in a modal box until the termination closes it.
        if (c.ask) c.ask(project);
        EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 10000));
        // No box is left open once the program has ended.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(project.file(kNote + ".txt"), "xabc\r\n");
        EXPECT_EQ(project.editor->StatusPanelText(1), "");
        // The tree file is unchanged, so the delete that was waiting for its answer was not
        // carried out.
        EXPECT_EQ(project.file("Menue"), textfiles::encodeCp1251(kNote + "\r\n" + kOther + "\r\n")) << "no node deleted";
        // Puts back normal mode and the queued answers before the next case, which makes a new
        // workspace.
        setUnattended(false);
        setDialogs(&project.ws.dialogs);
    }
}

namespace {

// A real SIGTERM to the main window with the program's own boxes in place, up to the end of the
// main window; what standard error said on the way out.
QString endBySigterm(NoteWorkspace& project) {
    // Here the signal is raised at once; it is handled while the event loop runs inside qWaitFor.
    catchTermination();
    endOnTermination(project.main.get(), [&project] { project.main->endUnattended(); });
    bool ended = false;
    QObject::connect(project.main.get(), &TFormDiziv::closed, [&ended] { ended = true; });
    setDialogs(nullptr);
    // Capture starts before the signal is raised and ends with text() after the window is
    // destroyed, so the messages from both shut-down saves are caught.
    StandardErrorCapture error;
    ::raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 10000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The main window's end runs the shut-down save once more; nothing is asked there either.
    project.main.reset();
    // The window is gone, so the global pointer must not keep pointing at it.
    FormDiziv = nullptr;
    setUnattended(false);
    setDialogs(&project.ws.dialogs);
    return error.text();
}

QString recoveryFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Vostrel/Ledgrove/recovery/"; }

// What the control and unrtf read in a recovery file.
void expectRecoveredText(const QString& file, const QString& text) {
    // Loads the file through the program's own rich-text control and, if unrtf is installed,
    // through unrtf too; both must give the text.
    TLgRichEdit control;
    control.Lines.LoadFromFile(file);
    QString read = control.GetTextRange(0, -1);
    // The control's whole text ends with one '\r' for the last paragraph, which is dropped before
    // the comparison.
    if (read.endsWith('\r')) read.chop(1);
    EXPECT_EQ(read, text);
    if (!haveProgram("unrtf")) return;
    QTextDocument html;
    html.setHtml(unrtfHtml(file));
    // Only the trimmed text is looked for, since HTML rendering can change spaces at the ends.
    EXPECT_TRUE(html.toPlainText().contains(text.trimmed())) << unrtfHtml(file).toStdString();
}

}  // namespace

// A session ends while a plain-text note holds a character windows-1251 lacks: the note is
// written as "save anyway" writes it, and the whole text goes to a recovery file outside the
// project, named on standard error.
TEST(NoteNode, terminationKeepsEveryTypedCharacterOfAPlainTextNote) {
    NoteWorkspace project({{kNote + ".txt", "abc\r\n"}});
    project.click(0);
    // Typed at the caret, which starts at the beginning, so the text becomes " CHANGED café" then
    // "abc"; é is not in windows-1251.
    project.type(QString::fromUtf8(" CHANGED café"));
    const QString said = endBySigterm(project);

    // The note file is still written, with '?' in place of é, as the expected bytes show.
    EXPECT_EQ(project.file(kNote + ".txt"), QByteArray(" CHANGED caf?abc\r\n"));
    const QStringList kept = QDir(recoveryFolder()).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1) << said.toStdString();
    // The recovery file's name begins with the node name and a space.
    EXPECT_TRUE(kept[0].startsWith(kNote + " ")) << kept[0].toStdString();
    expectRecoveredText(recoveryFolder() + kept[0], QString::fromUtf8(" CHANGED caféabc"));
    EXPECT_TRUE(said.contains(recoveryFolder() + kept[0])) << said.toStdString();
    // No save-anyway question appears on standard error; the choice is made without asking.
    EXPECT_FALSE(said.contains("Save anyway")) << said.toStdString();
    // The recovery file goes outside the project, so no .rtf file appears in the project folder.
    for (const QString& name : QDir(project.dir).entryList(QDir::Files))
        EXPECT_FALSE(name.endsWith(".rtf")) << "nothing new in the project: " << name.toStdString();
}

// A new text, never saved (File > New in the editor, then typing): it has no file to go to,
// so the whole of it goes to a recovery file; the note shown before stays as it was.
TEST(NoteNode, terminationKeepsANewTextNeverSavedInARecoveryFile) {
    NoteWorkspace project({{kNote + ".txt", "abc\r\n"}});
    project.click(0);
    // File > New replaces the shown note with a text that has no file.
    project.editor->FileNewCmd->trigger();
    project.type(QString::fromUtf8("never saved, ёж and café"));
    const QString said = endBySigterm(project);

    // The note shown before keeps its bytes; the new text is not written into it.
    EXPECT_EQ(project.file(kNote + ".txt"), QByteArray("abc\r\n"));
    const QStringList kept = QDir(recoveryFolder()).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1) << said.toStdString();
    EXPECT_TRUE(kept[0].startsWith("Untitled ")) << kept[0].toStdString();
    expectRecoveredText(recoveryFolder() + kept[0], QString::fromUtf8("never saved, ёж and café"));
    EXPECT_TRUE(said.contains(recoveryFolder() + kept[0])) << said.toStdString();
    // No question about a file to save into is printed; the text goes straight to the recovery
    // file.
    EXPECT_FALSE(said.contains("A file to save into")) << said.toStdString();
}
