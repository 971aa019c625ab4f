/*
 * Implements the platform layer on Linux. PosixFile wraps an open descriptor as a ZipFile: its
 * reads and writes retry after EINTR, it copies inside the kernel where it can, and it flushes
 * data to the disk. LinuxFileSystem maps each ZipFileSystem call onto POSIX and Linux calls and
 * turns stat results into DOS attributes and dates. Named temporary files carry the process id and
 * a counter, which lets removeOrphanedTempFiles tell which leftovers belong to processes that have
 * ended. The base-class defaults are also here, along with the shared file-system and no-window UI
 * instances and the guard that stops the message pump from nesting.
 */
#include "zip/ZipPlatform.h"

#include "codepages/DosDateTime.h"
#include "zip/ZipConst.h"
#include "zip/ZipErrors.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <limits>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Reads errno itself, so it must be called straight after the failing call, before anything else
// can overwrite the reason.
std::string systemError(const std::string& what, const std::string& name) {
    return what + " \"" + name + "\": " + std::strerror(errno);
}

// Owns the descriptor it is given and closes it when destroyed; the name is used only in error
// messages.
class PosixFile : public ZipFile {
public:
    PosixFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~PosixFile() override { ::close(fd_); }

    // Loops until `count` bytes have arrived or the file ends, so a short result means end of
    // file: with 60 bytes left and `count` 100, the next read returns 0 and the result is 60.
    std::int64_t Read(void* buffer, std::int64_t count) override {
        auto* out = static_cast<char*>(buffer);
        std::int64_t done = 0;
        while (done < count) {
            const ssize_t n = ::read(fd_, out + done, static_cast<std::size_t>(count - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw EReadError(systemError("Cannot read", name_));
            if (n == 0) break;
            done += n;
        }
        return done;
    }

    // Unlike Read, a zero return counts as failure: the loop could not progress and would spin for
    // ever.
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        const auto* in = static_cast<const char*>(buffer);
        std::int64_t done = 0;
        while (done < count) {
            const ssize_t n = ::write(fd_, in + done, static_cast<std::size_t>(count - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw EWriteError(systemError("Cannot write", name_));
            done += n;
        }
        return done;
    }

    // Returns the new position counted from the start of the file, whatever the origin was.
    std::int64_t Seek(std::int64_t offset, int origin) override {
        int whence;
        switch (origin) {
        case soFromBeginning: whence = SEEK_SET; break;
        case soFromCurrent: whence = SEEK_CUR; break;
        case soFromEnd: whence = SEEK_END; break;
        default: throw EStreamError(formatMessage(zipstr::InvalidSeekOrigin, origin));
        }
        const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
        if (at < 0) throw EStreamError(zipstr::SeekError);
        return at;
    }

    // Used by linkIn to reach an unnamed file through /proc or by the descriptor itself.
    int descriptor() const { return fd_; }

    // fdatasync flushes the data and whatever metadata is needed to read it back, such as the
    // size, but not the times.
    void writeOut() override {
        if (::fdatasync(fd_) != 0) throw EWriteError(systemError("Cannot write", name_));
    }

    // Only a hint, so its result is ignored; offset 0 with length 0 covers the whole file to its
    // end.
    void startWriteOut() override { ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE); }

    // Returns 0 when fstat fails. Example: an mtime of 5 s and 250 ns gives 5000000250.
    std::int64_t stamp() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return 0;
        return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }

    // ftruncate leaves the file position where it was.
    void truncate(std::int64_t size) override {
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) throw EWriteError(systemError("Cannot write", name_));
    }

    // Inside the kernel, without passing through our memory; between file systems that cannot,
    // through memory after all.
    void copyFrom(ZipFile& source, std::int64_t offset, std::int64_t count) override {
        // The kernel is asked for at most a mebibyte per call, and the loop carries on with what
        // is left.
        constexpr std::int64_t PieceSize = 1024 * 1024;
        // A source that is not a PosixFile skips the loop entirely and goes straight to the copy
        // through memory.
        auto* file = dynamic_cast<PosixFile*>(&source);
        // The kernel advances `from`, so the source's own position is untouched; the destination
        // passes nullptr, so its file position moves past the bytes written.
        loff_t from = offset;
        while (file && count > 0) {
            const auto piece = static_cast<std::size_t>(std::min(count, PieceSize));
            const ssize_t n = ::copy_file_range(file->fd_, &from, fd_, nullptr, piece, 0);
            if (n < 0 && errno == EINTR) continue;
            // These errors mean the kernel cannot copy between these files. The loop stops with
            // `from` and `count` where they are, so the fallback copies only the rest: of 3 MiB,
            // after one piece and then EXDEV, it copies 2 MiB from offset plus 1 MiB.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) break;
            if (n < 0) throw EWriteError(systemError("Cannot write", name_));
            // A zero return means the source ended before `count` bytes were copied.
            if (n == 0) throw EReadError("Stream read error");
            count -= n;
        }
        if (count > 0) ZipFile::copyFrom(source, from, count);
    }

    // pread never moves the file position; otherwise this is the same loop as Read.
    std::int64_t readAt(std::int64_t offset, void* buffer, std::int64_t count) override {
        auto* out = static_cast<char*>(buffer);
        std::int64_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd_, out + done, static_cast<std::size_t>(count - done), static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw EReadError(systemError("Cannot read", name_));
            if (n == 0) break;
            done += n;
        }
        return done;
    }

private:
    int fd_;
    std::string name_;
};

// Example: "/a/.profile" with mode 0444 gives Archive, ReadOnly and Hidden. The Hidden bit looks
// only at the part after the last slash.
std::uint32_t dosAttributesOf(const std::string& name, const struct stat& st) {
    std::uint32_t attributes = zipconst::AttrArchive;
    if (!(st.st_mode & S_IWUSR)) attributes |= zipconst::AttrReadOnly;
    if (S_ISDIR(st.st_mode)) attributes |= zipconst::AttrDirectory;
    const std::size_t slash = name.find_last_of('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!base.empty() && base[0] == '.') attributes |= zipconst::AttrHidden;
    return attributes;
}

// Device and inode tell which file this is; size and DOS time let a caller notice that it has
// changed.
FileIdentity identityOf(const struct stat& st) {
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::uint64_t>(st.st_size), dostime::fromTime(st.st_mtime)};
}

// An empty folder stays empty, so names built on it are relative to the current folder.
std::string withSlash(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// Offers temporary names of this process in the folder to `take` until it takes one (true) or
// fails for another reason than a file of that name; the name taken, or empty. The numbers
// count on over the whole run, so that a name is taken at the first offer but for leftovers of
// an ended process that had the same id.
template <class Take>
std::string withFreeTempName(const std::string& folder, Take take) {
    // A static inside a template: each caller's lambda type gets its own counter, so names from
    // different callers can repeat, and the EEXIST retry moves past one that is already there.
    static std::atomic<unsigned long long> next{0};
    const std::string prefix = withSlash(folder) + "LGZ";
    for (int attempt = 0; attempt < 100; ++attempt) {
        char digits[48];
        // Example: pid 0x1A2B with counter 5 gives "LGZ1A2B-5.TMP". %X writes upper case, which
        // ownerOfTempName requires.
        std::snprintf(digits, sizeof digits, "%X-%llX.TMP", static_cast<unsigned>(::getpid()), next++);
        std::string name = prefix + digits;
        if (take(name)) return name;
        // `take` fails with errno set. Any reason other than an existing file, such as a missing
        // folder or no permission, ends the attempts and leaves errno for the caller.
        if (errno != EEXIST) break;
    }
    return {};
}

// The process id a temporary name of this library carries; nothing for another name.
std::optional<pid_t> ownerOfTempName(const std::string& name) {
    // "LGZ", one digit, "-", one digit and ".TMP" make 10 characters, the shortest possible name.
    if (name.size() < 10 || name.compare(0, 3, "LGZ") != 0 || name.compare(name.size() - 4, 4, ".TMP") != 0) return std::nullopt;
    const std::size_t dash = name.find('-', 3);
    // A dash straight after "LGZ" means the pid is empty; a dash just before ".TMP" means the
    // counter is empty.
    if (dash == std::string::npos || dash == 3 || dash + 5 == name.size()) return std::nullopt;
    const auto hex = [&](std::size_t from, std::size_t to) {
        return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(from), name.begin() + static_cast<std::ptrdiff_t>(to),
                           [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(static_cast<unsigned char>(c)); });
    };
    // At most 8 hex digits, so stoul cannot overflow, and lower case is refused because
    // withFreeTempName writes only upper case. Example: "LGZ1A2B-5.TMP" gives pid 0x1A2B, that is
    // 6699.
    if (dash - 3 > 8 || !hex(3, dash) || !hex(dash + 1, name.size() - 4)) return std::nullopt;
    const unsigned long pid = std::stoul(name.substr(3, dash - 3), nullptr, 16);
    // kill with pid 0 would test the process group, so 0 is refused, as is any value that does not
    // fit in pid_t.
    if (pid == 0 || pid > static_cast<unsigned long>(std::numeric_limits<pid_t>::max())) return std::nullopt;
    return static_cast<pid_t>(pid);
}

// Signal 0 only tests whether the process exists; EPERM means it exists but belongs to another
// user. Files whose pid now belongs to an unrelated running process are kept.
bool processRuns(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

// What the process's file-creation mask takes away; read where the system shows it, so that
// no other thread creates a file while the mask is changed to learn it.
mode_t fileCreationMask() {
    // The "e" mode opens the file close-on-exec, so a child started by another thread does not
    // inherit the handle.
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        // Stops at the first "Umask:" line. When no line has it, the umask fallback below is used.
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    // umask sets a new mask and returns the old one, so the old mask is put back at once. Files
    // created meanwhile by another thread get 022.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Case-insensitive for A to Z, then by bytes, so that the order is total. Compared in place:
// a folder of thousands of files is sorted without a copy of a name.
bool lessByName(const FolderEntry& a, const FolderEntry& b) {
    // Only ASCII letters are folded; bytes from 128 up compare unfolded, so UTF-8 names are
    // ordered by their bytes.
    const auto folded = [](char c) {
        const int byte = static_cast<unsigned char>(c);
        return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
    };
    const std::size_t common = std::min(a.name.size(), b.name.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int x = folded(a.name[i]), y = folded(b.name[i]);
        if (x != y) return x < y;
    }
    // When names match up to the shorter length, the shorter comes first. Names of equal length
    // that differ only in case fall back to bytes: "README" sorts before "readme" because 'R' is
    // below 'r'.
    return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
}

class LinuxFileSystem : public ZipFileSystem {
public:
    // Every mode opens close-on-exec. Create truncates an existing file, and a new file gets 0666
    // less the umask.
    std::unique_ptr<ZipFile> open(const std::string& name, FileMode mode) override {
        int flags = O_CLOEXEC;
        switch (mode) {
        case FileMode::OpenRead: flags |= O_RDONLY; break;
        case FileMode::OpenReadWrite: flags |= O_RDWR; break;
        case FileMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        }
        const int fd = ::open(name.c_str(), flags, 0666);
        if (fd < 0) {
            if (mode == FileMode::Create) throw EFCreateError(systemError("Cannot create file", name));
            throw EFOpenError(systemError("Cannot open file", name));
        }
        return std::make_unique<PosixFile>(fd, name);
    }

    bool fileExists(const std::string& name) override {
        struct stat st {};
        // stat follows links, so a link to a file counts as a file and a dangling link counts as
        // neither.
        return ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    }

    bool folderExists(const std::string& name) override {
        struct stat st {};
        return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    // Makes one level only; its mode is 0777 less the umask.
    bool createFolder(const std::string& name) override { return ::mkdir(name.c_str(), 0777) == 0; }
    bool removeFile(const std::string& name) override { return ::unlink(name.c_str()) == 0; }
    // Renamed over, never exchanged: ext4 writes a file out before a rename over another file
    // commits, and an exchange would give the old file's name to a file still only in memory.
    bool replaceFile(const std::string& from, const std::string& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }

    // Where the rename cannot refuse to replace, a link can; where links are missing too (a FAT
    // stick through FUSE), a look before the rename.
    bool renameNoReplace(const std::string& from, const std::string& to) override {
        // With RENAME_NOREPLACE the kernel itself fails with EEXIST when `to` exists, with no gap
        // between looking and renaming.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
        // Only "flag not supported" falls through; EEXIST and other errors return false with errno
        // intact.
        if (errno != EINVAL && errno != ENOSYS) return false;
        // link also refuses an existing `to`. On success the old name is dropped, so the file ends
        // up under the new name only.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        // These errors mean the file system has no hard links, so the base class looks before it
        // renames.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return false;
        return ZipFileSystem::renameNoReplace(from, to);
    }

    // ext4 (and ext3, served by the same driver) with its default options: before a rename over
    // an existing file it starts writing the new file's data out, and the journal commits the
    // rename only after the blocks it placed, so the rename alone leaves the old file or the
    // whole new one, and the caller waits for nothing. Elsewhere no such promise holds (XFS,
    // btrfs, f2fs, NFS, FUSE, ext2, ext4 with "noauto_da_alloc" or "data=writeback"): there a
    // file is written out before the rename, which costs the time the disk needs for it.
    bool replacingWritesOut(const std::string& folder) override {
        struct stat st {};
        // An empty folder means the current directory.
        if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
        // The device is written as decimal "major:minor", the same form as the third field of
        // mountinfo, so the two compare as strings.
        const std::string device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
        std::ifstream mounts("/proc/self/mountinfo");
        for (std::string line; std::getline(mounts, line);) {
            const std::optional<MountFacts> facts = readMountInfoLine(line);
            // The first mount with that device decides. When none matches the answer is false, so
            // the caller writes the file out itself.
            if (facts && facts->device == device) return facts->replacingWritesOut;
        }
        return false;
    }

    PathKind pathKind(const std::string& name) override {
        struct stat st {};
        // lstat, so a final link is reported as a Link rather than followed.
        if (::lstat(name.c_str(), &st) != 0) return PathKind::Missing;
        if (S_ISLNK(st.st_mode)) return PathKind::Link;
        if (S_ISDIR(st.st_mode)) return PathKind::Folder;
        if (S_ISREG(st.st_mode)) return PathKind::File;
        return PathKind::Other;
    }

    std::string linkTarget(const std::string& name) override {
        // realpath resolves every link and every "." and ".."; when it fails, for example because
        // the target is missing, the name comes back unchanged.
        char* resolved = ::realpath(name.c_str(), nullptr);
        if (!resolved) return name;
        std::string target = resolved;
        std::free(resolved);
        return target;
    }

    void copyPermissions(const std::string& from, const std::string& to) override {
        struct stat st {};
        if (::stat(from.c_str(), &st) != 0) return;
        // The group first: changing it may clear the set-group-ID bit, which the mode restores.
        if (::chown(to.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0) errno = 0;
        // 07777 keeps the permission bits plus the set-user-ID, set-group-ID and sticky bits, and
        // drops the file type.
        if (::chmod(to.c_str(), st.st_mode & 07777) != 0) errno = 0;
    }

    std::vector<FolderEntry> list(const std::string& folder) override {
        std::vector<FolderEntry> entries;
        DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
        if (!dir) return entries;
        // Same rule as withSlash.
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        while (const dirent* d = ::readdir(dir)) {
            const std::string name = d->d_name;
            if (name == "." || name == "..") continue;
            struct stat st {};
            // An entry that disappears between readdir and lstat is skipped.
            if (::lstat((prefix + name).c_str(), &st) != 0) continue;
            FolderEntry entry;
            entry.link = S_ISLNK(st.st_mode);
            // A dangling link is skipped; for a live link, `st` now describes its target.
            if (entry.link && ::stat((prefix + name).c_str(), &st) != 0) continue;
            entry.name = name;
            entry.directory = S_ISDIR(st.st_mode);
            // Folders report size 0.
            entry.size = entry.directory ? 0 : static_cast<std::uint64_t>(st.st_size);
            entry.attributes = dosAttributesOf(name, st);
            entry.dosDateTime = dostime::fromTime(st.st_mtime);
            // Only regular files, links to them included, get an identity.
            if (S_ISREG(st.st_mode)) entry.file = identityOf(st);
            entries.push_back(std::move(entry));
        }
        ::closedir(dir);
        // Sorted once, after the folder has been read and closed.
        std::sort(entries.begin(), entries.end(), lessByName);
        return entries;
    }

    std::optional<std::uint32_t> attributes(const std::string& name) override {
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0) return std::nullopt;
        return dosAttributesOf(name, st);
    }

    bool setAttributes(const std::string& name, std::uint32_t attributes) override {
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0) return false;
        // The group, other and special bits are kept as they are.
        mode_t mode = st.st_mode & 07777;
        if (attributes & zipconst::AttrReadOnly) {
            // Read-only clears every write bit, while clearing read-only adds only the owner's:
            // 0664 becomes 0444, and 0444 becomes 0644.
            mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
        } else {
            mode |= S_IWUSR;
        }
        return ::chmod(name.c_str(), mode) == 0;
    }

    std::optional<std::uint32_t> fileDosDateTime(const std::string& name) override {
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0) return std::nullopt;
        return dostime::fromTime(st.st_mtime);
    }

    bool setFileDosDateTime(const std::string& name, std::uint32_t value) override {
        // A DOS value that toTime cannot convert gives false, and the file is left untouched.
        const auto t = dostime::toTime(value);
        if (!t) return false;
        // Access and modification time are both set to the same whole second.
        const struct timeval times[2] = {{*t, 0}, {*t, 0}};
        return ::utimes(name.c_str(), times) == 0;
    }

    std::string createTempFile(const std::string& folder) override {
        return withFreeTempName(folder, [](const std::string& name) {
            // O_EXCL turns an existing name into EEXIST, so the next number is tried. The
            // descriptor is closed at once, leaving an empty file readable only by its owner.
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) ::close(fd);
            return fd >= 0;
        });
    }

    TempFile openTempFile(const std::string& folder) override {
        // O_TMPFILE makes a file with no name in the folder's file system; it disappears when its
        // last descriptor closes unless it is linked in. The name given is only a label for
        // messages.
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) return {{}, std::make_unique<PosixFile>(fd, withSlash(folder) + "(temporary file)")};
        // A missing folder has no named files either.
        if (errno == ENOENT || errno == ENOTDIR) return {{}, nullptr, errno};
        // Any other failure, such as a file system that cannot keep unnamed files, falls back to a
        // named file.
        return openNamedTempFile(folder);
    }

    TempFile openNamedTempFile(const std::string& folder) override {
        int fd = -1;
        // Unlike createTempFile, the descriptor is kept open, so the file is never opened a second
        // time; `fd` ends up holding the last attempt's result.
        std::string name = withFreeTempName(folder, [&fd](const std::string& name) {
            fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return fd >= 0;
        });
        // errno is still the last failed attempt's reason.
        if (name.empty()) return {{}, nullptr, errno};
        auto file = std::make_unique<PosixFile>(fd, name);
        return {std::move(name), std::move(file), 0};
    }

    std::string moveToTempName(ZipFile& file, const std::string& from, const std::string& folder) override {
        // An empty `from` marks an unnamed file from openTempFile, which can only be linked in.
        if (from.empty()) return linkIn(file, folder);
        bool unsupported = false;
        const std::string name = withFreeTempName(folder, [&](const std::string& name) {
            // Renames to a free name without replacing anything; EEXIST makes withFreeTempName try
            // the next number.
            if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return true;
            // Set on every failure, so it reflects the last attempt. Unsupported means the base
            // fallback is used; any other error gives an empty name.
            unsupported = errno == EINVAL || errno == ENOSYS;
            return false;
        });
        return unsupported ? ZipFileSystem::moveToTempName(file, from, folder) : name;
    }

    // ownerOfTempName picks out this library's names, and files whose owner still runs are kept.
    void removeOrphanedTempFiles(const std::string& folder) override {
        DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
        if (!dir) return;
        while (const dirent* d = ::readdir(dir)) {
            const std::optional<pid_t> owner = ownerOfTempName(d->d_name);
            if (!owner || processRuns(*owner)) continue;
            struct stat st {};
            // A link with such a name is not followed: only regular files owned by the effective
            // user are removed, and failures are ignored.
            if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                st.st_uid == ::geteuid())
                ::unlinkat(::dirfd(dir), d->d_name, 0);
        }
        ::closedir(dir);
    }

    void setNewFilePermissions(const std::string& name) override {
        // chmod does not apply the mask, so it is subtracted here: with mask 022 the file gets
        // 0644.
        if (::chmod(name.c_str(), 0666 & ~fileCreationMask()) != 0) errno = 0;
    }

    std::string tempFolder() override {
        const char* dir = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset.
        std::string folder = dir && *dir ? dir : "/tmp";
        if (folder.back() != '/') folder += '/';
        return folder;
    }

    std::string currentFolder() override {
        char path[4096];
        // A path longer than the buffer, or a current folder that has been removed, gives "./".
        if (!::getcwd(path, sizeof path)) return "./";
        std::string folder = path;
        if (folder.back() != '/') folder += '/';
        return folder;
    }

    DriveType driveType(const std::string&) override { return DriveType::Fixed; }
    std::string volumeLabel(const std::string&) override { return {}; }
    bool setVolumeLabel(const std::string&, const std::string&) override { return false; }

    std::int64_t freeSpace(const std::string& root) override {
        struct statvfs fs {};
        if (::statvfs(root.empty() ? "." : root.c_str(), &fs) != 0) return 0;
        // Blocks available to unprivileged users times the fragment size; 0 when statvfs fails.
        return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
    }

    std::optional<FileIdentity> regularFile(const std::string& name) override {
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return identityOf(st);
    }

private:
    // Gives a file without a name a temporary name in the folder: through the process's view of
    // its open files, which needs no privilege, or where that is not mounted by the descriptor
    // itself, which needs one.
    static std::string linkIn(ZipFile& file, const std::string& folder) {
        // Only a PosixFile has a descriptor that can be linked, so anything else gets an empty
        // name.
        auto* posix = dynamic_cast<PosixFile*>(&file);
        if (!posix) return {};
        // With AT_SYMLINK_FOLLOW, linkat links the open file that this /proc entry stands for, not
        // the entry itself.
        const std::string open = "/proc/self/fd/" + std::to_string(posix->descriptor());
        return withFreeTempName(folder, [&](const std::string& name) {
            if (::linkat(AT_FDCWD, open.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
            // ENOENT here means /proc is not mounted. AT_EMPTY_PATH links by the descriptor
            // itself, which the kernel grants only with CAP_DAC_READ_SEARCH.
            if (errno != ENOENT) return false;
            return ::linkat(posix->descriptor(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
        });
    }
};

}  // namespace

// The buffer is sized to min(count, 256 KiB), so a small copy allocates only what it needs. The
// source's position is saved and restored around the loop.
void ZipFile::copyFrom(ZipFile& source, std::int64_t offset, std::int64_t count) {
    constexpr std::int64_t PieceSize = 256 * 1024;
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(count, PieceSize)));
    const std::int64_t back = source.Position();
    source.SetPosition(offset);
    for (std::int64_t left = count; left > 0;) {
        const std::int64_t n = std::min(left, PieceSize);
        source.ReadBuffer(piece.data(), n);
        WriteBuffer(piece.data(), n);
        left -= n;
    }
    source.SetPosition(back);
}

// Without unnamed files, every temporary file is a named one.
TempFile ZipFileSystem::openTempFile(const std::string& folder) { return openNamedTempFile(folder); }

bool ZipFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    // Any existing entry counts as taken, and with Linux's lstat-based pathKind that includes a
    // dangling link. errno is set to EEXIST so callers can tell this case apart.
    if (pathKind(to) != PathKind::Missing) {
        errno = EEXIST;
        return false;
    }
    return replaceFile(from, to);
}

bool ZipFileSystem::replacingWritesOut(const std::string&) { return false; }

// Example: "29 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,noauto_da_alloc" gives device
// "8:2" and false.
std::optional<MountFacts> readMountInfoLine(const std::string& line) {
    // The mount's id, its parent's, the device, the root, the mount point, the mount's options,
    // optional fields up to "-", then the file system's type, its source and its own options.
    std::istringstream fields(line);
    std::string id, parent, device, root, point, options, field;
    if (!(fields >> id >> parent >> device >> root >> point >> options)) return std::nullopt;
    // Skips the optional fields; the loop ends at "-" or at the end of the line, and the check
    // below tells the two apart.
    while (fields >> field && field != "-") {}
    std::string type, source, superOptions;
    if (field != "-" || !(fields >> type >> source >> superOptions)) return std::nullopt;
    // Only ext4 and ext3 start out true, and any of the listed options turns it off.
    bool writesOut = type == "ext4" || type == "ext3";
    std::istringstream each(superOptions);
    // The file system's own options are separated by commas.
    for (std::string option; std::getline(each, option, ',');)
        writesOut = writesOut && option != "noauto_da_alloc" && option != "data=writeback";
    return MountFacts{device, writesOut};
}

TempFile ZipFileSystem::openNamedTempFile(const std::string& folder) {
    // createTempFile leaves errno set when it returns empty.
    TempFile temp{createTempFile(folder), nullptr, 0};
    if (temp.name.empty()) {
        temp.error = errno;
        return temp;
    }
    try {
        // If the open throws, the file just created is removed so nothing is left behind, and the
        // exception goes on.
        temp.file = open(temp.name, FileMode::Create);
    } catch (...) {
        removeFile(temp.name);
        throw;
    }
    return temp;
}

std::string ZipFileSystem::moveToTempName(ZipFile&, const std::string& from, const std::string& folder) {
    // A file without a name cannot be renamed, and the base class has no way to link it in.
    if (from.empty()) return {};
    const std::string name = createTempFile(folder);
    if (name.empty()) return {};
    // Renames over the empty file that createTempFile just reserved; if that fails, the reserved
    // file is removed.
    if (replaceFile(from, name)) return name;
    removeFile(name);
    return {};
}

// Seeks to `offset`, reads, and seeks back, so the caller sees the position unchanged.
std::int64_t ZipFile::readAt(std::int64_t offset, void* buffer, std::int64_t count) {
    const std::int64_t back = Position();
    SetPosition(offset);
    const std::int64_t got = Read(buffer, count);
    SetPosition(back);
    return got;
}

// One instance for the program, built on the first call; C++ makes that first construction
// thread-safe.
ZipFileSystem& linuxFileSystem() {
    static LinuxFileSystem system;
    return system;
}

void ZipUi::pumpMessages() {
    // A call from inside processMessages returns at once instead of nesting.
    if (pumping_) return;
    pumping_ = true;
    // The flag is reset on an exception too, so the pump still works after a handler has thrown.
    try {
        processMessages();
    } catch (...) {
        pumping_ = false;
        throw;
    }
    pumping_ = false;
}

// Gives the refusing answer for each button set: Ok for Ok, Cancel for OkCancel, No for YesNo, and
// Cancel for any other value.
MsgResult NoUi::messageBox(const std::string&, const std::string&, MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return MsgResult::Ok;
    case MsgButtons::OkCancel: return MsgResult::Cancel;
    case MsgButtons::YesNo: return MsgResult::No;
    }
    return MsgResult::Cancel;
}

// One shared instance, built on the first call.
ZipUi& noUi() {
    static NoUi ui;
    return ui;
}
