#pragma once
// A program folder in a temporary folder and a main window opened on it, with scripted
// dialogs. Every test starts from its own empty settings file (tests/support/TestMain.cpp).

#include "windows/editor/REMain.h"
#include "windows/main/UnitDiziv.h"
#include "platform/Registry.h"
#include "platform/ShellFolderTree.h"
#include "support/Fakes.h"
#include "textfiles/Files.h"
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QProcessEnvironment>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

struct Workspace {
    TestFolder program;
    FakeDialogs dialogs;

    std::unique_ptr<TFormDiziv> open(const QStringList& arguments = {}) {
        return std::make_unique<TFormDiziv>(TFormDiziv::StartOptions{program.path(), arguments});
    }

    // A program folder that has been started before, and a project folder "P/" remembered in
    // the settings, holding the given files.
    QString project(const QMap<QString, QByteArray>& files) {
        program.write("dir", "Project1/\r\nHelp/\r\n");
        program.write("menue_clear", "Menue\r\n");
        for (auto it = files.begin(); it != files.end(); ++it) program.write("P/" + it.key(), it.value());
        textfiles::createFolder(program.file("P"));
        Registry::writeString("path", program.file("P/"));
        return program.file("P/");
    }
};

// The real program copied into `folder`'s "bin/", a program folder of its own; false when it
// could not be copied.
inline bool copyProgramInto(const TestFolder& folder) {
    textfiles::createFolder(folder.file("bin"));
    return QFile::copy(QStringLiteral(LEDGROVE_BIN_DIR "/ledgrove"), folder.file("bin/ledgrove"));
}

// What the real program runs with: offscreen, its settings and data (recovery files among
// them) in `folder`, never the user's.
inline QProcessEnvironment programEnvironment(const TestFolder& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", folder.file("config"));
    env.insert("XDG_DATA_HOME", folder.file("data"));
    return env;
}

// Opens the main window on the workspace's program folder with the editor docked in it, as the
// program makes them, and shows it; FormDiziv and FormEdit point at them. False when the window
// was not shown.
inline bool openWithEditor(Workspace& ws, std::unique_ptr<TFormDiziv>& main, std::unique_ptr<TFormEdit>& editor) {
    main = ws.open();
    FormDiziv = main.get();
    editor = std::make_unique<TFormEdit>();
    FormEdit = editor.get();
    main->resize(900, 600);
    main->show();
    return QTest::qWaitForWindowExposed(main.get());
}

// Closes them as the program ends, the editor first.
inline void closeWithEditor(std::unique_ptr<TFormDiziv>& main, std::unique_ptr<TFormEdit>& editor) {
    editor.reset();
    FormEdit = nullptr;
    main.reset();
    FormDiziv = nullptr;
}

// A user's click on the row of the node at the absolute index.
inline void clickNode(TFormDiziv& main, int index) {
    const QRect row = main.Tree1->visualItemRect(main.Tree1->nodeByAbsoluteIndex(index));
    QTest::mouseClick(main.Tree1->viewport(), Qt::LeftButton, {}, row.center());
}

inline QStringList nodeTexts(const TreeControl* tree) {
    QStringList texts;
    for (const textfiles::TreeLine& line : tree->lines())
        texts.append(QString(line.level, QLatin1Char('.')) + line.text);
    return texts;
}

// Makes `dir` unwritable for this process: read-only for everyone, and, since root writes
// anywhere, the process runs as "nobody" meanwhile (its saved user id brings it back).
class UnwritableFolder {
public:
    UnwritableFolder(const QString& parent, const QString& dir) : dir_(dir) {
        ::chmod(QFile::encodeName(parent).constData(), 0755);
        ::chmod(QFile::encodeName(dir).constData(), 0555);
        if (::geteuid() == 0) asNobody_ = ::seteuid(65534) == 0;
        active_ = ::geteuid() != 0;
    }
    ~UnwritableFolder() {
        if (asNobody_) [[maybe_unused]] const int back = ::seteuid(0);
        ::chmod(QFile::encodeName(dir_).constData(), 0755);
    }
    bool active() const { return active_; }

private:
    QString dir_;
    bool asNobody_ = false;
    bool active_ = false;
};

// The folder tree fills itself from a thread: waits until the folder's row is laid out.
inline QRect folderRect(ShellFolderTree* tree, const QString& folder) {
    const QModelIndex index = tree->folders()->index(folder);
    tree->scrollTo(index);
    QDeadlineTimer deadline(5000);
    while (!tree->visualRect(index).isValid() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        tree->scrollTo(index);
    }
    return tree->visualRect(index);
}
