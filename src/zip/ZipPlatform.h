#pragma once
// What the ZIP library needs of the machine, behind two small interfaces so that tests can
// put removable drives, failing files and scripted answers under it: ZipFileSystem (files,
// folders, DOS attributes and dates, temporary files, drives and labels) and ZipUi (message
// boxes, the "?" choosers, the message pump, the busy cursor).

#include "zip/ZipSStrm.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An open file; reads and writes that fail raise EReadError and EWriteError.
class ZipFile : public TStream {
public:
    // Changes whenever the file's content is replaced or touched (the modification time in
    // nanoseconds).
    virtual std::int64_t stamp() = 0;
    // Cuts the file to `size` bytes; raises EWriteError when it cannot.
    virtual void truncate(std::int64_t size) = 0;
    // Writes `count` bytes of `source`, read from `offset` on, at this file's position and
    // moves past them; `source` keeps its position. Raises EReadError when `source` ends
    // first. Here through memory; a file system may move the bytes without it.
    virtual void copyFrom(ZipFile& source, std::int64_t offset, std::int64_t count);
    // Reads up to `count` bytes from `offset` on, fewer only at the end, and keeps the file's
    // position. Here by a seek there and back; a file system may read in one call.
    virtual std::int64_t readAt(std::int64_t offset, void* buffer, std::int64_t count);
    // Waits until the file's bytes and size are on the disk, so that a power cut cannot leave
    // it shorter; raises EWriteError with the system's reason when the disk refuses them. Here
    // nothing: a file that lives in memory has no disk.
    virtual void writeOut() {}
    // Has the system start writing the file's bytes to the disk without waiting for them, so
    // that a later writeOut finds little left to do. Here nothing.
    virtual void startWriteOut() {}
};

enum class FileMode {
    OpenRead,       // reading; others may not write
    OpenReadWrite,  // an existing file
    Create,         // a new or emptied file
};

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::uint32_t dosDateTime = 0;  // the modification time
    bool sameFileAs(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

enum class DriveType { Unknown, NoRootDir, Removable, Fixed, Remote, CdRom, RamDisk };

// What a path names, a final link not followed.
enum class PathKind { Missing, File, Folder, Link, Other };

// A new temporary file open for reading and writing, and its name: empty for a file that has
// none (the file system keeps it only while it is open). No file when none could be made.
struct TempFile {
    std::string name;
    std::unique_ptr<ZipFile> file;
    int error = 0;  // without a file, the system's reason when it gave one
};

struct FolderEntry {
    std::string name;
    bool link = false;  // a symbolic link; the other fields describe what it leads to
    bool directory = false;
    std::uint64_t size = 0;
    std::uint32_t attributes = 0;  // DOS attribute bits
    std::uint32_t dosDateTime = 0;
    std::optional<FileIdentity> file;  // what regularFile gives for it, links followed
};

class ZipFileSystem {
public:
    virtual ~ZipFileSystem() = default;

    // Raises EFOpenError (EFCreateError for Create) when the file cannot be had.
    virtual std::unique_ptr<ZipFile> open(const std::string& name, FileMode mode) = 0;
    virtual bool fileExists(const std::string& name) = 0;
    virtual bool folderExists(const std::string& name) = 0;
    virtual bool createFolder(const std::string& name) = 0;
    virtual bool removeFile(const std::string& name) = 0;
    // Renames a file over `to`, replacing a file of that name in one step (a read-only one too).
    virtual bool replaceFile(const std::string& from, const std::string& to) = 0;
    // Renames a file to `to`, where no file may be: false, with errno EEXIST, when a file of that
    // name exists. Here by a look before the rename; a file system may refuse in the rename.
    virtual bool renameNoReplace(const std::string& from, const std::string& to);
    // Whether a file renamed over another in the folder reaches the disk before the rename can
    // survive a power cut, the file system seeing to it. Where not, a file is written out
    // before it replaces another. Here not.
    virtual bool replacingWritesOut(const std::string& folder);
    virtual PathKind pathKind(const std::string& name) = 0;
    // The path a name leads to with its symbolic links followed; the name itself when it
    // leads nowhere.
    virtual std::string linkTarget(const std::string& name) = 0;
    // Gives `to` the permissions and the group of `from`, as far as the system lets it.
    virtual void copyPermissions(const std::string& from, const std::string& to) = 0;
    // The entries of a folder sorted by name, without "." and "..".
    virtual std::vector<FolderEntry> list(const std::string& folder) = 0;

    virtual std::optional<std::uint32_t> attributes(const std::string& name) = 0;
    virtual bool setAttributes(const std::string& name, std::uint32_t attributes) = 0;
    virtual std::optional<std::uint32_t> fileDosDateTime(const std::string& name) = 0;
    virtual bool setFileDosDateTime(const std::string& name, std::uint32_t value) = 0;

    // Temporary files are created exclusively and only their owner may read or write them.
    // Named ones are "LGZ" + the id of the process that made them + "-" + a number + ".TMP"
    // (hexadecimal), so that a later pass knows the files of a pass that no longer runs.
    // A new empty named temporary file in the folder; empty when none can be made.
    virtual std::string createTempFile(const std::string& folder) = 0;
    // A temporary file in the folder, open: without a name where the file system can keep one
    // so, which nothing is left of when the process ends however it ends; else named.
    virtual TempFile openTempFile(const std::string& folder);
    // A named temporary file in the folder, open. Here opened again by name; a file system
    // keeps the file it created, as one emptied by a second open may be written out to the
    // disk when it is closed.
    virtual TempFile openNamedTempFile(const std::string& folder);
    // Gives a temporary file of openTempFile (`name` empty when it has none) a new name of
    // createTempFile's kind in the folder, replacing nothing; the new name, or empty when it
    // cannot be put there (another file system). Here a named file is renamed onto a file
    // createTempFile made; a file system that can refuse to replace renames to a free name, so
    // that no file is replaced and written out first, and links a file without a name in.
    virtual std::string moveToTempName(ZipFile& file, const std::string& name, const std::string& folder);
    // Removes the named temporary files in the folder that belong to the user and were made by
    // processes that no longer run.
    virtual void removeOrphanedTempFiles(const std::string& folder) = 0;
    // Gives the file the permissions a file created anew gets: read and write for all, less
    // what the process's file-creation mask takes away.
    virtual void setNewFilePermissions(const std::string& name) = 0;
    virtual std::string tempFolder() = 0;
    virtual std::string currentFolder() = 0;

    // Drives are named by a root such as "A:/".
    virtual DriveType driveType(const std::string& root) = 0;
    virtual std::string volumeLabel(const std::string& root) = 0;
    virtual bool setVolumeLabel(const std::string& root, const std::string& label) = 0;
    virtual std::int64_t freeSpace(const std::string& root) = 0;

    // A regular file, links followed: which file on disk it is, so that two names of one file
    // are known as one, and its size. Nothing for a missing name, a folder, a pipe or a device.
    virtual std::optional<FileIdentity> regularFile(const std::string& name) = 0;
};

// What a line of /proc/self/mountinfo tells of a mounted file system: its device as the
// system numbers it ("major:minor"), and whether a file renamed over another there reaches the
// disk first. That holds for ext4 (and ext3, which the same driver serves) unless mounted with
// "noauto_da_alloc" or "data=writeback": before such a rename the driver starts writing the
// new file's data, and its journal commits the rename only after data it has placed.
struct MountFacts {
    std::string device;
    bool replacingWritesOut = false;
};
std::optional<MountFacts> readMountInfoLine(const std::string& line);

// The machine's own file system. On Linux every drive is fixed and has no label; the DOS
// attributes are read-only = no owner write bit, hidden = a name starting with ".",
// directory from the file type, and the archive bit always set.
ZipFileSystem& linuxFileSystem();

enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgResult { Ok, Cancel, Yes, No };

class ZipUi {
public:
    virtual ~ZipUi() = default;
    virtual MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons) = 0;
    // The "?" choosers; nothing when the user cancels.
    virtual std::optional<std::string> chooseFile(const std::string& title, const std::string& filter,
                                                  const std::string& initialFolder) = 0;
    virtual std::optional<std::string> chooseFolder(const std::string& startFolder) = 0;
    virtual void setBusyCursor(bool busy) = 0;

    // Lets the window system handle pending events. A handler that runs inside the pump and
    // reaches the pump again does not nest it.
    void pumpMessages();

protected:
    virtual void processMessages() = 0;

private:
    bool pumping_ = false;
};

// For programs without windows: every box is refused, every chooser cancelled.
class NoUi : public ZipUi {
public:
    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons) override;
    std::optional<std::string> chooseFile(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseFolder(const std::string&) override { return std::nullopt; }
    void setBusyCursor(bool) override {}

protected:
    void processMessages() override {}
};
ZipUi& noUi();
