#include "textfiles/FileState.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

using namespace textfiles;

// What another writer may have done to a file between the program's read and its shut-down
// save, and whether the save must leave the file alone.
TEST(FileState, aFileIsChangedWhenItsBytesOrItsBeingThereDiffer) {
    struct Case {
        const char* name;
        std::optional<QByteArray> before;  // the file when the program read it; none: no file
        std::function<void(const QString& path)> meanwhile;
        bool changed;
    };
    const auto write = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
    };
    const auto nothing = [](const QString&) {};
    const Case cases[] = {
        {"untouched", QByteArray("A\r\n\tB\r\n"), nothing, false},
        {"written again with the same bytes", QByteArray("A\r\n"), write("A\r\n"), false},
        {"other bytes", QByteArray("A\r\n"), write("A\r\nRestored\r\n"), true},
        {"same size, other bytes", QByteArray("A\r\n"), write("B\r\n"), true},
        {"emptied", QByteArray("A\r\n"), write(""), true},
        {"removed", QByteArray("A\r\n"), [](const QString& path) { QFile::remove(path); }, true},
        {"still no file", std::nullopt, nothing, false},
        {"made where there was none", std::nullopt, write("A\r\n"), true},
        {"made empty where there was none", std::nullopt, write(""), true},
        {"replaced by a folder", QByteArray("A\r\n"),
         [](const QString& path) {
             QFile::remove(path);
             QDir().mkdir(path);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const QString path = folder.file("Menue");
        if (c.before) folder.write("Menue", *c.before);
        const FileState known = FileState::onDisk(path);
        EXPECT_EQ(known, c.before ? FileState::ofBytes(*c.before) : FileState());
        c.meanwhile(path);
        EXPECT_EQ(changedOnDisk(known, path), c.changed);
    }
}

// A file that cannot be read says nothing about what it holds: it counts as changed.
TEST(FileState, aFileThatCannotBeReadIsNeverTakenAsUnchanged) {
    TestFolder folder;
    QDir().mkdir(folder.file("Menue"));
    const FileState folderState = FileState::onDisk(folder.file("Menue"));
    EXPECT_NE(folderState, FileState());
    EXPECT_TRUE(changedOnDisk(folderState, folder.file("Menue")));
}
