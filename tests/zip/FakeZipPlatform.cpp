/*
 * Stands in for the platform in tests. FakeFileSystem passes calls on to a real file system, but a
 * name that begins with a registered drive letter and a colon is rewritten into the folder of the
 * disk currently inserted in that drive. When no disk is inserted, such a name maps to an empty
 * string, and queries on it answer as missing. Volume label and free space come from the inserted
 * Disk, and insertDisk switches between disks. FakeUi records every message box, file or folder
 * request and message pump, answering with set values or a test's callback.
 */
#include "zip/FakeZipPlatform.h"

#include <cctype>
#include <stdexcept>

void FakeFileSystem::addRemovableDrive(char letter, std::vector<Disk> disks) {
    // The letter is upper-cased, so 'a' and 'A' are one drive. A drive starts with no disk
    // inserted (-1), and registering a letter again replaces its disks.
    drives_[static_cast<char>(std::toupper(letter))] = Drive{std::move(disks), -1};
}

// at() throws std::out_of_range for a letter never registered.
void FakeFileSystem::insertDisk(char letter, int disk) { drives_.at(static_cast<char>(std::toupper(letter))).inserted = disk; }

int FakeFileSystem::insertedDisk(char letter) const { return drives_.at(static_cast<char>(std::toupper(letter))).inserted; }

const FakeFileSystem::Disk& FakeFileSystem::disk(char letter, int index) const {
    return drives_.at(static_cast<char>(std::toupper(letter))).disks.at(static_cast<std::size_t>(index));
}

// Needs at least "X:". Letters that are not registered give null, so those names reach the real
// file system unchanged.
FakeFileSystem::Drive* FakeFileSystem::driveOf(const std::string& name) {
    if (name.size() < 2 || name[1] != ':') return nullptr;
    const auto found = drives_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    return found == drives_.end() ? nullptr : &found->second;
}

// With disk folder "/tmp/d1/" inserted in E, "e:/set.001" becomes "/tmp/d1/set.001". Leading
// slashes are stripped, so "E:set.001" maps the same. The folder is joined as is and must carry
// its own trailing separator.
std::string FakeFileSystem::map(const std::string& name) {
    Drive* drive = driveOf(name);
    if (!drive) return name;
    if (drive->inserted < 0) return {};
    std::string rest = name.substr(2);
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    return drive->disks[static_cast<std::size_t>(drive->inserted)].folder + rest;
}

std::unique_ptr<ZipFile> FakeFileSystem::open(const std::string& name, FileMode mode) {
    const std::string path = map(name);
    // With no disk inserted, open is sent a path that should not exist, so the caller meets the
    // real file system's usual failure to open.
    if (path.empty()) return real_.open("/nonexistent/no disk in drive", mode);
    return real_.open(path, mode);
}

bool FakeFileSystem::fileExists(const std::string& name) {
    const std::string path = map(name);
    // An empty mapping answers false without asking the real file system.
    return !path.empty() && real_.fileExists(path);
}

bool FakeFileSystem::folderExists(const std::string& name) {
    const std::string path = map(name);
    return !path.empty() && real_.folderExists(path);
}

bool FakeFileSystem::createFolder(const std::string& name) { return real_.createFolder(map(name)); }
bool FakeFileSystem::removeFile(const std::string& name) { return real_.removeFile(map(name)); }
bool FakeFileSystem::replaceFile(const std::string& from, const std::string& to) {
    return real_.replaceFile(map(from), map(to));
}
PathKind FakeFileSystem::pathKind(const std::string& name) {
    const std::string path = map(name);
    return path.empty() ? PathKind::Missing : real_.pathKind(path);
}
// The removable drives hold no links and keep no permissions.
std::string FakeFileSystem::linkTarget(const std::string& name) {
    return driveOf(name) ? name : real_.linkTarget(name);
}
void FakeFileSystem::copyPermissions(const std::string& from, const std::string& to) {
    if (!driveOf(from) && !driveOf(to)) real_.copyPermissions(from, to);
}
std::vector<FolderEntry> FakeFileSystem::list(const std::string& folder) { return real_.list(map(folder)); }
std::optional<std::uint32_t> FakeFileSystem::attributes(const std::string& name) { return real_.attributes(map(name)); }
bool FakeFileSystem::setAttributes(const std::string& name, std::uint32_t a) { return real_.setAttributes(map(name), a); }
std::optional<std::uint32_t> FakeFileSystem::fileDosDateTime(const std::string& name) {
    return real_.fileDosDateTime(map(name));
}
bool FakeFileSystem::setFileDosDateTime(const std::string& name, std::uint32_t v) {
    return real_.setFileDosDateTime(map(name), v);
}
std::string FakeFileSystem::createTempFile(const std::string& folder) { return real_.createTempFile(map(folder)); }
void FakeFileSystem::removeOrphanedTempFiles(const std::string& folder) { real_.removeOrphanedTempFiles(map(folder)); }
void FakeFileSystem::setNewFilePermissions(const std::string& name) { real_.setNewFilePermissions(map(name)); }
std::string FakeFileSystem::tempFolder() { return real_.tempFolder(); }
std::string FakeFileSystem::currentFolder() { return real_.currentFolder(); }

DriveType FakeFileSystem::driveType(const std::string& root) {
    // A registered letter is Removable whether or not a disk is inserted.
    return driveOf(root) ? DriveType::Removable : DriveType::Fixed;
}

std::string FakeFileSystem::volumeLabel(const std::string& root) {
    Drive* drive = driveOf(root);
    if (!drive || drive->inserted < 0) return {};
    return drive->disks[static_cast<std::size_t>(drive->inserted)].label;
}

bool FakeFileSystem::setVolumeLabel(const std::string& root, const std::string& label) {
    Drive* drive = driveOf(root);
    if (!drive || drive->inserted < 0) return false;
    drive->disks[static_cast<std::size_t>(drive->inserted)].label = label;
    return true;
}

// Unregistered roots ask the real file system, and an empty drive reports 0. Otherwise free space
// is capacity minus the sizes of the entries listed in the disk's folder: 1440000 with two
// 500000-byte files leaves 440000. The result can go below zero.
std::int64_t FakeFileSystem::freeSpace(const std::string& root) {
    Drive* drive = driveOf(root);
    if (!drive) return real_.freeSpace(root);
    if (drive->inserted < 0) return 0;
    const Disk& d = drive->disks[static_cast<std::size_t>(drive->inserted)];
    std::int64_t used = 0;
    for (const FolderEntry& entry : real_.list(d.folder)) used += static_cast<std::int64_t>(entry.size);
    return d.capacity - used;
}

std::optional<FileIdentity> FakeFileSystem::regularFile(const std::string& name) {
    const std::string path = map(name);
    if (path.empty()) return std::nullopt;
    return real_.regularFile(path);
}

// The answer callback sees the box just recorded. Without one, YesNo boxes get Yes and all others
// get Ok.
MsgResult FakeUi::messageBox(const std::string& text, const std::string& caption, MsgButtons buttons) {
    boxes.push_back({text, caption, buttons});
    if (answer) return answer(boxes.back());
    return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
}

// Records the starting folder and returns fileChoice, the same value on every call until a test
// changes it.
std::optional<std::string> FakeUi::chooseFile(const std::string&, const std::string&, const std::string& initialFolder) {
    fileRequests.push_back(initialFolder);
    return fileChoice;
}

std::optional<std::string> FakeUi::chooseFolder(const std::string& startFolder) {
    folderRequests.push_back(startFolder);
    return folderChoice;
}

// onPump lets a test change state, such as the inserted disk, at the moment the code under test
// pumps messages.
void FakeUi::processMessages() {
    ++pumps;
    if (onPump) onPump();
}
