/*
 * Implements the buffered file stream, the wildcard folder walk and the file, date and name
 * helpers declared with them. TLFNFileStream owns its ZipFile and lends it to the TS_BufferStream
 * base; each operation that goes to the file directly flushes the buffer or steps around it first.
 * TDirSearch keeps a stack of TSearchData, one per open folder with its listing and cursor.
 * NextFile advances the top cursor, pushes a level to enter a folder and pops a finished one.
 * While the depth is below the number of folder patterns, it enters only the folders that match
 * the pattern of that depth.
 */
#include "zip/ZipLib.h"

#include "codepages/CodePages.h"
#include "zip/ZipConst.h"
#include "zip/ZipMatch.h"

#include <cmath>
#include <ctime>

TLFNFileStream::TLFNFileStream(ZipFileSystem& files, const std::string& name, FileMode mode)
    : TLFNFileStream(files.open(name, mode)) {}

// Base classes are built before members, so file_ does not exist yet when the base is built; the
// base gets no stream, and Strm is pointed at the file once file_ owns it.
TLFNFileStream::TLFNFileStream(std::unique_ptr<ZipFile> file)
    : TS_BufferStream(nullptr, FileBufSize), file_(std::move(file)) {
    Strm = file_.get();
}

TLFNFileStream::~TLFNFileStream() {
    // Only a writing stream can hold bytes the file does not have yet.
    if (Mode() != bmWriting) return;
    // An exception leaving a destructor would end the program, so a failed final write is
    // swallowed here.
    try {
        FlushBuffer();
    } catch (const std::exception&) {
        // Writers call Flush() to hear about a failure; nothing can report from here.
    }
}

void TLFNFileStream::Truncate(std::int64_t size) {
    // Pending buffered writes go out first; written after the cut, they would land past the new
    // end and lengthen the file again.
    Flush();
    file_->truncate(size);
    SetPosition(size);
}

void TLFNFileStream::CopyFrom(TLFNFileStream& source, std::int64_t offset, std::int64_t count) {
    // This is where the stream will stand after the copy, taken before releaseUnderlying;
    // underlyingAt resumes the stream there.
    const std::int64_t end = Position() + count;
    releaseUnderlying();
    file_->copyFrom(*source.file_, offset, count);
    underlyingAt(end);
}

std::int64_t TLFNFileStream::ReadAt(std::int64_t offset, void* buffer, std::int64_t count) {
    // Pending writes of this stream reach the file first, so the direct read sees them.
    Flush();
    return file_->readAt(offset, buffer, count);
}

TSearchData::TSearchData(ZipFileSystem& files, std::string folder) : Path(std::move(folder)) {
    // A trailing "/" lets entry names be appended directly; an empty folder stays empty.
    if (!Path.empty() && Path.back() != '/') Path += '/';
    entries = files.list(Path);
}

TDirSearch::TDirSearch(ZipFileSystem& files, std::string startFolder, std::string fileMask, bool recurse)
    : files_(files), fileMask_(std::move(fileMask)), recurse_(recurse) {
    if (!startFolder.empty() && startFolder.back() != '/') startFolder += '/';
    if (HasWildcards(startFolder)) {
        const std::size_t firstWild = startFolder.find_first_of("*?<>|");
        const std::size_t cut = startFolder.rfind('/', firstWild);
        const std::size_t fixedEnd = cut == std::string::npos ? 0 : cut + 1;
        std::string rest = startFolder.substr(fixedEnd);
        startFolder.resize(fixedEnd);
        for (std::size_t from = 0; from < rest.size();) {
            const std::size_t slash = rest.find('/', from);
            folderPatterns_.push_back(rest.substr(from, slash - from));
            from = slash + 1;
        }
        // 0 rather than -1 marks that folder patterns are in use; the index rises by one for each
        // pattern level entered.
        folderPatternIndex_ = 0;
    }
    levels_.emplace_back(files_, startFolder);
}

std::string TDirSearch::NextFile(std::uint64_t& size) {
    FolderEntry found;
    std::string name = NextFile(found);
    size = found.size;
    return name;
}

std::string TDirSearch::NextFile(FolderEntry& found) {
    const int patternCount = static_cast<int>(folderPatterns_.size());
    while (!levels_.empty()) {
        TSearchData& level = levels_.back();
        const int depth = static_cast<int>(levels_.size()) - 1;
        // A finished level is dropped; if it was entered from a pattern level (its parent's depth
        // is below the pattern count), the pattern index steps back, undoing the rise made when it
        // was pushed.
        if (!level.HasEntry()) {
            levels_.pop_back();
            if (levels_.empty()) break;
            if (depth - 1 < patternCount) --folderPatternIndex_;
            // Entering a folder leaves the parent's cursor on it, so the cursor moves on only now.
            levels_.back().Next();
            continue;
        }
        const FolderEntry& entry = level.Entry();
        // A link to a folder is not entered: one to "." or ".." would walk the same files again
        // and again.
        const bool enterable = entry.directory && !entry.link && entry.name[0] != '.' && depth + 1 < MaxLevels;
        // At pattern levels the index equals the depth; files there are never returned, and only
        // the folders that match that level's pattern are entered.
        if (depth < patternCount) {
            if (enterable && IsMatch(folderPatterns_[folderPatternIndex_], entry.name)) {
                ++folderPatternIndex_;
                levels_.emplace_back(files_, level.Path + entry.name);
            } else {
                level.Next();
            }
            continue;
        }
        // Below the pattern levels a folder is entered only with recurse set; otherwise it is
        // passed over.
        if (entry.directory) {
            if (recurse_ && enterable) {
                levels_.emplace_back(files_, level.Path + entry.name);
            } else {
                level.Next();
            }
            continue;
        }
        // A name without an extension gets a "." for the test, so that "*.*" takes it.
        const bool hasExtension = entry.name.find('.') != std::string::npos;
        if (IsMatch(fileMask_, hasExtension ? entry.name : entry.name + ".")) {
            found = entry;
            std::string name = level.Path + entry.name;
            level.Next();
            return name;
        }
        level.Next();
    }
    // levels_ is empty now, so later calls come straight back here.
    found = FolderEntry{};
    return {};
}

int PercentOf(std::int64_t part, std::int64_t total) {
    if (total < 1) return 0;
    // std::nearbyint under the default rounding mode takes halves to even: 1 of 8 is 12.5 and
    // gives 12, 3 of 8 is 37.5 and gives 38, and 3 of 2 is 150 and is cut to 100.
    const double percent = std::nearbyint(static_cast<double>(part) * 100.0 / static_cast<double>(total));
    return percent > 100 ? 100 : static_cast<int>(percent);
}

bool HasWildcards(const std::string& text) { return text.find_first_of("*?<>|") != std::string::npos; }

std::uint32_t FixDosDateTime(std::uint32_t value) {
    dostime::Fields f = dostime::decode(value);
    bool changed = false;
    // Each field is pulled to its nearest bound, for example month 13 to 12 and day 0 to 1; the
    // value is encoded again only when a field moved.
    const auto cap = [&changed](int& field, int low, int high) {
        if (field > high) field = high, changed = true;
        if (field < low) field = low, changed = true;
    };
    cap(f.hour, 0, 23);
    cap(f.minute, 0, 59);
    cap(f.second, 0, 59);
    cap(f.year, 1980, 2099);
    cap(f.month, 1, 12);
    cap(f.day, 1, 31);
    return changed ? dostime::encode(f) : value;
}

dostime::DateValue FileDateTime(ZipFileSystem& files, const std::string& name) {
    // A missing time, or one that gives no date even after repair, is replaced by the current
    // time; the result is 0 only if that fails too.
    if (const auto value = files.fileDosDateTime(name)) {
        if (const auto date = dostime::toDateValue(FixDosDateTime(*value))) return *date;
    }
    return dostime::toDateValue(dostime::fromTime(std::time(nullptr))).value_or(0);
}

bool ForceFolders(ZipFileSystem& files, const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty() || files.folderExists(path)) return true;
    const std::size_t slash = path.rfind('/');
    // Parents are made first, by recursion: "a/b/c" makes "a", then "a/b", then "a/b/c". slash > 0
    // keeps "/a" from recursing into an empty path.
    if (slash != std::string::npos && slash > 0 && !ForceFolders(files, path.substr(0, slash))) return false;
    // A failed create still counts as success when the folder exists afterwards.
    return files.createFolder(path) || files.folderExists(path);
}

void CopyFileContents(ZipFileSystem& files, ZipUi& ui, const std::string& source, const std::string& destination) {
    std::int64_t copied = 0;
    {
        TLFNFileStream in(files, source, FileMode::OpenRead);
        TLFNFileStream out(files, destination, FileMode::Create);
        std::vector<std::uint8_t> piece(TS_BufferStream::DefaultBufSize);
        for (;;) {
            const std::int64_t got = in.Read(piece.data(), static_cast<std::int64_t>(piece.size()));
            // A read of 0 or less ends the copy.
            if (got <= 0) break;
            out.WriteBuffer(piece.data(), got);
            copied += got;
        }
        // Flushing here lets a write failure raise to the caller; the destructor would swallow it.
        out.Flush();
    }
    // An empty source file also moves no bytes, so it shows the message too.
    if (copied == 0) {
        ui.messageBox(std::string(zipstr::CouldNotCopyFrom) + source + " -> " + destination, zipstr::ErrorCaption,
                      MsgButtons::Ok);
    }
}

bool SetVolumeLabelOf(ZipFileSystem& files, const std::string& root, const std::string& label) {
    files.setVolumeLabel(root, {});
    return files.setVolumeLabel(root, label);
}

std::string GetVolumeLabelOf(ZipFileSystem& files, const std::string& root) {
    // substr counts bytes; a shorter label comes back whole.
    return files.volumeLabel(root).substr(0, 11);
}

std::string OemRoundTrip(const std::string& name) {
    return codepage::toUtf8(codepage::Page::Cp866, codepage::fromUtf8(codepage::Page::Cp866, name));
}
