/*
 * Exercises ProjectLock, which lets one holder at a time claim a project folder, and liesInFolder,
 * which decides whether a path belongs to a folder. Claims are compared by the folder's resolved
 * location, so trailing slashes, symbolic links and .. segments all reach the same lock, while a
 * subfolder counts as a separate project. A holder that claims a new folder gives up its old one,
 * and a refused claim leaves it holding nothing. A missing folder gives Unavailable without
 * creating anything, and a lock whose holding process is killed stops blocking others.
 */
#include "platform/ProjectLock.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using Result = ProjectLock::Result;

TEST(ProjectLock, secondClaimOnTheSameFolderIsRefusedUntilTheFirstIsReleased) {
    TestFolder folder;
    QDir().mkpath(folder.file("P"));
    ProjectLock first;
    ProjectLock second;
    // The two ProjectLock objects live in one process and still exclude each other, so exclusion
    // is per object and not per process.
    EXPECT_EQ(first.claim(folder.file("P/")), Result::Held);
    EXPECT_EQ(first.claim(folder.file("P")), Result::Held) << "the holder claims its own folder again";
    EXPECT_EQ(second.claim(folder.file("P")), Result::HeldElsewhere);
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_EQ(second.claim(folder.file("P")), Result::Held);
}

TEST(ProjectLock, folderReachedThroughALinkIsTheSameFolder) {
    TestFolder folder;
    QDir().mkpath(folder.file("P/sub"));
    ASSERT_TRUE(QFile::link(folder.file("P"), folder.file("link")));
    ProjectLock first;
    ProjectLock second;
    ASSERT_EQ(first.claim(folder.file("P")), Result::Held);
    EXPECT_EQ(second.claim(folder.file("link/")), Result::HeldElsewhere);
    EXPECT_EQ(second.claim(folder.file("P/sub/..")), Result::HeldElsewhere);
    EXPECT_EQ(second.claim(folder.file("P/sub")), Result::Held) << "a folder inside is another project";
}

TEST(ProjectLock, claimingAnotherFolderGivesUpTheFirst) {
    TestFolder folder;
    QDir().mkpath(folder.file("A"));
    QDir().mkpath(folder.file("B"));
    ProjectLock lock;
    ProjectLock other;
    ASSERT_EQ(lock.claim(folder.file("A")), Result::Held);
    // Moving the claim to B must free A, which the next claim by other proves.
    ASSERT_EQ(lock.claim(folder.file("B")), Result::Held);
    EXPECT_EQ(other.claim(folder.file("A")), Result::Held);
    EXPECT_EQ(other.claim(folder.file("B")), Result::HeldElsewhere);
    EXPECT_FALSE(other.held()) << "a refused claim holds nothing, not even the folder held before";
}

TEST(ProjectLock, missingFolderHasNoLock) {
    TestFolder folder;
    ProjectLock lock;
    EXPECT_EQ(lock.claim(folder.file("missing")), Result::Unavailable);
    EXPECT_FALSE(lock.held());
    // Besides refusing, claim must create nothing: the parent folder stays empty when the target
    // is missing.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(ProjectLock, programKilledWhileHoldingItBlocksNothing) {
    TestFolder folder;
    QDir().mkpath(folder.file("P"));
    // Through the pipe the child reports, in one byte, whether its claim succeeded, so the parent
    // tries its own claim only after the child holds the folder.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ProjectLock lock;
        const char held = lock.claim(folder.file("P")) == Result::Held ? 'y' : 'n';
        static_cast<void>(write(ready[1], &held, 1));
        // The child holds the lock until SIGKILL ends it, so no destructor or release call ever
        // runs in it.
        for (;;) pause();
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    ProjectLock lock;
    EXPECT_EQ(lock.claim(folder.file("P")), Result::HeldElsewhere);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    // The same ProjectLock object that was refused can now claim, even though the holder never
    // released, because the holder's process has ended.
    EXPECT_EQ(lock.claim(folder.file("P")), Result::Held);
    EXPECT_TRUE(QDir(folder.file("P")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()) << "the project folder holds nothing new";
}

TEST(ProjectLock, aFileLiesInTheFolderWhereverItsPathComesFrom) {
    TestFolder folder;
    QDir().mkpath(folder.file("P/sub"));
    QDir().mkpath(folder.file("P2"));
    QDir().mkpath(folder.file("Out"));
    folder.write("P/note.rtf", "n");
    ASSERT_TRUE(QFile::link(folder.file("P"), folder.file("link")));
    ASSERT_TRUE(QFile::link(folder.file("P/note.rtf"), folder.file("Out/to-note.rtf")));
    // This link points at P/new.rtf, which is never created, so the link dangles.
    ASSERT_TRUE(QFile::link(folder.file("P/new.rtf"), folder.file("Out/to-missing.rtf")));
    // out-link sits inside P but leads to Out, so paths through it must be judged by where they
    // end up.
    ASSERT_TRUE(QFile::link(folder.file("Out"), folder.file("P/out-link")));
    const struct {
        const char* name;
        QString path;
        bool inside;
    } cases[] = {
        {"a file of the folder", folder.file("P/note.rtf"), true},
        {"a new file in it", folder.file("P/new.rtf"), true},
        {"a file in a folder below", folder.file("P/sub/a.txt"), true},
        {"a file in a folder below not made yet", folder.file("P/none/deeper/a.txt"), true},
        {"through a link to the folder", folder.file("link/a.rtf"), true},
        {"through .. back into it", folder.file("Out/../P/a.rtf"), true},
        {"a link outside to a file in it", folder.file("Out/to-note.rtf"), true},
        {"a link outside to a missing file in it", folder.file("Out/to-missing.rtf"), true},
        {"a folder whose name starts alike", folder.file("P2/a.rtf"), false},
        {"the folder above", folder.file("a.rtf"), false},
        {"outside", folder.file("Out/a.rtf"), false},
        {"through a link in it to a folder outside", folder.file("P/out-link/a.rtf"), false},
        {"out of it by ..", folder.file("P/sub/../../Out/a.rtf"), false},
        {"an empty path", QString(), false},
    };
    // The folder is always passed with a trailing slash, and the P2 case checks that matching is
    // by whole path component rather than by text prefix.
    for (const auto& c : cases) EXPECT_EQ(liesInFolder(c.path, folder.file("P/")), c.inside) << c.name;
    EXPECT_FALSE(liesInFolder(folder.file("P/a.rtf"), folder.file("missing"))) << "a folder that does not exist holds nothing";
}
