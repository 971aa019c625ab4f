#include "platform/ProjectLock.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lock file's name for a folder: its device and inode, or empty when it cannot be found.
QString lockKey(const QString& folder) {
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    return QStringLiteral("ledgrove-project-%1-%2.lock")
        .arg(static_cast<qulonglong>(info.st_dev), 0, 16)
        .arg(static_cast<qulonglong>(info.st_ino), 0, 16);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The place a save of `path` writes to: a link, even one whose target is missing, leads to its
// target (a bounded number of times, as the system allows).
QString writtenPath(const QString& path) {
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    for (int hop = 0; hop < 40 && info.isSymLink(); ++hop) info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

}  // namespace

bool liesInFolder(const QString& path, const QString& folder) {
    struct stat wanted {};
    if (path.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &wanted) != 0 || !S_ISDIR(wanted.st_mode)) return false;
    // The part of the path that exists, its links resolved: folders above a file not made yet.
    QString existing = writtenPath(path);
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing) return false;
        existing = parent;
    }
    for (QString at = QFileInfo(existing).canonicalFilePath(); !at.isEmpty();) {
        struct stat info {};
        if (::stat(QFile::encodeName(at).constData(), &info) == 0 && sameFile(info, wanted)) return true;
        const QString parent = QFileInfo(at).path();
        if (parent == at) break;
        at = parent;
    }
    return false;
}

ProjectLock::~ProjectLock() { release(); }

void ProjectLock::release() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    key_.clear();
}

ProjectLock::Result ProjectLock::claim(const QString& folder) {
    const QString key = lockKey(folder);
    if (!key.isEmpty() && key == key_ && held()) return Result::Held;
    release();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (key.isEmpty() || runtime.isEmpty()) return Result::Unavailable;
    const QByteArray path = QFile::encodeName(QDir(runtime).filePath(key));
    // Close-on-exec: the programs the user starts from here must not keep the lock alive.
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) return Result::Unavailable;
    // flock, not a record lock: it belongs to this open file, so a second claim in the same
    // program is refused as another program's would be.
    int locked;
    do {
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool elsewhere = errno == EWOULDBLOCK;
        ::close(descriptor);
        return elsewhere ? Result::HeldElsewhere : Result::Unavailable;
    }
    descriptor_ = descriptor;
    key_ = key;
    return Result::Held;
}
