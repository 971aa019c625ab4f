#pragma once
// TLgZip, the ZIP writer component: its options, the expansion of FilesList into the files to
// add, and the pass that writes a new archive or rewrites an existing one through a temporary
// archive, keeping, replacing and adding entries. Each file is stored or deflated; the local
// header is written again after the data, so no data descriptor is needed.

#include "zip/LgUnZip.h"
#include "zip/ZipCrypt.h"
#include "zip/ZipDeflate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum TZipAction { zaUpdate, zaReplace, zaFreshen };

// Multi-volume settings; assigning copies all five fields.
struct TMultiZipInfo {
    static constexpr int DefaultBlockSize = 1457600;

    int BlockSize = DefaultBlockSize;
    int FirstBlockSize = DefaultBlockSize;
    TMultiMode MultiMode = mmNone;
    bool CheckDiskLabels = true;
    bool WriteDiskLabels = true;
};

class TLgZip : public TLgUnZip {
public:
    // The handler may change the header's fields or assign it a whole other header.
    using TStartZipEvent = std::function<void(TLgZip& sender, const std::string& fName, TZipHeaderInfo& zipHeader, bool& skip)>;
    using TStartZipInfo = std::function<void(TLgZip& sender, int numFiles, std::int64_t totalBytes,
                                             TEndCentral& endCentralRecord, bool& stopNow)>;
    using TEndZipFileEvent = std::function<void(TLgZip& sender, const std::string& fName, std::int64_t uncompressedSize,
                                                std::int64_t compressedSize, std::int64_t currentZipSize)>;
    using TDisposeEvent = std::function<void(TLgZip& sender, const std::string& fName, bool& skip)>;
    using TDeleteEvent = std::function<void(TLgZip& sender, const std::string& fName, bool& skip)>;
    using TNoSuchFileEvent = std::function<void(TLgZip& sender, const std::string& fName)>;
    using TZipComplete = std::function<void(TLgZip& sender, int fileCount)>;

    static constexpr int DefaultPackLevel = 6;

    explicit TLgZip(ZipFileSystem& files = linuxFileSystem(), ZipUi& ui = noUi());
    ~TLgZip() override;

    // Published properties.
    int PackLevel = DefaultPackLevel;  // 0 stores; outside 0..9 it is taken as the nearer end
    bool Recurse = false;
    bool Dispose = false;
    bool StorePaths() const { return storePaths_; }
    // Off also turns RelativePaths and StoreVolumes off.
    void SetStorePaths(bool on);
    bool RelativePaths() const { return relativePaths_; }
    // On also turns StorePaths and Recurse on.
    void SetRelativePaths(bool on);
    // On also turns StorePaths on. Linux paths have no drive, so it changes no stored name.
    bool StoreVolumes() const { return storeVolumes_; }
    void SetStoreVolumes(bool on);
    TZipAction ZipAction = zaUpdate;
    const TMultiZipInfo& MultiZipInfo() const { return multiZipInfo_; }
    void SetMultiZipInfo(const TMultiZipInfo& info) { multiZipInfo_ = info; }
    // Linux has no short names and no archive bit: these two change nothing.
    bool Store83Names = false;
    bool ResetArchiveBitOnZip = false;
    std::string TempPath;
    // Files whose archive bit is clear are left out.
    bool SkipIfArchiveBitNotSet = false;
    std::vector<std::string> ExcludeList;
    std::vector<std::string> NoCompressList;

    TStartZipEvent OnStartZip;
    TStartZipInfo OnStartZipInfo;
    TEndZipFileEvent OnEndZip;
    TDisposeEvent OnDisposeFile;
    TDeleteEvent OnDeleteEntry;  // nothing fires it
    TNoSuchFileEvent OnNoSuchFile;
    TZipComplete OnZipComplete;

    // The multi-volume settings live in MultiZipInfo.
    TMultiMode MultiMode() const override { return multiZipInfo_.MultiMode; }
    void SetMultiMode(TMultiMode mode) override;
    bool CheckDiskLabels() const override { return multiZipInfo_.CheckDiskLabels; }
    void SetCheckDiskLabels(bool check) override;
    // Changed comments of the archive named before are written to it first.
    void SetZipName(const std::string& name) override;

    // Adds FilesList to the archive, or rewrites it with changed comments when the list is
    // empty; returns the number of files written. The old archive is replaced only by a
    // complete new one.
    int Zip();
    // FilesList becomes the files to add: explicit names first, then what each pattern finds.
    void ExpandFiles();
    bool IsInExcludeList(const std::string& fileName) const;
    bool IsInNoCompressList(const std::string& fileName) const;
    // The folder stored with the file: empty, or relative, ending with "/".
    std::string StoredPathOf(const std::string& fileName) const;
    // The folder and the name stored for the file.
    std::string StoredNameOf(const std::string& fileName) const;

protected:
    int ProcessFiles();
    // Writes one entry at the output's position into CurrentHeader; false when it was skipped,
    // with nothing of it left in the output.
    bool ZipOneFile(const std::string& fName);
    // The 12 bytes before an encrypted entry's data: 10 random ones and the CRC's two high
    // bytes, encrypted with keys set from the password.
    void WriteCryptHeader(const std::string& password, std::uint32_t crc);
    // Closes the volume and opens the next: the next numbered block file, or the archive's
    // name on the next disk, asked for through OnGetNextDisk.
    void NextVolume();
    // Labels the spanned disk in drive A or B "PKBACK# " and its number.
    void WriteDiskLabel();
    // Moves the entry's data from the temporary file to the volumes, over as many as it takes.
    void CopyTempToVolumes(std::int64_t uncompressedSize);
    void AddNewHeader(int index);
    // Copies the bytes before the old archive's first entry, such as a self-extractor's
    // program, to the start of the new one; the entries' offsets then count them in.
    void copyPreamble();
    void MergeExistingEntries();
    // Adds the entry to the run of kept entries waiting to be copied, copying the run first
    // when the entry does not follow it in the old archive.
    void CopyExistingEntry();
    // Copies the waiting run of kept entries to the output's end.
    void copyKeptRun();
    // The bytes from the entry's offset to the next entry or the directory when the entry's
    // local header, as long as its central one, its data and any descriptor fill them exactly;
    // else 0.
    std::int64_t roomAsDescribed(const TZipHeaderInfo& entry) const;
    // The bytes of the entry's local header, data and any descriptor as its local header at
    // `start` in the old archive lays them out; raises EBadZipFile when no local header is
    // there or they run past the end.
    std::int64_t localRecordLength(const TZipHeaderInfo& entry, std::int64_t start);
    void OpenOutputArchive();
    std::string GetTempZipPath();
    void ReplaceArchiveByTemp();
    // Gives the new archive, written whole, its name.
    void placeNewArchive();
    void DisposeFiles();

private:
    class Channels;
    class NewEntriesByNameList;

    bool isOwnFile(const FileIdentity& file) const;
    bool isListed(const std::vector<std::string>& patterns, const std::string& fileName) const;
    bool inOldArchive(const std::string& fileName) const;
    // True when a found file passes the tests every name of the list passes.
    bool wanted(const std::string& fileName, const FileIdentity& file) const;
    void expandPattern(std::string pattern, std::vector<std::string>& found);
    void storeFile(Channels& channels);
    // The stored name, flags and name field of the file's entry.
    void nameHeader(TZipHeaderInfo& header, const std::string& fName) const;
    bool volumes() const { return passMode_ != mmNone; }
    std::int64_t roomLeft() { return budget_ - output_->Position(); }
    // Refuses, before anything is written, volumes too small for a header or the end record.
    void checkVolumeBudgets();
    std::string driveRootOf(const std::string& name) const;
    // The folder the archive is in, the current one when its name has none.
    std::string archiveFolder() const;
    // The temporary file made in the folder, open; `name` becomes its name (empty when it has
    // none). Raises EFCreateError naming the folder when none was made.
    std::unique_ptr<TLFNFileStream> openTemp(TempFile temp, const std::string& folder, std::string& name);
    // A new block file, open; it becomes the output's name.
    std::unique_ptr<TLFNFileStream> newBlockFile();
    // The archive's name with the extension "." and the number in three digits.
    std::string blockFileName(int number) const;
    // Renames the block files written under temporary names; returns the last one's name.
    std::string moveVolumesIntoPlace();
    void dropTemp() noexcept;
    // The CRC of the input file read from its position to its end, which an encryption header
    // needs before the data; the file is then rewound.
    std::uint32_t crcPrePass();
    // Where the entry's data go.
    TLFNFileStream& sink() { return temp_ ? *temp_ : *output_; }
    void writeCentralDirectory();
    // Refuses, before anything is written, a pass whose archive would need ZIP64 records: a
    // file of 4 GiB or more, or more entries than the end record counts.
    void checkFormatLimits() const;
    void checkOutputOffset() const;
    // Has the system start writing the output to the disk every few megabytes: the disk then
    // works while the pass goes on, and the wait for the whole archive at the end, the file
    // system's or the pass's own, is short.
    void keepWritingOut();
    void discardOutput() noexcept;
    // Throws the exception in hand again; a failed write of a temporary file is told as one of
    // the archive.
    [[noreturn]] void rethrowNamingArchive() const;

    TMultiZipInfo multiZipInfo_;
    bool storePaths_ = false;
    bool relativePaths_ = false;
    bool storeVolumes_ = false;

    // The pass.
    std::string outputName_;
    std::unique_ptr<TLFNFileStream> output_;
    std::unique_ptr<ZipFile> input_;
    std::unique_ptr<TZipHeaderInfo> CurrentHeader;
    std::unique_ptr<TSortedZip> NewEntries;
    std::unique_ptr<NewEntriesByNameList> NewEntriesByName;
    TEndCentral NewEndCentral;
    std::int64_t newEntryCount_ = 0;
    std::int64_t writeOutStarted_ = 0;  // the output's position at the last start of its write-out
    bool Updating = false;
    std::int64_t oldArchiveSize_ = 0;
    std::optional<FileIdentity> archiveFile_;
    std::optional<FileIdentity> outputFile_;
    std::vector<std::string> oldNames_;  // the old archive's stored names, sorted
    std::vector<FileIdentity> foundFiles_;  // what the expansion found of each name of FilesList
    std::unique_ptr<zip::Deflater> deflater_;
    std::vector<std::uint8_t> piece_;  // stored files, the preamble and volume copies move through it
    // Kept entries not yet copied: where they start in the old archive and how many bytes
    // they take, all of them adjacent there, and those of them taken by the room the directory
    // gives them, their local headers unread, in order.
    struct UnreadEntry {
        const TZipHeaderInfo* entry;
        std::int64_t start;
        std::int64_t room;
    };
    struct KeptRun {
        std::int64_t start = 0;
        std::int64_t length = 0;
        std::vector<UnreadEntry> unread;
    };
    KeptRun keptRun_;
    // Where the old archive's entries and its directory start, in order, and where they lie.
    std::vector<std::int64_t> oldRecordStarts_;
    EntrySpans oldSpans_;
    std::vector<std::string> DisposeList;
    // Volumes: the mode of the pass, the current volume (0-based) and its budget, what a volume
    // must hold at least, the block files written so far under temporary names, the spanned
    // volume just finished, and the entry's temporary file.
    TMultiMode passMode_ = mmNone;
    int volume_ = 0;
    std::int64_t budget_ = 0;
    std::int64_t smallestBudget_ = 0;
    std::vector<std::string> volumeFiles_;
    std::optional<FileIdentity> lastVolume_;
    std::unique_ptr<TLFNFileStream> temp_;
    std::string tempName_;
    // Encryption: the password's bytes, the keys, and the copy of the bytes being encrypted
    // (the compressor's own bytes are not changed).
    bool encrypting_ = false;
    std::string passwordBytes_;
    zipcrypt::TZipKeys writeKeys_;
    std::vector<std::uint8_t> encrypted_;
    int filesWritten_ = 0;
};
