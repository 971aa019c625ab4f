// Preloaded into ziptool by the tests of the order in which it writes files out and names
// them. Each call that succeeded is logged as one line to the file LEDGROVE_CALL_LOG names:
//   sync <inode>                                   fsync, fdatasync
//   name <inode> <replaced> <flags> <path>         rename, renameat, renameat2, link, linkat
// where <replaced> is 1 when a file had the name before, and the path is made absolute.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plain C buffers only: ziptool carries its own C++ runtime, and this library brings none.
template <class Function>
Function* real(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

void logLine(const char* line) {
    const char* log = std::getenv("LEDGROVE_CALL_LOG");
    if (!log) return;
    const int saved = errno;
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (::write(fd, line, std::strlen(line)) < 0) {}
        ::close(fd);
    }
    errno = saved;
}

// The path made absolute against the folder it is taken in.
void absolute(int folder, const char* path, char* out, std::size_t size) {
    char base[PATH_MAX] = "";
    if (path[0] != '/') {
        if (folder == AT_FDCWD) {
            if (!::getcwd(base, sizeof base)) base[0] = '\0';
        } else {
            char link[64];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
            const ssize_t n = ::readlink(link, base, sizeof base - 1);
            base[n > 0 ? n : 0] = '\0';
        }
    }
    std::snprintf(out, size, "%s%s%s", base, base[0] ? "/" : "", path);
}

unsigned long long inodeAt(int folder, const char* path, int flags) {
    struct stat st {};
    return ::fstatat(folder, path, &st, flags) == 0 ? static_cast<unsigned long long>(st.st_ino) : 0;
}

bool exists(int folder, const char* path) {
    struct stat st {};
    return ::fstatat(folder, path, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

void logSync(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    char line[64];
    std::snprintf(line, sizeof line, "sync %llu\n", static_cast<unsigned long long>(st.st_ino));
    logLine(line);
}

void logName(unsigned long long inode, bool replaced, unsigned flags, int folder, const char* path) {
    char full[PATH_MAX * 2];
    absolute(folder, path, full, sizeof full);
    char line[PATH_MAX * 2 + 64];
    std::snprintf(line, sizeof line, "name %llu %d %u %s\n", inode, replaced ? 1 : 0, flags, full);
    logLine(line);
}

int renamed(int from, const char* oldPath, int to, const char* newPath, unsigned flags) {
    const unsigned long long inode = inodeAt(from, oldPath, AT_SYMLINK_NOFOLLOW);
    const bool replaced = exists(to, newPath);
    const int result = real<int(int, const char*, int, const char*, unsigned)>("renameat2")(from, oldPath, to, newPath, flags);
    if (result == 0) logName(inode, replaced, flags, to, newPath);
    return result;
}

int linked(int from, const char* oldPath, int to, const char* newPath, int flags) {
    const unsigned long long inode =
        inodeAt(from, oldPath, (flags & AT_EMPTY_PATH ? AT_EMPTY_PATH : 0) | (flags & AT_SYMLINK_FOLLOW ? 0 : AT_SYMLINK_NOFOLLOW));
    const bool replaced = exists(to, newPath);
    const int result = real<int(int, const char*, int, const char*, int)>("linkat")(from, oldPath, to, newPath, flags);
    if (result == 0) logName(inode, replaced, 0, to, newPath);
    return result;
}

}  // namespace

extern "C" {

int fsync(int fd) {
    const int result = real<int(int)>("fsync")(fd);
    if (result == 0) logSync(fd);
    return result;
}

int fdatasync(int fd) {
    const int result = real<int(int)>("fdatasync")(fd);
    if (result == 0) logSync(fd);
    return result;
}

int rename(const char* from, const char* to) { return renamed(AT_FDCWD, from, AT_FDCWD, to, 0); }
int renameat(int fromFolder, const char* from, int toFolder, const char* to) { return renamed(fromFolder, from, toFolder, to, 0); }
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    return renamed(fromFolder, from, toFolder, to, flags);
}
int link(const char* from, const char* to) { return linked(AT_FDCWD, from, AT_FDCWD, to, 0); }
int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    return linked(fromFolder, from, toFolder, to, flags);
}
}
