#include "platform/ProjectLock.h"

#include <QDir>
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

}  // namespace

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
