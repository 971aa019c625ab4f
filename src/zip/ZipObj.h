#pragma once
// The ZIP records as the reader and the writer see them: one entry (the fields of its
// central header, which include those of its local header), the end-of-central-directory
// record with the archive comment, and the entry list in a chosen order. Little-endian
// layouts of the PKWARE format.
//
// Names are UTF-8 inside the library, but for names a Linux file system holds in other bytes,
// which are kept as those bytes. In an archive names are code page 866, or UTF-8 when flag bit
// 11 is set; a read name is also UTF-8 when a Unicode path extra field vouches for it. A name
// made on a Unix host without either is the bytes it was made from, as Info-ZIP and 7-Zip
// there store them: UTF-8 mostly, and a name in another code page comes back byte for byte
// (only DOS and Windows archive programs write code page 866). Read names take "/"
// and "\" as folder separators and a leading "X:" as a drive; written names separate folders
// with "/" only. A name read and not set since is written back with the bytes it was read with.

#include "codepages/DosDateTime.h"
#include "zip/ZipConst.h"
#include "zip/ZipCntn.h"
#include "zip/ZipSStrm.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

enum TZipSortMode { ByName, ByFileName, ByDirectoryName, ByDate, ByCompressedSize, ByUnCompressedSize, ByRate, ByNone };

class TZipHeaderInfo : public TObject {
public:
    // Closes the current volume and gives the next one, for a record that runs on there.
    using NextVolume = std::function<TStream&()>;

    TZipHeaderInfo() { Clear(); }
    const char* ClassName() const override { return "TZipHeaderInfo"; }

    std::uint16_t version_made_by;
    std::uint16_t version_needed_to_extract;
    std::uint16_t general_purpose_bit_flag;
    std::uint16_t compression_method;
    std::uint32_t last_mod_file_date_time;
    std::uint32_t crc32;
    std::uint32_t compressed_size;
    std::uint32_t uncompressed_size;
    std::uint16_t filename_length;
    std::uint16_t extra_field_length;
    std::uint16_t file_comment_length;
    std::uint16_t disk_number_start;
    std::uint16_t internal_file_attributes;
    std::uint32_t external_file_attributes;
    std::uint32_t relative_offset;
    std::int64_t central_offset;
    bool Selected;
    // An entry found by the local-header scan whose data descriptor was not found: where its
    // data end, its sizes and its CRC are unknown, so it cannot be extracted.
    bool sizesUnknown;

    void Clear();
    void Assign(const TZipHeaderInfo& source) { *this = source; }

    const std::string& filename() const { return filename_; }
    const std::string& directory() const { return directory_; }
    // Both keep filename_length equal to the length of the stored name.
    void setFilename(const std::string& value);
    // A non-empty folder gets a final "/".
    void setDirectory(const std::string& value);
    std::string fullName() const { return directory_ + filename_; }
    // The name as the headers store it.
    std::string storedName() const;

    // The header's extra field as it was read, written back as it stands, so that what other
    // programs keep there (times, owners, Unicode names, encryption settings) survives an
    // update.
    const std::string& extraField() const { return extra_; }
    // Also sets extra_field_length.
    void setExtraField(const std::string& bytes);
    // Gives a name stored in code page 866 that is not plain ASCII a Unicode path field with
    // the name in UTF-8, which programs on other systems read in place of the stored bytes.
    void addUnicodePathField();
    // A size or offset at Zip64Mark, or the disk at Zip64DiskMark, with a ZIP64 field in the
    // extra field: the real value lies where this library does not read.
    bool usesZip64() const;

    // Takes the name from the bytes a header stores, as reading the header would under the
    // flags and the host set. The bytes are written as they are.
    void setStoredName(const std::string& stored);

    // The comment when it has been loaded; file_comment_length may announce one that has not.
    const std::optional<std::string>& filecomment() const { return filecomment_; }
    // An empty text stores none.
    void setFileComment(const std::string& text);

    bool encrypted() const;
    bool hasDataDescriptor() const;
    bool utf8Names() const;
    std::int64_t localHeaderSize() const { return zipconst::LocalHeaderSize + filename_length + extra_field_length; }
    std::int64_t centralHeaderSize() const { return zipconst::CentralHeaderSize + filename_length + extra_field_length + file_comment_length; }
    bool hasComment() const { return file_comment_length > 0; }
    std::optional<dostime::DateValue> dateTime() const { return dostime::toDateValue(last_mod_file_date_time); }

    // A record that is not there or is cut short restores the position and gives false.
    // `stream` changes when the record runs on into the next volume; the comment is kept only
    // when asked for (else it is fetched later from central_offset).
    bool ReadCentralHeader(TStream*& stream, const NextVolume& nextVolume = {}, bool keepComment = false);
    // The same from `size` bytes in memory that were read from `position` on, without the
    // comment: the bytes the record takes, or 0 when they do not begin with a whole one.
    std::size_t ReadCentralHeader(const std::uint8_t* bytes, std::size_t size, std::int64_t position);
    // Leaves the stream after the name, before the extra field.
    bool ReadLocalHeader(TStream& stream);
    void WriteLocalHeader(TStream& stream);
    void WriteCentralHeader(TStream& stream);

private:
    // The fields the local and the central header share, from the version needed on.
    void readSharedFields(const std::uint8_t* fields);
    // Every field from a whole central header in memory, which holds the comment's bytes too
    // when it is kept.
    void fillFromCentralHeader(const std::uint8_t* record, std::int64_t position, bool keepComment);
    // `extra` is the header's extra field, searched for a Unicode path.
    void setNameFromStored(const std::string& stored, const std::string& extra);
    void updateNameLength();

    std::string filename_;
    std::string directory_;
    std::string extra_;
    std::optional<std::string> storedAsRead_;
    std::optional<std::string> filecomment_;
};

class TEndCentral {
public:
    TEndCentral() { Clear(); }

    std::uint32_t ID;
    std::uint16_t this_disk;
    std::uint16_t start_central_disk;
    std::uint16_t num_entries_this_disk;
    std::uint16_t num_entries;
    std::uint32_t size_central;
    std::uint32_t offset_central;
    std::uint16_t zip_comment_length;
    std::int64_t ZipCommentPos;
    bool CommentsChanged;

    void Clear();
    // Every field but CommentsChanged.
    void Assign(const TEndCentral& source);

    const std::optional<std::string>& zip_comment() const { return zip_comment_; }
    void setZipComment(const std::string& text);
    bool hasComment() const { return zip_comment_length > 0; }
    std::int64_t recordSize() const { return zipconst::EndCentralSize + zip_comment_length; }

    // Searches the file's end for the record, far enough back for the longest comment. The
    // comment's place is the record's own end; a comment length running past the file's end
    // is cut to what is there. The comment itself is read later from ZipCommentPos.
    bool FindAndReadEndCentral(TStream& stream);
    void WriteEndCentral(TStream& stream);

private:
    std::optional<std::string> zip_comment_;
};

// Entries in the order of SortMode; whether it owns them and what it does with an entry
// equal to a listed one are its creator's choice.
class TSortedZip : public TSortedObjectList {
public:
    TSortedZip(TDuplicates duplicates, bool ownsObjects);

    TZipSortMode SortMode = ByNone;

    TZipHeaderInfo* Entry(int index) const { return static_cast<TZipHeaderInfo*>(Get(index)); }
    int Compare(const TObject* key1, const TObject* key2) const override;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const std::string& text);

// Entry names as they are sorted: letters A to Z folded to upper case and "/" compared as "\",
// the other bytes by their values.
int CompareText(const std::string& a, const std::string& b);
// CompareText of the entries' full names, folder and name.
int CompareFullNames(const TZipHeaderInfo& a, const TZipHeaderInfo& b);
// The entries' full names compared by their bytes.
int CompareFullNameBytes(const TZipHeaderInfo& a, const TZipHeaderInfo& b);
