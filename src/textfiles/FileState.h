#pragma once
// What a file held when the program last read or wrote it, so that a later write can tell
// whether something else (an extraction, another program) has written it since.

#include <QByteArray>
#include <QString>

namespace textfiles {

class FileState {
public:
    // No file.
    FileState() = default;
    static FileState ofBytes(QByteArrayView bytes);
    // What `path` holds now: no file, its bytes, or a file that cannot be read.
    static FileState onDisk(const QString& path);
    // A file that cannot be read equals nothing, itself included: what it holds is not known.
    bool operator==(const FileState& other) const;

private:
    enum class Kind { None, Bytes, Unreadable };
    Kind kind_ = Kind::None;
    QByteArray digest_;
};

// True when `path` no longer holds what `known` says: other bytes, a file made where there was
// none, a file removed or one that can no longer be read.
bool changedOnDisk(const FileState& known, const QString& path);

}  // namespace textfiles
