/*
 * Runs the same disk-level checks against three writers, listed in kWriters: a full disk, the mode
 * and group of a replaced file, the mode of a new file under a umask, writing through a symbolic
 * link, the system's error text, and a power cut on an ext4 image. The failure cases also compare
 * the folder's entries, so a temporary file left behind shows up.
 */
#include "support/Ext4Image.h"
#include "support/SmallFileSystem.h"
#include "support/TestFolders.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace textfiles;

namespace {

struct Writer {
    const char* name;
    std::function<bool(const QString&, const QByteArray&, QString*)> write;
};

// Parsing first lets the list writer take the same bytes as the other two; its output equals those
// bytes only because the inputs are CR LF lines.
const Writer kWriters[] = {
    {"writeFileAtomically", [](const QString& p, const QByteArray& b, QString* e) { return writeFileAtomically(p, b, e); }},
    {"writeFileAtomicallyUnsynced", [](const QString& p, const QByteArray& b, QString* e) { return writeFileAtomicallyUnsynced(p, b, e); }},
    {"saveTextList", [](const QString& p, const QByteArray& b, QString* e) { return saveTextList(p, parseTextList(b), e); }},
};

QStringList entries(const QString& folder) {
    // Hidden entries are listed too, so a leftover temporary file shows whether it is hidden or
    // not.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Lines ending in CR LF, so that a text list writes them back byte for byte.
QByteArray lines(qsizetype size) {
    QByteArray bytes;
    for (int n = 0; bytes.size() < size; ++n) bytes += "line " + QByteArray::number(n) + "\r\n";
    return bytes;
}

}  // namespace

// Before, a buffered write of up to 16 KB on a full disk became an empty or cut file and
// reported success.
TEST(SoundWrite, fullDiskLeavesTheOldFileExactlyAndSaysWhy) {
    const SmallFileSystem disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    const QString folder = QString::fromStdString(disk.path());
    const QByteArray old = lines(300);
    for (const Writer& writer : kWriters) {
        // The sizes are a few bytes, exactly 16 KB, one byte past 16 KB, and 600 KB.
        for (const qsizetype size : {41, 16 * 1024, 16 * 1024 + 1, 600 * 1024}) {
            SCOPED_TRACE(std::string(writer.name) + " " + std::to_string(size));
            const QString target = folder + "Menue";
            ASSERT_TRUE(writeFileAtomically(target, old));
            // The old file is written before the disk is filled, so only the new write runs short
            // of room.
            ASSERT_TRUE(disk.fill());
            // This is taken after the fill, so the later comparison shows only what the failed
            // write left.
            const QStringList before = entries(folder);
            QString error;
            EXPECT_FALSE(writer.write(target, lines(size), &error));
            // The exact system message for a full device is expected, not a generic failure.
            EXPECT_EQ(error, "No space left on device");
            EXPECT_EQ(readWholeFile(target), old);
            EXPECT_EQ(entries(folder), before);
            disk.release();
            // With room again the same write goes through whole.
            EXPECT_TRUE(writer.write(target, lines(size), &error)) << error.toStdString();
            EXPECT_EQ(readWholeFile(target), lines(size));
            QFile::remove(target);
        }
    }
}

TEST(SoundWrite, replacedFileKeepsItsModeAndGroup) {
    TestFolder folder;
    const group* other = nullptr;
    for (const char* name : {"staff", "users", "daemon", "nogroup", "bin"})
        if ((other = ::getgrnam(name)) && other->gr_gid != ::getegid()) break;
    // The loop stops at the first listed group that is not the effective group; if there is none,
    // the case cannot be set up.
    if (!other || other->gr_gid == ::getegid()) GTEST_SKIP() << "no group here but the user's own";
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const QByteArray path = QFile::encodeName(folder.file("shared.rtf"));
        folder.write("shared.rtf", "old\r\n");
        // A uid of -1 keeps the owner and changes only the group, which a non-root user can do
        // only for a group they belong to.
        ASSERT_EQ(::chown(path.constData(), static_cast<uid_t>(-1), other->gr_gid), 0);
        // 0640 differs from what a new file gets, so finding it afterwards shows that the mode was
        // carried over.
        ASSERT_EQ(::chmod(path.constData(), 0640), 0);
        QString error;
        ASSERT_TRUE(writer.write(folder.file("shared.rtf"), "new\r\n", &error)) << error.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(path.constData(), &st), 0);
        // 07777 keeps the permission, set-id and sticky bits and drops the file-type bits.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_gid, other->gr_gid);
        EXPECT_EQ(folder.read("shared.rtf"), QByteArray("new\r\n"));
    }
}

TEST(SoundWrite, newFileGetsWhatAnyNewFileGets) {
    TestFolder folder;
    // A fixed umask makes the new file's mode known: 0666 with 022 cleared is 0644. The old mask
    // is restored at the end.
    const mode_t mask = ::umask(022);
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        // The file is removed first so that every writer creates it anew.
        QFile::remove(folder.file("new"));
        ASSERT_TRUE(writer.write(folder.file("new"), "x\r\n", nullptr));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder.file("new")).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
    ::umask(mask);
}

TEST(SoundWrite, linkStaysALinkAndItsTargetIsReplaced) {
    TestFolder folder;
    folder.write("real", "old\r\n");
    ASSERT_TRUE(QFile::link(folder.file("real"), folder.file("link")));
    // Written through the link, the link must stay a link while the file it points to takes the
    // new bytes.
    ASSERT_TRUE(writeFileAtomically(folder.file("link"), "new\r\n"));
    EXPECT_TRUE(QFileInfo(folder.file("link")).isSymLink());
    EXPECT_EQ(folder.read("real"), QByteArray("new\r\n"));
}

// Each failure names the system's reason, never "Unknown error", and leaves no temporary file.
TEST(SoundWrite, failuresNameTheSystemsReason) {
    TestFolder folder;
    folder.write("old", "old\r\n");
    folder.write("file", "a file");
    createFolder(folder.file("folder"));
    struct Case {
        QString path;
        const char* reason;
    };
    // 250 characters fit within 255 bytes on their own, yet the writers must give the same reason
    // as for 256, which do not fit.
    const Case cases[] = {
        {folder.file(QString(250, QLatin1Char('n'))), "File name too long"},
        {folder.file(QString(256, QLatin1Char('n'))), "File name too long"},
        {folder.file("missing/x"), "No such file or directory"},
        {folder.file("file/x"), "Not a directory"},
        {folder.file("folder"), "Is a directory"},
    };
    for (const Writer& writer : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + " " + c.reason);
            QString error;
            EXPECT_FALSE(writer.write(c.path, "new\r\n", &error));
            EXPECT_EQ(error, c.reason);
        }
        const ImmutableFile fixed(folder.file("old"));
        // Where the file cannot be made fixed here, held() is false and this case is left out for
        // this writer.
        if (!fixed.held()) continue;
        QString error;
        EXPECT_FALSE(writer.write(folder.file("old"), "new\r\n", &error));
        EXPECT_EQ(error, "Operation not permitted");
    }
    EXPECT_EQ(folder.read("old"), QByteArray("old\r\n"));
    // After every writer and case, no temporary or other new entry remains.
    EXPECT_EQ(entries(folder.path()), (QStringList{"file", "folder", "old"}));
}

// Once the write has returned, a power cut leaves the whole new file, small or large, on an
// ext4 image with its default options. (The same writes without the flushes leave the old
// files here.)
TEST(SoundWrite, powerCutAfterTheWriteLeavesTheWholeNewFile) {
    TestFolder folder;
    // A 64 MiB image (64 << 20) uses the default ext4 options; failure holds the reason when it
    // cannot be set up.
    Ext4Image image(folder.path().toStdString(), 64 << 20, "defaults");
    if (!image.failure.empty()) GTEST_SKIP() << image.failure;
    const QString mounted = QString::fromStdString(image.path());
    // The sizes are 41 bytes, 16 KB and 8 MiB (8 << 20), each rounded up to whole lines.
    const std::pair<const char*, QByteArray> files[] = {{"small", lines(41)}, {"16k", lines(16 * 1024)}, {"large", lines(8 << 20)}};
    for (const auto& [name, bytes] : files) ASSERT_TRUE(writeFileAtomically(mounted + name, "old\r\n"));
    image.settle();
    for (const auto& [name, bytes] : files) ASSERT_TRUE(writeFileAtomically(mounted + name, bytes));

    image.cutPowerAndRemount();
    ASSERT_TRUE(image.failure.empty()) << image.failure;
    for (const auto& [name, bytes] : files) EXPECT_EQ(readWholeFile(mounted + name), bytes) << name;
    // lost+found comes with the file system; no other entry may remain, including any temporary
    // file of the large write.
    EXPECT_EQ(entries(mounted), (QStringList{"16k", "large", "lost+found", "small"}));
}
