/*
 * Mounts a private size-limited tmpfs, either on a new folder under TMPDIR or over a caller's
 * folder, and unmounts it on destruction. Both constructors share mount(), which sets mounted_ and
 * path_ only on success and otherwise leaves a reason in unavailable_. fill() and release() create
 * and remove a ".filler" file inside the mount, so a test must check unavailable() before relying
 * on a full disk.
 */
#include "support/SmallFileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

SmallFileSystem::SmallFileSystem(std::size_t bytes) {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X's in place.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ledgrove-full-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        unavailable_ = std::string("no temporary folder: ") + std::strerror(errno);
        return;
    }
    folder_ = pattern;
    mount(bytes);
}

// ownFolder_ is false here, so the destructor unmounts but never removes the caller's folder.
SmallFileSystem::SmallFileSystem(std::size_t bytes, const std::string& folder) : folder_(folder), ownFolder_(false) {
    if (!folder_.empty() && folder_.back() == '/') folder_.pop_back();
    mount(bytes);
}

void SmallFileSystem::mount(std::size_t bytes) {
    // For the default 1 << 20 bytes this yields "size=1048576,mode=0777".
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    // Mounting usually needs privilege; on failure path_ stays empty and the test is expected to
    // skip.
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        unavailable_ = "cannot mount a tmpfs here: " + std::string(std::strerror(errno));
        return;
    }
    mounted_ = true;
    path_ = folder_ + "/";
}

SmallFileSystem::~SmallFileSystem() {
    // Detached, so that a file a test left open does not keep the mount.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (ownFolder_ && !folder_.empty()) ::rmdir(folder_.c_str());
}

bool SmallFileSystem::fill() const {
    if (!mounted_) return false;
    const int fd = ::open(file(".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Large pieces first, then single bytes, until not one more byte fits.
    const std::vector<char> piece(64 * 1024, 'f');
    bool full = false;
    // Writes 64 KiB pieces until ENOSPC, then 32 KiB, 16 KiB and so on down to 1 byte; any other
    // error ends the loop with full false.
    for (std::size_t size = piece.size(); size > 0; size /= 2) {
        for (;;) {
            const ssize_t n = ::write(fd, piece.data(), size);
            // An interrupted write is retried at the same size.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                full = errno == ENOSPC;
                break;
            }
        }
        if (!full) break;
    }
    ::close(fd);
    return full;
}

void SmallFileSystem::release() const { ::unlink(file(".filler").c_str()); }
