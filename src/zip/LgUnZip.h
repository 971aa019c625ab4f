#pragma once
// TLgUnZip, the ZIP reader component: its options and events, opening an archive and reading
// its directory (from the central directory, or from the local headers when that is
// damaged), numbered volume files and spanned removable disks, the sorted view of the
// entries, and the entry and archive comments. Extraction and the writer build on it.

#include "platform/core/DosDateTime.h"
#include "zip/ZipConst.h"
#include "zip/ZipLib.h"
#include "zip/ZipObj.h"
#include "zip/ZipPlatform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TMultiMode { mmNone, mmSpan, mmBlocks };
enum TIncompleteZipMode { izAssumeMulti, izAssumeBad };
enum TUZOverwriteMode { Prompt, Always, Never, ifNewer, ifOlder };
enum TSkipReason { srBadPassword, srNoOverwrite, srFileOpenError, srCreateError };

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

private:
    void dropEntries();
    void checkIndex(int index) const;
    // False when a central header is damaged before any local-header scan.
    bool readDirectory(std::int64_t directoryEnd);
    bool scanLocalHeaders();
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
};
