/*
 * Records a file's content as a SHA-256 digest, or notes that the file is missing or unreadable,
 * and compares two records to tell whether the file has changed.
 */
#include "textfiles/FileState.h"

#include "textfiles/Files.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace textfiles {

FileState FileState::ofBytes(QByteArrayView bytes) {
    FileState state;
    state.kind_ = Kind::Bytes;
    state.digest_ = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return state;
}

FileState FileState::onDisk(const QString& path) {
    // A path that exists but fails to read becomes Unreadable, and a path that does not exist
    // stays None.
    if (const std::optional<QByteArray> bytes = readWholeFile(path)) return ofBytes(*bytes);
    FileState state;
    if (QFileInfo::exists(path)) state.kind_ = Kind::Unreadable;
    return state;
}

bool FileState::operator==(const FileState& other) const {
    // Unreadable on this side never compares equal, so changedOnDisk reports a change for it every
    // time.
    return kind_ != Kind::Unreadable && kind_ == other.kind_ && digest_ == other.digest_;
}

bool changedOnDisk(const FileState& known, const QString& path) { return !(known == FileState::onDisk(path)); }

}  // namespace textfiles
