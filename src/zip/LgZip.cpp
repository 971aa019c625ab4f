#include "zip/LgZip.h"

#include "codepages/CodePages.h"
#include "zip/ZipCrypt.h"
#include "zip/ZipErrors.h"
#include "zip/ZipMatch.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// Where an entry would be extracted to below the destination: "./a.txt" and "a.txt" are one.
std::string nameAsExtracted(const TZipHeaderInfo& entry) {
    return entryFolderBelowDestination(entry.directory(), "", true) + entry.filename();
}

// The names an old entry answers to, the first the one it reads as. A name stored in bytes
// that are not UTF-8 and not made on Unix also answers as those bytes: this program stored the
// names of such files so before it marked them made on Unix, and an update replaces that entry
// instead of adding a second one of the same bytes.
std::vector<std::string> namesAsExtracted(const TZipHeaderInfo& entry) {
    std::vector<std::string> names{nameAsExtracted(entry)};
    if (entry.version_made_by >> 8 == zipconst::HostUnix || entry.utf8Names()) return names;
    const std::string stored = entry.storedName();
    if (isValidUtf8(stored)) return names;
    TZipHeaderInfo asBytes;
    asBytes.version_made_by = zipconst::HostUnix << 8;
    asBytes.setStoredName(stored);
    if (nameAsExtracted(asBytes) != names.front()) names.push_back(nameAsExtracted(asBytes));
    return names;
}

std::size_t nameStart(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string nameOf(const std::string& fileName) { return fileName.substr(nameStart(fileName)); }

std::uint32_t fileDosDateTime(ZipFileSystem& files, const std::string& name) {
    return FixDosDateTime(files.fileDosDateTime(name).value_or(0));
}

// A password is written as windows-1251 when that holds every character of it, as archives
// made by the program on Windows are, else as UTF-8; the reader tries both.
std::string passwordBytesOf(const std::string& password) {
    if (!isValidUtf8(password)) return password;
    for (std::size_t pos = 0; pos < password.size();) {
        if (codepage::fromUnicode(codepage::Page::Cp1251, codepage::decodeUtf8(password, pos)) < 0) return password;
    }
    return codepage::fromUtf8(codepage::Page::Cp1251, password);
}

}  // namespace

// The writer's byte channels for one entry: the file's bytes with their CRC, count and
// progress, and the entry's data into the output with the cancel check.
class TLgZip::Channels : public zip::DeflateStreams {
public:
    Channels(TLgZip& zip, std::uint64_t sizeAtOpen) : zip_(zip), sizeAtOpen_(static_cast<std::int64_t>(sizeAtOpen)) {}

    std::size_t file_read(std::uint8_t* buffer, std::size_t size) override {
        const std::int64_t got = zip_.input_->Read(buffer, static_cast<std::int64_t>(std::min<std::size_t>(size, zipconst::MaxFileRead)));
        if (got <= 0) return 0;
        bytesRead += got;
        // A file that grew past what the size fields hold while it was read.
        if (bytesRead >= zipconst::Zip64Mark) throw EZipException(zipstr::PastFormatLimits);
        crc = zipcrypt::UpdateCRC(crc, buffer, static_cast<std::size_t>(got));
        zip_.TotalBytesDone += got;
        // With volumes the copy from the temporary file is the file's second half.
        if (zip_.OnFilePercentDone)
            zip_.OnFilePercentDone(zip_, PercentOf(bytesRead, sizeAtOpen_) / (zip_.volumes() ? 2 : 1));
        if (zip_.OnTotalPercentDone) zip_.OnTotalPercentDone(zip_, PercentOf(zip_.TotalBytesDone, zip_.TotalBytes));
        return static_cast<std::size_t>(got);
    }

    void zfwrite(const std::uint8_t* buffer, std::size_t size) override {
        if (zip_.encrypting_) {
            zip_.encrypted_.assign(buffer, buffer + size);
            zip_.writeKeys_.encrypt(zip_.encrypted_.data(), size);
            buffer = zip_.encrypted_.data();
        }
        zip_.sink().WriteBuffer(buffer, static_cast<std::int64_t>(size));
        written += static_cast<std::int64_t>(size);
        if (written >= zipconst::Zip64Mark) throw EZipException(zipstr::PastFormatLimits);
        zip_.pumpAndCheckCancel();
    }

    std::uint32_t crc = zipcrypt::CrcInit;
    std::int64_t bytesRead = 0;
    std::int64_t written = 0;

private:
    TLgZip& zip_;
    std::int64_t sizeAtOpen_;
};

// The new archive's entries by name: in the reader's case-insensitive order, and among names
// equal but for case by their bytes, so that both of such a pair are packed.
class TLgZip::NewEntriesByNameList : public TSortedZip {
public:
    NewEntriesByNameList() : TSortedZip(dupError, false) { SortMode = ByName; }

    int Compare(const TObject* key1, const TObject* key2) const override {
        const auto& a = *static_cast<const TZipHeaderInfo*>(key1);
        const auto& b = *static_cast<const TZipHeaderInfo*>(key2);
        const int order = CompareFullNames(a, b);
        return order != 0 ? order : CompareFullNameBytes(a, b);
    }

    bool holds(const TZipHeaderInfo& entry) const {
        int index = 0;
        return Find(&entry, index);
    }
};

TLgZip::TLgZip(ZipFileSystem& files, ZipUi& ui) : TLgUnZip(files, ui) {}

TLgZip::~TLgZip() { discardOutput(); }

void TLgZip::SetStorePaths(bool on) {
    if (on == storePaths_) return;
    storePaths_ = on;
    if (!on) relativePaths_ = storeVolumes_ = false;
}

void TLgZip::SetRelativePaths(bool on) {
    if (on == relativePaths_) return;
    relativePaths_ = on;
    if (on) storePaths_ = Recurse = true;
}

void TLgZip::SetStoreVolumes(bool on) {
    if (on == storeVolumes_) return;
    storeVolumes_ = on;
    if (on) storePaths_ = true;
}

void TLgZip::SetMultiMode(TMultiMode mode) {
    multiZipInfo_.MultiMode = mode;
    TLgUnZip::SetMultiMode(mode);
}

void TLgZip::SetCheckDiskLabels(bool check) {
    multiZipInfo_.CheckDiskLabels = check;
    TLgUnZip::SetCheckDiskLabels(check);
}

void TLgZip::SetZipName(const std::string& name) {
    if (name == ZipName()) return;
    if (EndCentral().CommentsChanged) {
        FilesList.clear();
        Zip();
    }
    TLgUnZip::SetZipName(name);
}

int TLgZip::Zip() {
    if (Busy) throw EZipException(zipstr::ArchiveBusyWriting);
    const int written = ProcessFiles();
    if (OnZipComplete) OnZipComplete(*this, written);
    return written;
}

bool TLgZip::isListed(const std::vector<std::string>& patterns, const std::string& fileName) const {
    const std::string name = nameOf(fileName);
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        return IsMatch(pattern, pattern.find('/') != std::string::npos ? fileName : name);
    });
}

bool TLgZip::IsInExcludeList(const std::string& fileName) const { return isListed(ExcludeList, fileName); }
bool TLgZip::IsInNoCompressList(const std::string& fileName) const { return isListed(NoCompressList, fileName); }

std::string TLgZip::StoredPathOf(const std::string& fileName) const {
    // The same rule as extraction's: no root, drive, "." or "..", so a name never leaves the
    // folder it is extracted into.
    return entryFolderBelowDestination(folderOf(fileName), relativePaths_ ? RootDir() : "", storePaths_);
}

std::string TLgZip::StoredNameOf(const std::string& fileName) const {
    return StoredPathOf(fileName) + nameOf(fileName);
}

bool TLgZip::isOwnFile(const FileIdentity& file) const {
    return (archiveFile_ && archiveFile_->sameFileAs(file)) || (outputFile_ && outputFile_->sameFileAs(file));
}

bool TLgZip::inOldArchive(const std::string& fileName) const {
    return std::binary_search(oldNames_.begin(), oldNames_.end(), StoredNameOf(fileName));
}

bool TLgZip::wanted(const std::string& fileName, const FileIdentity& file) const {
    if (IsInExcludeList(fileName) || isOwnFile(file)) return false;
    if (SkipIfArchiveBitNotSet && !(Files.attributes(fileName).value_or(0) & zipconst::AttrArchive)) return false;
    return ZipAction != zaFreshen || inOldArchive(fileName);
}

void TLgZip::ExpandFiles() {
    TotalBytes = TotalBytesDone = 0;
    oldNames_.clear();
    if (ZipAction == zaFreshen && EntryList) {
        for (int i = 0; i < EntryList->Count(); ++i) {
            for (std::string& name : namesAsExtracted(*EntryList->Entry(i))) oldNames_.push_back(std::move(name));
        }
        std::sort(oldNames_.begin(), oldNames_.end());
    }
    archiveFile_ = Files.regularFile(ZipName());
    foundFiles_.clear();

    std::vector<std::string> files;
    std::vector<std::string> patterns;
    for (const std::string& given : FilesList) {
        const std::string name = given.find('/') == std::string::npos ? RootDir() + given : given;
        // Linux names may hold the wildcard characters: a name that exists is that file.
        if (HasWildcards(given) && !Files.fileExists(name)) {
            patterns.push_back(given);
            continue;
        }
        if (IsInExcludeList(name)) continue;
        const std::optional<FileIdentity> file = Files.regularFile(name);
        if (!file) {
            if (OnNoSuchFile) OnNoSuchFile(*this, name);
            continue;
        }
        if (!wanted(name, *file)) continue;
        files.push_back(name);
        foundFiles_.push_back(*file);
        TotalBytes += static_cast<std::int64_t>(file->size);
    }
    for (const std::string& pattern : patterns) expandPattern(pattern, files);
    FilesList = std::move(files);
}

void TLgZip::expandPattern(std::string pattern, std::vector<std::string>& found) {
    bool recurse = Recurse;
    if (pattern[0] == '|' || pattern[0] == '>') {
        recurse = pattern[0] == '>';
        pattern.erase(0, 1);
    }
    const std::string folder = pattern.find('/') == std::string::npos ? RootDir() : folderOf(pattern);
    // A folder that is not there finds nothing; it is reported like a missing file.
    if (!folder.empty() && !HasWildcards(folder) && !Files.folderExists(folder)) {
        if (OnNoSuchFile) OnNoSuchFile(*this, folder);
        return;
    }
    TDirSearch search(Files, folder, nameOf(pattern), recurse);
    FolderEntry entry;
    for (std::string name = search.NextFile(entry); !name.empty(); name = search.NextFile(entry)) {
        if (!entry.file || !wanted(name, *entry.file)) continue;
        found.push_back(name);
        foundFiles_.push_back(*entry.file);
        TotalBytes += static_cast<std::int64_t>(entry.file->size);
    }
}

int TLgZip::ProcessFiles() {
    const TZipSortMode savedSortMode = SortMode;
    const bool savedKeepZipOpen = KeepZipOpen;
    filesWritten_ = 0;
    newEntryCount_ = 0;
    DisposeList.clear();
    archiveFile_ = Files.regularFile(ZipName());
    outputFile_.reset();
    Updating = archiveFile_.has_value();
    encrypting_ = !Password.empty();
    passwordBytes_ = passwordBytesOf(Password);
    passMode_ = MultiMode();
    volume_ = 0;
    volumeFiles_.clear();
    lastVolume_.reset();
    keptRun_ = {};
    writeOutStarted_ = 0;
    std::string finalName = ZipName();
    try {
        const std::string folder = folderOf(ZipName());
        if (passMode_ != mmSpan && !folder.empty() && !Files.folderExists(folder))
            throw EFCreateError(std::string(zipstr::MissingFolder) + folder);
        // The temporary files of passes that were killed, where this pass makes its own.
        Files.removeOrphanedTempFiles(GetTempZipPath());
        if (passMode_ != mmSpan) Files.removeOrphanedTempFiles(folder.empty() ? Files.currentFolder() : folder);
        if (!Updating && Files.pathKind(ZipName()) != PathKind::Missing)
            throw EFCreateError(withSystemReason(zipstr::CannotReplaceArchive + ZipName(), EEXIST));
        // The volumes of a set cannot be rewritten in place, and a new set never replaces an
        // archive.
        if (Updating && volumes()) throw EZipException(std::string(zipstr::VolumesOverArchive) + ZipName());
        KeepZipOpen = true;
        if (Updating) {
            OpenZip();
            // Kept entries would be copied from the wrong volume, or with sizes a scan guessed.
            if (NumDisks > 1) throw EBadZipFile(zipstr::SpannedUpdate);
            if (LocalScanDone()) throw EBadZipFile(zipstr::RebuiltUpdate);
            SortEntries(ByNone);
            oldArchiveSize_ = ZipStream->Size();
            // The new directory is written from what is held, so every comment is fetched first.
            for (int i = 0; i < Count(); ++i) FileComment(i);
            ZipComment();
        }
        Busy = true;
        if (!FilesList.empty()) ExpandFiles();
        checkFormatLimits();
        if (volumes()) checkVolumeBudgets();
        deflater_ = std::make_unique<zip::Deflater>();
        OpenOutputArchive();
        if (Updating) {
            copyPreamble();
            MergeExistingEntries();
        }
        if (!FilesList.empty()) {
            bool stopNow = false;
            if (OnStartZipInfo)
                OnStartZipInfo(*this, static_cast<int>(FilesList.size()), TotalBytes, NewEndCentral, stopNow);
            if (stopNow) throw EUserCanceled(zipstr::CanceledZip);
        }
        // Every byte is counted when it is packed into the temporary file and when it is copied.
        if (volumes()) TotalBytes *= 2;
        const std::size_t count = FilesList.size();
        for (std::size_t i = 0; i < count; ++i) {
            CurrentHeader = std::make_unique<TZipHeaderInfo>();
            if (ZipOneFile(FilesList[i])) AddNewHeader(static_cast<int>(i));
            CurrentHeader.reset();
        }
        dropTemp();
        writeCentralDirectory();
        output_->Flush();
        if (Updating) {
            ReplaceArchiveByTemp();
        } else if (passMode_ == mmNone) {
            placeNewArchive();
        } else if (passMode_ == mmSpan) {
            output_->Handle().writeOut();
        }
        output_.reset();
        deflater_.reset();
        if (passMode_ == mmBlocks) finalName = moveVolumesIntoPlace();
        outputName_.clear();
    } catch (...) {
        discardOutput();
        deflater_.reset();
        CurrentHeader.reset();
        NewEntriesByName.reset();
        NewEntries.reset();
        Busy = false;
        KeepZipOpen = savedKeepZipOpen;
        SortEntries(savedSortMode);
        if (!KeepZipOpen) ZipStream.reset();
        rethrowNamingArchive();
    }
    Busy = false;
    NewEntriesByName.reset();
    SortMode = savedSortMode;
    // A set is read from its last volume, which holds the directory's end.
    if (finalName != ZipName()) TLgUnZip::SetZipName(finalName);
    // The directory just written is the one held, so the next operation need not read it.
    adoptDirectory(std::move(NewEntries), NewEndCentral);
    ZipStream = std::make_unique<TLFNFileStream>(Files, ZipName(), FileMode::OpenRead);
    ZipFileDate = ZipStream->Handle().stamp();
    KeepZipOpen = savedKeepZipOpen;
    if (!KeepZipOpen) ZipStream.reset();
    if (Dispose) DisposeFiles();
    return filesWritten_;
}

void TLgZip::rethrowNamingArchive() const {
    try {
        throw;
    } catch (const EWriteError& error) {
        // The system's message names the file written, a temporary one; the user knows the archive.
        const std::string text = error.what();
        const std::string start = "Cannot write \"";
        const std::size_t end = text.find("\": ");
        if (!text.starts_with(start) || end == std::string::npos) throw;
        const std::string written = text.substr(start.size(), end - start.size());
        const std::string base = written.substr(written.rfind('/') + 1);
        if (!base.starts_with("LGZ") && base != "(temporary file)") throw;
        throw EWriteError(start + ZipName() + text.substr(end));
    }
}

std::string TLgZip::GetTempZipPath() {
    return !TempPath.empty() && Files.folderExists(TempPath) ? TempPath : Files.tempFolder();
}

std::unique_ptr<TLFNFileStream> TLgZip::openTemp(TempFile temp, const std::string& folder, std::string& name) {
    if (!temp.file)
        throw EFCreateError(withSystemReason(zipstr::NoTemporaryFile + (folder.empty() ? Files.currentFolder() : folder), temp.error));
    name = std::move(temp.name);
    return std::make_unique<TLFNFileStream>(std::move(temp.file));
}

void TLgZip::OpenOutputArchive() {
    // An update never writes volumes.
    if (Updating) {
        output_ = openTemp(Files.openTempFile(GetTempZipPath()), GetTempZipPath(), outputName_);
    } else if (passMode_ == mmBlocks) {
        output_ = newBlockFile();
        budget_ = multiZipInfo_.FirstBlockSize;
    } else if (passMode_ == mmSpan) {
        budget_ = Files.freeSpace(driveRootOf(ZipName()));
        if (budget_ < smallestBudget_) throw EWriteError(std::string(zipstr::NoRoomOnDrive) + ZipName());
        output_ = std::make_unique<TLFNFileStream>(Files, ZipName(), FileMode::Create);
        outputName_ = ZipName();
    } else {
        // Beside the archive without its name, so that a pass that is killed leaves nothing cut
        // short under the name; the name comes by a rename once the archive is whole.
        output_ = openTemp(Files.openTempFile(archiveFolder()), archiveFolder(), outputName_);
    }
    outputFile_ = Files.regularFile(outputName_);
    NewEntries = std::make_unique<TSortedZip>(TSortedObjectList::dupError, true);
    NewEntriesByName = std::make_unique<NewEntriesByNameList>();
    NewEndCentral.Clear();
    if (Updating) NewEndCentral.Assign(EndCentral());
    NewEndCentral.num_entries = NewEndCentral.num_entries_this_disk = 0;
}

void TLgZip::copyPreamble() {
    std::int64_t size = std::min<std::int64_t>(EndCentral().offset_central,
                                               EndCentral().ZipCommentPos - zipconst::EndCentralSize);
    for (int i = 0; i < EntryList->Count(); ++i)
        size = std::min<std::int64_t>(size, EntryList->Entry(i)->relative_offset);
    ZipStream->SetPosition(0);
    piece_.resize(zipconst::ReadPieceSize);
    for (std::int64_t left = size; left > 0;) {
        const std::int64_t n = std::min<std::int64_t>(left, zipconst::ReadPieceSize);
        ZipStream->ReadBuffer(piece_.data(), n);
        output_->WriteBuffer(piece_.data(), n);
        left -= n;
    }
}

void TLgZip::MergeExistingEntries() {
    // The first name of FilesList that stores as each name.
    std::unordered_map<std::string, std::size_t> firstNamed;
    for (std::size_t j = 0; j < FilesList.size(); ++j) firstNamed.emplace(StoredNameOf(FilesList[j]), j);
    std::vector<bool> taken(FilesList.size());
    oldRecordStarts_.assign(1, EndCentral().offset_central);
    for (int i = 0; i < EntryList->Count(); ++i) oldRecordStarts_.push_back(EntryList->Entry(i)->relative_offset);
    std::sort(oldRecordStarts_.begin(), oldRecordStarts_.end());
    // Entries whose bytes run into another's would each be copied whole: a few kilobytes of
    // them can make gigabytes. The directory is such a record too.
    oldSpans_.clear();
    oldSpans_.addEntries(*EntryList, false);
    oldSpans_.addRecord(EndCentral().offset_central, std::int64_t{EndCentral().offset_central} + EndCentral().size_central);

    for (int i = 0; i < EntryList->Count(); ++i) {
        const TZipHeaderInfo& old = *EntryList->Entry(i);
        CurrentHeader = std::make_unique<TZipHeaderInfo>(old);
        bool keep = true;
        std::optional<std::size_t> file;
        for (const std::string& name : namesAsExtracted(old)) {
            const auto named = firstNamed.find(name);
            if (!file && named != firstNamed.end() && !taken[named->second]) file = named->second;
        }
        if (file) {
            const std::size_t j = *file;
            taken[j] = true;
            const bool newer = FixDosDateTime(foundFiles_[j].dosDateTime) > old.last_mod_file_date_time;
            if (ZipAction == zaReplace || newer) {
                // A file that is skipped or cannot be opened keeps its old entry.
                copyKeptRun();
                CurrentHeader = std::make_unique<TZipHeaderInfo>();
                keep = !ZipOneFile(FilesList[j]);
                if (keep) {
                    CurrentHeader = std::make_unique<TZipHeaderInfo>(old);
                } else {
                    AddNewHeader(static_cast<int>(j));
                }
            }
        }
        if (keep) {
            CopyExistingEntry();
            AddNewHeader(-1);
        }
        CurrentHeader.reset();
    }
    copyKeptRun();

    std::vector<std::string> left;
    std::vector<FileIdentity> leftFound;
    for (std::size_t j = 0; j < FilesList.size(); ++j) {
        if (taken[j]) continue;
        left.push_back(FilesList[j]);
        leftFound.push_back(foundFiles_[j]);
    }
    FilesList = std::move(left);
    foundFiles_ = std::move(leftFound);
}

void TLgZip::CopyExistingEntry() {
    TZipHeaderInfo& entry = *CurrentHeader;
    const std::int64_t start = entry.relative_offset;
    // Entries that lie one after the other in the old archive are copied as one run. The first
    // of a run has its local header read and checked; one that follows it is taken unread when
    // it fills the room up to the next entry as its central header describes it.
    const bool follows = keptRun_.length > 0 && keptRun_.start + keptRun_.length == start;
    const std::int64_t room = follows ? roomAsDescribed(entry) : 0;
    const std::int64_t length = room > 0 ? room : localRecordLength(entry, start);
    if (oldSpans_.overlapsAnotherEntry(0, start, start + length))
        throw EBadZipFile(std::string(zipstr::OverlappingEntries) + entry.fullName());
    const std::int64_t at = output_->Position() + keptRun_.length;
    if (at >= zipconst::Zip64Mark) throw EZipException(zipstr::PastFormatLimits);
    entry.relative_offset = static_cast<std::uint32_t>(at);
    if (!follows) copyKeptRun();
    if (keptRun_.length == 0) keptRun_.start = start;
    if (room > 0) keptRun_.unread.push_back({&entry, start, room});
    keptRun_.length += length;
    pumpAndCheckCancel();
}

std::int64_t TLgZip::roomAsDescribed(const TZipHeaderInfo& entry) const {
    const std::int64_t start = entry.relative_offset;
    const auto next = std::upper_bound(oldRecordStarts_.begin(), oldRecordStarts_.end(), start);
    if (next == oldRecordStarts_.end() || *next > oldArchiveSize_) return 0;
    const std::int64_t room = *next - start;
    const std::int64_t record = entry.localHeaderSize() + entry.compressed_size;
    if (!(entry.general_purpose_bit_flag & zipconst::FlagDataDescriptor)) return room == record ? room : 0;
    return room == record + zipconst::DataDescriptorSize || room == record + zipconst::UnsignedDataDescriptorSize ? room : 0;
}

std::int64_t TLgZip::localRecordLength(const TZipHeaderInfo& entry, std::int64_t start) {
    using namespace zipconst;
    const auto bad = [&entry] { return EBadZipFile(std::string(zipstr::BadKeptEntry) + entry.fullName()); };
    std::uint8_t header[LocalHeaderSize];
    if (ZipStream->ReadAt(start, header, LocalHeaderSize) != LocalHeaderSize || readU32(header) != LocalHeaderSig) throw bad();
    // The local header is copied as it stands: its name and extra field may differ from the
    // central header's, and its flags say whether a data descriptor follows the data.
    std::int64_t length = std::int64_t{LocalHeaderSize} + readU16(header + LocalNameLength) +
                          readU16(header + LocalExtraLength) + entry.compressed_size;
    if (start + length > oldArchiveSize_) throw bad();
    if (readU16(header + LocalSharedFields + SharedFlags) & FlagDataDescriptor) {
        std::uint8_t signature[4] = {};
        const bool signedDescriptor = ZipStream->ReadAt(start + length, signature, 4) == 4 && readU32(signature) == DataDescriptorSig;
        length += signedDescriptor ? DataDescriptorSize : UnsignedDataDescriptorSize;
        if (start + length > oldArchiveSize_) throw bad();
    }
    return length;
}

void TLgZip::copyKeptRun() {
    // An entry taken unread may have a local header longer than its central one and read on
    // past its room, into the bytes copied after it: those stay the same up to the run's end.
    // Only an entry within such a header's reach of the end has its header read and checked.
    constexpr std::int64_t LongestGrowth = 2 * 0xFFFF;
    const std::int64_t end = keptRun_.start + keptRun_.length;
    for (auto unread = keptRun_.unread.rbegin();
         unread != keptRun_.unread.rend() && unread->start + unread->room + LongestGrowth > end; ++unread) {
        if (unread->start + localRecordLength(*unread->entry, unread->start) > end)
            throw EBadZipFile(std::string(zipstr::BadKeptEntry) + unread->entry->fullName());
    }
    // In large pieces that the system moves from file to file without our memory; each piece
    // starts on its way to the disk while the next is copied.
    constexpr std::int64_t CopyPieceSize = 2 * 1024 * 1024;
    for (std::int64_t done = 0; done < keptRun_.length;) {
        const std::int64_t size = std::min(keptRun_.length - done, CopyPieceSize);
        output_->CopyFrom(*ZipStream, keptRun_.start + done, size);
        done += size;
        keepWritingOut();
        pumpAndCheckCancel();
    }
    keptRun_ = {};
}

void TLgZip::AddNewHeader(int index) {
    if (newEntryCount_ >= zipconst::MaxEntries) throw EZipException(zipstr::PastFormatLimits);
    NewEntriesByName->Add(CurrentHeader.get());
    NewEntries->Add(CurrentHeader.release());
    ++newEntryCount_;
    keepWritingOut();
    if (index < 0) return;
    ++filesWritten_;
    if (Dispose) DisposeList.push_back(FilesList[static_cast<std::size_t>(index)]);
}

void TLgZip::keepWritingOut() {
    constexpr std::int64_t Stretch = 2 * 1024 * 1024;
    if (output_->Position() - writeOutStarted_ < Stretch) return;
    output_->Flush();
    output_->Handle().startWriteOut();
    writeOutStarted_ = output_->Position();
}

void TLgZip::checkFormatLimits() const {
    std::unordered_set<std::string> added;
    for (std::size_t j = 0; j < FilesList.size(); ++j) {
        if (foundFiles_[j].size >= zipconst::Zip64Mark)
            throw EZipException(std::string(zipstr::PastFormatLimits) + ": " + FilesList[j]);
        added.insert(StoredNameOf(FilesList[j]));
    }
    std::int64_t entries = static_cast<std::int64_t>(added.size());
    for (int i = 0; Updating && i < EntryList->Count(); ++i) {
        const std::vector<std::string> names = namesAsExtracted(*EntryList->Entry(i));
        entries += std::none_of(names.begin(), names.end(), [&](const std::string& name) { return added.count(name) > 0; });
    }
    if (entries > zipconst::MaxEntries) throw EZipException(zipstr::PastFormatLimits);
}

void TLgZip::checkOutputOffset() const {
    if (output_->Position() >= zipconst::Zip64Mark) throw EZipException(zipstr::PastFormatLimits);
}

void TLgZip::nameHeader(TZipHeaderInfo& header, const std::string& fName) const {
    // Code page 866 where it holds the name, with the name in UTF-8 beside it for programs on
    // other systems; else UTF-8, so that no two names become one. A name that is not UTF-8
    // is stored as its own bytes, made on Unix as Info-ZIP there makes it: flag bit 11 would
    // make it unreadable, and a DOS host would have it read in code page 866. A Unix host's
    // entry carries its mode, which is the one a DOS host's entry extracts with.
    const std::string stored = StoredPathOf(fName) + nameOf(fName);
    if (!isValidUtf8(stored)) {
        using namespace zipconst;
        header.version_made_by = static_cast<std::uint16_t>(HostUnix << 8 | (header.version_made_by & 0xFF));
        const std::uint32_t mode = UnixRegularFile | (header.external_file_attributes & AttrReadOnly ? UnixReadOnly : UnixReadWrite);
        header.external_file_attributes = (header.external_file_attributes & 0xFFFF) | mode << UnixModeShift;
        header.setStoredName(stored);
    } else {
        if (OemRoundTrip(stored) != stored) header.general_purpose_bit_flag |= zipconst::FlagUtf8Names;
        header.setDirectory(folderOf(stored));
        header.setFilename(nameOf(stored));
        header.addUnicodePathField();
    }
}

bool TLgZip::ZipOneFile(const std::string& fName) {
    const std::optional<FileIdentity> file = Files.regularFile(fName);
    if (!file || isOwnFile(*file)) return false;
    const auto skipped = [&](TSkipReason reason) {
        input_.reset();
        if (reason == srNoOverwrite) TotalBytes -= static_cast<std::int64_t>(file->size);
        if (OnSkippingFile) OnSkippingFile(*this, reason, fName, -1);
        return false;
    };
    if (file->size >= zipconst::Zip64Mark) throw EZipException(std::string(zipstr::PastFormatLimits) + ": " + fName);
    TZipHeaderInfo& header = *CurrentHeader;
    header.external_file_attributes = Files.attributes(fName).value_or(zipconst::AttrArchive);
    try {
        input_ = Files.open(fName, FileMode::OpenRead);
    } catch (const EStreamError&) {
        return skipped(srFileOpenError);
    }
    header.last_mod_file_date_time = fileDosDateTime(Files, fName);
    header.uncompressed_size = static_cast<std::uint32_t>(file->size);
    nameHeader(header, fName);
    header.internal_file_attributes = 2;
    header.disk_number_start = static_cast<std::uint16_t>(volume_);
    if (NewEntriesByName->holds(header)) return skipped(srNoOverwrite);
    bool skip = false;
    if (OnStartZip) OnStartZip(*this, fName, header, skip);
    if (skip) {
        input_.reset();
        TotalBytes -= static_cast<std::int64_t>(file->size);
        return false;
    }

    if (volumes()) {
        // A local header never straddles two volumes; the data go to a temporary file first, as
        // the header is written again with the final sizes once they are known.
        if (header.localHeaderSize() >= smallestBudget_) throw EZipException(zipstr::VolumeTooSmall);
        if (roomLeft() <= header.localHeaderSize()) NextVolume();
        header.disk_number_start = static_cast<std::uint16_t>(volume_);
        // One temporary file serves every entry of the pass: making a file costs more than
        // emptying one.
        if (temp_) {
            temp_->Truncate(0);
        } else {
            temp_ = openTemp(Files.openTempFile(GetTempZipPath()), GetTempZipPath(), tempName_);
        }
    }
    checkOutputOffset();
    header.WriteLocalHeader(*output_);
    const std::int64_t dataStart = sink().Position();
    const std::uint16_t flags = header.general_purpose_bit_flag;
    const bool deflated = std::clamp(PackLevel, 0, 9) != 0 && !IsInNoCompressList(fName);
    std::unique_ptr<Channels> channels;
    // An encrypted entry's check byte comes from a CRC read before the data: a file that
    // changed in between is packed once more, and skipped when it changes again, so that no
    // entry is written whose check byte refuses the right password.
    for (int attempt = 0;; ++attempt) {
        std::uint32_t crcBefore = 0;
        if (encrypting_) {
            crcBefore = crcPrePass();
            WriteCryptHeader(passwordBytes_, crcBefore);
        }
        channels = std::make_unique<Channels>(*this, file->size);
        header.general_purpose_bit_flag = flags;
        if (deflated) {
            zip::DeflateEntry decided{flags, zipconst::MethodDeflated, 2};
            deflater_->deflate(*channels, std::clamp(PackLevel, 0, 9), decided);
            header.general_purpose_bit_flag = decided.general_purpose_bit_flag;
            header.compression_method = decided.compression_method;
            header.internal_file_attributes = decided.internal_file_attributes;
        } else {
            storeFile(*channels);
            header.compression_method = zipconst::MethodStored;
            header.internal_file_attributes = 0;
        }
        if (!encrypting_ || ~channels->crc == crcBefore) break;
        TotalBytesDone -= channels->bytesRead;
        if (attempt == 1) {
            output_->Truncate(header.relative_offset);
            dropTemp();
            return skipped(srFileOpenError);
        }
        sink().Truncate(dataStart);
        input_->SetPosition(0);
    }
    input_.reset();
    // What was read, not what the size was at the open: the file may have changed meanwhile.
    header.crc32 = ~channels->crc;
    header.uncompressed_size = static_cast<std::uint32_t>(channels->bytesRead);
    header.compressed_size = static_cast<std::uint32_t>(channels->written);
    if (encrypting_) {
        if (channels->written + zipconst::EncryptionHeaderSize >= zipconst::Zip64Mark)
            throw EZipException(zipstr::PastFormatLimits);
        header.general_purpose_bit_flag |= zipconst::FlagEncrypted;
        header.compressed_size += zipconst::EncryptionHeaderSize;
    }
    const std::int64_t end = output_->Position();
    output_->SetPosition(header.relative_offset);
    header.WriteLocalHeader(*output_);
    output_->SetPosition(end);
    if (volumes()) CopyTempToVolumes(header.uncompressed_size);
    if (OnEndZip) OnEndZip(*this, fName, header.uncompressed_size, header.compressed_size, output_->Position());
    return true;
}

void TLgZip::storeFile(Channels& channels) {
    piece_.resize(zipconst::ReadPieceSize);
    for (std::size_t got = channels.file_read(piece_.data(), piece_.size()); got > 0;
         got = channels.file_read(piece_.data(), piece_.size()))
        channels.zfwrite(piece_.data(), got);
}

std::uint32_t TLgZip::crcPrePass() {
    std::uint8_t piece[zipconst::CrcPrePassPiece];
    std::uint32_t crc = zipcrypt::CrcInit;
    for (std::int64_t got = input_->Read(piece, sizeof piece); got > 0; got = input_->Read(piece, sizeof piece))
        crc = zipcrypt::UpdateCRC(crc, piece, static_cast<std::size_t>(got));
    input_->SetPosition(0);
    return ~crc;
}

void TLgZip::WriteCryptHeader(const std::string& password, std::uint32_t crc) {
    using zipconst::EncryptionHeaderSize;
    std::uint8_t header[EncryptionHeaderSize];
    zipcrypt::randomBytes(header, EncryptionHeaderSize - 2);
    header[EncryptionHeaderSize - 2] = static_cast<std::uint8_t>(crc >> 16);
    header[EncryptionHeaderSize - 1] = static_cast<std::uint8_t>(crc >> 24);
    writeKeys_.InitKeys(password);
    writeKeys_.encrypt(header, EncryptionHeaderSize);
    sink().WriteBuffer(header, EncryptionHeaderSize);
}

void TLgZip::writeCentralDirectory() {
    checkOutputOffset();
    if (volumes() && NewEndCentral.recordSize() > smallestBudget_) smallestBudget_ = NewEndCentral.recordSize();
    if (passMode_ == mmBlocks && multiZipInfo_.BlockSize < smallestBudget_) throw EZipException(zipstr::VolumeTooSmall);
    std::int64_t start = output_->Position();
    std::int64_t size = 0;
    int onThisVolume = 0;
    NewEndCentral.start_central_disk = static_cast<std::uint16_t>(volume_);
    NewEndCentral.offset_central = static_cast<std::uint32_t>(start);
    for (int i = 0; i < NewEntries->Count(); ++i) {
        TZipHeaderInfo& entry = *NewEntries->Entry(i);
        if (volumes() && roomLeft() < entry.centralHeaderSize()) {
            size += output_->Position() - start;
            NextVolume();
            start = 0;
            onThisVolume = 0;
            if (i == 0) {
                NewEndCentral.start_central_disk = static_cast<std::uint16_t>(volume_);
                NewEndCentral.offset_central = 0;
            }
        }
        entry.central_offset = static_cast<std::uint32_t>(output_->Position());
        entry.WriteCentralHeader(*output_);
        ++onThisVolume;
    }
    size += output_->Position() - start;
    if (size >= zipconst::Zip64Mark) throw EZipException(zipstr::PastFormatLimits);
    if (volumes() && roomLeft() < NewEndCentral.recordSize()) {
        NextVolume();
        onThisVolume = 0;
    }
    NewEndCentral.this_disk = static_cast<std::uint16_t>(volume_);
    NewEndCentral.num_entries = static_cast<std::uint16_t>(newEntryCount_);
    NewEndCentral.num_entries_this_disk = static_cast<std::uint16_t>(onThisVolume);
    NewEndCentral.size_central = static_cast<std::uint32_t>(size);
    NewEndCentral.ZipCommentPos = output_->Position() + zipconst::EndCentralSize;
    NewEndCentral.WriteEndCentral(*output_);
    if (passMode_ == mmSpan) WriteDiskLabel();
}

// ---- Volumes.

void TLgZip::checkVolumeBudgets() {
    std::int64_t local = 0;
    std::int64_t central = 0;
    for (const std::string& name : FilesList) {
        TZipHeaderInfo header;
        nameHeader(header, name);
        local = std::max(local, header.localHeaderSize());
        central = std::max(central, header.centralHeaderSize());
    }
    // A volume holds at least one header and a byte of its data, any central header, and the
    // end record.
    smallestBudget_ = std::max({local + 1, central, std::int64_t{zipconst::EndCentralSize}});
    if (passMode_ == mmBlocks && std::min(multiZipInfo_.FirstBlockSize, multiZipInfo_.BlockSize) < smallestBudget_)
        throw EZipException(zipstr::VolumeTooSmall);
}

std::string TLgZip::archiveFolder() const {
    const std::string folder = folderOf(ZipName());
    return folder.empty() ? Files.currentFolder() : folder;
}

std::string TLgZip::driveRootOf(const std::string& name) const {
    if (hasDriveLetter(name)) return upperAscii(name.substr(0, 2)) + "/";
    const std::string folder = folderOf(name);
    return folder.empty() ? Files.currentFolder() : folder;
}

std::unique_ptr<TLFNFileStream> TLgZip::newBlockFile() {
    // Beside the archive, so that moving it into place is a rename within one folder.
    // Named, as a set may have more volumes than a process may hold open files; a pass that is
    // killed leaves them to the next pass to remove.
    const std::string in = archiveFolder();
    std::unique_ptr<TLFNFileStream> block = openTemp(Files.openNamedTempFile(in), in, outputName_);
    volumeFiles_.push_back(outputName_);
    return block;
}

std::string TLgZip::blockFileName(int number) const {
    std::string name = ZipName();
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
    return name + '.' + threeDigits(number);
}

void TLgZip::NextVolume() {
    if (!volumes()) return;
    if (volume_ + 1 >= zipconst::MaxVolumes) throw EZipException(std::string(zipstr::TooManyVolumes) + ZipName());
    output_->Flush();
    // A disk is on the disk before the next is asked for; a block file is on its way there and
    // waited for before the set takes its names.
    if (passMode_ == mmSpan) {
        output_->Handle().writeOut();
    } else {
        output_->Handle().startWriteOut();
    }
    output_.reset();
    std::unique_ptr<TLFNFileStream> next;
    if (passMode_ == mmBlocks) {
        next = newBlockFile();
        budget_ = multiZipInfo_.BlockSize;
    } else {
        // The finished disk keeps its volume.
        const std::string finished = outputName_;
        lastVolume_ = Files.regularFile(finished);
        outputName_.clear();
        WriteDiskLabel();
        if (Files.driveType(driveRootOf(finished)) != DriveType::Removable)
            throw EWriteError(std::string(zipstr::NoRoomOnDrive) + finished);
        std::string name;
        for (;;) {
            name = ZipName();
            if (OnGetNextDisk) {
                OnGetNextDisk(*this, volume_ + 2, name);
            } else {
                DefaultGetNextDisk(*this, volume_ + 2, name);
            }
            if (name.empty()) throw EUserCanceled(zipstr::CanceledZip);
            // A disk that still holds the volume just written, no disk, or a disk without room
            // for a header is asked for again.
            const std::optional<FileIdentity> there = Files.regularFile(name);
            if (there && lastVolume_ && there->sameFileAs(*lastVolume_)) continue;
            if (!Files.folderExists(folderOf(name))) continue;
            budget_ = Files.freeSpace(driveRootOf(name)) + static_cast<std::int64_t>(there ? there->size : 0);
            if (budget_ >= smallestBudget_) break;
        }
        outputName_ = name;
        next = std::make_unique<TLFNFileStream>(Files, outputName_, FileMode::Create);
    }
    ++volume_;
    output_ = std::move(next);
    writeOutStarted_ = 0;
}

void TLgZip::WriteDiskLabel() {
    if (passMode_ != mmSpan || !multiZipInfo_.WriteDiskLabels || !hasDriveLetter(ZipName())) return;
    const char drive = upperAscii(ZipName().substr(0, 1))[0];
    if (drive != 'A' && drive != 'B') return;
    SetVolumeLabelOf(Files, driveRootOf(ZipName()), std::string(zipconst::DiskLabelPrefix) + threeDigits(volume_ + 1));
}

void TLgZip::CopyTempToVolumes(std::int64_t uncompressedSize) {
    temp_->Flush();
    const std::int64_t size = temp_->Position();
    if (roomLeft() <= 0) NextVolume();
    const std::int64_t total = uncompressedSize + size;
    std::int64_t done = uncompressedSize;
    // The doubled total counted the file's bytes twice; the copy moves the packed ones.
    TotalBytes -= uncompressedSize - size;
    temp_->SetPosition(0);
    piece_.resize(zipconst::ReadPieceSize);
    for (std::int64_t remaining = size; remaining > 0;) {
        const std::int64_t n = std::min({roomLeft(), remaining, std::int64_t{zipconst::ReadPieceSize}});
        temp_->ReadBuffer(piece_.data(), n);
        output_->WriteBuffer(piece_.data(), n);
        remaining -= n;
        done += n;
        TotalBytesDone += n;
        if (OnFilePercentDone) OnFilePercentDone(*this, PercentOf(done, total));
        if (OnTotalPercentDone) OnTotalPercentDone(*this, PercentOf(TotalBytesDone, TotalBytes));
        pumpAndCheckCancel();
        if (remaining > 0 && roomLeft() <= 0) NextVolume();
    }
}

std::string TLgZip::moveVolumesIntoPlace() {
    // Only a complete set replaces files of these names, and only once all of it is on the
    // disk: a volume renamed before its bytes are there could survive a power cut empty.
    const std::vector<std::string> written = volumeFiles_;
    for (const std::string& name : written) Files.open(name, FileMode::OpenRead)->writeOut();
    std::string last = ZipName();
    for (std::size_t i = 0; i < written.size(); ++i) {
        last = written.size() == 1 ? ZipName() : blockFileName(static_cast<int>(i) + 1);
        if (!Files.replaceFile(written[i], last)) throw EWriteError(withSystemReason(zipstr::CannotReplaceArchive + last));
        volumeFiles_.erase(volumeFiles_.begin());
    }
    outputName_.clear();
    return last;
}

void TLgZip::ReplaceArchiveByTemp() {
    // Through a symbolic link the file it names is replaced, the link kept.
    const std::string target = Files.linkTarget(ZipName());
    const std::string folder = folderOf(target);
    // Given a name beside the archive first, so that the last step is a rename within one
    // folder: the archive is then either the old one or the whole new one. From another file
    // system it is copied into a temporary file there.
    std::string beside = Files.moveToTempName(output_->Handle(), outputName_, folder);
    ZipFile* placed = &output_->Handle();
    TempFile copy;
    if (beside.empty()) {
        copy = Files.openTempFile(folder);
        if (!copy.file)
            throw EFCreateError(withSystemReason(zipstr::NoTemporaryFile + (folder.empty() ? Files.currentFolder() : folder), copy.error));
        try {
            copy.file->copyFrom(output_->Handle(), 0, output_->Size());
            beside = Files.moveToTempName(*copy.file, copy.name, folder);
        } catch (...) {
            if (!copy.name.empty()) Files.removeFile(copy.name);
            throw;
        }
        if (beside.empty()) {
            const int error = errno;
            if (!copy.name.empty()) Files.removeFile(copy.name);
            throw EFCreateError(withSystemReason(zipstr::CannotReplaceArchive + ZipName(), error));
        }
        if (!outputName_.empty()) Files.removeFile(outputName_);
        placed = copy.file.get();
    }
    outputName_ = beside;
    Files.copyPermissions(target, beside);
    // ext4 writes the new archive out before the rename over the old one commits, at no wait
    // here (see replacingWritesOut); elsewhere it is written out first, so that a power cut
    // leaves the old archive or the whole new one, never a new one cut short.
    if (!Files.replacingWritesOut(folder)) placed->writeOut();
    if (!Files.replaceFile(beside, target)) throw EWriteError(withSystemReason(zipstr::CannotReplaceArchive + ZipName()));
}

void TLgZip::placeNewArchive() {
    // Written out before it takes its name: a new file has no old one that a power cut could
    // leave, and ext4 would commit the name of a file whose bytes are still only in memory.
    const std::string folder = archiveFolder();
    if (outputName_.empty()) outputName_ = Files.moveToTempName(output_->Handle(), outputName_, folder);
    if (outputName_.empty()) throw EFCreateError(withSystemReason(zipstr::CannotReplaceArchive + ZipName()));
    Files.setNewFilePermissions(outputName_);
    output_->Handle().writeOut();
    if (!Files.renameNoReplace(outputName_, ZipName())) throw EWriteError(withSystemReason(zipstr::CannotReplaceArchive + ZipName()));
    outputName_.clear();
}

void TLgZip::discardOutput() noexcept {
    output_.reset();
    input_.reset();
    dropTemp();
    if (!outputName_.empty()) Files.removeFile(outputName_);
    outputName_.clear();
    for (const std::string& name : volumeFiles_) Files.removeFile(name);
    volumeFiles_.clear();
}

void TLgZip::dropTemp() noexcept {
    temp_.reset();
    if (!tempName_.empty()) Files.removeFile(tempName_);
    tempName_.clear();
}

void TLgZip::DisposeFiles() {
    for (const std::string& name : DisposeList) {
        bool skip = false;
        if (OnDisposeFile) OnDisposeFile(*this, name, skip);
        if (!skip) Files.removeFile(name);
    }
    DisposeList.clear();
}
