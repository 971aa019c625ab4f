#pragma once
// An ext4 file system of a test's own, for what only a real file system and a real power cut
// show. Mounting needs root; where it fails, `failure` says why and the test skips. Without
// Qt, for the tests of every library.

#include <string>

// An ext4 file system in an image file, loop-mounted on a new folder with the given options
// (after the image's defaults); unmounted when it goes.
class Ext4Image {
public:
    Ext4Image(const std::string& folder, long long bytes, std::string options);
    ~Ext4Image();
    Ext4Image(const Ext4Image&) = delete;
    Ext4Image& operator=(const Ext4Image&) = delete;

    const std::string& path() const { return path_; }
    // Writes every file system's dirty data and journal out: the state a test starts from.
    void settle() const;
    // Cuts the power: the file system stops where its journal and its writes to the device
    // stand, without writing anything more (EXT4_IOC_SHUTDOWN, no log flush). Then it is
    // unmounted and mounted again, which replays the journal as the next start would.
    void cutPowerAndRemount();
    std::string failure;

private:
    bool mount();
    std::string image_;
    std::string path_;
    std::string options_;
    bool mounted_ = false;
};
