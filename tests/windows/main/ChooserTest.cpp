/*
 * Tests the project-folder chooser (TFormDir) together with the main window (TFormDiziv) it works
 * on. Each test builds both through Chooser over a Workspace whose program folder holds the folder
 * list, then drives the chooser's commands. It checks the main window's ProjectDir and
 * CurrentNodeIndex, the registry values "path" and "ShowDirForm", and the list file written when
 * the chooser is destroyed. While a Chooser lives, the globals FormDiziv and FormDir point at its
 * two windows, and the chooser is always destroyed before the main window.
 */
#include "Workspace.h"

#include "platform/TerminationSignal.h"
#include "windows/main/UnitDir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>

#include <csignal>
#include <functional>

namespace {

// The main window and the chooser as the program makes them.
struct Chooser {
    // Declared first, so it is destroyed last, after both windows have gone.
    Workspace ws;
    std::unique_ptr<TFormDiziv> main;
    std::unique_ptr<TFormDir> dir;

    // dirFile is the folder list's content, one CRLF-ended entry per folder; project, when not
    // empty, fills the project files; dirName is the name the list file is written under.
    explicit Chooser(const QByteArray& dirFile = "Project1/\r\nHelp/\r\n", const QMap<QString, QByteArray>& project = {},
                     const QString& dirName = "dir") {
        if (!project.isEmpty()) ws.project(project);
        // With another name, any list called "dir" is removed first, so the file under dirName is
        // the only list there is.
        if (dirName != "dir") QFile::remove(ws.program.file("dir"));
        ws.program.write(dirName, dirFile);
        // The main window is made and published in FormDiziv before the chooser is constructed,
        // because creating the chooser already writes "path" from the main window's ProjectDir.
        main = ws.open();
        FormDiziv = main.get();
        dir = std::make_unique<TFormDir>();
        FormDir = dir.get();
    }
    // The chooser is reset before the globals are cleared, and the main window is destroyed
    // afterwards with the members, so the chooser never outlives the main window.
    ~Chooser() {
        dir.reset();
        FormDir = nullptr;
        FormDiziv = nullptr;
    }
    // The entries of memo1 as shown, top to bottom.
    QStringList items() const {
        QStringList out;
        for (int i = 0; i < dir->memo1->count(); ++i) out.append(dir->memo1->item(i)->text());
        return out;
    }
};

}  // namespace

// Backslashes become slashes, a trailing slash is added, and any entry not starting with "/" is
// taken under the program folder: "\\Notes\\2024\\" gives "/prog/Notes/2024/", and "C:\\old\\"
// gives "/prog/C:/old/".
TEST(Chooser, okPathRules) {
    const QString program = "/prog/";
    struct Case {
        QString entry;
        QString folder;
    };
    const Case cases[] = {
        {"Help\\", "/prog/Help/"},
        {"Help/", "/prog/Help/"},
        {"Project1", "/prog/Project1/"},
        {"\\Notes\\2024\\", "/prog/Notes/2024/"},
        {"/home/u/notes/", "/home/u/notes/"},
        {"/home/u/notes", "/home/u/notes/"},
        {"C:\\old\\", "/prog/C:/old/"},
    };
    for (const Case& c : cases) EXPECT_EQ(chooserProjectDir(program, c.entry), c.folder) << c.entry.toStdString();
}

// The window title follows the selected row, and OK takes that title as the folder to open.
TEST(Chooser, okOpensTheCaptionsFolder) {
    Chooser c;
    // The second entry, "Help/", is made to exist on disk before it is chosen.
    textfiles::createFolder(c.ws.program.file("Help"));
    c.dir->show();
    EXPECT_EQ(c.dir->windowTitle(), c.main->ProjectDir);
    EXPECT_EQ(c.dir->memo1->currentRow(), 0);
    c.dir->memo1->setCurrentRow(1);
    EXPECT_EQ(c.dir->windowTitle(), QStringLiteral("Help/"));
    // A nonzero node index, so that OK's reset to 0 can be seen.
    c.main->CurrentNodeIndex = 3;
    c.dir->OK();
    EXPECT_EQ(c.main->ProjectDir, c.ws.program.file("Help/"));
    EXPECT_EQ(c.main->CurrentNodeIndex, 0);
    EXPECT_FALSE(c.dir->isVisible());
    EXPECT_EQ(Registry::readString("path", ""), c.ws.program.file("Help/"));
    EXPECT_EQ(c.dir->windowTitle(), QStringLiteral("Project form"));
}

// With no title, OK leaves the chooser open and the project unchanged.
TEST(Chooser, okWithAnEmptyCaptionDoesNothing) {
    Chooser c;
    c.dir->show();
    c.dir->setWindowTitle(QString());
    const QString before = c.main->ProjectDir;
    c.dir->OK();
    EXPECT_TRUE(c.dir->isVisible());
    EXPECT_EQ(c.main->ProjectDir, before);
}

// An empty list still offers one entry, the full path of "Project1/" in the program folder.
TEST(Chooser, emptyDirListOffersProject1) {
    Chooser c("");
    EXPECT_EQ(c.items(), QStringList{c.ws.program.file("Project1/")});
}

// The box starts checked; clearing it stores "0", and checking it again stores "1" and writes the
// current ProjectDir as "path".
TEST(Chooser, checkBoxWritesShowDirFormAndPath) {
    Chooser c;
    EXPECT_TRUE(c.dir->CheckBox1->isChecked());
    EXPECT_EQ(Registry::readString("path", ""), c.main->ProjectDir) << "the stored state rewrites the path at creation";
    c.dir->CheckBox1->click();
    EXPECT_EQ(Registry::readString("ShowDirForm", ""), QStringLiteral("0"));
    c.main->ProjectDir = "/somewhere/";
    c.dir->CheckBox1->click();
    EXPECT_EQ(Registry::readString("ShowDirForm", ""), QStringLiteral("1"));
    EXPECT_EQ(Registry::readString("path", ""), QStringLiteral("/somewhere/"));
}

// The first block moves "Help/" to the top and appends a folder, and the list is written in that
// order on destroy; in the second, a "RunFromHere" file leaves the list exactly as it was read.
TEST(Chooser, dirIsWrittenOnDestroyButNotInReadOnlyMode) {
    {
        Chooser c;
        c.dir->memo1->setCurrentRow(1);
        c.dir->MoveUp1Click();
        c.dir->memo1->addItem("/home/u/x/");
        c.dir.reset();
        EXPECT_EQ(c.ws.program.read("dir"), QByteArray("Help/\r\nProject1/\r\n/home/u/x/\r\n"));
    }
    {
        Chooser c;
        c.ws.program.write("RunFromHere", "");
        c.dir->memo1->addItem("/home/u/x/");
        c.dir.reset();
        EXPECT_EQ(c.ws.program.read("dir"), QByteArray("Project1/\r\nHelp/\r\n"));
    }
}

// Moving up the first row and moving down the last both leave the list as it is; moving down "a/"
// takes the selection with it to row 1.
TEST(Chooser, listCommands) {
    Chooser c("a/\r\nb/\r\nc/\r\n");
    c.dir->memo1->setCurrentRow(0);
    c.dir->MoveUp1Click();
    EXPECT_EQ(c.items(), QStringList({"a/", "b/", "c/"}));
    c.dir->MoveDown1Click();
    EXPECT_EQ(c.items(), QStringList({"b/", "a/", "c/"}));
    EXPECT_EQ(c.dir->memo1->currentRow(), 1);
    c.dir->memo1->setCurrentRow(2);
    c.dir->MoveDown1Click();
    // Deletes the selected last row, "c/".
    c.dir->Dlete();
    EXPECT_EQ(c.items(), QStringList({"b/", "a/"}));
}

// ADD_Dir swaps the list buttons for the folder-picking ones and shows the folder view dl.
TEST(Chooser, addDirSelectAndNewDir) {
    Chooser c;
    textfiles::createFolder(c.ws.program.file("picked"));
    c.dir->show();
    c.dir->ADD_Dir();
    EXPECT_FALSE(c.dir->Button1->isEnabled());
    EXPECT_FALSE(c.dir->Button4->isEnabled());
    EXPECT_TRUE(c.dir->ButtonSelect->isEnabled());
    EXPECT_TRUE(c.dir->Button3->isEnabled());
    EXPECT_TRUE(c.dir->ButtonDir->isEnabled());
    EXPECT_TRUE(c.dir->dl->isVisibleTo(c.dir.get()));

    c.dir->ButtonDirClick();
    c.dir->Edit1->setText("made");
    // The new folder is made in the folder the title names, so here "made" goes into the program
    // folder.
    c.dir->setWindowTitle(c.ws.program.path());
    c.dir->Edit1KeyDown(Qt::Key_Return);
    EXPECT_TRUE(QFileInfo(c.ws.program.file("made")).isDir());
    EXPECT_EQ(c.items().last(), c.ws.program.file("made/"));
    EXPECT_TRUE(c.dir->Button1->isEnabled());
    EXPECT_FALSE(c.dir->dl->isVisibleTo(c.dir.get()));

    c.dir->ADD_Dir();
    c.dir->dl->setCurrentIndex(c.dir->dlModel->index(c.ws.program.file("picked")));
    c.dir->Choice();
    EXPECT_EQ(c.items().last(), c.ws.program.file("picked/"));
    EXPECT_EQ(c.main->ProjectDir, c.ws.program.file("picked/"));
}

// Choosing another project empties the tree; closing the chooser without OK opens the
// current project again, so that no later save writes an empty tree over it.
TEST(Chooser, closingWithoutOkReopensTheProject) {
    Chooser c;
    c.main->Tree1->addChildFirst(nullptr, "n");
    c.main->Dir_prog();
    EXPECT_EQ(c.main->Tree1->count(), 0);
    EXPECT_TRUE(c.dir->isVisible());
    c.dir->close();
    EXPECT_EQ(nodeTexts(c.main->Tree1), QStringList({"n", "Menue"}));
}

// After "Open dir" the tree is empty until a project is loaded: no command, poll or shut-down
// writes into the project, and cancelling the chooser opens the project as it was.
TEST(Chooser, nothingIsWrittenWhileTheChooserHasEmptiedTheTree) {
    struct Case {
        const char* what;
        std::function<void(Chooser&)> act;
    };
    // Triggers the main window's action with that object name.
    const auto trigger = [](Chooser& c, const char* name) { c.main->findChild<QAction*>(name)->trigger(); };
    // Each case runs on a fresh project whose tree Dir_prog has just emptied.
    const Case cases[] = {
        {"Draw the tree", [&](Chooser& c) { trigger(c, "Tree_prog"); }},
        {"Add node twice", [&](Chooser& c) { trigger(c, "ADD_Node"); trigger(c, "ADD_Node"); }},
        {"the Redraw poll",
         [](Chooser& c) {
             Registry::writeInteger("Redraw", 1);
             c.main->TimerTreeTimer();
             // The request is left in the registry for when a project is loaded.
             EXPECT_EQ(Registry::readInteger("Redraw", 0), 1) << "the request waits for a project";
         }},
        {"layer commands and cut first level",
         [](Chooser& c) {
             c.main->N20Click();
             c.main->Edit2->setText("Other");
             c.main->Edit2KeyDown(Qt::Key_Return);
             c.main->ShiftLeft();
             c.main->DelTopLevel();
         }},
        {"SIGTERM",
         [](Chooser& c) {
             // The main window closes on SIGTERM; the events are processed up to 100 times, for at
             // most about 2 seconds, until it has.
             catchTermination();
             endOnTermination(c.main.get(), [&c] { c.main->endUnattended(); });
             bool closed = false;
             QObject::connect(c.main.get(), &TFormDiziv::closed, [&closed] { closed = true; });
             ::raise(SIGTERM);
             for (int i = 0; i < 100 && !closed; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
             EXPECT_TRUE(closed);
             // The windows are torn down here in the same order as the Chooser destructor, so that
             // c.main is null and the loop skips the reopening checks.
             c.dir.reset();
             FormDir = nullptr;
             FormDiziv = nullptr;
             c.main.reset();
             setUnattended(false);
         }},
    };
    for (const Case& k : cases) {
        // Two layers, Menue and L2, each with its tree and icon file, both listed in CurrentMenue.
        Chooser c("Project1/\r\n", {{"CurrentMenue", "Menue\r\nL2\r\n"}, {"Menue", "A\r\n\tB\r\n"}, {"Menue_ind", "1\r\n2\r\n"},
                                    {"L2", "X\r\n\tY\r\n"}, {"L2_ind", "3\r\n4\r\n"}});
        c.main->Dir_prog();
        const auto before = c.ws.program.snapshot();
        k.act(c);
        const auto after = c.ws.program.snapshot();
        for (const char* name : {"P/Menue", "P/Menue_ind", "P/L2", "P/L2_ind", "P/CurrentMenue"})
            EXPECT_EQ(after.value(name), before.value(name)) << k.what << " " << name;
        // Besides the five tree files being unchanged, no file is added or removed.
        EXPECT_EQ(after.keys(), before.keys()) << k.what;
        if (!c.main) continue;
        // Closing without OK opens the project again: both layers come back, and the tree shown is
        // L2's.
        c.dir->close();
        EXPECT_EQ(c.main->layerNames(), QStringList({"Menue", "L2"})) << k.what;
        EXPECT_EQ(nodeTexts(c.main->Tree1), QStringList({"X", ".Y"})) << k.what;
    }
}

// Folder paths windows-1251 cannot hold survive a restart; "dir" is found whatever its case.
TEST(Chooser, everyFolderPathIsChosenBackAfterARestart) {
    // The list is named "DIR", so the chooser has to find it whatever its case.
    Chooser c("Help/\r\n", {}, "DIR");
    EXPECT_EQ(c.items(), QStringList{"Help/"});
    const QString cafe = c.ws.program.file(QStringLiteral("café/"));
    const QString home = c.ws.program.file(QStringLiteral("Дом/"));
    textfiles::createFolder(cafe);
    textfiles::createFolder(home);
    c.dir->memo1->addItems({cafe, home});
    c.dir.reset();
    // The list is written back under "DIR" in UTF-8, so "café" and "Дом" keep their letters.
    EXPECT_FALSE(textfiles::fileExists(c.ws.program.file("dir"))) << "no second list is made";
    EXPECT_EQ(c.ws.program.read("DIR"), ("Help/\r\n" + cafe + "\r\n" + home + "\r\n").toUtf8());

    // A new chooser reads the list back as it was written.
    c.dir = std::make_unique<TFormDir>();
    FormDir = c.dir.get();
    EXPECT_EQ(c.items(), QStringList({"Help/", cafe, home}));
    for (const QString& folder : {cafe, home}) {
        c.dir->show();
        c.dir->memo1->setCurrentRow(c.items().indexOf(folder));
        c.dir->OK();
        EXPECT_EQ(c.main->ProjectDir, folder);
        // OK on each folder opens it as a project, which leaves a "CurrentMenue" file in it.
        EXPECT_TRUE(textfiles::fileExists(folder + "CurrentMenue"));
    }
}
