/*
 * Reads a zip archive's central directory, or rebuilds the entry list by scanning the local
 * headers when the end record or the directory cannot be used, and extracts the selected entries.
 * OpenZip opens the stream once and reads the directory again when the file's stamp changes.
 * EntryList owns the entries, and SortedEntries points at that list or at a sorted view of it. A
 * multi-volume set changes files through openVolume, asking OnGetNextDisk for each name. An
 * extraction pass runs under Busy: it decodes each entry into a temporary file beside its target,
 * checks size and CRC, and renames the result into place, writing new files out together at the
 * end.
 */
#include "zip/LgUnZip.h"

#include "codepages/CodePages.h"
#include "zip/ZipErrors.h"
#include "zip/ZipMatch.h"
#include "zip/ZipOldMethods.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

// True for a name such as "C:..." whose first character is a letter and whose second is a colon.
bool hasDriveLetter(const std::string& name) {
    return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

std::string upperAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Zero-padded to at least three digits: 7 gives "007", and 1234 stays "1234".
std::string threeDigits(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

namespace {

// Runs when the scope ends, also by an exception.
template <typename F>
class AtExit {
public:
    explicit AtExit(F f) : f_(f) {}
    ~AtExit() { f_(); }

private:
    F f_;
};

}  // namespace

TLgUnZip::TLgUnZip(ZipFileSystem& files, ZipUi& ui) : Files(files), Ui(ui) {
    // The default handler fills in the next volume's name. openVolume goes through OnGetNextDisk,
    // and readEntryBytes refuses to continue onto another volume when it is unset.
    OnGetNextDisk = [this](TLgUnZip& sender, int nextDisk, std::string& fName) {
        DefaultGetNextDisk(sender, nextDisk, fName);
    };
}

TLgUnZip::~TLgUnZip() { ClearZip(); }

void TLgUnZip::dropEntries() {
    // The sorted view does not own its entries, which belong to EntryList, so it goes first; a
    // null SortedEntries makes Count return 0.
    sortedView_.reset();
    SortedEntries = nullptr;
    EntryList.reset();
}

void TLgUnZip::SetZipName(const std::string& name) {
    refuseWhileBusy();
    // Names are compared as the file system does: on Linux "A.zip" and "a.zip" are two files.
    if (name == zipName_) return;
    // A name ending in "?" asks for the archive in a dialog. The dialog starts in the folder of
    // the rest of the name when that folder exists, else at "/". Canceling throws EUserCanceled
    // and changes nothing.
    std::string chosen = name;
    if (!name.empty() && name.back() == '?') {
        const std::string folder = folderOf(name.substr(0, name.size() - 1));
        const auto file = Ui.chooseFile(zipstr::OpenZipTitle, zipstr::OpenZipFilter,
                                        !folder.empty() && Files.folderExists(folder) ? folder : "/");
        if (!file) throw EUserCanceled(zipstr::CanceledZipName);
        chosen = *file;
    }
    // A new name drops everything read from the old archive, so the next OpenZip reads the
    // directory afresh.
    zipName_ = chosen;
    dropEntries();
    ZipFileDate = 0;
    endCentral_.Clear();
    ZipStream.reset();
    localScanDone_ = false;
}

void TLgUnZip::SetDestDir(const std::string& folder) {
    std::string chosen = folder;
    // "?" asks for the folder, starting from the current destination when it exists, else from the
    // current folder.
    if (folder == "?") {
        const auto picked = Ui.chooseFolder(!destDir_.empty() && Files.folderExists(destDir_) ? destDir_
                                                                                             : Files.currentFolder());
        if (!picked) throw EUserCanceled(zipstr::CanceledDestDir);
        chosen = *picked;
    }
    // A trailing "/" is dropped, except for the root "/" itself.
    if (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
    destDir_ = chosen;
}

void TLgUnZip::SetRootDir(const std::string& folder) {
    rootDir_ = folder;
    // Kept with a trailing "/" so it can be cut from the front of an entry's folder; empty stays
    // empty.
    if (!rootDir_.empty() && rootDir_.back() != '/') rootDir_ += '/';
}

int TLgUnZip::Count() const { return SortedEntries ? SortedEntries->Count() : 0; }

void TLgUnZip::checkIndex(int index) const {
    if (index < 0 || index >= Count()) throw EListError(formatMessage(zipstr::IndexOutOfRange, index));
}

const TZipHeaderInfo& TLgUnZip::Entry(int index) const {
    checkIndex(index);
    return *SortedEntries->Entry(index);
}

std::string TLgUnZip::EntryFilename(int index) const { return Entry(index).filename(); }

// 0 when the entry holds no usable date.
dostime::DateValue TLgUnZip::DateTime(int index) const { return Entry(index).dateTime().value_or(0); }

std::string TLgUnZip::FileComment(int index) {
    checkIndex(index);
    {
        // The directory records the comment's length, but its text may not be loaded yet; it is
        // then read on demand below.
        const TZipHeaderInfo& entry = *SortedEntries->Entry(index);
        if (entry.file_comment_length == 0) return {};
        if (entry.filecomment()) return *entry.filecomment();
    }
    OpenZip();
    // Closed again however the method ends; CloseZip leaves the stream open when KeepZipOpen is
    // set.
    AtExit close([this] { CloseZip(); });
    checkIndex(index);  // the directory may have been read again
    TZipHeaderInfo& entry = *SortedEntries->Entry(index);
    if (entry.file_comment_length == 0) return {};
    // The header was whole when the directory was read; one that is not now is a changed file.
    TZipHeaderInfo header;
    // The central header is read again at its own offset, and only its comment is kept.
    TStream* stream = ZipStream.get();
    stream->SetPosition(entry.central_offset);
    if (!header.ReadCentralHeader(stream, {}, true)) throw EBadZipFile(zipstr::NotValidZip);
    const std::string comment = header.filecomment().value_or("");
    // Loading the comment is no edit, so CommentsChanged is kept as it was around setFileComment.
    const bool changed = endCentral_.CommentsChanged;
    entry.setFileComment(comment);
    endCentral_.CommentsChanged = changed;
    return comment;
}

void TLgUnZip::SetFileComment(int index, const std::string& text) {
    checkIndex(index);
    TZipHeaderInfo& entry = *SortedEntries->Entry(index);
    const auto& held = entry.filecomment();
    // Nothing changes, and CommentsChanged stays as it is, when the text equals the one held, or
    // when none is held and the text is empty.
    if ((held && *held == text) || (!held && text.empty())) return;
    entry.setFileComment(text);
    endCentral_.CommentsChanged = true;
}

std::string TLgUnZip::ZipComment() {
    if (endCentral_.zip_comment_length == 0) return {};
    if (endCentral_.zip_comment()) return *endCentral_.zip_comment();
    OpenZip();
    AtExit close([this] { CloseZip(); });
    // Checked again, because OpenZip may have read the end record afresh.
    if (endCentral_.zip_comment_length == 0) return {};
    const std::string comment = readZipComment();
    const bool changed = endCentral_.CommentsChanged;
    endCentral_.setZipComment(comment);
    endCentral_.CommentsChanged = changed;
    return comment;
}

std::string TLgUnZip::readZipComment() {
    // Reads exactly the recorded length from ZipCommentPos, where the comment follows the end
    // record.
    std::string comment(endCentral_.zip_comment_length, '\0');
    ZipStream->SetPosition(endCentral_.ZipCommentPos);
    ZipStream->ReadBuffer(comment.data(), static_cast<std::int64_t>(comment.size()));
    return comment;
}

void TLgUnZip::SetZipComment(const std::string& text) {
    const auto& held = endCentral_.zip_comment();
    if ((held && *held == text) || (!held && text.empty())) return;
    endCentral_.setZipComment(text);
    endCentral_.CommentsChanged = true;
}

void TLgUnZip::refuseWhileBusy() const {
    // Busy is set for the whole of an extraction pass, so a handler that calls back into the
    // archive during the pass gets an exception.
    if (Busy) throw EFatalUnzipError(zipstr::ArchiveBusy);
}

void TLgUnZip::OpenZip() {
    refuseWhileBusy();
    // The stream is opened once and reused. The directory is read again when none is held, or when
    // the file's stamp differs from the one taken when it was read.
    if (!ZipStream) ZipStream = std::make_unique<TLFNFileStream>(Files, zipName_, FileMode::OpenRead);
    if (!EntryList || ZipStream->Handle().stamp() != ZipFileDate) ReadZip();
}

void TLgUnZip::CloseZip() {
    refuseWhileBusy();
    // With KeepZipOpen set, the stream stays open for the next call.
    if (!KeepZipOpen) ZipStream.reset();
}

void TLgUnZip::ClearZip() {
    // Unlike SetZipName, this also forgets the name and the set's state: one disk, no multi mode.
    refuseWhileBusy();
    ZipStream.reset();
    dropEntries();
    endCentral_.Clear();
    ZipFileDate = 0;
    localScanDone_ = false;
    NumDisks = 1;
    SetMultiMode(mmNone);
    zipName_.clear();
}

bool TLgUnZip::isSpannedDrive() const {
    // The archive counts as spanned when it lies on a removable drive named by letter; the first
    // three characters of the name name the drive.
    return hasDriveLetter(zipName_) && Files.driveType(upperAscii(zipName_.substr(0, 3))) == DriveType::Removable;
}

void TLgUnZip::ReadZip() {
    refuseWhileBusy();
    if (!ZipStream) ZipStream = std::make_unique<TLFNFileStream>(Files, zipName_, FileMode::OpenRead);
    // The stamp is taken before reading, so that OpenZip can tell a later change.
    ZipFileDate = ZipStream->Handle().stamp();
    dropEntries();
    localScanDone_ = false;
    try {
        const bool endFound = endCentral_.FindAndReadEndCentral(*ZipStream);
        // Zip64 records refuse the archive through ClearZip and EBadZipFile.
        if (endFound && hasZip64Records()) refuseZip64();
        if (endFound) {
            CurrentDisk = endCentral_.this_disk;
            // An end record on disk 0 means a single file. Otherwise the set is spanned over a
            // removable drive or split into numbered files.
            SetMultiMode(endCentral_.this_disk == 0 ? mmNone : isSpannedDrive() ? mmSpan : mmBlocks);
            if (endCentral_.num_entries > 0) {
                // openVolume takes a one-based disk number, so disk n of the record is opened as n
                // + 1.
                if (MultiMode() != mmNone && endCentral_.start_central_disk != CurrentDisk)
                    openVolume(endCentral_.start_central_disk + 1);
                ZipStream->SetPosition(endCentral_.offset_central);
                std::uint8_t signature[4] = {};
                const bool central = ZipStream->Read(signature, 4) == 4 &&
                                     zipconst::readU32(signature) == zipconst::CentralHeaderSig;
                // A central header at the recorded offset is read from its signature, hence the
                // step back. Anything else found there sends the reader to scan the local headers.
                if (central) {
                    ZipStream->Seek(-4, soFromCurrent);
                } else {
                    scanOrFail();
                }
            }
        } else {
            // Without an end record, the handler may set IncompleteZipMode. izAssumeMulti gives up
            // with EIncompleteZip; any other mode scans the local headers.
            if (OnInCompleteZip) OnInCompleteZip(*this, IncompleteZipMode);
            if (IncompleteZipMode == izAssumeMulti) {
                ClearZip();
                throw EIncompleteZip(zipstr::IncompleteZip);
            }
            scanOrFail();
        }
        // The directory ends where the end record begins.
        const std::int64_t directoryEnd = endFound ? endCentral_.ZipCommentPos - zipconst::EndCentralSize
                                                   : ZipStream->Size();
        // A damaged directory leads to a scan of the local headers. The second read then starts
        // where the scan stopped, and only fills in the scanned entries from whatever central
        // headers follow.
        if (!readDirectory(directoryEnd)) {
            scanOrFail();
            readDirectory(directoryEnd);
        }
    } catch (...) {
        // A half-read directory is never offered; the next operation reads again.
        dropEntries();
        throw;
    }
}

bool TLgUnZip::hasZip64Records() {
    using namespace zipconst;
    const auto signatureAt = [this](std::int64_t position, std::uint32_t signature) {
        std::uint8_t bytes[4];
        if (position < 0) return false;
        ZipStream->SetPosition(position);
        return ZipStream->Read(bytes, 4) == 4 && readU32(bytes) == signature;
    };
    const std::int64_t endRecord = endCentral_.ZipCommentPos - EndCentralSize;
    const std::int64_t directoryEnd = std::int64_t{endCentral_.offset_central} + endCentral_.size_central;
    // A zip64 locator sits right before the end record. A zip64 end record is looked for right
    // after the directory only when the directory lies on this disk and ends before the end
    // record.
    return signatureAt(endRecord - Zip64LocatorSize, Zip64LocatorSig) ||
           (endCentral_.start_central_disk == endCentral_.this_disk && directoryEnd < endRecord &&
            signatureAt(directoryEnd, Zip64EndCentralSig));
}

void TLgUnZip::refuseZip64() {
    // Copied, because ClearZip empties zipName_.
    const std::string name = zipName_;
    ClearZip();
    throw EBadZipFile(name + zipstr::UsesZip64);
}

void TLgUnZip::scanOrFail() {
    // The cursor shows busy during the scan, and AtExit sets it back also when the scan throws.
    Ui.setBusyCursor(true);
    AtExit normalCursor([this] { Ui.setBusyCursor(false); });
    if (!scanLocalHeaders()) {
        ClearZip();
        throw EBadZipFile(zipstr::NotValidZip);
    }
}

namespace {

// The bytes of a directory on one file up to its end, read in large pieces and parsed where
// they lie: a directory of ordinary size takes one read.
class DirectoryBytes {
public:
    DirectoryBytes(TStream& stream, std::int64_t end) : stream_(stream), end_(end) {}

    // Reads the central header at `position` into the entry: the bytes it takes, or 0 when no
    // whole header lies there before the end.
    std::size_t readHeader(TZipHeaderInfo& entry, std::int64_t position) {
        if (const std::size_t size = readHeld(entry, position)) return size;
        // Nothing is read again when the position is past the end, or when the piece held already
        // reaches the end: a header that did not fit in it would not fit in a new read either.
        if (position >= end_ || (position >= start_ && start_ + held() >= end_)) return 0;
        stream_.SetPosition(position);
        // A new piece starts at the header itself. Since Piece is larger than any header, the
        // header then lies whole in it unless the directory ends first.
        bytes_.resize(static_cast<std::size_t>(std::min(end_ - position, Piece)));
        const std::int64_t got = stream_.Read(bytes_.data(), static_cast<std::int64_t>(bytes_.size()));
        // A short read shrinks the piece to the bytes actually got.
        bytes_.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
        start_ = position;
        return readHeld(entry, position);
    }

private:
    // More than the largest header, so that a piece read from a header's start holds it whole.
    static constexpr std::int64_t Piece = 4 * 1024 * 1024;
    // A central header is its fixed part plus a name, an extra field and a comment of at most
    // 0xFFFF bytes each.
    static_assert(Piece > zipconst::CentralHeaderSize + 3 * 0xFFFF);

    std::int64_t held() const { return static_cast<std::int64_t>(bytes_.size()); }

    std::size_t readHeld(TZipHeaderInfo& entry, std::int64_t position) const {
        if (position < start_ || position >= start_ + held()) return 0;
        const auto offset = static_cast<std::size_t>(position - start_);
        return entry.ReadCentralHeader(bytes_.data() + offset, bytes_.size() - offset, position);
    }

    TStream& stream_;
    std::int64_t end_;
    std::int64_t start_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

bool TLgUnZip::readDirectory(std::int64_t directoryEnd) {
    // A list left by a scan of the local headers is kept, so that the central headers fill in its
    // entries; otherwise a fresh list is made.
    if (!EntryList || EntryList->Count() == 0) {
        EntryList = std::make_unique<TSortedZip>(TSortedObjectList::dupError, true);
        SortedEntries = EntryList.get();
    }
    // A set's directory is read from the stream header by header, since it may run on into the
    // next volume; a directory on one file is read through DirectoryBytes.
    const bool multi = MultiMode() != mmNone && !localScanDone_;
    // openVolume counts disks from one and CurrentDisk from zero, so CurrentDisk + 2 is the disk
    // after the current one.
    const TZipHeaderInfo::NextVolume nextVolume = [this]() -> TStream& { return openVolume(CurrentDisk + 2); };
    TStream* stream = ZipStream.get();
    // A directory on one file is read from memory; one of a set may run on into the next volume.
    DirectoryBytes directory(*stream, directoryEnd);
    std::int64_t position = stream->Position();
    for (int i = 0; i < endCentral_.num_entries; ++i) {
        auto entry = std::make_unique<TZipHeaderInfo>();
        bool whole = false;
        if (multi) {
            whole = entry->ReadCentralHeader(stream, nextVolume, true) &&
                    (CurrentDisk != endCentral_.this_disk || stream->Position() <= directoryEnd);
        } else {
            const std::size_t size = directory.readHeader(*entry, position);
            position += static_cast<std::int64_t>(size);
            whole = size > 0;
        }
        // A header that is missing, cut short or runs into the end record: the directory is
        // damaged, unless it is already the leftover after a scan of the local headers.
        if (!whole) {
            // false makes ReadZip scan the local headers and read the directory again.
            if (!localScanDone_) return false;
            break;
        }
        if (entry->usesZip64()) refuseZip64();
        if (localScanDone_) {
            int index = 0;
            // After a scan, a central header found in the list updates the scanned entry but keeps
            // the offset where the scan found that entry. Headers with no scanned counterpart are
            // dropped.
            if (EntryList->Find(entry.get(), index)) {
                TZipHeaderInfo& listed = *EntryList->Entry(index);
                const std::uint32_t scannedOffset = listed.relative_offset;
                listed.Assign(*entry);
                listed.relative_offset = scannedOffset;
            }
        } else {
            // Released only after Add, so an Add that throws still leaves the entry to be freed.
            EntryList->Add(entry.get());
            entry.release();
        }
    }
    // The archive comment follows the end record on the last disk, so that volume is opened when
    // the directory ended on another.
    if (multi && endCentral_.hasComment()) {
        if (CurrentDisk != endCentral_.this_disk) openVolume(endCentral_.this_disk + 1);
        endCentral_.setZipComment(readZipComment());
    }
    // The end record lies on the last disk, so its disk number gives the count.
    NumDisks = endCentral_.this_disk + 1;
    SortEntries(SortMode);
    return true;
}

bool TLgUnZip::scanLocalHeaders() {
    // Set first: readDirectory then merges into the scanned entries instead of adding new ones.
    localScanDone_ = true;
    dropEntries();
    const std::size_t dot = zipName_.rfind('.');
    // An archive named .exe is searched from SfxStubSize on.
    const bool selfExtracting = dot != std::string::npos && upperAscii(zipName_.substr(dot)) == ".EXE";
    ZipStream->SetPosition(selfExtracting ? zipconst::SfxStubSize : 0);

    int matched = 0;
    int sincePump = 0;
    std::uint8_t byte = 0;
    while (matched < 4) {
        if (ZipStream->Read(&byte, 1) != 1) return false;
        // Searches byte by byte for the local header signature. A mismatching byte that equals the
        // signature's first byte restarts the match at 1. Example, with signature bytes s0 s1 s2
        // s3: the input s0 s0 s1 s2 s3 fails at the second s0, which counts as a new start, and
        // the match then completes.
        if (byte == zipconst::signatureByte(zipconst::LocalHeaderSig, matched)) {
            ++matched;
        } else {
            matched = byte == zipconst::signatureByte(zipconst::LocalHeaderSig, 0) ? 1 : 0;
            // Every ScanPumpInterval bytes outside any match, the interface gets a turn and a
            // cancel is honored.
            if (matched == 0 && ++sincePump >= zipconst::ScanPumpInterval) {
                sincePump = 0;
                pumpAndCheckCancel();
            }
        }
    }
    // Steps back to the signature, so that ReadLocalHeader reads the whole header.
    ZipStream->Seek(-4, soFromCurrent);

    EntryList = std::make_unique<TSortedZip>(TSortedObjectList::dupError, true);
    SortedEntries = EntryList.get();
    while (EntryList->Count() < TObjectList::MaxListSize) {
        auto entry = std::make_unique<TZipHeaderInfo>();
        if (!entry->ReadLocalHeader(*ZipStream)) break;
        if (entry->usesZip64()) refuseZip64();
        // The data begin after the extra field, whose length the header gives, counted from where
        // ReadLocalHeader leaves the stream.
        const std::int64_t dataStart = ZipStream->Position() + entry->extra_field_length;
        // The local header of an entry with a data descriptor holds no sizes to go by.
        const std::optional<std::int64_t> next =
            entry->hasDataDescriptor() ? findDataDescriptor(*entry, dataStart) : dataStart + entry->compressed_size;
        // An entry whose descriptor was not found is kept with sizesUnknown; UnZipFile reports it
        // through OnBadCRC and skips it.
        entry->sizesUnknown = !next;
        EntryList->Add(entry.get());
        entry.release();
        // Without the descriptor nothing says where the next entry begins.
        ZipStream->SetPosition(next ? *next : ZipStream->Size());
        if (!next) break;
    }
    // The end record is set up as for a single file whose directory begins where the scan stopped,
    // with one entry per header found.
    endCentral_.this_disk = 0;
    endCentral_.offset_central = static_cast<std::uint32_t>(ZipStream->Position());
    endCentral_.num_entries = static_cast<std::uint16_t>(EntryList->Count());
    CurrentDisk = 0;
    NumDisks = 1;
    SetMultiMode(mmNone);
    return true;
}

namespace {

// How far the search for a data descriptor reads at a time, and how many candidates of a
// compressed entry it decodes before it gives up: real data hold one, a hostile archive many.
constexpr std::size_t DescriptorSearchPiece = 64 * 1024;
constexpr int MaxDescriptorDecodes = 16;

// One stretch of the archive as a decoder's input.
class StretchInput : public zip::InflateInput {
public:
    StretchInput(TStream& stream, std::int64_t start, std::int64_t size) : stream_(stream), at_(start), left_(size) {}

    std::size_t nextPiece(const std::uint8_t*& data) override {
        const std::int64_t want = std::min<std::int64_t>(left_, static_cast<std::int64_t>(sizeof piece_));
        if (want <= 0) return 0;
        // Each piece seeks to where the last one ended, so the stretch does not depend on where
        // the stream stands.
        stream_.SetPosition(at_);
        const std::int64_t got = std::max<std::int64_t>(0, stream_.Read(piece_, want));
        at_ += got;
        // A short read ends the stretch.
        left_ = got < want ? 0 : left_ - got;
        data = piece_;
        return static_cast<std::size_t>(got);
    }

private:
    TStream& stream_;
    std::int64_t at_;
    std::int64_t left_;
    std::uint8_t piece_[zipconst::ReadPieceSize];
};

// Counts a decoder's output and takes its CRC; more than `limit` bytes stop the decoder.
class CheckedOutput : public zip::InflateOutput {
public:
    struct TooLong {};

    explicit CheckedOutput(std::uint32_t limit) : limit_(limit) {}

    void deliver(const std::uint8_t* data, std::size_t size) override {
        size_ += size;
        // Thrown before the CRC is taken, so a decoder that makes more than the claimed size stops
        // at once instead of running on.
        if (size_ > limit_) throw TooLong{};
        crc_ = zipcrypt::UpdateCRC(crc_, data, size);
    }

    std::uint64_t size() const { return size_; }
    // The CRC is kept inverted while running and complemented at the end.
    std::uint32_t crc() const { return ~crc_; }

private:
    std::uint64_t limit_;
    std::uint64_t size_ = 0;
    std::uint32_t crc_ = zipcrypt::CrcInit;
};

}  // namespace

std::optional<std::int64_t> TLgUnZip::findDataDescriptor(TZipHeaderInfo& entry, std::int64_t dataStart) {
    using namespace zipconst;
    const std::int64_t archiveEnd = ZipStream->Size();
    std::vector<std::uint8_t> piece(DescriptorSearchPiece);
    std::int64_t pieceStart = dataStart;
    std::size_t pieceLength = 0;
    std::uint32_t crc = zipcrypt::CrcInit;
    int decodesLeft = MaxDescriptorDecodes;
    int sincePump = 0;
    // The last place where an unsigned descriptor still fits before the archive's end, and never
    // so far that the distance from dataStart reaches Zip64Mark.
    const std::int64_t searchEnd =
        std::min<std::int64_t>(archiveEnd - UnsignedDataDescriptorSize, dataStart + Zip64Mark - 1);
    // Each position is tried as the start of a descriptor, whose compressed size must equal the
    // distance from dataStart. Example: with 100 bytes of data and a signed descriptor, the field
    // 8 bytes in at dataStart + 100 reads 100. If the rest agrees, the entry takes those sizes,
    // and the next header is looked for right after the descriptor.
    for (std::int64_t at = dataStart; at <= searchEnd; ++at) {
        std::size_t offset = static_cast<std::size_t>(at - pieceStart);
        const bool pieceReachesEnd = pieceStart + static_cast<std::int64_t>(pieceLength) >= archiveEnd;
        // A new piece is read from at when fewer than a signed descriptor's bytes remain and the
        // piece does not already reach the archive's end.
        if (offset + DataDescriptorSize > pieceLength && !pieceReachesEnd) {
            pieceStart = at;
            offset = 0;
            ZipStream->SetPosition(at);
            pieceLength = static_cast<std::size_t>(
                std::max<std::int64_t>(0, ZipStream->Read(piece.data(), static_cast<std::int64_t>(piece.size()))));
        }
        if (offset + UnsignedDataDescriptorSize > pieceLength) break;  // the file has shrunk
        const std::uint8_t* p = piece.data() + offset;
        const std::size_t held = pieceLength - offset;
        const auto distance = static_cast<std::uint32_t>(at - dataStart);
        const auto found = [&](std::uint32_t descriptorCrc, std::uint32_t uncompressed, int size) {
            entry.crc32 = descriptorCrc;
            entry.compressed_size = distance;
            entry.uncompressed_size = uncompressed;
            return at + size;
        };
        // With its signature, and without: both forms are in use.
        if (held >= static_cast<std::size_t>(DataDescriptorSize) && readU32(p) == DataDescriptorSig &&
            readU32(p + 8) == distance &&
            descriptorAgrees(entry, dataStart, readU32(p + 4), distance, readU32(p + 12), ~crc, true, decodesLeft))
            return found(readU32(p + 4), readU32(p + 12), DataDescriptorSize);
        if (readU32(p + 4) == distance &&
            descriptorAgrees(entry, dataStart, readU32(p), distance, readU32(p + 8), ~crc, false, decodesLeft))
            return found(readU32(p), readU32(p + 8), UnsignedDataDescriptorSize);
        // The CRC is taken after the tests, so at each position it covers exactly the bytes from
        // dataStart up to it: the data a stored entry would have.
        crc = zipcrypt::UpdateCRC(crc, p, 1);
        if (++sincePump >= ScanPumpInterval) {
            sincePump = 0;
            pumpAndCheckCancel();
        }
    }
    return std::nullopt;
}

bool TLgUnZip::descriptorAgrees(const TZipHeaderInfo& entry, std::int64_t dataStart, std::uint32_t crc,
                                std::uint32_t compressed, std::uint32_t uncompressed, std::uint32_t crcOfData,
                                bool hasSignature, int& decodesLeft) {
    using namespace zipconst;
    // An encrypted candidate needs a signature and room for the encryption header, and a stored
    // one needs sizes that differ by exactly that header; nothing is decoded for it.
    const std::uint16_t method = entry.compression_method;
    // Encrypted bytes say nothing before they are decrypted; extraction checks the CRC.
    if (entry.encrypted())
        return hasSignature && compressed >= EncryptionHeaderSize &&
               (method != MethodStored || std::int64_t{uncompressed} + EncryptionHeaderSize == compressed);
    // A stored entry's data are its bytes as they lie, so equal sizes and the running CRC settle
    // the question.
    if (method == MethodStored) return uncompressed == compressed && crc == crcOfData;
    // A method this reader cannot decode is believed only when the descriptor has a signature.
    if (method != MethodDeflated && !zip::isOldMethod(method)) return hasSignature;
    // Trial decodes are shared across the whole search: after MaxDescriptorDecodes, every further
    // candidate of a compressed entry is refused.
    if (decodesLeft == 0) return false;
    --decodesLeft;
    return decodesTo(entry, dataStart, compressed, uncompressed, crc);
}

bool TLgUnZip::decodesTo(const TZipHeaderInfo& entry, std::int64_t dataStart, std::uint32_t compressed,
                         std::uint32_t uncompressed, std::uint32_t crc) {
    StretchInput input(*ZipStream, dataStart, compressed);
    CheckedOutput output(uncompressed);
    try {
        const bool decoded =
            entry.compression_method == zipconst::MethodDeflated
                ? zip::Inflater().inflate(input, output) == zip::InflateResult::Ok
                : zip::decodeOldMethod(input, output, entry.compression_method, entry.general_purpose_bit_flag,
                                       compressed, uncompressed) == zip::OldMethodResult::Ok;
        // The stretch must decode cleanly, to exactly the claimed size and with the claimed CRC.
        return decoded && output.size() == uncompressed && output.crc() == crc;
    } catch (const CheckedOutput::TooLong&) {
        return false;
    }
}

void TLgUnZip::pumpAndCheckCancel() {
    // Without DoProcessMessages, no cancel is seen either.
    if (!DoProcessMessages) return;
    Ui.pumpMessages();
    if (CancelRequested) {
        // Cleared before the throw, so the next operation does not stop at once.
        CancelRequested = false;
        throw EUserCanceled(zipstr::UserAborted);
    }
}

void TLgUnZip::SortEntries(TZipSortMode mode) {
    sortedView_.reset();
    SortedEntries = EntryList.get();
    // ByNone looks at EntryList itself. Any other mode builds a view that owns no entries and
    // accepts duplicates, rebuilt at each call. The mode is kept even with no list, for the next
    // read.
    if (mode != ByNone && EntryList) {
        sortedView_ = std::make_unique<TSortedZip>(TSortedObjectList::dupAccept, false);
        sortedView_->SortMode = mode;
        for (int i = 0; i < EntryList->Count(); ++i) sortedView_->Add(EntryList->Get(i));
        SortedEntries = sortedView_.get();
    }
    SortMode = mode;
}

void TLgUnZip::adoptDirectory(std::unique_ptr<TSortedZip> entries, const TEndCentral& end) {
    // The old view goes first, since it points into the list being replaced.
    dropEntries();
    EntryList = std::move(entries);
    endCentral_.Assign(end);
    localScanDone_ = false;
    CurrentDisk = end.this_disk;
    NumDisks = end.this_disk + 1;
    SortEntries(SortMode);
}

bool TLgUnZip::diskLabelPasses(int nextDisk) {
    if (MultiMode() != mmSpan) return true;
    const std::string label = GetVolumeLabelOf(Files, upperAscii(zipName_.substr(0, 3)));
    // Only a spanned set checks labels: the label must end in the disk's number in three digits,
    // so disk 2 passes with a label ending in "002".
    return label.size() >= 3 && label.substr(label.size() - 3) == threeDigits(nextDisk);
}

TStream& TLgUnZip::GetNextDisk(int nextDisk) {
    refuseWhileBusy();
    // This public way in refuses while busy; during extraction the reader calls openVolume itself.
    return openVolume(nextDisk);
}

TStream& TLgUnZip::openVolume(int nextDisk) {
    // The current volume is closed before the next is asked for.
    ZipStream.reset();
    std::string name = zipName_;
    for (;;) {
        if (OnGetNextDisk) {
            // The name starts as the current volume's. The handler may change it, or empty it to
            // cancel.
            OnGetNextDisk(*this, nextDisk, name);
        } else {
            DefaultGetNextDisk(*this, nextDisk, name);
        }
        // A wrong label asks again.
        if (CheckDiskLabels() && !name.empty() && !diskLabelPasses(nextDisk)) continue;
        if (name.empty()) throw EUserCanceled(zipstr::CanceledNewDisk);
        // An existing file ends the asking; for a spanned set a missing one asks again, since
        // another disk can go in.
        if (Files.fileExists(name)) break;
        // A numbered volume file that is missing will not appear by asking again.
        if (MultiMode() != mmSpan) throw EUserCanceled(zipstr::CanceledNewDisk);
    }
    ZipStream = std::make_unique<TLFNFileStream>(Files, name, FileMode::OpenRead);
    // CurrentDisk counts from zero.
    CurrentDisk = nextDisk - 1;
    // The new volume's stamp replaces the old one, so that OpenZip does not take the swap for a
    // changed archive.
    ZipFileDate = ZipStream->Handle().stamp();
    // Later default names are derived from this volume's name.
    zipName_ = name;
    return *ZipStream;
}

void TLgUnZip::DefaultGetNextDisk(TLgUnZip&, int nextDisk, std::string& fName) {
    if (MultiMode() == mmSpan) {
        // The cursor is normal while the user answers. Cancel empties the name, which openVolume
        // takes as a cancel.
        Ui.setBusyCursor(false);
        const MsgResult answer = Ui.messageBox(
            std::string(zipstr::InsertDisk) + std::to_string(nextDisk) + zipstr::OfMultiDiskSet, "", MsgButtons::OkCancel);
        if (answer == MsgResult::Cancel) fName.clear();
        Ui.setBusyCursor(true);
        return;
    }
    const std::size_t slash = fName.rfind('/');
    const std::size_t dot = fName.rfind('.');
    // Otherwise the extension (a dot after the last "/") gives way to the disk number.
    // "/a/set.zip" with disk 2 gives "/a/set.002", and "/a.b/set" gives "/a.b/set.002".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) fName.resize(dot);
    fName += '.';
    fName += threeDigits(nextDisk);
}

// ---- Extraction ----

// The decoders' two channels onto the component's input and output routines.
class TLgUnZip::EntryIo : public zip::InflateInput, public zip::InflateOutput {
public:
    explicit EntryIo(TLgUnZip& zip) : zip_(zip) {}
    std::size_t nextPiece(const std::uint8_t*& data) override { return zip_.ReadPiece(data); }
    void deliver(const std::uint8_t* data, std::size_t size) override { zip_.PutBytes(data, size); }

private:
    TLgUnZip& zip_;
};

std::string entryFolderBelowDestination(const std::string& directory, const std::string& rootDir, bool recreateDirs) {
    // Without RecreateDirs, every file goes straight into the destination.
    if (!recreateDirs) return {};
    std::string folder = directory;
    // rootDir is cut from the front, compared without regard to case.
    if (!rootDir.empty() && folder.size() >= rootDir.size() && CompareText(folder.substr(0, rootDir.size()), rootDir) == 0)
        folder.erase(0, rootDir.size());
    std::string out;
    std::size_t start = 0;
    for (bool first = true; start <= folder.size(); first = false) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        std::string part = folder.substr(start, end - start);
        start = end + 1;
        // A drive letter on the first part, empty parts, "." and ".." are dropped, not resolved,
        // so the result holds only plain folder names. Example: "C:/x/../y//z/" gives "x/y/z/".
        if (first && hasDriveLetter(part)) part.erase(0, 2);
        if (part.empty() || part == "." || part == "..") continue;
        out += part + '/';
    }
    return out;
}

std::vector<std::string> passwordCandidates(const std::string& password) {
    // The password is taken as UTF-8 and tried first as windows-1251. One with non-ASCII
    // characters is also tried as its UTF-8 bytes and as code page 866, each distinct form once.
    std::vector<std::string> candidates{codepage::fromUtf8(codepage::Page::Cp1251, password)};
    if (std::any_of(password.begin(), password.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        for (const std::string& bytes : {password, codepage::fromUtf8(codepage::Page::Cp866, password)}) {
            if (std::find(candidates.begin(), candidates.end(), bytes) == candidates.end()) candidates.push_back(bytes);
        }
    }
    return candidates;
}

std::string folderOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    // The folder with its trailing "/", or empty for a bare name.
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

int TLgUnZip::UnZip() {
    refuseWhileBusy();
    CancelRequested = false;
    OpenZip();
    int done = 0;
    {
        // AtExit clears Busy and the cancel request however the pass ends. It does so before
        // CloseZip, which refuses while busy.
        Busy = true;
        AtExit idle([this] {
            Busy = false;
            CancelRequested = false;
        });
        done = UnZipSelected();
    }
    CloseZip();
    return done;
}

int TLgUnZip::UnZipSelected() {
    // Per-pass buffers and decoder, released again by finish.
    input_.resize(zipconst::ReadPieceSize);
    output_.clear();
    output_.reserve(zipconst::WritePieceSize);
    inflater_ = std::make_unique<zip::Inflater>();
    if (!destDir_.empty() && !Files.folderExists(destDir_)) ForceFolders(Files, destDir_);
    const TZipSortMode sortMode = SortMode;
    // For a multi-volume set, the pass runs in directory order, unsorted; finish restores the
    // caller's sort.
    const bool resort = endCentral_.this_disk != 0 && sortMode != ByNone;
    if (resort) SortEntries(ByNone);
    FilesDone = 0;
    // Runs on success and on failure alike. The buffers and per-pass caches go, the sort is
    // restored, and OnUnZipComplete hears the count.
    const auto finish = [&] {
        input_ = {};
        output_ = {};
        inflater_.reset();
        spans_.clear();
        sweptFolders_.clear();
        replacingWritesOut_.clear();
        if (resort) SortEntries(sortMode);
        if (OnUnZipComplete) OnUnZipComplete(*this, FilesDone);
    };
    try {
        TotalBytes = 0;
        TotalBytesDone = 0;
        NumFiles = Count();
        for (int i = 0; i < Count(); ++i) {
            TZipHeaderInfo& entry = *SortedEntries->Entry(i);
            // DoAll selects every entry; otherwise an entry is selected by the first FilesList
            // pattern that matches its full name. A folder entry is taken out of the counts unless
            // RecreateDirs is set. NumFiles and TotalBytes count only what is selected, for the
            // progress reports.
            entry.Selected = DoAll;
            if (entry.filename().empty() && !RecreateDirs) {
                entry.Selected = false;
                --NumFiles;
                continue;
            }
            for (std::size_t p = 0; p < FilesList.size() && !entry.Selected; ++p)
                entry.Selected = IsMatch(FilesList[p], entry.fullName());
            if (entry.Selected) {
                TotalBytes += entry.uncompressed_size;
            } else {
                --NumFiles;
            }
        }

        spans_.clear();
        // Every entry goes in, selected or not, so that the overlap checks see all of them.
        spans_.addEntries(*SortedEntries, MultiMode() != mmNone);

        bool stopNow = false;
        // The handler sees the counts and may stop the pass before any file is extracted.
        if (OnStartUnZipInfo) OnStartUnZipInfo(*this, NumFiles, TotalBytes, stopNow);
        if (NumFiles > 0 && !stopNow) {
            for (int i = 0; i < Count(); ++i) {
                if (!DoAll && !SortedEntries->Entry(i)->Selected) continue;
                // Repeated while UnZipFile asks for it, after a new password is given for a failed
                // entry.
                do {
                    UnZipFile(i);
                } while (Retry);
            }
        }
        // New files are written out once for the whole pass. A failure is raised only when the
        // pass itself succeeded, so an error already in flight is not replaced.
        writeOutNewFiles(true);
    } catch (...) {
        writeOutNewFiles(false);
        finish();
        throw;
    }
    finish();
    return FilesDone;
}

bool TLgUnZip::replacingWritesOut(const std::string& folder) {
    const auto known = replacingWritesOut_.find(folder);
    if (known != replacingWritesOut_.end()) return known->second;
    // The file system is asked once per folder in a pass; finish clears the cache.
    return replacingWritesOut_[folder] = Files.replacingWritesOut(folder);
}

void TLgUnZip::writeOutNewFiles(bool reportFailure) {
    std::string failure;
    // Each new file of the pass is forced out to storage. The first write error is kept and raised
    // only after all files are tried, and the list is emptied either way.
    for (const std::string& name : unwrittenFiles_) {
        std::unique_ptr<ZipFile> file;
        try {
            file = Files.open(name, FileMode::OpenRead);
        } catch (const EStreamError&) {
            continue;  // moved or removed by a handler of the pass
        }
        try {
            file->writeOut();
        } catch (const EWriteError& error) {
            if (failure.empty()) failure = error.what();
        }
    }
    unwrittenFiles_.clear();
    if (reportFailure && !failure.empty()) throw EWriteError(failure);
}

void TLgUnZip::reportSkip(TSkipReason reason, const std::string& name, int index) {
    if (OnSkippingFile) OnSkippingFile(*this, reason, name, index);
    // The entry's size leaves TotalBytes, so that the overall percentage measures only what is
    // extracted.
    SkipEntry();
}

void TLgUnZip::SkipEntry() { TotalBytes -= WorkHeader.uncompressed_size; }

void EntrySpans::addEntries(const TSortedZip& entries, bool onVolumes) {
    for (int i = 0; i < entries.Count(); ++i) {
        const TZipHeaderInfo& entry = *entries.Entry(i);
        const std::int64_t start = entry.relative_offset;
        // Runs from the local header's offset to at least its fixed part plus the compressed data;
        // the name and extra field are not counted. Volumes are told apart only for a set.
        spans_.push_back({onVolumes ? entry.disk_number_start : 0, start, start + zipconst::LocalHeaderSize + entry.compressed_size, 0});
    }
    order();
}

void EntrySpans::addRecord(std::int64_t start, std::int64_t end) {
    spans_.push_back({0, start, end, 0});
    order();
}

void EntrySpans::order() {
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) {
        return a.disk != b.disk ? a.disk < b.disk : a.start < b.start;
    });
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        const bool sameDisk = i > 0 && spans_[i - 1].disk == spans_[i].disk;
        // endSoFar is the farthest end of any span on the same disk, up to and including this one.
        spans_[i].endSoFar = sameDisk ? std::max(spans_[i - 1].endSoFar, spans_[i].minEnd) : spans_[i].minEnd;
    }
}

bool EntrySpans::overlapsAnotherEntry(int disk, std::int64_t start, std::int64_t end) const {
    // Finds the first span at or after the entry's own start. The entry's own span is stepped over
    // once, so a second entry at the same offset still counts. An overlap is a later span that
    // starts before end, or an earlier one whose endSoFar passes start. Example: spans from 0 to
    // 100 and from 50: the second overlaps, since 100 > 50.
    const auto at = std::lower_bound(spans_.begin(), spans_.end(), std::pair(disk, start),
                                     [](const Span& span, const std::pair<int, std::int64_t>& key) {
                                         return span.disk != key.first ? span.disk < key.first : span.start < key.second;
                                     });
    auto next = at;
    if (next != spans_.end() && next->disk == disk && next->start == start) ++next;
    if (next != spans_.end() && next->disk == disk && next->start < end) return true;
    return at != spans_.begin() && std::prev(at)->disk == disk && std::prev(at)->endSoFar > start;
}

void TLgUnZip::readEntryBytes(std::uint8_t* buffer, std::size_t count) {
    std::size_t got = static_cast<std::size_t>(ZipStream->Read(buffer, static_cast<std::int64_t>(count)));
    // Loops until count bytes are read, across as many volumes as they need.
    while (got < count) {
        // The data of a set's entry go on at the start of the next volume.
        if (MultiMode() == mmNone || !OnGetNextDisk || CurrentDisk + 1 >= NumDisks)
            throw EFatalUnzipError(zipstr::PrematureEnd);
        openVolume(CurrentDisk + 2);
        got += static_cast<std::size_t>(ZipStream->Read(buffer + got, static_cast<std::int64_t>(count - got)));
    }
}

std::size_t TLgUnZip::ReadPiece(const std::uint8_t*& data) {
    // WorkHeader.compressed_size counts down the bytes left to read, so 0 ends the decoder's
    // input.
    if (WorkHeader.compressed_size == 0) return 0;
    // Each piece gives the interface a turn and a cancel a chance.
    pumpAndCheckCancel();
    const std::size_t n = std::min<std::size_t>(WorkHeader.compressed_size, zipconst::ReadPieceSize);
    WorkHeader.compressed_size -= static_cast<std::uint32_t>(n);
    readEntryBytes(input_.data(), n);
    // Encrypted bytes are decrypted in place, with the keys set up in decodeEntry.
    if (encrypted_) keys_.decrypt(input_.data(), n);
    data = input_.data();
    return n;
}

void TLgUnZip::PutBytes(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // Fills the buffer to WritePieceSize and flushes it when full; the rest is flushed once
        // decoding ends.
        const std::size_t take = std::min(size, zipconst::WritePieceSize - output_.size());
        output_.insert(output_.end(), data, data + take);
        data += take;
        size -= take;
        if (output_.size() == zipconst::WritePieceSize) FlushOutput();
    }
}

void TLgUnZip::FlushOutput() {
    const std::size_t n = output_.size();
    // Refuses before writing, so the file never exceeds the entry's uncompressed size; decodeEntry
    // catches the exception.
    if (written_ + static_cast<std::int64_t>(n) > WorkHeader.uncompressed_size)
        throw EBiggerThanUncompressed(zipstr::LargerThanUncompressed);
    outFile_->WriteBuffer(output_.data(), static_cast<std::int64_t>(n));
    // The CRC covers only what reached the file.
    crc_ = zipcrypt::UpdateCRC(crc_, output_.data(), n);
    written_ += static_cast<std::int64_t>(n);
    output_.clear();
    if (OnFilePercentDone) OnFilePercentDone(*this, PercentOf(written_, WorkHeader.uncompressed_size));
    TotalBytesDone += static_cast<std::int64_t>(n);
    if (OnTotalPercentDone) OnTotalPercentDone(*this, PercentOf(TotalBytesDone, TotalBytes));
}

void TLgUnZip::UnStore() {
    const std::uint8_t* data = nullptr;
    while (const std::size_t n = ReadPiece(data)) PutBytes(data, n);
}

std::vector<std::string> TLgUnZip::passingPasswords() const {
    // A candidate passes when decrypting the encryption header with it yields the expected check
    // byte. Each is tried on a copy, since decrypting works in place. More than one may pass, as a
    // single byte can match by chance; decoding then tries each in turn.
    const std::uint8_t check = zipcrypt::expectedCheckByte(WorkHeader.general_purpose_bit_flag, WorkHeader.crc32,
                                                           WorkHeader.last_mod_file_date_time);
    std::vector<std::string> passing;
    for (const std::string& candidate : passwordCandidates(Password)) {
        std::uint8_t header[zipconst::EncryptionHeaderSize];
        std::copy(std::begin(encryptionHeader_), std::end(encryptionHeader_), header);
        zipcrypt::TZipKeys keys;
        if (zipcrypt::DecryptHeader(keys, candidate, header) == check) passing.push_back(candidate);
    }
    return passing;
}

bool TLgUnZip::mayOverwrite(int index, std::string& fName) {
    switch (OverwriteMode) {
    case Always: return true;
    case Never: return false;
    case Prompt:
        if (OnPromptForOverwrite) {
            bool overWriteIt = false;
            OnPromptForOverwrite(*this, overWriteIt, index, fName);
            return overWriteIt;
        }
        return Ui.messageBox(std::string(zipstr::ReplaceExisting) + EntryFilename(index) + "?", zipstr::FileExistsAlert,
                             MsgButtons::YesNo) == MsgResult::Yes;
    case ifNewer:
    case ifOlder: {
        // An entry with no usable date counts as 0.
        const dostime::DateValue entryDate = WorkHeader.dateTime().value_or(0);
        const dostime::DateValue fileDate = FileDateTime(Files, fName);
        return OverwriteMode == ifNewer ? entryDate > fileDate : entryDate < fileDate;
    }
    }
    return false;
}

bool TLgUnZip::makeFolders(const std::string& destination, const std::string& fName) {
    const std::string folder = folderOf(fName);
    // A name that the OnStartUnZip handler put elsewhere is the caller's own choice.
    if (folder.compare(0, destination.size(), destination) != 0) return ForceFolders(Files, folder);
    // Below the destination, each missing folder is made in turn. Anything else standing in the
    // way refuses, with errno set for the caller's message. Example: destination "/d/" and
    // "/d/a/b/f" make "/d/a", then "/d/a/b".
    std::string path = destination;
    std::size_t start = destination.size();
    while (start < folder.size()) {
        // folder ends in "/", so find always finds one.
        const std::size_t end = folder.find('/', start);
        path += folder.substr(start, end - start);
        start = end + 1;
        const PathKind kind = Files.pathKind(path);
        if (kind == PathKind::Missing) {
            if (!Files.createFolder(path)) return false;
        } else if (kind != PathKind::Folder) {
            errno = ENOTDIR;
            return false;  // a link or a file where a folder belongs
        }
        path += '/';
    }
    return true;
}

bool TLgUnZip::decodeEntry(const std::string& file, const DataPlace& place, const std::string& password) {
    // CurrentDisk and place.disk count from zero, openVolume from one.
    if (CurrentDisk != place.disk) openVolume(place.disk + 1);
    ZipStream->SetPosition(place.position);
    // Reset for every password tried, since ReadPiece counts it down.
    WorkHeader.compressed_size = place.size;
    encrypted_ = WorkHeader.encrypted();
    if (encrypted_) {
        std::uint8_t header[zipconst::EncryptionHeaderSize];
        std::copy(std::begin(encryptionHeader_), std::end(encryptionHeader_), header);
        // The keys are set from a copy of the header, so every password starts from the same
        // bytes.
        zipcrypt::DecryptHeader(keys_, password, header);
    }
    crc_ = zipcrypt::CrcInit;
    written_ = 0;
    output_.clear();
    outFile_ = std::make_unique<TLFNFileStream>(Files, file, FileMode::OpenReadWrite);
    bool decoded = true;
    try {
        EntryIo io(*this);
        const std::uint16_t method = WorkHeader.compression_method;
        if (method == zipconst::MethodStored) {
            UnStore();
        } else if (method == zipconst::MethodDeflated) {
            decoded = inflater_->inflate(io, io) == zip::InflateResult::Ok;
        } else {
            decoded = zip::decodeOldMethod(io, io, method, WorkHeader.general_purpose_bit_flag, place.size,
                                           WorkHeader.uncompressed_size) == zip::OldMethodResult::Ok;
        }
        // Only a clean decode flushes its last piece; the size and CRC checks in UnZipFile judge
        // the rest.
        if (decoded) FlushOutput();
    } catch (const EBiggerThanUncompressed&) {
        // The output stops at the announced size; the checks that follow decide.
    }
    outFile_->Flush();
    outFile_->Handle().startWriteOut();
    outFile_.reset();
    return decoded;
}

void TLgUnZip::UnZipFile(int index) {
    Retry = false;
    WorkHeader.Assign(*SortedEntries->Entry(index));
    // The destination always ends in "/".
    const std::string destination =
        destDir_.empty() ? Files.currentFolder() : destDir_.back() == '/' ? destDir_ : destDir_ + '/';
    std::string fName = destination + entryFolderBelowDestination(WorkHeader.directory(), rootDir_, RecreateDirs);
    bool skip = false;
    if (WorkHeader.filename().empty()) {
        // A folder entry writes nothing; with RecreateDirs set, the handler learns the folder.
        if (RecreateDirs && OnStartUnZip) OnStartUnZip(*this, index, fName, skip);
        return;
    }
    if (WorkHeader.sizesUnknown) {
        // There is nothing to check its bytes against.
        if (OnBadCRC) OnBadCRC(*this, 0, WorkHeader.crc32, index);
        // OnBadCRC is given 0 for the CRC, which could not be taken.
        SkipEntry();
        return;
    }
    const std::string storedName = WorkHeader.fullName();
    // ".", "..", or a name holding a NUL cannot become a file and is skipped as a create error.
    if (WorkHeader.filename() == "." || WorkHeader.filename() == ".." || storedName.find('\0') != std::string::npos) {
        reportSkip(srCreateError, storedName, index);
        return;
    }

    if (MultiMode() != mmNone && WorkHeader.disk_number_start != CurrentDisk) openVolume(WorkHeader.disk_number_start + 1);
    ZipStream->SetPosition(WorkHeader.relative_offset);
    std::uint8_t local[zipconst::LocalHeaderSize];
    const bool haveLocal = ZipStream->Read(local, sizeof local) == static_cast<std::int64_t>(sizeof local) &&
                           zipconst::readU32(local) == zipconst::LocalHeaderSig;
    // The data start comes from the local header's own name and extra lengths, which may differ
    // from the central header's.
    const std::int64_t dataStart = std::int64_t{WorkHeader.relative_offset} + zipconst::LocalHeaderSize +
                                   zipconst::readU16(local + zipconst::LocalNameLength) +
                                   zipconst::readU16(local + zipconst::LocalExtraLength);
    const bool encrypted = WorkHeader.encrypted();
    // With no local header at the offset, or with data reaching into another entry's, the entry is
    // skipped.
    if (!haveLocal || spans_.overlapsAnotherEntry(MultiMode() == mmNone ? 0 : WorkHeader.disk_number_start,
                                                  WorkHeader.relative_offset, dataStart + WorkHeader.compressed_size)) {
        reportSkip(srFileOpenError, storedName, index);
        return;
    }
    // Too short to hold the encryption header at all.
    if (encrypted && WorkHeader.compressed_size < zipconst::EncryptionHeaderSize) {
        reportSkip(srBadPassword, storedName, index);
        return;
    }

    fName += WorkHeader.filename();
    // The handler may change the name or skip the entry.
    if (OnStartUnZip) OnStartUnZip(*this, index, fName, skip);
    if (skip) return;
    // Said before a password is tried or a file replaced: a method this reader lacks (such as
    // AES encryption) would otherwise fail the password check and call a right password wrong.
    const std::uint16_t method = WorkHeader.compression_method;
    if (method != zipconst::MethodStored && method != zipconst::MethodDeflated && !zip::isOldMethod(method)) {
        Ui.messageBox(std::string(zipstr::UnknownMethod) + ": " + storedName, zipstr::ZipError, MsgButtons::Ok);
        SkipEntry();
        return;
    }
    if (!makeFolders(destination, fName)) {
        CreateErrorReason = std::strerror(errno);
        reportSkip(srCreateError, fName, index);
        return;
    }

    ZipStream->SetPosition(dataStart);
    // A plain entry gets one empty password. An encrypted one reads its encryption header and asks
    // OnBadPassword until some candidate passes the check byte, and is skipped when the password
    // comes back unchanged.
    std::vector<std::string> passwords{std::string()};
    if (encrypted) {
        readEntryBytes(encryptionHeader_, sizeof encryptionHeader_);
        while ((passwords = passingPasswords()).empty()) {
            std::string newPassword = Password;
            if (OnBadPassword) OnBadPassword(*this, index, newPassword);
            if (newPassword == Password) {
                reportSkip(srBadPassword, storedName, index);
                return;
            }
            Password = newPassword;
        }
    }
    // The data proper, after the encryption header.
    const DataPlace place{CurrentDisk, ZipStream->Position(),
                          WorkHeader.compressed_size - (encrypted ? zipconst::EncryptionHeaderSize : 0u)};

    PathKind kind = Files.pathKind(fName);
    if (kind == PathKind::File && !mayOverwrite(index, fName)) {
        reportSkip(srNoOverwrite, fName, index);
        return;
    }
    // Looked at again after mayOverwrite, which may have run a handler or asked the user.
    kind = Files.pathKind(fName);
    const bool readOnly = kind == PathKind::File && (Files.attributes(fName).value_or(0) & zipconst::AttrReadOnly);
    if ((kind != PathKind::Missing && kind != PathKind::File) || (readOnly && !ReplaceReadOnly)) {
        // The error text is EISDIR for a folder, EACCES for a read-only file, and EEXIST for
        // anything else in the way.
        CreateErrorReason = std::strerror(kind == PathKind::Folder ? EISDIR : kind == PathKind::File ? EACCES : EEXIST);
        reportSkip(srCreateError, fName, index);
        return;
    }
    // A fresh temporary file for each password tried: one emptied again would be written
    // out by the file system when closed, which makes extracting many files slow. What an
    // extraction that was killed left in the folder goes first.
    if (sweptFolders_.insert(folderOf(fName)).second) Files.removeOrphanedTempFiles(folderOf(fName));
    std::string temporary;
    bool good = false;
    for (const std::string& password : passwords) {
        if (!temporary.empty()) Files.removeFile(temporary);
        temporary = Files.createTempFile(folderOf(fName));
        if (temporary.empty()) {
            CreateErrorReason = std::strerror(errno);
            reportSkip(srCreateError, fName, index);
            return;
        }
        bool decoded = false;
        try {
            decoded = decodeEntry(temporary, place, password);
        } catch (const EStreamError& error) {
            outFile_.reset();
            Files.removeFile(temporary);
            // Named as the user knows the file, not by its temporary name.
            std::string text = error.what();
            // The temporary's name in the message is replaced by the file's name, and a write
            // error keeps its type.
            if (const std::size_t at = text.find(temporary); at != std::string::npos) text.replace(at, temporary.size(), fName);
            if (dynamic_cast<const EWriteError*>(&error)) throw EWriteError(text);
            throw;
        } catch (...) {
            outFile_.reset();
            Files.removeFile(temporary);
            throw;
        }
        // A try counts only when the decoder ended cleanly and both the written size and the CRC
        // match the header.
        good = decoded && written_ == WorkHeader.uncompressed_size && ~crc_ == WorkHeader.crc32;
        if (good) break;
    }
    // Private while it is written; in place it is as any new file, dated and marked before it
    // has the name.
    if (good) {
        Files.setNewFilePermissions(temporary);
        Files.setFileDosDateTime(temporary, FixDosDateTime(WorkHeader.last_mod_file_date_time));
        if (RetainAttributes) Files.setAttributes(temporary, WorkHeader.external_file_attributes);
    }
    // A file replaced is either the old one or the whole new one after a power cut: renamed over
    // where the file system writes the new one out before the rename, else written out first.
    // A new file is written out with the others before the pass returns, one wait for all of
    // them instead of one each: a power cut in the middle of the pass may leave a new file
    // empty, never a file that was there, and once the pass has returned every file is whole.
    const bool replacing = good && Files.pathKind(fName) == PathKind::File;
    if (replacing && !replacingWritesOut(folderOf(fName))) {
        try {
            Files.open(temporary, FileMode::OpenRead)->writeOut();
        } catch (...) {
            Files.removeFile(temporary);
            throw;
        }
    }
    if (good && Files.replaceFile(temporary, fName)) {
        // Only new files wait for the pass's write-out; a replaced file was covered before the
        // rename.
        if (!replacing) unwrittenFiles_.push_back(fName);
        if (OnEndUnZip) OnEndUnZip(*this, index, fName);
        ++FilesDone;
        return;
    }
    // errno is taken before removeFile can change it.
    if (good) CreateErrorReason = std::strerror(errno);
    Files.removeFile(temporary);
    if (good) {
        reportSkip(srCreateError, fName, index);
    } else if (encrypted) {
        std::string newPassword = Password;
        if (OnBadPassword) OnBadPassword(*this, index, newPassword);
        if (newPassword != Password) {
            Password = newPassword;
            Retry = true;
        } else if (OnSkippingFile) {
            OnSkippingFile(*this, srBadPassword, storedName, index);
        }
    } else if (OnBadCRC) {
        // A plain entry that failed its checks is reported with the CRC computed and the one
        // expected.
        OnBadCRC(*this, ~crc_, WorkHeader.crc32, index);
    }
}
