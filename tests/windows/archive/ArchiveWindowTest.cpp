// The archive window on a project made at test time; Info-ZIP's unzip reads what it packs.

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/TerminationSignal.h"
#include "support/Fakes.h"
#include "support/TestFolders.h"
#include "textfiles/Cp1251.h"
#include "textfiles/Files.h"
#include "windows/archive/UnitZip.h"
#include "windows/editor/REMain.h"
#include "windows/main/UnitDiziv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextEdit>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray cp1251(const QString& text) { return textfiles::encodeCp1251(text); }

// A program folder with the projects "P/" (opened) and "Q/", the main window, the editor and
// the archive window made as the program makes them.
struct ArchiveWorkspace {
    TestFolder program;
    FakeDialogs dialogs;
    std::unique_ptr<TFormDiziv> main;
    std::unique_ptr<TFormEdit> editor;
    std::unique_ptr<TFormZip> window;

    explicit ArchiveWorkspace(const QMap<QString, QByteArray>& files) {
        program.write("dir", "Project1/\r\n");
        program.write("menue_clear", "Menue\r\n");
        for (auto it = files.begin(); it != files.end(); ++it) program.write(it.key(), it.value());
        textfiles::createFolder(program.file("P"));
        textfiles::createFolder(program.file("Q"));
        Registry::writeString("path", program.file("P/"));
        main = std::make_unique<TFormDiziv>(TFormDiziv::StartOptions{program.path(), {}});
        FormDiziv = main.get();
        editor = std::make_unique<TFormEdit>();
        FormEdit = editor.get();
        window = std::make_unique<TFormZip>();
        FormZip = window.get();
    }
    ~ArchiveWorkspace() {
        window.reset();
        FormZip = nullptr;
        editor.reset();
        FormEdit = nullptr;
        main.reset();
        FormDiziv = nullptr;
    }

    void openProject(const QString& folder) {
        main->ProjectDir = program.file(folder);
        main->CurrentNodeIndex = 0;
        main->LoadMenue();
    }
    // The window shown by the menu command and made active, as a user opens it.
    void show(void (TFormDiziv::*command)()) {
        (main.get()->*command)();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
    }
    QString archive() const { return window->Edit1->text(); }
    // Keys typed into the editor's text, as a user types them.
    void type(const QString& text) {
        auto* control = editor->findChild<QTextEdit*>();
        ASSERT_NE(control, nullptr);
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(control, &press);
        }
    }
};

QStringList unzipNames(const QString& archive) {
    int code = -1;
    const QByteArray out = runShell(QStringLiteral("unzip -Z1 '%1'").arg(archive), &code);
    EXPECT_EQ(code, 0) << out.constData();
    QStringList names = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    return names;
}

// An archive of the named files of project "P/", made by Info-ZIP beside the project.
QString zipWithInfoZip(const TestFolder& program, const QStringList& names) {
    QString command = QStringLiteral("cd '%1' && zip -qX ../made.zip").arg(program.file("P"));
    for (const QString& name : names) command += QStringLiteral(" '%1'").arg(name);
    int code = -1;
    runShell(command, &code);
    EXPECT_EQ(code, 0);
    return program.file("made.zip");
}

class ArchiveWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveProgram(QStringLiteral("unzip")) || !haveProgram(QStringLiteral("zip"))) GTEST_SKIP() << "Info-ZIP zip and unzip are not installed";
    }
};

TEST_F(ArchiveWindow, packTakesTheRegularTopLevelFilesOnly) {
    ArchiveWorkspace ws({{"P/Menue", "a\r\nb\r\n"}, {"P/a.txt", "A"}, {"P/.hidden", "H"}, {"P/sub/inner.txt", "I"},
                         {"P/.folder/x", "X"}, {"other.txt", "O"}});
    const QString project = ws.program.file("P/");
    ASSERT_EQ(mkfifo(QFile::encodeName(project + "pipe").constData(), 0600), 0);
    ASSERT_EQ(symlink(QFile::encodeName(ws.program.file("other.txt")).constData(), QFile::encodeName(project + "file-link").constData()), 0);
    ASSERT_EQ(symlink(QFile::encodeName(project + "sub").constData(), QFile::encodeName(project + "folder-link").constData()), 0);

    ws.show(&TFormDiziv::zip);
    EXPECT_EQ(ws.archive(), project + "archives/archive001.zip");
    EXPECT_TRUE(ws.window->ButtonZip->isVisibleTo(ws.window.get()));
    EXPECT_FALSE(ws.window->ButtonUnZip->isVisibleTo(ws.window.get()));
    QTest::mouseClick(ws.window->ButtonZip, Qt::LeftButton);

    // The tree, icon, layer and stop-list files are the ones the main window wrote on opening.
    const QStringList packed = {".hidden", "CurrentMenue", "Menue", "Menue_ind", "StopList", "a.txt", "file-link"};
    EXPECT_EQ(unzipNames(ws.archive()), packed);
    EXPECT_EQ(ws.dialogs.messages, QStringList{"Added 7 files"});
    EXPECT_EQ(runShell(QStringLiteral("unzip -p '%1' file-link").arg(ws.archive())), "O");
}

TEST_F(ArchiveWindow, aSecondPackAfterAProjectSwitchHoldsOnlyTheNewProjectsFiles) {
    ArchiveWorkspace ws({{"P/Menue", "a\r\n"}, {"P/a.txt", "A"}, {"Q/Menue", "q\r\n"}, {"Q/q.txt", "Q"}});
    ws.show(&TFormDiziv::zip);
    ws.window->ButtonZipClick();
    ws.openProject("Q/");
    QApplication::setActiveWindow(ws.main.get());
    QApplication::setActiveWindow(ws.window.get());
    QCoreApplication::processEvents();
    ASSERT_EQ(ws.archive(), ws.program.file("Q/archives/archive001.zip"));
    ws.window->ButtonZipClick();
    EXPECT_EQ(unzipNames(ws.archive()), (QStringList{"CurrentMenue", "Menue", "Menue_ind", "StopList", "q.txt"}));
    EXPECT_EQ(ws.dialogs.messages, (QStringList{"Added 5 files", "Added 5 files"}));
}

TEST_F(ArchiveWindow, thePathResetsWhenTheWindowComesBackButNotFromItsOwnFileBox) {
    ArchiveWorkspace ws({{"P/Menue", "a\r\n"}});
    ws.show(&TFormDiziv::zip);
    const QString standard = ws.archive();

    // A path typed, then another window of the program, then back: the default again.
    ws.window->Edit1->setText(ws.program.file("elsewhere.zip"));
    QApplication::setActiveWindow(ws.main.get());
    QApplication::setActiveWindow(ws.window.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(ws.archive(), standard);

    // A file chosen with "...": the file box is active while it is open, then the window again.
    struct FocusTakingDialogs : FakeDialogs {
        QWidget box;
        QString openFileName(const QString& folder, const QString& filter) override {
            box.show();
            QApplication::setActiveWindow(&box);
            QCoreApplication::processEvents();
            box.hide();
            return FakeDialogs::openFileName(folder, filter);
        }
    } focusTaking;
    const QString chosen = ws.program.file("chosen.zip");
    focusTaking.files.push_back(chosen);
    QTest::mouseClick(ws.window->OpenFile, Qt::LeftButton);
    QApplication::setActiveWindow(ws.window.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(ws.archive(), chosen);

    // Going to another window afterwards resets it again.
    QApplication::setActiveWindow(ws.main.get());
    QApplication::setActiveWindow(ws.window.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(ws.archive(), standard);
}

TEST_F(ArchiveWindow, extractionReplacesOnlyTheConfirmedFilesAndReopensTheProject) {
    const QString node = QStringLiteral("Заметка");
    ArchiveWorkspace ws({{"P/Menue", cp1251(node + "\r\nb\r\n")}, {"P/" + node + ".txt", "old note"}, {"P/keep.txt", "kept"}});
    const QString archive = zipWithInfoZip(ws.program, {"Menue", node + ".txt", "keep.txt"});

    // Changed since the pack: a note open in the editor, modified and not saved, a file, the tree.
    ws.main->Tree1->setCurrentItem(ws.main->Tree1->nodeByAbsoluteIndex(0));
    ws.main->Tree1Click();
    ASSERT_TRUE(ws.main->EditorShown);
    ws.type(QStringLiteral("typed in the editor "));
    ws.program.write("P/keep.txt", "changed");
    ws.program.write("P/Menue", cp1251(node + "\r\nb\r\nc\r\n"));

    // Replace the tree and the note, keep "keep.txt".
    ws.dialogs.answers = {true, true, false};
    ws.show(&TFormDiziv::unZip);
    EXPECT_FALSE(ws.window->ButtonZip->isVisibleTo(ws.window.get()));
    ws.window->Edit1->setText(archive);
    QTest::mouseClick(ws.window->ButtonUnZip, Qt::LeftButton);

    EXPECT_EQ(ws.dialogs.confirmations.size(), 3);
    EXPECT_EQ(ws.dialogs.messages.last(), "Extracted 2 files");
    EXPECT_EQ(*ws.program.read("P/" + node + ".txt"), "old note");
    EXPECT_EQ(*ws.program.read("P/keep.txt"), "changed");
    EXPECT_EQ(*ws.program.read("P/Menue"), cp1251(node + "\r\nb\r\n"));
    // The restored tree is shown and stays through the shut-down save; the note is not written again.
    EXPECT_EQ(ws.main->Tree1->count(), 2);
    EXPECT_NE(ws.editor->StatusPanelText(1), "Modified");
    ws.main->FormDestroy();
    EXPECT_EQ(*ws.program.read("P/Menue"), cp1251(node + "\r\nb\r\n"));
    EXPECT_EQ(*ws.program.read("P/" + node + ".txt"), "old note");
}

TEST_F(ArchiveWindow, theModifiedNoteIsWrittenBeforeExtractionAsks) {
    const QString node = QStringLiteral("Заметка");
    ArchiveWorkspace ws({{"P/Menue", cp1251(node + "\r\nb\r\n")}, {"P/" + node + ".txt", "old note"}});
    const QString archive = zipWithInfoZip(ws.program, {"Menue", node + ".txt"});
    ws.main->Tree1->setCurrentItem(ws.main->Tree1->nodeByAbsoluteIndex(0));
    ws.main->Tree1Click();
    ws.type(QStringLiteral("typed in the editor "));

    // Every replace refused: the note on disk is what the user typed.
    ws.dialogs.answers = {false, false};
    ws.show(&TFormDiziv::unZip);
    ws.window->Edit1->setText(archive);
    ws.window->ButtonUnZipClick();
    EXPECT_TRUE(ws.program.read("P/" + node + ".txt")->startsWith("typed in the editor "));
    EXPECT_EQ(ws.dialogs.messages.last(), "Extracted 0 files");
}

TEST_F(ArchiveWindow, extractionNamesTheEntriesItLeftOutForAFault) {
    const QString bad = QStringLiteral("Испорчен.txt");
    ArchiveWorkspace ws({{"P/Menue", "a\r\n"}, {"P/" + bad, "damaged bytes"}, {"P/good.txt", "good"}, {"P/keep.txt", "kept"}});
    const QString archive = zipWithInfoZip(ws.program, {bad, "good.txt", "keep.txt"});
    // One stored byte of the entry changed: its CRC no longer agrees.
    QByteArray bytes = *ws.program.read("made.zip");
    const qsizetype at = bytes.indexOf("damaged bytes");
    ASSERT_GE(at, 0);
    bytes[at] = 'D';
    ws.program.write("made.zip", bytes);
    textfiles::removeFile(ws.program.file("P/" + bad));
    textfiles::removeFile(ws.program.file("P/good.txt"));

    ws.dialogs.answers = {false};
    ws.show(&TFormDiziv::unZip);
    ws.window->Edit1->setText(archive);
    QTest::mouseClick(ws.window->ButtonUnZip, Qt::LeftButton);
    EXPECT_EQ(ws.dialogs.confirmations.size(), 1);
    EXPECT_EQ(ws.dialogs.messages.last(), "Extracted 1 files\n\nNot extracted:\n" + bad + ": damaged in the archive");
    EXPECT_FALSE(ws.program.read("P/" + bad).has_value());
    EXPECT_EQ(*ws.program.read("P/good.txt"), "good");
    EXPECT_EQ(*ws.program.read("P/keep.txt"), "kept");

    // The window asks for no password: an encrypted entry is named as such.
    int code = -1;
    runShell(QStringLiteral("cd '%1' && zip -qX -P secret ../locked.zip good.txt").arg(ws.program.file("P")), &code);
    ASSERT_EQ(code, 0);
    textfiles::removeFile(ws.program.file("P/good.txt"));
    ws.window->Edit1->setText(ws.program.file("locked.zip"));
    QTest::mouseClick(ws.window->ButtonUnZip, Qt::LeftButton);
    EXPECT_EQ(ws.dialogs.messages.last(), "Extracted 0 files\n\nNot extracted:\ngood.txt: encrypted");
    EXPECT_FALSE(ws.program.read("P/good.txt").has_value());
}

// A file that cannot be written is named with the system's reason: here a folder holds its name.
TEST_F(ArchiveWindow, extractionNamesTheSystemsReasonForAFileItCouldNotWrite) {
    ArchiveWorkspace ws({{"P/Menue", "a\r\n"}, {"P/good.txt", "good"}});
    const QString archive = zipWithInfoZip(ws.program, {"good.txt"});
    textfiles::removeFile(ws.program.file("P/good.txt"));
    ASSERT_TRUE(QDir().mkdir(ws.program.file("P/good.txt")));

    ws.show(&TFormDiziv::unZip);
    ws.window->Edit1->setText(archive);
    QTest::mouseClick(ws.window->ButtonUnZip, Qt::LeftButton);
    EXPECT_EQ(ws.dialogs.messages.last(),
              "Extracted 0 files\n\nNot extracted:\n" + ws.program.file("P/good.txt") + ": could not be written (Is a directory)");
}

TEST_F(ArchiveWindow, theMenuCommandsBringTheOpenWindowToTheFront) {
    ArchiveWorkspace ws({{"P/Menue", "a\r\n"}});
    ws.main->show();
    for (void (TFormDiziv::*command)() : {&TFormDiziv::zip, &TFormDiziv::unZip}) {
        ws.window->show();
        QApplication::setActiveWindow(ws.main.get());
        (ws.main.get()->*command)();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), ws.window.get());
    }
}

TEST_F(ArchiveWindow, theModifiedNoteIsPackedAsTheEditorShowsIt) {
    const QString node = QStringLiteral("Заметка");
    ArchiveWorkspace ws({{"P/Menue", cp1251(node + "\r\nb\r\n")}, {"P/" + node + ".txt", "old note"}});
    ws.main->Tree1->setCurrentItem(ws.main->Tree1->nodeByAbsoluteIndex(0));
    ws.main->Tree1Click();
    ws.type(QStringLiteral("typed in the editor "));
    ws.show(&TFormDiziv::zip);
    QTest::mouseClick(ws.window->ButtonZip, Qt::LeftButton);
    EXPECT_TRUE(runShell(QStringLiteral("unzip -p '%1' '%2.txt'").arg(ws.archive(), node)).startsWith("typed in the editor "));
}

TEST_F(ArchiveWindow, extractionOfAMissingArchiveDoesNothing) {
    ArchiveWorkspace ws({{"P/Menue", "a\r\n"}});
    ws.show(&TFormDiziv::unZip);
    ws.window->ButtonUnZipClick();
    EXPECT_TRUE(ws.dialogs.messages.isEmpty());
    EXPECT_TRUE(ws.dialogs.confirmations.isEmpty());
}

TEST_F(ArchiveWindow, theCaptionShowsThePercentagesOfALargePack) {
    QByteArray large(24 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 2654435761u) >> 13);
    ArchiveWorkspace ws({{"P/Menue", "a\r\n"}, {"P/large.bin", large}});
    QList<int> percents;
    QObject::connect(ws.window.get(), &QWidget::windowTitleChanged, [&](const QString& title) {
        const QString tail = title.section(QLatin1Char(' '), -1);
        if (tail.endsWith(QLatin1Char('%'))) percents.append(tail.chopped(1).toInt());
    });
    ws.show(&TFormDiziv::zip);
    ws.window->ButtonZipClick();
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.last(), 100);
    EXPECT_TRUE(std::any_of(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }));
    EXPECT_EQ(ws.window->windowTitle(), "Zip & UnZip form");
    EXPECT_TRUE(ws.window->ButtonZip->isEnabled());
    int code = -1;
    runShell(QStringLiteral("unzip -tq '%1'").arg(ws.archive()), &code);
    EXPECT_EQ(code, 0);
}

}  // namespace

namespace {

// The node names of a tree file, levels aside.
QSet<QString> treeNodes(const QByteArray& bytes) {
    QSet<QString> nodes;
    for (const QString& line : textfiles::decodeCp1251(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        nodes.insert(line.trimmed());
    return nodes;
}

}  // namespace

// A session ends during "Extract from the archive" of a large backup: the signal stops the pass
// at once, and the shut-down save writes no tree or icon file over the restored ones; the
// tree files come out of the archive first, also where notes stand before them. So the tree on
// disk shows every restored note, at whatever moment the signal comes.
TEST_F(ArchiveWindow, aSignalDuringAnExtractionLeavesATreeThatShowsEveryRestoredNote) {
    constexpr int kNotes = 20000;
    TestFolder backup;
    QByteArray tree = "Restored\r\n";
    QByteArray icons = "3\r\n";
    // Half the notes sort before "Menue" in the archive, half after it.
    for (int i = 0; i < kNotes; ++i) {
        const QString name = QStringLiteral("%1%2").arg(i % 2 ? "Note" : "Apple").arg(i, 5, 10, QLatin1Char('0'));
        tree += name.toLatin1() + "\r\n";
        icons += "0\r\n";
        backup.write(name + ".txt", "note " + name.toLatin1() + "\r\n");
    }
    backup.write("Restored.txt", "restored\r\n");
    backup.write("Menue", tree);
    backup.write("Menue_ind", icons);
    backup.write("CurrentMenue", "Menue\r\n");
    TestFolder archiveFolder;
    const QString archive = archiveFolder.file("backup.zip");
    int code = -1;
    runShell(QStringLiteral("cd '%1' && zip -qX '%2' *").arg(backup.path(), archive), &code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(unzipNames(archive).first().startsWith("Apple")) << "notes stand before the tree in the archive";

    catchTermination();
    // The moment is the number of files written when the signal comes: amid the tree files,
    // just after them, and among the notes.
    for (const int filesWritten : {1, 2, 3, 4, 200, 10000, 19999}) {
        SCOPED_TRACE(filesWritten);
        ArchiveWorkspace ws({{"P/Menue", "Old\r\n\tNote00001\r\n"}, {"P/Menue_ind", "1\r\n2\r\n"}, {"P/CurrentMenue", "Menue\r\n"}});
        endOnTermination(ws.main.get(), [&ws] { ws.main->endUnattended(); });
        bool ended = false;
        QObject::connect(ws.main.get(), &TFormDiziv::closed, [&ended] { ended = true; });
        int written = 0;
        ws.window->LgUnZip1.OnEndUnZip = [&](TLgUnZip&, int, const std::string&) {
            if (++written == filesWritten) ::raise(SIGTERM);
        };
        ws.show(&TFormDiziv::unZip);
        ws.window->Edit1->setText(archive);
        QTest::mouseClick(ws.window->ButtonUnZip, Qt::LeftButton);
        EXPECT_TRUE(ended);
        EXPECT_EQ(written, filesWritten) << "the pass stopped at the signal";
        // The program's end: the windows go in reverse order, the main window's shut-down save last.
        ws.window.reset();
        FormZip = nullptr;
        ws.editor.reset();
        FormEdit = nullptr;
        ws.main.reset();
        FormDiziv = nullptr;
        setUnattended(false);

        const QSet<QString> shown = treeNodes(ws.program.read("P/Menue").value_or(QByteArray()));
        int restored = 0;
        for (const QString& name : QDir(ws.program.file("P")).entryList({"*.txt"}, QDir::Files)) {
            ++restored;
            EXPECT_TRUE(shown.contains(name.chopped(4))) << name.toStdString() << " has no node";
        }
        EXPECT_EQ(restored, std::max(0, filesWritten - 3));
        if (filesWritten >= 2) {
            EXPECT_EQ(ws.program.read("P/Menue"), tree);
        }
        if (filesWritten >= 3) {
            EXPECT_EQ(ws.program.read("P/Menue_ind"), icons);
        }
    }
}
