#pragma once
// TLgUnZip, the ZIP reader component: its options and events, opening an archive and reading
// its directory (from the central directory, or from the local headers when that is
// damaged), numbered volume files and spanned removable disks, the sorted view of the
// entries, the entry and archive comments, and extraction. The writer builds on it.

#include "codepages/DosDateTime.h"
#include "zip/ZipConst.h"
#include "zip/ZipCrypt.h"
#include "zip/ZipInflate.h"
#include "zip/ZipLib.h"
#include "zip/ZipObj.h"
#include "zip/ZipPlatform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

enum TMultiMode { mmNone, mmSpan, mmBlocks };
enum TIncompleteZipMode { izAssumeMulti, izAssumeBad };
enum TUZOverwriteMode { Prompt, Always, Never, ifNewer, ifOlder };
enum TSkipReason { srBadPassword, srNoOverwrite, srFileOpenError, srCreateError };

// Where the records of an archive lie, by volume and offset, to find entries whose bytes run
// into another's: such entries would extract or be copied more than once.
class EntrySpans {
public:
    // Every entry's local header and data: from its offset at least to the end of a header
    // without name or extra field and its compressed data.
    void addEntries(const TSortedZip& entries, bool onVolumes);
    // Another record that no entry may reach into, on the first volume.
    void addRecord(std::int64_t start, std::int64_t end);
    void clear() { spans_.clear(); }
    // True when the entry's bytes from `start` to `end` on `disk` reach the start of another
    // record, or another record that starts before it reaches past `start`.
    bool overlapsAnotherEntry(int disk, std::int64_t start, std::int64_t end) const;

private:
    // minEnd is the least end of a record, endSoFar the largest of the records up to this one
    // on the same volume.
    struct Span {
        int disk;
        std::int64_t start;
        std::int64_t minEnd;
        std::int64_t endSoFar;
    };
    void order();

    std::vector<Span> spans_;
};

class TLgUnZip {
public:
    using TStartUnzipInfo = std::function<void(TLgUnZip& sender, int numFiles, std::int64_t totalBytes, bool& stopNow)>;
    using TFilePercentDone = std::function<void(TLgUnZip& sender, int percent)>;
    using TTotalPercentDone = std::function<void(TLgUnZip& sender, int percent)>;
    using TStartUnZipEvent = std::function<void(TLgUnZip& sender, int fileIndex, std::string& fName, bool& skip)>;
    using TEndUnZipEvent = std::function<void(TLgUnZip& sender, int fileIndex, const std::string& fName)>;
    using TPromptForOverwrite =
        std::function<void(TLgUnZip& sender, bool& overWriteIt, int fileIndex, std::string& fName)>;
    using TSkippingFile =
        std::function<void(TLgUnZip& sender, TSkipReason reason, const std::string& fName, int fileIndex)>;
    using TBadPassword = std::function<void(TLgUnZip& sender, int fileIndex, std::string& newPassword)>;
    using TBadCRC = std::function<void(TLgUnZip& sender, std::uint32_t calcCRC, std::uint32_t storedCRC, int fileIndex)>;
    using TIncompleteZip = std::function<void(TLgUnZip& sender, TIncompleteZipMode& incompleteMode)>;
    using TGetNextDisk = std::function<void(TLgUnZip& sender, int nextDisk, std::string& fName)>;
    using TUnZipComplete = std::function<void(TLgUnZip& sender, int fileCount)>;

    explicit TLgUnZip(ZipFileSystem& files = linuxFileSystem(), ZipUi& ui = noUi());
    TLgUnZip(const TLgUnZip&) = delete;
    TLgUnZip& operator=(const TLgUnZip&) = delete;
    virtual ~TLgUnZip();

    // Published properties.
    int ThisVersion() const { return zipconst::ThisVersion; }
    const std::string& ZipName() const { return zipName_; }
    // A name ending in "?" asks for the file; a new name forgets the directory read.
    virtual void SetZipName(const std::string& name);
    const std::string& DestDir() const { return destDir_; }
    // "?" asks for the folder; one final "/" is removed.
    void SetDestDir(const std::string& folder);
    const std::string& RootDir() const { return rootDir_; }
    void SetRootDir(const std::string& folder);
    TZipSortMode SortMode = ByNone;  // applied by the next ReadZip or SortEntries
    bool RecreateDirs = false;
    TUZOverwriteMode OverwriteMode = Prompt;
    std::vector<std::string> FilesList;
    bool DoAll = false;
    TIncompleteZipMode IncompleteZipMode = izAssumeMulti;
    bool KeepZipOpen = false;
    bool DoProcessMessages = true;
    bool RetainAttributes = true;
    bool ReplaceReadOnly = false;

    // Events; each is called only when assigned, except OnGetNextDisk, which falls back to
    // DefaultGetNextDisk.
    TStartUnzipInfo OnStartUnZipInfo;
    TFilePercentDone OnFilePercentDone;
    TTotalPercentDone OnTotalPercentDone;
    TStartUnZipEvent OnStartUnZip;
    TEndUnZipEvent OnEndUnZip;
    TPromptForOverwrite OnPromptForOverwrite;
    TSkippingFile OnSkippingFile;
    TBadPassword OnBadPassword;
    TBadCRC OnBadCRC;
    TIncompleteZip OnInCompleteZip;
    TGetNextDisk OnGetNextDisk;
    TUnZipComplete OnUnZipComplete;

    // Public state.
    std::string Password;
    virtual TMultiMode MultiMode() const { return multiMode_; }
    virtual void SetMultiMode(TMultiMode mode) { multiMode_ = mode; }
    virtual bool CheckDiskLabels() const { return checkDiskLabels_; }
    virtual void SetCheckDiskLabels(bool check) { checkDiskLabels_ = check; }
    bool Busy = false;
    bool CancelRequested = false;
    // The system's reason for the last entry skipped with srCreateError ("Permission denied").
    std::string CreateErrorReason;
    int NumDisks = 1;

    // Entries in the order of the sorted view; an index outside raises EListError.
    int Count() const;
    std::string EntryFilename(int index) const;
    // The entry's DOS date-time as a date value, 0 when it is no real date.
    dostime::DateValue DateTime(int index) const;
    const TZipHeaderInfo& Entry(int index) const;
    // Loaded from the archive on first use.
    std::string FileComment(int index);
    void SetFileComment(int index, const std::string& text);
    std::string ZipComment();
    void SetZipComment(const std::string& text);
    const TEndCentral& EndCentral() const { return endCentral_; }
    bool LocalScanDone() const { return localScanDone_; }

    void OpenZip();
    void ReadZip();
    void CloseZip();
    void ClearZip();
    void SortEntries(TZipSortMode mode);
    // Closes the volume held and opens volume nextDisk (counted from 1) after asking for it.
    TStream& GetNextDisk(int nextDisk);
    void DefaultGetNextDisk(TLgUnZip& sender, int nextDisk, std::string& fName);

    // Extracts the selected entries (all with DoAll) into DestDir; returns how many were
    // extracted. Each entry is decoded into a temporary file beside its target, checked and
    // only then renamed over it, so a failure leaves an existing file as it was.
    int UnZip();

protected:
    ZipFileSystem& Files;
    ZipUi& Ui;

    std::unique_ptr<TSortedZip> EntryList;
    TSortedZip* SortedEntries = nullptr;  // EntryList itself under ByNone, else sortedView_
    TZipHeaderInfo WorkHeader;
    std::unique_ptr<TLFNFileStream> ZipStream;
    std::int64_t ZipFileDate = 0;  // the archive file's modification stamp when read
    // The 0-based volume that ZipStream holds; after reading a set's directory that is the
    // volume where the reading ended, not necessarily the last one.
    int CurrentDisk = 0;
    std::int64_t TotalBytes = 0;
    std::int64_t TotalBytesDone = 0;

    // Lets the window system run and ends the operation with EUserCanceled when asked to.
    void pumpAndCheckCancel();
    // Takes the directory of an archive just written as the one read, in SortMode's order.
    void adoptDirectory(std::unique_ptr<TSortedZip> entries, const TEndCentral& end);

    int UnZipSelected();
    // Runs again for the same entry while it sets Retry (a new password was given).
    void UnZipFile(int index);
    bool Retry = false;
    int NumFiles = 0;
    int FilesDone = 0;

    // The decoders' input: the next piece of the entry's compressed data (at most 16000 bytes),
    // decrypted; none when its compressed_size is used up. Pumps messages and tests the cancel
    // flag before each piece; a short read goes on in the next volume of a set, else raises
    // EFatalUnzipError "Premature end of file reached".
    std::size_t ReadPiece(const std::uint8_t*& data);
    // The decoders' output, kept in pieces of 16000 bytes for FlushOutput.
    void PutBytes(const std::uint8_t* data, std::size_t size);
    // Writes the held bytes to the entry's file, with its CRC and progress; raises
    // EBiggerThanUncompressed, writing nothing, when they would pass its uncompressed_size.
    void FlushOutput();
    void UnStore();
    // Takes the entry's size out of the total, so that the total progress still ends at 100.
    void SkipEntry();

private:
    class EntryIo;
    // Raises EFatalUnzipError while an extraction runs: a handler called from its message pump
    // must not close or reread the archive under the decoder.
    void refuseWhileBusy() const;
    TStream& openVolume(int nextDisk);
    void readEntryBytes(std::uint8_t* buffer, std::size_t count);
    // The candidates of Password that pass the encryption header's check byte.
    std::vector<std::string> passingPasswords() const;
    bool mayOverwrite(int index, std::string& fName);
    // Creates the folders from the destination down to the file's, refusing links and files.
    bool makeFolders(const std::string& destination, const std::string& fName);
    // Where an entry's data start after the encryption header, and how many bytes they are.
    struct DataPlace {
        int disk;
        std::int64_t position;
        std::uint32_t size;
    };
    // Decodes the entry into the file; true when the decoder finished without an error.
    bool decodeEntry(const std::string& file, const DataPlace& place, const std::string& password);
    void reportSkip(TSkipReason reason, const std::string& name, int index);
    // Whether the file system of the folder writes a file out before a rename over another
    // commits; asked once per folder and pass.
    bool replacingWritesOut(const std::string& folder);
    // Waits until the files the pass gave new names are on the disk; raises the first failure
    // when asked to report it.
    void writeOutNewFiles(bool reportFailure);
    void dropEntries();
    void checkIndex(int index) const;
    // False when a central header is damaged before any local-header scan.
    bool readDirectory(std::int64_t directoryEnd);
    bool scanLocalHeaders();
    // The data descriptor after a scanned entry's data, which alone holds the entry's sizes
    // and CRC: the first one from the data's start whose compressed size is the distance to it
    // and whose CRC and uncompressed size agree with those bytes. Sets the entry's fields and
    // gives the position after the descriptor; nothing when none is found.
    std::optional<std::int64_t> findDataDescriptor(TZipHeaderInfo& entry, std::int64_t dataStart);
    bool descriptorAgrees(const TZipHeaderInfo& entry, std::int64_t dataStart, std::uint32_t crc,
                          std::uint32_t compressed, std::uint32_t uncompressed, std::uint32_t crcOfData,
                          bool hasSignature, int& decodesLeft);
    // True when the compressed bytes decode to `uncompressed` bytes with that CRC.
    bool decodesTo(const TZipHeaderInfo& entry, std::int64_t dataStart, std::uint32_t compressed,
                   std::uint32_t uncompressed, std::uint32_t crc);
    // A ZIP64 locator before the end record, or a ZIP64 end record after the directory.
    bool hasZip64Records();
    // Refuses the whole archive, whose sizes, offsets or counts lie where this library does
    // not read: reading what the plain fields say would lose entries or data without a word.
    [[noreturn]] void refuseZip64();
    // The local-header scan, or the reader's error when it finds nothing.
    void scanOrFail();
    std::string readZipComment();
    bool diskLabelPasses(int nextDisk);
    bool isSpannedDrive() const;

    std::string zipName_;
    std::string destDir_;
    std::string rootDir_;
    TMultiMode multiMode_ = mmNone;
    bool checkDiskLabels_ = true;
    TEndCentral endCentral_;
    std::unique_ptr<TSortedZip> sortedView_;
    bool localScanDone_ = false;

    // The working state of one UnZip call and of the entry in hand.
    EntrySpans spans_;
    std::unordered_set<std::string> sweptFolders_;  // folders rid of the temporary files of ended passes
    std::unordered_map<std::string, bool> replacingWritesOut_;
    std::vector<std::string> unwrittenFiles_;  // files placed under new names, not yet written out
    std::vector<std::uint8_t> input_;
    std::vector<std::uint8_t> output_;
    std::uint8_t encryptionHeader_[zipconst::EncryptionHeaderSize] = {};
    std::unique_ptr<TLFNFileStream> outFile_;
    std::uint32_t crc_ = 0;
    std::int64_t written_ = 0;
    bool encrypted_ = false;
    zipcrypt::TZipKeys keys_;
    std::unique_ptr<zip::Inflater> inflater_;
};

// The folder below the destination that an entry's stored folder gives: with recreateDirs the
// stored folder less a leading rootDir (ignoring case), with any drive, root, "." and ".."
// dropped, so that nothing lands outside the destination; otherwise none. Ends with "/" unless
// empty.
std::string entryFolderBelowDestination(const std::string& directory, const std::string& rootDir, bool recreateDirs);

// The password's bytes to try, in order: windows-1251 (what the program wrote), and for a
// password beyond ASCII also UTF-8 (Info-ZIP and 7-Zip on Linux) and code page 866.
std::vector<std::string> passwordCandidates(const std::string& password);

// The folder part of a path: up to and with its last "/"; empty when it has none.
std::string folderOf(const std::string& name);

// A name that begins with a drive letter and a colon, such as "A:/backup.zip".
bool hasDriveLetter(const std::string& name);
std::string upperAscii(std::string text);
// A volume's number as the set's names and disk labels write it: "001".
std::string threeDigits(int number);
