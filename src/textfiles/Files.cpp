#include "textfiles/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textfiles {

std::optional<QByteArray> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Fails with errno's reason in `error`; always false.
bool failWith(int code, QString* error) {
    if (error) *error = systemReason(code);
    return false;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A write that takes nothing and reports no error would loop for ever.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// The file a write replaces: a symbolic link's target, so that the link stays a link.
QByteArray replacedName(const QByteArray& target) {
    struct stat st {};
    if (::lstat(target.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    char* resolved = ::realpath(target.constData(), nullptr);
    if (!resolved) return target;
    QByteArray name(resolved);
    std::free(resolved);
    return name;
}

QByteArray folderOf(const QByteArray& name) {
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

// A new file beside `target` under a name no other file has; its descriptor, or -1 with errno.
int createTemporaryBeside(const QByteArray& target, mode_t mode, QByteArray& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + ".lgtmp" + QByteArray::number(::getpid()) + '.' + QByteArray::number(attempt);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The folder's list of names on disk, so that a name just given stays after a power cut.
bool flushFolderOf(const QByteArray& file, QString* error) {
    const int folder = ::open(folderOf(file).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return failWith(errno, error);
    // Some file systems flush no folder on their own; they answer EINVAL.
    const bool flushed = ::fsync(folder) == 0 || errno == EINVAL;
    const int failure = errno;
    ::close(folder);
    return flushed || failWith(failure, error);
}

enum class Flush { Each, Later };

bool replaceWhole(const QString& path, const QByteArray& bytes, Flush flush, QString* error) {
    const QByteArray target = replacedName(QFile::encodeName(path));
    struct stat old {};
    const bool replaces = ::stat(target.constData(), &old) == 0;
    if (replaces && S_ISDIR(old.st_mode)) return failWith(EISDIR, error);
    // A file the user may not change is not replaced behind his back, though the folder allows it.
    if (replaces && ::access(target.constData(), W_OK) != 0) return failWith(errno, error);
    // While written the temporary file is the owner's alone; it takes the replaced file's
    // group and mode before it takes its name, and a new file gets what any new file gets.
    QByteArray temporary;
    const int fd = createTemporaryBeside(target, replaces ? 0600 : 0666, temporary);
    if (fd < 0) return failWith(errno, error);
    bool written = writeAll(fd, bytes);
    if (written && replaces) {
        // The group first: changing it may clear the set-group-ID bit, which the mode restores.
        // A group the user is no member of stays the user's own, as for any file he makes.
        [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        written = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    // On disk before it bears the name, so that a power cut leaves the old file or the whole new one.
    if (written && flush == Flush::Each) written = ::fsync(fd) == 0;
    int failure = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (written && ::rename(temporary.constData(), target.constData()) != 0) {
        written = false;
        failure = errno;
    }
    if (!written) {
        ::unlink(temporary.constData());
        return failWith(failure, error);
    }
    return flush == Flush::Later || flushFolderOf(target, error);
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    return replaceWhole(path, bytes, Flush::Each, error);
}

bool writeFileAtomicallyUnsynced(const QString& path, const QByteArray& bytes, QString* error) {
    return replaceWhole(path, bytes, Flush::Later, error);
}

bool syncFolder(const QString& folder, QString* error) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failWith(errno, error);
    const bool synced = ::syncfs(fd) == 0;
    const int failure = errno;
    ::close(fd);
    return synced || failWith(failure, error);
}

bool fileExists(const QString& path) { return QFileInfo::exists(path); }

bool folderReadable(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

void createFolder(const QString& path) { QDir().mkpath(path); }

namespace {

QStringList entryNames(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
}

bool listsBefore(const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

}  // namespace

QStringList listFolder(const QString& folder) {
    QStringList names = entryNames(folder);
    std::sort(names.begin(), names.end(), listsBefore);
    return names;
}

QString findNoCase(const QString& folder, const QString& name) {
    const QString exact = folder + name;
    if (fileExists(exact)) return exact;
    QString found;
    for (const QString& entry : entryNames(folder)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || listsBefore(entry, found))) found = entry;
    }
    return found.isEmpty() ? exact : folder + found;
}

FolderListing::FolderListing(const QString& folder) : folder_(folder) {
    for (const QString& name : listFolder(folder)) add(name);
}

QString FolderListing::existing(const QString& name) const {
    if (exact_.contains(name)) return folder_ + name;
    const auto found = folded_.constFind(name.toCaseFolded());
    return found == folded_.constEnd() ? QString() : folder_ + *found;
}

void FolderListing::add(const QString& name) {
    exact_.insert(name);
    const QString key = name.toCaseFolded();
    const auto found = folded_.find(key);
    if (found == folded_.end())
        folded_.insert(key, name);
    else if (listsBefore(name, *found))
        *found = name;
}

bool removeFile(const QString& path, QString* error) {
    return ::unlink(QFile::encodeName(path).constData()) == 0 || failWith(errno, error);
}

namespace {

// What a file system that lacks a call answers (a FAT stick through FUSE, some network file
// systems), as against a refusal of this very rename.
bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EPERM || error == EOPNOTSUPP; }

bool sameFile(const QByteArray& a, const QByteArray& b) {
    struct stat x {}, y {};
    return ::stat(a.constData(), &x) == 0 && ::stat(b.constData(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// Where neither call exists: refused when a file of the new name exists, found whatever its
// case as such file systems find names (the file itself aside, renamed to another case).
RenameResult checkedRename(const QByteArray& src, const QByteArray& dst, int& error) {
    const QString to = QFile::decodeName(dst);
    const qsizetype slash = to.lastIndexOf(QLatin1Char('/'));
    const QByteArray existing = QFile::encodeName(findNoCase(to.left(slash + 1), to.mid(slash + 1)));
    struct stat st {};
    if (::lstat(existing.constData(), &st) == 0 && !sameFile(existing, src)) return RenameResult::TargetExists;
    if (::rename(src.constData(), dst.constData()) == 0) return RenameResult::Renamed;
    error = errno;
    return RenameResult::Failed;
}

// `error` holds errno of the failure when the result is Failed.
RenameResult renameNoReplace(const QByteArray& src, const QByteArray& dst, int& error) {
    error = 0;
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return RenameResult::Renamed;
    error = errno;
    if (error == EEXIST) return RenameResult::TargetExists;
    if (!unsupported(error)) return RenameResult::Failed;
    // The file system cannot rename without replacing: a hard link refuses an existing
    // target in the same way.
    if (::link(src.constData(), dst.constData()) == 0) {
        ::unlink(src.constData());
        return RenameResult::Renamed;
    }
    error = errno;
    if (error == EEXIST) return RenameResult::TargetExists;
    if (!unsupported(error)) return RenameResult::Failed;
    return checkedRename(src, dst, error);
}

// Copies `src` into a temporary beside `dst`, on disk before it takes the name `dst`, which it
// never replaces: a failed or killed copy leaves nothing under the new name.
RenameResult copyNoReplace(const QByteArray& src, const QByteArray& dst, int& error) {
    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0) {
        error = errno;
        if (in >= 0) ::close(in);
        return RenameResult::Failed;
    }
    QByteArray temporary;
    const int out = createTemporaryBeside(dst, st.st_mode & 0777, temporary);
    // A new file would get the umask's permissions; a copy keeps the original's.
    bool copied = out >= 0 && ::fchmod(out, st.st_mode & 0777) == 0;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    while (copied) {
        const ssize_t n = ::read(in, chunk.data(), static_cast<std::size_t>(chunk.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            copied = n == 0;
            break;
        }
        copied = writeAll(out, QByteArray::fromRawData(chunk.constData(), n));
    }
    copied = copied && ::fsync(out) == 0;
    error = copied ? 0 : errno;
    ::close(in);
    if (out < 0) return RenameResult::Failed;
    if (::close(out) != 0 && copied) {
        copied = false;
        error = errno;
    }
    const RenameResult result = copied ? renameNoReplace(temporary, dst, error) : RenameResult::Failed;
    if (result != RenameResult::Renamed) ::unlink(temporary.constData());
    return result;
}

}  // namespace

RenameResult renameNoReplace(const QString& from, const QString& to, QString* error) {
    int failure = 0;
    const RenameResult renamed = renameNoReplace(QFile::encodeName(from), QFile::encodeName(to), failure);
    if (renamed == RenameResult::Failed) failWith(failure, error);
    return renamed;
}

RenameResult moveFileNoReplace(const QString& from, const QString& to, QString* error) {
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    int failure = 0;
    RenameResult moved = renameNoReplace(src, dst, failure);
    if (moved == RenameResult::Failed && failure == EXDEV) {
        moved = copyNoReplace(src, dst, failure);
        if (moved == RenameResult::Renamed && ::unlink(src.constData()) != 0) {
            failure = errno;
            ::unlink(dst.constData());
            moved = RenameResult::Failed;
        }
    }
    if (moved == RenameResult::Failed) failWith(failure, error);
    return moved;
}

RenameResult copyFileNoReplace(const QString& from, const QString& to, QString* error) {
    int failure = 0;
    const RenameResult copied = copyNoReplace(QFile::encodeName(from), QFile::encodeName(to), failure);
    if (copied == RenameResult::Failed) failWith(failure, error);
    return copied;
}

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    return std::none_of(name.begin(), name.end(), [](QChar ch) {
        return ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.category() == QChar::Other_Control;
    });
}

}  // namespace textfiles
