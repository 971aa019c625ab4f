#pragma once
// A program folder in a temporary folder and a main window opened on it, with scripted
// dialogs. Every test starts from its own empty settings file (tests/support/TestMain.cpp).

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
