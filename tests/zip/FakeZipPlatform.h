#pragma once
// Test stand-ins for the ZIP library's platform: a file system that adds removable drives
// whose disks are folders (with labels and capacities) and a UI that answers as scripted.

#include "zip/ZipPlatform.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class FakeFileSystem : public ZipFileSystem {
public:
    struct Disk {
        std::string folder;  // the disk's content, ending with "/"
        std::string label;
        std::int64_t capacity = 1440 * 1024;
    };

    // Drive `letter` becomes removable; paths "X:/..." reach the disk inserted.
    void addRemovableDrive(char letter, std::vector<Disk> disks);
    // -1 takes the disk out.
    void insertDisk(char letter, int disk);
    int insertedDisk(char letter) const;
    const Disk& disk(char letter, int index) const;

    std::unique_ptr<ZipFile> open(const std::string& name, FileMode mode) override;
    bool fileExists(const std::string& name) override;
    bool folderExists(const std::string& name) override;
    bool createFolder(const std::string& name) override;
    bool removeFile(const std::string& name) override;
    bool replaceFile(const std::string& from, const std::string& to) override;
    PathKind pathKind(const std::string& name) override;
    std::string linkTarget(const std::string& name) override;
    void copyPermissions(const std::string& from, const std::string& to) override;
    std::vector<FolderEntry> list(const std::string& folder) override;
    std::optional<std::uint32_t> attributes(const std::string& name) override;
    bool setAttributes(const std::string& name, std::uint32_t attributes) override;
    std::optional<std::uint32_t> fileDosDateTime(const std::string& name) override;
    bool setFileDosDateTime(const std::string& name, std::uint32_t value) override;
    std::string createTempFile(const std::string& folder) override;
    void removeOrphanedTempFiles(const std::string& folder) override;
    void setNewFilePermissions(const std::string& name) override;
    std::string tempFolder() override;
    std::string currentFolder() override;
    DriveType driveType(const std::string& root) override;
    std::string volumeLabel(const std::string& root) override;
    bool setVolumeLabel(const std::string& root, const std::string& label) override;
    std::int64_t freeSpace(const std::string& root) override;
    std::optional<FileIdentity> regularFile(const std::string& name) override;

private:
    struct Drive {
        std::vector<Disk> disks;
        int inserted = -1;
    };
    Drive* driveOf(const std::string& name);
    // The real path of a name; a path on an empty drive maps to nothing.
    std::string map(const std::string& name);

    std::map<char, Drive> drives_;
    ZipFileSystem& real_ = linuxFileSystem();
};

class FakeUi : public ZipUi {
public:
    struct Box {
        std::string text, caption;
        MsgButtons buttons;
    };

    // Answers a message box; by default OK/Yes.
    std::function<MsgResult(const Box&)> answer;
    std::optional<std::string> fileChoice, folderChoice;
    std::function<void()> onPump;

    std::vector<Box> boxes;
    std::vector<std::string> fileRequests;  // initial folders
    std::vector<std::string> folderRequests;
    int pumps = 0;
    bool busy = false;

    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons) override;
    std::optional<std::string> chooseFile(const std::string& title, const std::string& filter,
                                          const std::string& initialFolder) override;
    std::optional<std::string> chooseFolder(const std::string& startFolder) override;
    void setBusyCursor(bool on) override { busy = on; }

protected:
    void processMessages() override;
};
