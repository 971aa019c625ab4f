#pragma once
// The file-backed buffered stream, the folder walk that expands wildcard file names, and
// the small file, date and name helpers of the ZIP reader and writer.

#include "codepages/DosDateTime.h"
#include "zip/ZipPlatform.h"
#include "zip/ZipSStrm.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A buffered stream over a file it opens and owns.
class TLFNFileStream : public TS_BufferStream {
public:
    // Archives are copied and directories read through this buffer: a system call costs more
    // than moving its bytes, so few large ones beat many small ones.
    static constexpr int FileBufSize = 256 * 1024;

    // Raises EFOpenError / EFCreateError when the file cannot be had.
    TLFNFileStream(ZipFileSystem& files, const std::string& name, FileMode mode);
    // Over a file opened already.
    explicit TLFNFileStream(std::unique_ptr<ZipFile> file);
    ~TLFNFileStream() override;

    ZipFile& Handle() { return *file_; }
    // Writes what is pending, cuts the file to `size` bytes and stands at its end.
    void Truncate(std::int64_t size);
    // Writes `count` bytes of `source`, read from `offset` on, at this stream's position without
    // moving them through either buffer; `source` keeps its position and its buffered bytes.
    void CopyFrom(TLFNFileStream& source, std::int64_t offset, std::int64_t count);
    // Reads up to `count` bytes from `offset` on straight from the file, fewer only at its end:
    // a few bytes here and there cost no fill of the buffer. The position and the buffered
    // bytes stay.
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count);

private:
    std::unique_ptr<ZipFile> file_;
};

// One folder level of a walk: the folder's listing and the entry the walk stands at.
struct TSearchData {
    TSearchData(ZipFileSystem& files, std::string folder);

    bool HasEntry() const { return index < entries.size(); }
    const FolderEntry& Entry() const { return entries[index]; }
    void Next() { ++index; }

    std::string Path;  // ends with "/"; empty for the current folder
    std::vector<FolderEntry> entries;
    std::size_t index = 0;
};

// Walks a start folder (empty: the current folder) for files matching a mask, optionally into
// subfolders but not into links to folders, depth first in the order of the folder listings.
// Wildcards in the start folder select the folders of each level below the fixed part
// ("docs/*/" searches every direct subfolder of docs).
class TDirSearch {
public:
    static constexpr int MaxLevels = 21;

    TDirSearch(ZipFileSystem& files, std::string startFolder, std::string fileMask, bool recurse);

    // The full name of the next matching file and its size; empty when the walk is over.
    std::string NextFile(std::uint64_t& size);
    // The same with the file's whole folder entry; an empty entry when the walk is over.
    std::string NextFile(FolderEntry& found);

private:
    ZipFileSystem& files_;
    std::vector<TSearchData> levels_;
    std::string fileMask_;
    bool recurse_;
    std::vector<std::string> folderPatterns_;
    int folderPatternIndex_ = -1;
};

// A part as a whole percentage of a total, halves to even, at most 100; 0 for a total below 1.
int PercentOf(std::int64_t part, std::int64_t total);
// True when the text holds "*", "?", "<", ">" or "|".
bool HasWildcards(const std::string& text);
// Repairs out-of-range fields of a DOS date-time; a valid value comes back bit for bit.
std::uint32_t FixDosDateTime(std::uint32_t value);
// The file's modification date and time, repaired, as a date value; now when that fails.
dostime::DateValue FileDateTime(ZipFileSystem& files, const std::string& name);
// Creates a folder with all missing parents; true when it exists afterwards.
bool ForceFolders(ZipFileSystem& files, const std::string& folder);
// Copies all bytes; a copy that moved none shows "Could not copy from ..." through the UI.
void CopyFileContents(ZipFileSystem& files, ZipUi& ui, const std::string& source, const std::string& destination);
// Removes the old label, then sets the new one; the result of the second step.
bool SetVolumeLabelOf(ZipFileSystem& files, const std::string& root, const std::string& label);
// The label cut to its first 11 characters, as the disk label check compares it.
std::string GetVolumeLabelOf(ZipFileSystem& files, const std::string& root);
// A name as the archive will store it: characters code page 866 has no place for come back
// as "?".
std::string OemRoundTrip(const std::string& name);
