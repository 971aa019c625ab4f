#include "zip/LgUnZip.h"

#include "zip/ZipErrors.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

bool hasDriveLetter(const std::string& name) {
    return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

std::string upperAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string threeDigits(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

std::string folderOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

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
    OnGetNextDisk = [this](TLgUnZip& sender, int nextDisk, std::string& fName) {
        DefaultGetNextDisk(sender, nextDisk, fName);
    };
}

TLgUnZip::~TLgUnZip() { ClearZip(); }

void TLgUnZip::dropEntries() {
    sortedView_.reset();
    SortedEntries = nullptr;
    EntryList.reset();
}

void TLgUnZip::SetZipName(const std::string& name) {
    // Names are compared as the file system does: on Linux "A.zip" and "a.zip" are two files.
    if (name == zipName_) return;
    std::string chosen = name;
    if (!name.empty() && name.back() == '?') {
        const std::string folder = folderOf(name.substr(0, name.size() - 1));
        const auto file = Ui.chooseFile(zipstr::OpenZipTitle, zipstr::OpenZipFilter,
                                        !folder.empty() && Files.folderExists(folder) ? folder : "/");
        if (!file) throw EUserCanceled(zipstr::CanceledZipName);
        chosen = *file;
    }
    zipName_ = chosen;
    dropEntries();
    ZipFileDate = 0;
    endCentral_.Clear();
    ZipStream.reset();
    localScanDone_ = false;
}

void TLgUnZip::SetDestDir(const std::string& folder) {
    std::string chosen = folder;
    if (folder == "?") {
        const auto picked = Ui.chooseFolder(!destDir_.empty() && Files.folderExists(destDir_) ? destDir_
                                                                                             : Files.currentFolder());
        if (!picked) throw EUserCanceled(zipstr::CanceledDestDir);
        chosen = *picked;
    }
    if (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
    destDir_ = chosen;
}

void TLgUnZip::SetRootDir(const std::string& folder) {
    rootDir_ = folder;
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

dostime::DateValue TLgUnZip::DateTime(int index) const { return Entry(index).dateTime().value_or(0); }

std::string TLgUnZip::FileComment(int index) {
    checkIndex(index);
    {
        const TZipHeaderInfo& entry = *SortedEntries->Entry(index);
        if (entry.file_comment_length == 0) return {};
        if (entry.filecomment()) return *entry.filecomment();
    }
    OpenZip();
    AtExit close([this] { CloseZip(); });
    checkIndex(index);  // the directory may have been read again
    TZipHeaderInfo& entry = *SortedEntries->Entry(index);
    if (entry.file_comment_length == 0) return {};
    // The header was whole when the directory was read; one that is not now is a changed file.
    TZipHeaderInfo header;
    TStream* stream = ZipStream.get();
    stream->SetPosition(entry.central_offset);
    if (!header.ReadCentralHeader(stream, {}, true)) throw EBadZipFile(zipstr::NotValidZip);
    const std::string comment = header.filecomment().value_or("");
    const bool changed = endCentral_.CommentsChanged;
    entry.setFileComment(comment);
    endCentral_.CommentsChanged = changed;
    return comment;
}

void TLgUnZip::SetFileComment(int index, const std::string& text) {
    checkIndex(index);
    TZipHeaderInfo& entry = *SortedEntries->Entry(index);
    const auto& held = entry.filecomment();
    if ((held && *held == text) || (!held && text.empty())) return;
    entry.setFileComment(text);
    endCentral_.CommentsChanged = true;
}

std::string TLgUnZip::ZipComment() {
    if (endCentral_.zip_comment_length == 0) return {};
    if (endCentral_.zip_comment()) return *endCentral_.zip_comment();
    OpenZip();
    AtExit close([this] { CloseZip(); });
    if (endCentral_.zip_comment_length == 0) return {};
    const std::string comment = readZipComment();
    const bool changed = endCentral_.CommentsChanged;
    endCentral_.setZipComment(comment);
    endCentral_.CommentsChanged = changed;
    return comment;
}

std::string TLgUnZip::readZipComment() {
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

void TLgUnZip::OpenZip() {
    if (!ZipStream) ZipStream = std::make_unique<TLFNFileStream>(Files, zipName_, FileMode::OpenRead);
    if (!EntryList || ZipStream->Handle().stamp() != ZipFileDate) ReadZip();
}

void TLgUnZip::CloseZip() {
    if (!KeepZipOpen) ZipStream.reset();
}

void TLgUnZip::ClearZip() {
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
    return hasDriveLetter(zipName_) && Files.driveType(upperAscii(zipName_.substr(0, 3))) == DriveType::Removable;
}

void TLgUnZip::ReadZip() {
    if (!ZipStream) ZipStream = std::make_unique<TLFNFileStream>(Files, zipName_, FileMode::OpenRead);
    ZipFileDate = ZipStream->Handle().stamp();
    dropEntries();
    localScanDone_ = false;
    try {
        const bool endFound = endCentral_.FindAndReadEndCentral(*ZipStream);
        if (endFound) {
            CurrentDisk = endCentral_.this_disk;
            SetMultiMode(endCentral_.this_disk == 0 ? mmNone : isSpannedDrive() ? mmSpan : mmBlocks);
            if (endCentral_.num_entries > 0) {
                if (MultiMode() != mmNone && endCentral_.start_central_disk != CurrentDisk)
                    GetNextDisk(endCentral_.start_central_disk + 1);
                ZipStream->SetPosition(endCentral_.offset_central);
                std::uint8_t signature[4] = {};
                const bool central = ZipStream->Read(signature, 4) == 4 &&
                                     zipconst::get32(signature) == zipconst::CentralHeaderSig;
                if (central) {
                    ZipStream->Seek(-4, soFromCurrent);
                } else {
                    scanOrFail();
                }
            }
        } else {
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

void TLgUnZip::scanOrFail() {
    Ui.setBusyCursor(true);
    AtExit normalCursor([this] { Ui.setBusyCursor(false); });
    if (!scanLocalHeaders()) {
        ClearZip();
        throw EBadZipFile(zipstr::NotValidZip);
    }
}

bool TLgUnZip::readDirectory(std::int64_t directoryEnd) {
    if (!EntryList || EntryList->Count() == 0) {
        EntryList = std::make_unique<TSortedZip>(TSortedObjectList::dupError, true);
        SortedEntries = EntryList.get();
    }
    const bool multi = MultiMode() != mmNone && !localScanDone_;
    const TZipHeaderInfo::NextVolume nextVolume = [this]() -> TStream& { return GetNextDisk(CurrentDisk + 2); };
    TStream* stream = ZipStream.get();
    for (int i = 0; i < endCentral_.num_entries; ++i) {
        auto entry = std::make_unique<TZipHeaderInfo>();
        const bool whole = entry->ReadCentralHeader(stream, multi ? nextVolume : TZipHeaderInfo::NextVolume{}, multi) &&
                           (CurrentDisk != endCentral_.this_disk || stream->Position() <= directoryEnd);
        // A header that is missing, cut short or runs into the end record: the directory is
        // damaged, unless it is already the leftover after a scan of the local headers.
        if (!whole) {
            if (!localScanDone_) return false;
            break;
        }
        if (localScanDone_) {
            int index = 0;
            if (EntryList->Find(entry.get(), index)) {
                TZipHeaderInfo& listed = *EntryList->Entry(index);
                const std::uint32_t scannedOffset = listed.relative_offset;
                listed.Assign(*entry);
                listed.relative_offset = scannedOffset;
            }
        } else {
            EntryList->Add(entry.get());
            entry.release();
        }
    }
    if (multi && endCentral_.hasComment()) {
        if (CurrentDisk != endCentral_.this_disk) GetNextDisk(endCentral_.this_disk + 1);
        endCentral_.setZipComment(readZipComment());
    }
    NumDisks = endCentral_.this_disk + 1;
    SortEntries(SortMode);
    return true;
}

bool TLgUnZip::scanLocalHeaders() {
    localScanDone_ = true;
    dropEntries();
    const std::size_t dot = zipName_.rfind('.');
    const bool selfExtracting = dot != std::string::npos && upperAscii(zipName_.substr(dot)) == ".EXE";
    ZipStream->SetPosition(selfExtracting ? zipconst::SfxStubSize : 0);

    int matched = 0;
    int sincePump = 0;
    std::uint8_t byte = 0;
    while (matched < 4) {
        if (ZipStream->Read(&byte, 1) != 1) return false;
        if (byte == zipconst::signatureByte(zipconst::LocalHeaderSig, matched)) {
            ++matched;
        } else {
            matched = byte == zipconst::signatureByte(zipconst::LocalHeaderSig, 0) ? 1 : 0;
            if (matched == 0 && ++sincePump >= zipconst::ScanPumpInterval) {
                sincePump = 0;
                pumpAndCheckCancel();
            }
        }
    }
    ZipStream->Seek(-4, soFromCurrent);

    EntryList = std::make_unique<TSortedZip>(TSortedObjectList::dupError, true);
    SortedEntries = EntryList.get();
    while (EntryList->Count() < TObjectList::MaxListSize) {
        auto entry = std::make_unique<TZipHeaderInfo>();
        if (!entry->ReadLocalHeader(*ZipStream)) break;
        std::int64_t skip = static_cast<std::int64_t>(entry->compressed_size) + entry->extra_field_length;
        if (entry->hasDataDescriptor()) skip += zipconst::DataDescriptorSize;
        EntryList->Add(entry.get());
        entry.release();
        ZipStream->Seek(skip, soFromCurrent);
    }
    endCentral_.this_disk = 0;
    endCentral_.offset_central = static_cast<std::uint32_t>(ZipStream->Position());
    endCentral_.num_entries = static_cast<std::uint16_t>(EntryList->Count());
    CurrentDisk = 0;
    NumDisks = 1;
    SetMultiMode(mmNone);
    return true;
}

void TLgUnZip::pumpAndCheckCancel() {
    if (!DoProcessMessages) return;
    Ui.pumpMessages();
    if (CancelRequested) {
        CancelRequested = false;
        throw EUserCanceled(zipstr::UserAborted);
    }
}

void TLgUnZip::SortEntries(TZipSortMode mode) {
    sortedView_.reset();
    SortedEntries = EntryList.get();
    if (mode != ByNone && EntryList) {
        sortedView_ = std::make_unique<TSortedZip>(TSortedObjectList::dupAccept, false);
        sortedView_->SortMode = mode;
        for (int i = 0; i < EntryList->Count(); ++i) sortedView_->Add(EntryList->Get(i));
        SortedEntries = sortedView_.get();
    }
    SortMode = mode;
}

bool TLgUnZip::diskLabelPasses(int nextDisk) {
    if (MultiMode() != mmSpan) return true;
    const std::string label = GetVolumeLabelOf(Files, upperAscii(zipName_.substr(0, 3)));
    return label.size() >= 3 && label.substr(label.size() - 3) == threeDigits(nextDisk);
}

TStream& TLgUnZip::GetNextDisk(int nextDisk) {
    ZipStream.reset();
    std::string name = zipName_;
    for (;;) {
        if (OnGetNextDisk) {
            OnGetNextDisk(*this, nextDisk, name);
        } else {
            DefaultGetNextDisk(*this, nextDisk, name);
        }
        if (CheckDiskLabels() && !name.empty() && !diskLabelPasses(nextDisk)) continue;
        if (name.empty()) throw EUserCanceled(zipstr::CanceledNewDisk);
        if (Files.fileExists(name)) break;
        // A numbered volume file that is missing will not appear by asking again.
        if (MultiMode() != mmSpan) throw EUserCanceled(zipstr::CanceledNewDisk);
    }
    ZipStream = std::make_unique<TLFNFileStream>(Files, name, FileMode::OpenRead);
    CurrentDisk = nextDisk - 1;
    ZipFileDate = ZipStream->Handle().stamp();
    zipName_ = name;
    return *ZipStream;
}

void TLgUnZip::DefaultGetNextDisk(TLgUnZip&, int nextDisk, std::string& fName) {
    if (MultiMode() == mmSpan) {
        Ui.setBusyCursor(false);
        const MsgResult answer = Ui.messageBox(
            std::string(zipstr::InsertDisk) + std::to_string(nextDisk) + zipstr::OfMultiDiskSet, "", MsgButtons::OkCancel);
        if (answer == MsgResult::Cancel) fName.clear();
        Ui.setBusyCursor(true);
        return;
    }
    const std::size_t slash = fName.rfind('/');
    const std::size_t dot = fName.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) fName.resize(dot);
    fName += '.';
    fName += threeDigits(nextDisk);
}
