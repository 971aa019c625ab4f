#include "Workspace.h"

#include "platform/WindowRegistry.h"
#include "windows/editor/REMain.h"
#include "windows/main/OnStart.h"
#include "windows/main/ProgramWindows.h"
#include "windows/main/UnitDir.h"
#include "windows/main/UnitHistory.h"
#include "windows/main/UnitSettings.h"
#include "windows/web/Unit_kyes.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

TEST(StartUp, windowsAreCreatedInOrderAndDestroyedInReverseMainWindowLast) {
    Workspace ws;
    QStringList created;
    QStringList destroyed;
    {
        WindowRegistry registry;
        createProgramWindows(registry, {ws.program.path(), {}});
        for (QWidget* window : registry.windows()) {
            const QString name = QString::fromLatin1(window->metaObject()->className());
            created.append(name);
            QObject::connect(window, &QObject::destroyed, [&destroyed, name] { destroyed.append(name); });
        }
        EXPECT_EQ(FormDiziv, registry.windows().front());
    }
    const QStringList order = {"TFormDiziv", "TFormHistory", "TFormEdit", "TFormSearch", "TFormICO", "TFormHTMLKategory",
                               "TFormStopList", "TFormMove", "TFormI", "TFormM", "TFormZip", "TFormSettings",
                               "TFormFiltr", "TFormHTML", "TFormA", "TForm_keys", "TFormDir"};
    EXPECT_EQ(created, order);
    QStringList reversed(order.rbegin(), order.rend());
    EXPECT_EQ(destroyed, reversed);
    EXPECT_EQ(FormDiziv, nullptr);
    EXPECT_TRUE(textfiles::fileExists(ws.program.file("Project1/CurrentMenue"))) << "the shut-down save ran";
}

TEST(StartUp, startUpTimerLoadsHistoryAndOpensNoWindowByDefault) {
    Workspace ws;
    ws.project({{"history", "one\r\ntwo\r\n"}});
    WindowRegistry registry;
    createProgramWindows(registry, {ws.program.path(), {}});
    FormDiziv->Timer1Timer();
    EXPECT_FALSE(FormDiziv->Timer1->isActive());
    EXPECT_EQ(FormHistory->ListBoxH->count(), 2);
    EXPECT_FALSE(Form_keys->isVisible());
    EXPECT_FALSE(FormDir->isVisible());
    EXPECT_TRUE(FormDir->CheckBox1->isChecked());
    EXPECT_TRUE(Form_keys->CheckBox1->isChecked());
}

TEST(StartUp, everyToolWindowClosesWithEscapeInItsControls) {
    Workspace ws;
    WindowRegistry registry;
    createProgramWindows(registry, {ws.program.path(), {}});
    for (QWidget* window : registry.windows()) {
        // The main window, the docked editor and the settings window that is never shown.
        if (window == FormDiziv || window == FormEdit || window == FormSettings) continue;
        const QString name = QString::fromLatin1(window->metaObject()->className());
        window->show();
        QWidget* control = window;
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (child->isVisible() && (child->focusPolicy() & Qt::TabFocus) && !qobject_cast<QLineEdit*>(child)) {
                control = child;
                break;
            }
        }
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << name.toStdString() << " by Escape in " << control->metaObject()->className();
        window->hide();
    }
}

TEST(StartUp, splashRefusesToCloseWhileItsTimerRuns) {
    TSplashForm splash;
    splash.show();
    EXPECT_FALSE(splash.close());
    EXPECT_TRUE(splash.isVisible());
    splash.Timer1Timer();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(splash.size(), QSize(396, 146));
}

// The real program, copied into an empty folder: the first start makes the project, and
// SIGTERM closes it as the user's close does, with the shut-down save.
TEST(StartUp, programStartsInAnEmptyFolderAndSavesOnSigterm) {
    TestFolder folder;
    ASSERT_TRUE(copyProgramInto(folder));
    QProcess program;
    program.setProcessEnvironment(programEnvironment(folder));
    program.setWorkingDirectory(folder.path());
    program.start(folder.file("bin/ledgrove"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    for (int i = 0; i < 200 && !textfiles::fileExists(folder.file("bin/Project1/Menue_ind")); ++i) QThread::msleep(50);
    QThread::msleep(100);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QMap<QString, QByteArray> expected = {
        {"bin/dir", "Project1/\r\nHelp/\r\n"},
        {"bin/menue_clear", "Menue\r\n"},
        {"bin/Project1/CurrentMenue", "Menue\r\n"},
        {"bin/Project1/Menue", "Menue\r\n"},
        {"bin/Project1/Menue_ind", "0\r\n"},
        {"bin/Project1/StopList", "Menue\r\n"},
    };
    auto files = folder.snapshot();
    files.remove("bin/ledgrove");
    const QString settingsFile = folder.file("config/Vostrel/Ledgrove.ini");
    ASSERT_TRUE(files.contains("config/Vostrel/Ledgrove.ini"));
    files.remove("config/Vostrel/Ledgrove.ini");
    EXPECT_EQ(files, expected);

    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.beginGroup("Ledgrove");
    for (const char* key : {"index2", "formDiziv_Left", "formDiziv_top", "formDiziv_tree_width", "formDiziv_width",
                            "formDiziv_height", "ShowDirForm", "ShowWordsForm"})
        EXPECT_TRUE(settings.contains(key)) << key;
    EXPECT_EQ(settings.value("index2").toString(), QStringLiteral("0"));
    EXPECT_EQ(settings.value("formDiziv_tree_width").toString(), QStringLiteral("180"));
}

// The shut-down save on SIGTERM, seen in what only it writes: a tree file, layer list and icon
// file written by another program (LF line ends, a short icon file) come back in the
// program's own form.
TEST(StartUp, sigtermRunsTheShutDownSave) {
    TestFolder folder;
    ASSERT_TRUE(copyProgramInto(folder));
    folder.write("bin/dir", "Project1/\r\n");
    folder.write("P/Menue", "A\n\tB\n");
    folder.write("P/CurrentMenue", "Menue\n");
    folder.write("P/Menue_ind", "5\n");
    QProcess program;
    program.setProcessEnvironment(programEnvironment(folder));
    program.start(folder.file("bin/ledgrove"), {folder.file("P")});
    ASSERT_TRUE(program.waitForStarted(10000));
    for (int i = 0; i < 200 && !textfiles::fileExists(folder.file("P/deleteditems")); ++i) QThread::msleep(50);
    QThread::msleep(300);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(folder.read("P/Menue"), QByteArray("A\r\n\tB\r\n"));
    EXPECT_EQ(folder.read("P/CurrentMenue"), QByteArray("Menue\r\n"));
    EXPECT_EQ(folder.read("P/Menue_ind"), QByteArray("5\r\n0\r\n"));
}

namespace {

// The processor time a process has used so far, in clock ticks; -1 when it is gone.
long long processorTime(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command's closing parenthesis: state is the first, utime and stime the 12th and 13th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

// Waits until the process has used no processor time for half a second: it waits on something.
bool waitUntilIdle(qint64 pid) {
    QDeadlineTimer deadline(30000);
    long long before = processorTime(pid);
    while (!deadline.hasExpired()) {
        QThread::msleep(500);
        const long long now = processorTime(pid);
        if (now < 0) return false;
        if (now == before) return true;
        before = now;
    }
    return false;
}

}  // namespace

// A second program on a project that another one has open asks, before its event loop runs,
// whether to open it read-only. A session that ends then does not wait for the answer: the
// program ends on the signal, at once, and writes nothing.
TEST(StartUp, aSignalWhileTheProjectLockQuestionIsOpenEndsTheProgramWritingNothing) {
    TestFolder folder;
    ASSERT_TRUE(copyProgramInto(folder));
    folder.write("bin/dir", "Project1/\r\n");
    folder.write("P/Menue", "A\r\n\tB\r\n");
    QProcessEnvironment env = programEnvironment(folder);
    textfiles::createFolder(folder.file("runtime"));
    ::chmod(QFile::encodeName(folder.file("runtime")).constData(), 0700);
    env.insert("XDG_RUNTIME_DIR", folder.file("runtime"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(folder.file("bin/ledgrove"), {folder.file("P")});
    ASSERT_TRUE(first.waitForStarted(10000));
    for (int i = 0; i < 200 && !textfiles::fileExists(folder.file("P/deleteditems")); ++i) QThread::msleep(50);
    ASSERT_TRUE(waitUntilIdle(first.processId()));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(folder.file("bin/ledgrove"), {folder.file("P")});
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(waitUntilIdle(second.processId()));
    ASSERT_EQ(second.state(), QProcess::Running) << "the question waits for an answer";
    const auto before = folder.snapshot();

    second.terminate();
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(second.waitForFinished(2000)) << "still running after " << took.elapsed() << " ms";
    EXPECT_EQ(second.exitStatus(), QProcess::CrashExit) << "ended by the signal";
    EXPECT_TRUE(second.readAllStandardError().contains("ended by signal 15 while starting; nothing was written"));
    EXPECT_EQ(folder.snapshot(), before);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0);
}
