#pragma once
// A small tmpfs of a test's own, mounted on a temporary folder and gone at the test's end, so
// that writes meet a really full disk through the real libc and Qt paths. Without Qt, for the
// tests of every library.

#include <cstddef>
#include <string>

class SmallFileSystem {
public:
    explicit SmallFileSystem(std::size_t bytes = 1 << 20);
    // Mounted over an existing folder, hiding what it holds until the test ends.
    SmallFileSystem(std::size_t bytes, const std::string& folder);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // Empty when mounted; otherwise why not (no right to mount, no tmpfs), for the skip.
    const std::string& unavailable() const { return unavailable_; }
    // Ends with "/".
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }
    // Takes every free block with a file of its own (".filler"), so that the next write of a
    // single byte into a new file fails with "No space left on device"; false when it could not.
    bool fill() const;
    // Gives the space back.
    void release() const;

private:
    std::string folder_;
    std::string path_;
    std::string unavailable_;
    bool mounted_ = false;
    bool ownFolder_ = true;
    void mount(std::size_t bytes);
};
