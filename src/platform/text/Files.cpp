/*
 * Helpers for files and folders: whole-file reads, atomic writes through QSaveFile, listings and
 * case-insensitive lookups inside a folder, and a rename that refuses to replace an existing
 * target.
 */
#include "platform/text/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

std::optional<QByteArray> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read error after a successful open counts as failure, and the partial bytes are not
    // returned.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // After a short write, the temporary file is discarded and the target keeps its old content.
    // Only commit replaces the target.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool fileExists(const QString& path) { return QFileInfo::exists(path); }

bool folderReadable(const QString& path) {
    const QFileInfo info(path);
    // Listing a directory needs both read and execute (search) permission.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

void createFolder(const QString& path) { QDir().mkpath(path); }

namespace {

QStringList entryNames(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
}

}  // namespace

QStringList listFolder(const QString& folder) {
    QStringList names = entryNames(folder);
    // Sorts without regard to case, and breaks ties by exact comparison so the order is total: "A"
    // sorts before "a".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString findNoCase(const QString& folder, const QString& name) {
    // Folder and name are joined as they are, with no separator added between them.
    const QString exact = folder + name;
    if (fileExists(exact)) return exact;
    for (const QString& entry : entryNames(folder)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + entry;
    }
    // When no entry matches, the exact-case path comes back, as for a file that does not exist
    // yet.
    return exact;
}

bool removeFile(const QString& path) { return QFile::remove(path); }

RenameResult renameNoReplace(const QString& from, const QString& to) {
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return RenameResult::Renamed;
    // EEXIST means the target already exists. EINVAL or ENOSYS means the flag or the call itself
    // is unsupported, and in that case the code falls through to linking.
    if (errno == EEXIST) return RenameResult::TargetExists;
    if (errno != EINVAL && errno != ENOSYS) return RenameResult::Failed;
    // The file system cannot rename without replacing: a hard link refuses an existing
    // target in the same way.
    if (::link(src.constData(), dst.constData()) != 0)
        return errno == EEXIST ? RenameResult::TargetExists : RenameResult::Failed;
    ::unlink(src.constData());
    return RenameResult::Renamed;
}

// Rejects an empty name, "." and "..", and any name with a slash or backslash, so that the name
// stays a single entry inside a folder.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}
