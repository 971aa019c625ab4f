/*
 * Qt-based file helpers for tests: a QTemporaryDir wrapper with write, read and snapshot, a
 * listing of files below any folder that skips the ".filler" file, shell and program lookup, a
 * same-device check with stat, and a guard that sets the Linux immutable attribute. The guard
 * remembers whether setting succeeded, so its destructor clears the flag only when it set it.
 */
#include "support/TestFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

}  // namespace

void TestFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString full = file(name);
    // Makes any folders the name holds, as in "a/b.txt".
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile out(full);
    // When the file cannot be opened nothing is written and no error is reported.
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(bytes);
}

std::optional<QByteArray> TestFolder::read(const QString& name) const { return readFile(file(name)); }

QMap<QString, QByteArray> TestFolder::snapshot() const {
    QMap<QString, QByteArray> files;
    // Hidden includes dot files, so files such as ".lock" appear in the snapshot.
    QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString full = it.next();
        // dir_.path() has no trailing slash, hence the +1 to drop it from the relative name.
        files.insert(full.mid(dir_.path().size() + 1), readFile(full).value_or(QByteArray()));
    }
    return files;
}

QMap<QString, QByteArray> filesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Unreadable files are recorded as "?" so they differ from empty ones.
        if (!path.endsWith(QLatin1String("/.filler"))) files.insert(path.mid(folder.size()), readFile(path).value_or("?"));
    }
    return files;
}

QByteArray runShell(const QString& command, int* code) {
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    // Waits at most 120 seconds.
    process.waitForFinished(120000);
    // A crashed shell reports -1 instead of its exit code.
    if (code) *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

bool haveProgram(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

bool onOneFileSystem(const QString& a, const QString& b) {
    struct stat first {}, second {};
    // False when either path cannot be stat'ed.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev;
}

// held_ records success, so a failed attempt is never undone in the destructor.
ImmutableFile::ImmutableFile(const QString& path) : path_(path) { held_ = set(true); }

ImmutableFile::~ImmutableFile() {
    if (held_) set(false);
}

bool ImmutableFile::set(bool on) const {
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // The flags are read first and only the immutable bit changes, so other attributes stay as
        // they were.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
