// The archive directory reader over outside bytes: the end record search, central and local
// headers, the local-header scan and the comments. The first byte picks the archive's name
// (".zip" or ".EXE") and the incomplete-archive mode; the rest is the archive.

#include "zip/LgUnZip.h"
#include "zip/ZipErrors.h"

#include <cstdint>
#include <cstring>

namespace {

// A ZipFile over the fuzzer's bytes, held in a memory stream. Reads and seeks go to the stream,
// while writes and truncation throw EWriteError, so the reader can only read the input.
class BytesFile : public ZipFile {
public:
    BytesFile(const std::uint8_t* data, std::size_t size) : stream_(data, size) {}
    std::int64_t Read(void* buffer, std::int64_t count) override { return stream_.Read(buffer, count); }
    std::int64_t Write(const void*, std::int64_t) override { throw EWriteError("read-only"); }
    std::int64_t Seek(std::int64_t offset, int origin) override { return stream_.Seek(offset, origin); }
    // A fixed stamp: every opened file reports the same value.
    std::int64_t stamp() override { return 1; }
    void truncate(std::int64_t) override { throw EWriteError("read-only"); }

private:
    TMemoryStream stream_;
};

// One archive file and nothing else: every other volume is missing.
class OneFile : public ZipFileSystem {
public:
    OneFile(std::string name, const std::uint8_t* data, std::size_t size) : name_(std::move(name)), data_(data), size_(size) {}

    // Only the one archive name opens, and each call returns a new BytesFile over the same bytes.
    // Any other name, such as another volume of a split archive, throws EFOpenError as a missing
    // file would.
    std::unique_ptr<ZipFile> open(const std::string& name, FileMode) override {
        if (name != name_) throw EFOpenError("no such file");
        return std::make_unique<BytesFile>(data_, size_);
    }
    bool fileExists(const std::string& name) override { return name == name_; }
    // The remaining calls report a missing folder, a failure, nothing or a fixed value, so nothing
    // ever touches the disk.
    bool folderExists(const std::string&) override { return false; }
    bool createFolder(const std::string&) override { return false; }
    bool removeFile(const std::string&) override { return false; }
    bool replaceFile(const std::string&, const std::string&) override { return false; }
    PathKind pathKind(const std::string& name) override { return name == name_ ? PathKind::File : PathKind::Missing; }
    std::string linkTarget(const std::string& name) override { return name; }
    void copyPermissions(const std::string&, const std::string&) override {}
    std::vector<FolderEntry> list(const std::string&) override { return {}; }
    std::optional<std::uint32_t> attributes(const std::string&) override { return std::nullopt; }
    bool setAttributes(const std::string&, std::uint32_t) override { return false; }
    std::optional<std::uint32_t> fileDosDateTime(const std::string&) override { return std::nullopt; }
    bool setFileDosDateTime(const std::string&, std::uint32_t) override { return false; }
    std::string createTempFile(const std::string&) override { return {}; }
    void removeOrphanedTempFiles(const std::string&) override {}
    void setNewFilePermissions(const std::string&) override {}
    std::string tempFolder() override { return "/tmp/"; }
    std::string currentFolder() override { return "/"; }
    DriveType driveType(const std::string&) override { return DriveType::Fixed; }
    std::string volumeLabel(const std::string&) override { return {}; }
    bool setVolumeLabel(const std::string&, const std::string&) override { return false; }
    std::int64_t freeSpace(const std::string&) override { return 0; }
    std::optional<FileIdentity> regularFile(const std::string&) override { return std::nullopt; }

private:
    std::string name_;
    // Not owned: the fuzzer's bytes must outlive this object, which holds here because both live
    // only for one call.
    const std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no choice byte to read.
    if (size < 1) return 0;
    const std::uint8_t choice = data[0];
    // Bit 0 picks the name the reader is given and opens.
    const std::string name = (choice & 1) ? "archive.EXE" : "archive.zip";
    OneFile files(name, data + 1, size - 1);
    TLgUnZip zip(files, noUi());
    // Bit 1 picks the incomplete-archive mode.
    zip.IncompleteZipMode = (choice & 2) ? izAssumeBad : izAssumeMulti;
    // The bits above bit 1 are taken modulo ByNone + 1, so the cast yields a value from 0 through
    // ByNone.
    zip.SortMode = static_cast<TZipSortMode>((choice >> 2) % (ByNone + 1));
    try {
        zip.SetZipName(name);
        zip.OpenZip();
        // Names, dates and comments are summed into total, so every accessor runs over every entry
        // and its result is used. The return value is 1 only if total equals the largest size_t.
        std::size_t total = 0;
        for (int i = 0; i < zip.Count(); ++i) {
            total += zip.Entry(i).fullName().size() + zip.EntryFilename(i).size();
            // A negative date wraps on the cast, which unsigned addition allows.
            total += static_cast<std::size_t>(zip.DateTime(i));
            total += zip.FileComment(i).size();
        }
        total += zip.ZipComment().size();
        zip.CloseZip();
        return total == static_cast<std::size_t>(-1) ? 1 : 0;
    } catch (const EZipException&) {
        return 0;
    }
}
