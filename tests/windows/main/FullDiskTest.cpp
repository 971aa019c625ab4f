// Saves on a really full disk: the project folder is a small tmpfs of the test's own, filled
// before the command. Every file stays exactly as it was, nothing is left beside it, and the
// user is told the system's reason; a note whose save failed stays "Modified".

#include "Workspace.h"

#include "support/SmallFileSystem.h"
#include "textfiles/Cp1251.h"
#include "components/LgRichEd.h"
#include "windows/editor/REMain.h"
#include "windows/main/UnitHistory.h"

#include <gtest/gtest.h>

#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <grp.h>

namespace {

const QString kNote = QStringLiteral("Заметка");
const QString kOther = QStringLiteral("Другая");
const QString kFull = QStringLiteral("No space left on device");

// A main window, with the editor docked as the program makes it, on a project folder "P/"
// that is a tmpfs of its own.
struct FullDiskProject {
    // Mounts and opens; false (with the reason in `unavailable`) where no tmpfs can be mounted.
    bool open(const QMap<QString, QByteArray>& files) {
        textfiles::createFolder(ws.program.file("P"));
        disk = std::make_unique<SmallFileSystem>(4 << 20, ws.program.file("P").toStdString());
        unavailable = QString::fromStdString(disk->unavailable());
        if (!unavailable.isEmpty()) return false;
        dir = ws.project(files);
        return openWithEditor(ws, main, editor);
    }
    ~FullDiskProject() { closeWithEditor(main, editor); }

    void click(int index) { clickNode(*main, index); }
    void type(const QString& text) {
        for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, editor->Editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // The project's files, the filler aside.
    QMap<QString, QByteArray> files() const {
        QMap<QString, QByteArray> found;
        const auto all = ws.program.snapshot();
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it.key().startsWith("P/") && it.key() != "P/.filler") found.insert(it.key(), it.value());
        return found;
    }

    Workspace ws;
    std::unique_ptr<SmallFileSystem> disk;
    QString unavailable;
    QString dir;
    std::unique_ptr<TFormDiziv> main;
    std::unique_ptr<TFormEdit> editor;
};

QByteArray textOfSize(qsizetype size) {
    QByteArray bytes;
    for (int n = 0; bytes.size() < size; ++n) bytes += "Line " + QByteArray::number(n) + " of the note\r\n";
    return bytes;
}

// 300 nodes over four levels, in the program's own form, and an icon for each.
QByteArray bigTree() {
    QString tree;
    for (int n = 0; n < 300; ++n) tree += QString(n % 4, QLatin1Char('\t')) + QStringLiteral("Узел %1\r\n").arg(n);
    return textfiles::encodeCp1251(tree);
}

QByteArray bigIcons() {
    QByteArray icons;
    for (int n = 0; n < 300; ++n) icons += QByteArray::number(n % 5) + "\r\n";
    return icons;
}

}  // namespace

// Before, a note of up to 16 KB became an empty file and the status bar dropped "Modified".
TEST(FullDisk, noteSaveTellsWhyKeepsTheOldTextAndStaysModified) {
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        bool byKey;  // Ctrl+S, else going to another node
    };
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 A short rich note of a few words.\\par}";
    const Case cases[] = {
        {"41 bytes, node change", kNote + ".txt", textOfSize(41), false},
        {"86 bytes of RTF, Ctrl+S", kNote + ".rtf", rtf, true},
        {"16 KB, Ctrl+S", kNote + ".txt", textOfSize(16 * 1024), true},
        {"16 KB of RTF, node change", kNote + ".rtf", rtf.chopped(5) + textOfSize(16 * 1024) + "\\par}", false},
        {"600 KB, node change", kNote + ".txt", textOfSize(600 * 1024), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FullDiskProject project;
        if (!project.open({{"Menue", textfiles::encodeCp1251(kNote + "\r\n" + kOther + "\r\n")}, {c.file, c.bytes}})) {
            if (!project.unavailable.isEmpty()) GTEST_SKIP() << project.unavailable.toStdString();
            FAIL() << "the main window did not show";
        }
        project.click(0);
        ASSERT_EQ(project.editor->EditFileName(), project.dir + c.file);
        project.type(QStringLiteral("x"));
        ASSERT_EQ(project.editor->StatusPanelText(1), "Modified");
        const QMap<QString, QByteArray> before = project.files();
        ASSERT_TRUE(project.disk->fill());
        if (c.byKey) {
            project.editor->Editor->setFocus();
            QTest::keyClick(project.editor->Editor, Qt::Key_S, Qt::ControlModifier);
        } else {
            project.click(1);
        }
        ASSERT_EQ(project.ws.dialogs.messages.size(), 1);
        EXPECT_EQ(project.ws.dialogs.messages[0], QStringLiteral("Failed to Save Stream: %1: %2").arg(project.dir + c.file, kFull));
        EXPECT_EQ(project.editor->StatusPanelText(1), "Modified");
        EXPECT_EQ(project.main->CurrentNodeName, kNote);
        EXPECT_EQ(project.files(), before);

        // With room again the same save goes through.
        project.disk->release();
        project.editor->Editor->setFocus();
        QTest::keyClick(project.editor->Editor, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(project.editor->StatusPanelText(1), "");
        EXPECT_NE(project.files().value("P/" + c.file), c.bytes);
    }
}

// Before, a drag or "Add node" on a full disk emptied "Menue": the next start showed one node.
TEST(FullDisk, treeOfThreeHundredNodesStaysWholeThroughAddNodeAndADrag) {
    FullDiskProject project;
    if (!project.open({{"Menue", bigTree()}, {"Menue_ind", bigIcons()}, {"CurrentMenue", "Menue\r\n"}, {"menue_undo", "Older\r\n"}})) {
        if (!project.unavailable.isEmpty()) GTEST_SKIP() << project.unavailable.toStdString();
        FAIL() << "the main window did not show";
    }
    TFormDiziv& main = *project.main;
    ASSERT_EQ(main.Tree1->count(), 300);
    const QMap<QString, QByteArray> before = project.files();
    ASSERT_TRUE(project.disk->fill());
    const QString told = QStringLiteral("Could not save \"%1\": %2").arg(project.dir + "Menue", kFull);

    main.Tree1->setCurrentItem(main.Tree1->nodeByAbsoluteIndex(4));
    project.ws.dialogs.answers = {true};
    QTest::keyClick(main.Tree1, Qt::Key_Insert);
    ASSERT_TRUE(main.Panel1->isVisibleTo(&main));
    main.wrd->setText(QStringLiteral("Новый"));
    QTest::keyClick(main.wrd, Qt::Key_Return);
    EXPECT_EQ(main.Tree1->count(), 301);
    EXPECT_EQ(project.ws.dialogs.messages, QStringList{told});
    EXPECT_EQ(project.files().value("P/Menue"), before.value("P/Menue"));
    EXPECT_EQ(project.files().value("P/Menue_ind"), before.value("P/Menue_ind"));
    // The undo copy could not be written: an older one would bring back a tree from further back.
    EXPECT_FALSE(project.files().contains("P/menue_undo"));

    project.ws.dialogs.messages.clear();
    // Two nodes of the top level, shown in the window: "Узел 12" onto "Узел 0".
    QTreeWidgetItem* dragged = main.Tree1->nodeByAbsoluteIndex(13);
    QTreeWidgetItem* target = main.Tree1->nodeByAbsoluteIndex(0);
    ASSERT_EQ(dragged->text(0), QStringLiteral("Узел 12"));
    const QPoint dropAt = main.Tree1->visualItemRect(target).center();
    TreeControl::setDragLoop([&main, dropAt](QDrag& drag) {
        QDragEnterEvent enter(dropAt, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main.Tree1->viewport(), &enter);
        QDragMoveEvent move(dropAt, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main.Tree1->viewport(), &move);
        QDropEvent drop(QPointF(dropAt), Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main.Tree1->viewport(), &drop);
        return drop.dropAction();
    });
    const QPoint start = main.Tree1->visualItemRect(dragged).center();
    QTest::mousePress(main.Tree1->viewport(), Qt::LeftButton, {}, start);
    for (const int step : {4, 30}) {
        const QPointF at(start + QPoint(step, 0));
        QMouseEvent move(QEvent::MouseMove, at, main.Tree1->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main.Tree1->viewport(), &move);
    }
    QTest::mouseRelease(main.Tree1->viewport(), Qt::LeftButton, {}, start + QPoint(30, 0));
    TreeControl::setDragLoop({});
    EXPECT_EQ(dragged->parent(), target) << "the drag went through in the window";
    EXPECT_EQ(project.ws.dialogs.messages, QStringList{told});
    EXPECT_EQ(project.files().value("P/Menue"), before.value("P/Menue"));
    EXPECT_EQ(project.files().value("P/Menue_ind"), before.value("P/Menue_ind"));

    // With room again the tree as the window holds it is saved whole.
    project.disk->release();
    project.ws.dialogs.messages.clear();
    main.SaveLayer();
    EXPECT_TRUE(project.ws.dialogs.messages.isEmpty());
    EXPECT_EQ(textfiles::parseTreeText(project.files().value("P/Menue")).lines.size(), 301u);
}

// Before, SIGTERM on a full disk emptied "Menue_ind" or cut "Menue" at 4,096 bytes.
TEST(FullDisk, sigtermOfTheRealProgramKeepsTheTreeFilesWhole) {
    TestFolder folder;
    textfiles::createFolder(folder.file("P"));
    const SmallFileSystem disk(4 << 20, folder.file("P").toStdString());
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    ASSERT_TRUE(copyProgramInto(folder));
    folder.write("bin/dir", "Project1/\r\n");
    folder.write("P/Menue", bigTree());
    folder.write("P/Menue_ind", bigIcons());
    folder.write("P/CurrentMenue", "Menue\r\n");
    QProcess program;
    program.setProcessEnvironment(programEnvironment(folder));
    program.start(folder.file("bin/ledgrove"), {folder.file("P")});
    ASSERT_TRUE(program.waitForStarted(10000));
    for (int i = 0; i < 200 && !textfiles::fileExists(folder.file("P/deleteditems")); ++i) QThread::msleep(50);
    // Past the start-up timer, which may write the history.
    QThread::msleep(1500);
    const auto before = folder.snapshot();
    ASSERT_TRUE(disk.fill());
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    for (const char* name : {"P/Menue", "P/Menue_ind", "P/CurrentMenue"}) EXPECT_EQ(folder.read(name), before.value(name)) << name;
    const QString said = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("Could not save \"%1\": %2").arg(folder.file("P/CurrentMenue"), kFull))) << said.toStdString();
}

// A save replaces the note's file with one of the same mode and group, so that the other
// members of a shared project keep it.
TEST(FullDisk, noteSaveKeepsTheModeAndGroupOfTheFile) {
    const group* staff = nullptr;
    for (const char* name : {"staff", "users", "daemon", "nogroup", "bin"})
        if ((staff = ::getgrnam(name)) && staff->gr_gid != ::getegid()) break;
    if (!staff || staff->gr_gid == ::getegid()) GTEST_SKIP() << "no group here but the user's own";
    FullDiskProject project;
    if (!project.open({{"Menue", textfiles::encodeCp1251(kNote + "\r\n" + kOther + "\r\n")}, {kNote + ".txt", "old\r\n"}})) {
        if (!project.unavailable.isEmpty()) GTEST_SKIP() << project.unavailable.toStdString();
        FAIL() << "the main window did not show";
    }
    const QByteArray path = QFile::encodeName(project.dir + kNote + ".txt");
    ASSERT_EQ(::chown(path.constData(), static_cast<uid_t>(-1), staff->gr_gid), 0);
    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    project.click(0);
    project.type(QStringLiteral("new "));
    project.click(1);
    EXPECT_TRUE(project.ws.dialogs.messages.isEmpty()) << project.ws.dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(project.files().value("P/" + kNote + ".txt"), "new old\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_gid, staff->gr_gid);
}

// Before, such a save said "Unknown error".
TEST(FullDisk, aNameTooLongForTheFileSystemIsToldSo) {
    FullDiskProject project;
    if (!project.open({{"Menue", textfiles::encodeCp1251(kNote + "\r\n" + kOther + "\r\n")}, {kNote + ".txt", "old\r\n"}})) {
        if (!project.unavailable.isEmpty()) GTEST_SKIP() << project.unavailable.toStdString();
        FAIL() << "the main window did not show";
    }
    project.click(0);
    project.type(QStringLiteral("x"));
    const QString tooLong = project.dir + QString(300, QLatin1Char('n')) + ".txt";
    project.ws.dialogs.saveFiles = {tooLong};
    // Through the event loop, whose guard shows what the command throws.
    QTimer::singleShot(0, project.editor->FileSaveAsCmd, &QAction::trigger);
    QCoreApplication::processEvents();
    ASSERT_EQ(project.ws.dialogs.messages.size(), 1);
    EXPECT_EQ(project.ws.dialogs.messages[0], QStringLiteral("Failed to Save Stream: %1: File name too long").arg(tooLong));
    EXPECT_EQ(project.editor->StatusPanelText(1), "Modified");
}

// A node whose file cannot be removed stays, and the message names the file and why.
TEST(FullDisk, deletingANodeInAReadOnlyFolderKeepsTheNodeAndSaysWhy) {
    Workspace ws;
    const QString dir = ws.project({{"Menue", textfiles::encodeCp1251(kNote + "\r\n" + kOther + "\r\n")}, {kNote + ".rtf", "{\\rtf1 x}"}});
    auto main = ws.open();
    const QByteArray tree = ws.program.read("P/Menue").value_or("");
    main->Tree1->setCurrentItem(main->Tree1->nodeByAbsoluteIndex(0));
    {
        UnwritableFolder unwritable(ws.program.path(), dir);
        if (!unwritable.active()) GTEST_SKIP() << "cannot make the project folder unwritable here";
        ws.dialogs.answers = {true};
        main->Dell_node();
    }
    EXPECT_EQ(ws.dialogs.messages, QStringList{QStringLiteral("Could not delete \"%1\": Permission denied").arg(dir + kNote + ".rtf")});
    EXPECT_EQ(main->Tree1->count(), 2);
    EXPECT_EQ(main->Tree1->nodeByAbsoluteIndex(0)->text(0), kNote);
    EXPECT_EQ(ws.program.read("P/" + kNote + ".rtf"), QByteArray("{\\rtf1 x}"));
    EXPECT_EQ(ws.program.read("P/Menue"), tree);

    ws.dialogs.messages.clear();
    ws.dialogs.answers = {true};
    main->Dell_node();
    EXPECT_TRUE(ws.dialogs.messages.isEmpty());
    EXPECT_EQ(main->Tree1->count(), 1);
    EXPECT_FALSE(ws.program.read("P/" + kNote + ".rtf"));
}

// The history list, written when its window closes, keeps its old file and says why.
TEST(FullDisk, historyKeepsItsOldFileAndSaysWhy) {
    FullDiskProject project;
    if (!project.open({{"Menue", textfiles::encodeCp1251(kNote + "\r\n" + kOther + "\r\n")}, {"history", "A\r\n"}})) {
        if (!project.unavailable.isEmpty()) GTEST_SKIP() << project.unavailable.toStdString();
        FAIL() << "the main window did not show";
    }
    TFormHistory history;
    FormHistory = &history;
    history.ListBoxH->addItems({kNote, kOther});
    history.show();
    const QMap<QString, QByteArray> before = project.files();
    ASSERT_TRUE(project.disk->fill());
    history.close();
    FormHistory = nullptr;
    EXPECT_EQ(project.ws.dialogs.messages, QStringList{QStringLiteral("Could not save \"%1\": %2").arg(project.dir + "history", kFull)});
    EXPECT_EQ(project.files(), before);
}
