/*
 * Builds, mounts and crashes a loop-mounted ext4 image for tests. It shells out to truncate,
 * mkfs.ext4, mount and umount, and calls syncfs and the ext4 shutdown ioctl directly. Each step
 * that fails writes its reason into the public failure string and returns early. mounted_ records
 * whether the image is mounted, and the destructor unmounts only when it is set.
 * cutPowerAndRemount expects a mounted image: it shuts the file system down, unmounts it, and
 * mounts it again with default options.
 */
#include "support/Ext4Image.h"

#include "support/TempFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// From the kernel's ext4 interface, which the system's headers do not all carry.
constexpr unsigned long Ext4Shutdown = _IOR('X', 125, __u32);
constexpr __u32 Ext4GoingNoLogFlush = 0x2;

// Wraps text in single quotes for the shell commands built below.
std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

Ext4Image::Ext4Image(const std::string& folder, long long bytes, std::string options)
    : image_(folder + "ext4.img"), path_(folder + "mnt/"), options_(std::move(options)) {
    std::filesystem::create_directories(path_);
    if (!haveCommand("mkfs.ext4")) {
        failure = "mkfs.ext4 is not installed";
        return;
    }
    int code = 0;
    // truncate sizes the image file to the requested bytes, and -F lets mkfs.ext4 format a regular
    // file without asking.
    const std::string output = runCommand("truncate -s " + std::to_string(bytes) + " " + shellQuoted(image_) +
                                              " && mkfs.ext4 -q -F " + shellQuoted(image_) + " 2>&1",
                                          &code);
    if (code != 0) {
        failure = "mkfs.ext4 failed: " + output;
        return;
    }
    mount();
}

Ext4Image::~Ext4Image() {
    if (mounted_) runCommand("umount " + shellQuoted(path_) + " 2>&1");
}

bool Ext4Image::mount() {
    int code = 0;
    const std::string output = runCommand("mount -o loop," + options_ + " " + shellQuoted(image_) + " " + shellQuoted(path_) + " 2>&1", &code);
    // A failed mount leaves mounted_ false, so the destructor will not try to unmount.
    mounted_ = code == 0;
    if (!mounted_) failure = "cannot loop-mount an ext4 image here: " + output;
    return mounted_;
}

void Ext4Image::settle() const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is passed over without setting failure.
    if (fd >= 0) ::syncfs(fd), ::close(fd);
}

void Ext4Image::cutPowerAndRemount() {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    __u32 flags = Ext4GoingNoLogFlush;
    // The flag asks the kernel to stop the file system without flushing its journal, so the device
    // is left as a sudden power loss would leave it.
    if (fd < 0 || ::ioctl(fd, Ext4Shutdown, &flags) != 0) {
        failure = std::string("the shutdown ioctl failed: ") + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return;
    }
    ::close(fd);
    int code = 0;
    const std::string output = runCommand("umount " + shellQuoted(path_) + " 2>&1", &code);
    // mounted_ stays true when umount fails, so the destructor tries again.
    mounted_ = code != 0;
    if (mounted_) {
        failure = "cannot unmount after the cut: " + output;
        return;
    }
    // Mounted again as a machine starts: with the image's default options.
    options_ = "defaults";
    mount();
}
