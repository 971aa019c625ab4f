#pragma once
// File access as the program needs it: whole files read and replaced only when complete,
// listings in a fixed order, the program's fixed file names found whatever their case,
// and renames that never overwrite.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace textfiles {

std::optional<QByteArray> readWholeFile(const QString& path);
// Writes to a temporary file beside `path`, flushes it to disk and only then renames it over
// `path`, so that a failed write, a full disk or a power cut leaves the old file exactly as it
// was or the whole new one; the new name is flushed too before it returns true. The file
// replaced keeps its mode and group (a link is followed and stays a link); a new file gets the
// permissions any new file gets. A file the user may not write is not replaced. On failure
// `error`, when given, gets the system's reason ("No space left on device", "File name too
// long", "Permission denied") and no temporary file is left behind.
// The temporary file's name is the target's file name with at most 24 bytes added
// (".lgtmp", the process id, "." and a number), so a name must leave room for them.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// For many files written in one go: each replaced only when complete, as above, but none
// flushed to disk on its own (a flush per file made a large export take seconds). syncFolder
// then flushes them all at once.
bool writeFileAtomicallyUnsynced(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// Flushes everything written to the file system that holds the folder; false when that fails,
// with the system's reason in `error` when given.
bool syncFolder(const QString& folder, QString* error = nullptr);

bool fileExists(const QString& path);
bool folderReadable(const QString& path);
// Creates the folder and its parents; an existing folder or an error is ignored.
void createFolder(const QString& path);

// Names of the entries of a folder (no "." or ".."), sorted without regard to case.
QStringList listFolder(const QString& folder);

// `folder` + `name`, spelled as the entry that exists on disk when one matches without
// regard to case (Cyrillic letters folded too); `folder` + `name` as given when none does.
// The exact spelling wins; among other spellings, the first in listing order.
QString findNoCase(const QString& folder, const QString& name);

// A folder listed once, for a run that asks about many names: `existing` finds a name as
// findNoCase does (the exact spelling first, else the first entry in listing order equal
// without regard to case) without listing the folder again, and a name the run adds counts
// from then on.
class FolderListing {
public:
    explicit FolderListing(const QString& folder);
    // `folder` + the entry as spelled on disk; empty when no entry matches.
    QString existing(const QString& name) const;
    void add(const QString& name);

private:
    QString folder_;
    QSet<QString> exact_;
    QHash<QString, QString> folded_;
};

// Removes a file; false when it could not be removed, with the system's reason in `error`
// when given.
bool removeFile(const QString& path, QString* error = nullptr);

enum class RenameResult { Renamed, TargetExists, Failed };
// Renames and never overwrites: Linux's no-replace rename, else a hard link, else (a FAT stick
// through FUSE, some network file systems have neither) a rename refused when a file of the
// new name exists, found whatever its case. When it fails, `error` (when given) gets the
// system's reason.
RenameResult renameNoReplace(const QString& from, const QString& to, QString* error = nullptr);
// Moves a file and never overwrites: a rename, or across file systems a copy as below
// followed by removing the original. When anything fails the original stays, no copy is left
// behind and `error` (when given) gets the system's reason.
RenameResult moveFileNoReplace(const QString& from, const QString& to, QString* error = nullptr);
// Copies a file with its permissions to a new name it never overwrites: written beside it
// under a temporary name (at most 24 bytes longer) and on disk before it takes the name, so a
// failed, killed or cut-off copy leaves nothing under the new name.
RenameResult copyFileNoReplace(const QString& from, const QString& to, QString* error = nullptr);

// A name that stays inside its folder and that a file can bear: not empty, not "." or "..",
// no "/" or "\", no NUL or other control character.
bool isPlainFileName(const QString& name);

}  // namespace textfiles
