#pragma once
// One program per project folder. Two programs that both rewrite the same tree file lose
// each other's nodes, so the first to open a folder holds a lock on it and a second one is
// told. The lock is a file in the user's runtime folder, named after the folder's identity
// on disk (device and inode), so the same folder reached through a link or under another
// case of its path on a case-insensitive disk is one folder, and the project folder itself
// holds nothing new. The system releases the lock when the program ends in any way, so a
// program that crashed leaves nothing that blocks the next start.

#include <QString>

class ProjectLock {
public:
    ProjectLock() = default;
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    enum class Result { Held, HeldElsewhere, Unavailable };
    // Takes the lock on `folder` (an existing folder), giving up the one held before unless
    // it is the same folder. HeldElsewhere: another program holds it, and this object then
    // holds none. Unavailable: the lock could not be made (no runtime folder, a folder that
    // does not exist); nothing is known about other programs.
    Result claim(const QString& folder);
    void release();
    bool held() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
    QString key_;
};

// True when writing `path` (a file that may not exist yet) would write into `folder` or a folder
// below it: the folder is found by its identity on disk, as the lock finds it, and the path's
// links are followed as a save follows them.
bool liesInFolder(const QString& path, const QString& folder);
