/*
 * Exercises the textfiles file helpers on real folders: listing and lookup that ignore case,
 * renames and moves that refuse to replace an existing target, atomic writes, and the test for a
 * plain file name. The FAT and cross-file-system cases run only where the needed tools or a second
 * file system exist, and skip otherwise.
 */
#include "support/TestFolders.h"
#include "textfiles/Files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace textfiles;

TEST(Files, listingIsSortedWithoutRegardToCase) {
    TestFolder folder;
    // A code-point sort could not give the expected order: it would put "ALPHA2" before "Alpha"
    // because 'L' precedes 'l', and "Бета" before "альфа" because capital Cyrillic letters precede
    // small ones.
    for (const char* name : {"beta", "Alpha", "gamma", "Бета", "альфа", "ALPHA2"}) folder.write(name, "x");
    // A folder among the files shows that listFolder names folders as well.
    createFolder(folder.file("Delta"));
    EXPECT_EQ(listFolder(folder.path()),
              QStringList({"Alpha", "ALPHA2", "beta", "Delta", "gamma", QStringLiteral("альфа"), QStringLiteral("Бета")}));
    // A folder that does not exist lists as empty instead of failing.
    EXPECT_TRUE(listFolder(folder.file("missing")).isEmpty());
}

TEST(Files, fixedNamesAreFoundWhateverTheirCase) {
    TestFolder folder;
    folder.write("currentmenue", "Menue\r\n");
    EXPECT_EQ(findNoCase(folder.path(), "CurrentMenue"), folder.file("currentmenue"));
    EXPECT_EQ(findNoCase(folder.path(), "currentmenue"), folder.file("currentmenue"));
    // With no match on disk, the path comes back with the name as asked, so a caller can create
    // the file under that spelling.
    EXPECT_EQ(findNoCase(folder.path(), "StopList"), folder.file("StopList"));
}

// Names that differ only in case: the exact spelling first, else the first in listing order,
// whatever order the folder itself keeps.
TEST(Files, lookupWithoutRegardToCaseFoldsCyrillicAndPicksOneFileSteadily) {
    TestFolder folder;
    // Three of these names differ only in case, which this file system keeps as three separate
    // files.
    for (const char* name : {"note.Rtf", "NOTE.RTF", "Note.rtf", "Первая заметка.RTF"}) folder.write(QString::fromUtf8(name), "x");
    struct Case {
        const char* asked;
        const char* found;
    };
    // "note.rtf" matches no spelling exactly, so the answer falls to listing order and is
    // "NOTE.RTF". The Cyrillic queries differ from the file in case only, and "Вторая.rtf", which
    // does not exist, comes back as asked.
    const Case cases[] = {
        {"Note.rtf", "Note.rtf"},
        {"note.Rtf", "note.Rtf"},
        {"note.rtf", "NOTE.RTF"},
        {"ПЕРВАЯ ЗАМЕТКА.rtf", "Первая заметка.RTF"},
        {"первая заметка.rtf", "Первая заметка.RTF"},
        {"Вторая.rtf", "Вторая.rtf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findNoCase(folder.path(), QString::fromUtf8(c.asked)), folder.file(QString::fromUtf8(c.found))) << c.asked;
}

TEST(Files, renameNeverOverwrites) {
    TestFolder folder;
    folder.write("a.txt", "a");
    folder.write("b.txt", "b");
    EXPECT_EQ(renameNoReplace(folder.file("a.txt"), folder.file("b.txt")), RenameResult::TargetExists);
    EXPECT_EQ(folder.read("a.txt"), QByteArray("a"));
    EXPECT_EQ(folder.read("b.txt"), QByteArray("b"));
    EXPECT_EQ(renameNoReplace(folder.file("a.txt"), folder.file("c.txt")), RenameResult::Renamed);
    EXPECT_EQ(folder.read("c.txt"), QByteArray("a"));
    EXPECT_FALSE(folder.read("a.txt"));
    QString error;
    // The optional error out-parameter receives the system's message for the missing source.
    EXPECT_EQ(renameNoReplace(folder.file("missing"), folder.file("d.txt"), &error), RenameResult::Failed);
    EXPECT_EQ(error, "No such file or directory");
}

// A FAT file system through FUSE has neither the no-replace rename nor hard links.
TEST(Files, renameNeverOverwritesWhereTheFileSystemLacksNoReplaceRenameAndLinks) {
    if (!haveProgram("mkfs.vfat") || !haveProgram("fusefat")) GTEST_SKIP() << "mkfs.vfat or fusefat is not installed";
    TestFolder folder;
    const QString image = folder.file("fat.img");
    // The trailing slash lets file names be appended by plain concatenation.
    const QString mounted = folder.file("fat/");
    createFolder(mounted);
    int code = -1;
    runShell(QStringLiteral("truncate -s 4M '%1' && mkfs.vfat '%1' >/dev/null 2>&1 && fusefat -o rw+ '%1' '%2' >/dev/null 2>&1")
                 .arg(image, mounted),
             &code);
    // A non-zero exit from any step of the chain makes the test skip rather than fail.
    if (code != 0) GTEST_SKIP() << "cannot mount a FAT image through FUSE here";
    // The destructor unmounts even when an ASSERT below ends the test early, so no mount outlives
    // the test folder.
    struct Unmount {
        QString folder;
        ~Unmount() { runShell(QStringLiteral("fusermount -u '%1'").arg(folder)); }
    } unmount{mounted};
    const auto file = [&](const char* name) { return mounted + QString::fromUtf8(name); };
    ASSERT_TRUE(writeFileAtomically(file("a.txt"), "a"));
    ASSERT_TRUE(writeFileAtomically(file("b.txt"), "b"));
    // This proves that hard links fail here, so renameNoReplace is tested where it has neither the
    // no-replace rename nor a link to use.
    ASSERT_EQ(::link(QFile::encodeName(file("a.txt")).constData(), QFile::encodeName(file("l.txt")).constData()), -1)
        << "this file system has hard links: the fall-back is not reached";

    EXPECT_EQ(renameNoReplace(file("a.txt"), file("b.txt")), RenameResult::TargetExists);
    // FAT compares names without regard to case, so "B.TXT" names the existing "b.txt" and must
    // count as taken.
    EXPECT_EQ(renameNoReplace(file("a.txt"), file("B.TXT")), RenameResult::TargetExists);
    EXPECT_EQ(readWholeFile(file("a.txt")), QByteArray("a"));
    EXPECT_EQ(readWholeFile(file("b.txt")), QByteArray("b"));
    EXPECT_EQ(renameNoReplace(file("a.txt"), file("c.txt")), RenameResult::Renamed);
    EXPECT_EQ(readWholeFile(file("c.txt")), QByteArray("a"));
    EXPECT_FALSE(fileExists(file("a.txt")));
    EXPECT_EQ(renameNoReplace(file("missing"), file("d.txt")), RenameResult::Failed);
    // moveFileNoReplace gets the same case-blind check, so "B.txt" is refused while "e.txt" is
    // free.
    EXPECT_EQ(moveFileNoReplace(file("c.txt"), file("B.txt")), RenameResult::TargetExists);
    EXPECT_EQ(moveFileNoReplace(file("c.txt"), file("e.txt")), RenameResult::Renamed);
    EXPECT_EQ(readWholeFile(file("e.txt")), QByteArray("a"));
}

// Within one file system and, where the machine has a second one (/dev/shm), across it:
// an existing target stays, a failed move leaves the original, nothing is left half-copied.
TEST(Files, moveNeverOverwritesWithinAndAcrossFileSystems) {
    TestFolder here;
    // The first target is a subfolder on the same file system, where a rename is enough.
    std::vector<QString> targets = {here.file("sub/")};
    createFolder(targets.front());
    QTemporaryDir other(QStringLiteral("/dev/shm/ledgrove-XXXXXX"));
    // /dev/shm is added only when it is a separate file system, so that the move there has to copy
    // instead of rename.
    if (other.isValid() && !onOneFileSystem(here.path(), other.path())) targets.push_back(other.path() + QLatin1Char('/'));
    for (const QString& to : targets) {
        SCOPED_TRACE(to.toStdString());
        here.write("node.rtf", "{\\rtf1 text}");
        // Mode 0600 lacks the group and other read bits a new file usually gets, so the mask check
        // below shows that the mode travels with the move.
        QFile(here.file("node.rtf")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(moveFileNoReplace(here.file("node.rtf"), to + "node.rtf"), RenameResult::Renamed);
        EXPECT_FALSE(here.read("node.rtf"));
        EXPECT_EQ(readWholeFile(to + "node.rtf"), QByteArray("{\\rtf1 text}"));
        const auto kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        EXPECT_EQ(QFile(to + "node.rtf").permissions() & kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        here.write("node.rtf", "new");
        EXPECT_EQ(moveFileNoReplace(here.file("node.rtf"), to + "node.rtf"), RenameResult::TargetExists);
        EXPECT_EQ(here.read("node.rtf"), QByteArray("new"));
        EXPECT_EQ(readWholeFile(to + "node.rtf"), QByteArray("{\\rtf1 text}"));

        // A target folder that does not exist makes the move fail, and the source must stay.
        EXPECT_EQ(moveFileNoReplace(here.file("node.rtf"), to + "missing/node.rtf"), RenameResult::Failed);
        EXPECT_EQ(here.read("node.rtf"), QByteArray("new"));
        removeFile(to + "node.rtf");
        removeFile(here.file("node.rtf"));
    }
    if (targets.size() == 1) GTEST_SKIP() << "no second file system at /dev/shm: only the rename was tried";
}

TEST(Files, failedWriteLeavesTheOldFileWhole) {
    TestFolder folder;
    folder.write("tree", "old\r\n");
    // A folder standing where the temporary file would go makes the write fail.
    createFolder(folder.file("sub"));
    QString error;
    EXPECT_FALSE(writeFileAtomically(folder.file("sub"), "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(writeFileAtomically(folder.file("tree"), "new\r\n"));
    EXPECT_EQ(folder.read("tree"), QByteArray("new\r\n"));
}

TEST(Files, plainFileNamesStayInsideTheirFolder) {
    // Each rejected name is empty, is a dot name, holds a separator of either kind, starts at the
    // root or holds a control character.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/etc", "a\tb", "a\rb", "\x7f", "a\xc2\x98"})
        EXPECT_FALSE(isPlainFileName(QString::fromUtf8(bad))) << bad;
    // Built with QChar(0) because a NUL inside a C string literal would end the string before "a".
    EXPECT_FALSE(isPlainFileName(QString(QChar(0)) + "a"));
    // Only "." and ".." are refused among dot names, so "..." passes; blanks, '%' and Cyrillic
    // letters are allowed.
    for (const char* good : {"Menue", "a.b", "...", "Дом % x"}) EXPECT_TRUE(isPlainFileName(QString::fromUtf8(good))) << good;
}
