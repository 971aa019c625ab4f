/*
 * Reads and writes the three ZIP records (local header, central header and end of central
 * directory) for TZipHeaderInfo and TEndCentral, and orders entries for TSortedZip. Stored name
 * bytes become a UTF-8 name split into folder and file name. The bytes themselves are kept in
 * storedAsRead_, so an untouched entry writes back exactly what it read; any change to the name
 * drops them, and storedName encodes the name afresh. Setters keep the 16-bit length fields in
 * step with the texts, the writers cut each text to its length field, and each record is built
 * whole in a RecordWriter and written with one call.
 */
#include "zip/ZipObj.h"

#include "codepages/CodePages.h"
#include "zip/ZipConst.h"
#include "zip/ZipCrypt.h"
#include "zip/ZipLib.h"

#include <algorithm>
#include <vector>

namespace {

using zipconst::readU16;
using zipconst::readU32;

class RecordWriter {
public:
    // Little-endian, low byte first: 0x1234 goes out as 0x34 then 0x12.
    void u16(std::uint16_t v) { bytes_.push_back(static_cast<std::uint8_t>(v)), bytes_.push_back(static_cast<std::uint8_t>(v >> 8)); }
    void u32(std::uint32_t v) { u16(static_cast<std::uint16_t>(v)), u16(static_cast<std::uint16_t>(v >> 16)); }
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void text(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
    std::string bytes() const { return std::string(bytes_.begin(), bytes_.end()); }
    void writeTo(TStream& stream) const { stream.WriteBuffer(bytes_.data(), static_cast<std::int64_t>(bytes_.size())); }
    // The fields the local and the central header share, from the version needed to the
    // uncompressed size.
    void sharedFields(const TZipHeaderInfo& e) {
        u16(e.version_needed_to_extract);
        u16(e.general_purpose_bit_flag);
        u16(e.compression_method);
        u32(e.last_mod_file_date_time);
        u32(e.crc32);
        u32(e.compressed_size);
        u32(e.uncompressed_size);
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// Reads count bytes, going on into the next volumes while the current one has ended.
std::int64_t readAcrossVolumes(TStream*& stream, void* buffer, std::int64_t count,
                               const TZipHeaderInfo::NextVolume& nextVolume) {
    // The caller's stream pointer follows onto each new volume, so the caller reads on from where
    // this stopped. With nextVolume set, the loop ends only once count bytes are in; without it, a
    // short read returns what it got.
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int64_t done = stream->Read(out, count);
    while (done < count && nextVolume) {
        stream = &nextVolume();
        const std::int64_t got = stream->Read(out + done, count - done);
        done += got;
    }
    return done;
}

// The fields of an extra field, each its id and data, in order; the walk stops at a field that
// runs past the end. `visit` returns true to stop.
template <typename Visit>
void forEachExtraField(const std::string& extra, Visit visit) {
    using namespace zipconst;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(extra.data());
    std::size_t at = 0;
    // Each field is a 16-bit id and a 16-bit size, followed by its data. at never passes
    // extra.size(), because it moves past a header only when one fits and past the data only when
    // they fit, so the subtraction cannot wrap; trailing bytes too few for a header are ignored.
    while (extra.size() - at >= static_cast<std::size_t>(ExtraFieldHeaderSize)) {
        const std::uint16_t id = readU16(bytes + at);
        const std::size_t size = readU16(bytes + at + 2);
        at += ExtraFieldHeaderSize;
        if (size > extra.size() - at) return;
        if (visit(id, bytes + at, size)) return;
        at += size;
    }
}

std::uint32_t crcOfText(const std::string& text) {
    return zipcrypt::crc32Of(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The UTF-8 name of a Unicode path extra field written for exactly these stored bytes.
std::optional<std::string> unicodePath(const std::string& extra, const std::string& stored) {
    using namespace zipconst;
    std::optional<std::string> found;
    forEachExtraField(extra, [&](std::uint16_t id, const std::uint8_t* data, std::size_t size) {
        // A field counts only if it has the right id, room up to the name, the expected version
        // byte and the CRC of exactly these stored bytes, so a field left over from an earlier
        // name is passed over.
        if (id != ExtraUnicodePath || size < static_cast<std::size_t>(UnicodePathNameOffset) ||
            data[0] != UnicodePathVersion || readU32(data + 1) != crcOfText(stored))
            return false;
        std::string name(reinterpret_cast<const char*>(data) + UnicodePathNameOffset, size - UnicodePathNameOffset);
        // A name that is not valid UTF-8 is passed over as well and the walk goes on; the first
        // usable name stops it.
        if (isValidUtf8(name)) found = std::move(name);
        return found.has_value();
    });
    return found;
}

bool isDriveLetter(const std::string& name) {
    // A name such as "C:file": an ASCII letter followed by a colon.
    return name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

}  // namespace

// The decoder reads a malformed sequence as its lone first byte.
bool isValidUtf8(const std::string& text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        codepage::decodeUtf8(text, pos);
        // ASCII also steps one byte, so only a one-byte step over a byte of 0x80 or above marks a
        // malformed sequence.
        if (pos == start + 1 && static_cast<unsigned char>(text[start]) >= 0x80) return false;
    }
    return true;
}

namespace {

int sortKey(char c) {
    // ASCII letters sort without case and "/" sorts as "\\", so "a/b" and "A\\B" compare equal.
    const int byte = static_cast<unsigned char>(c);
    if (byte >= 'a' && byte <= 'z') return byte - 32;
    return byte == '/' ? '\\' : byte;
}

}  // namespace

int CompareText(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = sortKey(a[i]), y = sortKey(b[i]);
        if (x != y) return x - y;
    }
    // When one text is a prefix of the other, the shorter comes first: "ab" before "abc"; only the
    // sign of the result carries meaning.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

namespace {

// The two entries' folders and names compared as one text each, byte by byte through `key`,
// without joining them: sorting thousands of entries makes no copy of a name.
template <typename Key>
int compareFullNames(const TZipHeaderInfo& a, const TZipHeaderInfo& b, Key key) {
    const auto at = [](const TZipHeaderInfo& e, std::size_t i) {
        // Index i runs through the folder and then on into the name, as if the two were joined.
        return i < e.directory().size() ? e.directory()[i] : e.filename()[i - e.directory().size()];
    };
    const std::size_t sizeA = a.directory().size() + a.filename().size();
    const std::size_t sizeB = b.directory().size() + b.filename().size();
    const std::size_t n = std::min(sizeA, sizeB);
    // Entries of one folder, the most of a sort's comparisons, differ in their names only.
    for (std::size_t i = a.directory() == b.directory() ? a.directory().size() : 0; i < n; ++i) {
        const int x = key(at(a, i)), y = key(at(b, i));
        if (x != y) return x - y;
    }
    return sizeA < sizeB ? -1 : sizeA > sizeB ? 1 : 0;
}

}  // namespace

// Compares without case and with both separators alike, as CompareText does.
int CompareFullNames(const TZipHeaderInfo& a, const TZipHeaderInfo& b) { return compareFullNames(a, b, sortKey); }

int CompareFullNameBytes(const TZipHeaderInfo& a, const TZipHeaderInfo& b) {
    // Plain unsigned bytes: case counts, and bytes of 0x80 or above sort after ASCII.
    return compareFullNames(a, b, [](char c) { return static_cast<int>(static_cast<unsigned char>(c)); });
}

void TZipHeaderInfo::Clear() {
    // The values a new entry starts from.
    version_made_by = 20;
    version_needed_to_extract = 20;
    general_purpose_bit_flag = 0;
    compression_method = zipconst::MethodDeflated;
    last_mod_file_date_time = 0;
    crc32 = 0xFFFFFFFF;
    compressed_size = uncompressed_size = 0;
    filename_length = extra_field_length = file_comment_length = 0;
    disk_number_start = 0;
    internal_file_attributes = 1;
    external_file_attributes = zipconst::AttrArchive;
    relative_offset = central_offset = 0;
    Selected = false;
    sizesUnknown = false;
    filename_.clear();
    directory_.clear();
    extra_.clear();
    storedAsRead_.reset();
    filecomment_.reset();
}

bool TZipHeaderInfo::encrypted() const { return general_purpose_bit_flag & zipconst::FlagEncrypted; }
bool TZipHeaderInfo::hasDataDescriptor() const { return general_purpose_bit_flag & zipconst::FlagDataDescriptor; }
bool TZipHeaderInfo::utf8Names() const { return general_purpose_bit_flag & zipconst::FlagUtf8Names; }

std::string TZipHeaderInfo::storedName() const {
    // Bytes read from an archive come back unchanged while the name is untouched; otherwise folder
    // and name are joined and encoded, kept as UTF-8 under the UTF-8 flag and turned into code
    // page 866 without it.
    if (storedAsRead_) return *storedAsRead_;
    const std::string name = directory_ + filename_;
    return utf8Names() ? name : codepage::fromUtf8(codepage::Page::Cp866, name);
}

void TZipHeaderInfo::updateNameLength() {
    // Capped at 0xFFFF to fit the 16-bit field; the writers cut the stored name to this length.
    filename_length = static_cast<std::uint16_t>(std::min<std::size_t>(storedName().size(), 0xFFFF));
}

void TZipHeaderInfo::setFilename(const std::string& value) {
    // Setting the same name keeps the bytes as read.
    if (value == filename_) return;
    filename_ = value;
    storedAsRead_.reset();
    updateNameLength();
}

void TZipHeaderInfo::setDirectory(const std::string& value) {
    std::string folder = value;
    // "docs" and "docs/" are stored alike, so switching between them is no change; an empty folder
    // stays empty.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (folder == directory_) return;
    directory_ = folder;
    storedAsRead_.reset();
    updateNameLength();
}

void TZipHeaderInfo::setExtraField(const std::string& bytes) {
    // Cut to 0xFFFF bytes so that its size fits the 16-bit length.
    extra_ = bytes.substr(0, 0xFFFF);
    extra_field_length = static_cast<std::uint16_t>(extra_.size());
}

void TZipHeaderInfo::addUnicodePathField() {
    using namespace zipconst;
    const std::string stored = storedName();
    const std::string name = fullName();
    // The field is needed only when the name is not stored as UTF-8 and code page 866 did not
    // carry it unchanged.
    if (utf8Names() || stored == name) return;
    RecordWriter r;
    r.u16(ExtraUnicodePath);
    // The size counts the data after the id and the size: the version byte, the CRC and the name.
    r.u16(static_cast<std::uint16_t>(UnicodePathNameOffset + name.size()));
    r.u8(UnicodePathVersion);
    r.u32(crcOfText(stored));
    r.text(name);
    const std::string field = r.bytes();
    // A field that would take the extra field past 0xFFFF bytes is left out.
    if (extra_.size() + field.size() <= 0xFFFF) setExtraField(extra_ + field);
}

bool TZipHeaderInfo::usesZip64() const {
    using namespace zipconst;
    // An entry uses Zip64 only when one of these fields holds its mark value and a Zip64 extra
    // field is present; the walk stops at the first Zip64 field.
    if (compressed_size != Zip64Mark && uncompressed_size != Zip64Mark && relative_offset != Zip64Mark &&
        disk_number_start != Zip64DiskMark)
        return false;
    bool found = false;
    forEachExtraField(extra_, [&](std::uint16_t id, const std::uint8_t*, std::size_t) {
        found = id == ExtraZip64;
        return found;
    });
    return found;
}

void TZipHeaderInfo::setStoredName(const std::string& stored) {
    // An empty extra field leaves no Unicode path to take, so the name comes from the bytes and
    // the flags alone, and the length follows the bytes given.
    setNameFromStored(stored, "");
    filename_length = static_cast<std::uint16_t>(std::min<std::size_t>(stored.size(), 0xFFFF));
}

void TZipHeaderInfo::setFileComment(const std::string& text) {
    // An empty comment leaves no comment at all, rather than an empty text.
    if (text.empty()) {
        filecomment_.reset();
        file_comment_length = 0;
    } else {
        filecomment_ = text.substr(0, 0xFFFF);
        file_comment_length = static_cast<std::uint16_t>(filecomment_->size());
    }
}

void TZipHeaderInfo::setNameFromStored(const std::string& stored, const std::string& extra) {
    // The source of the name is chosen in order: the bytes themselves under the UTF-8 flag, a
    // Unicode path field that matches these bytes, the bytes again for a Unix host (the high byte
    // of version_made_by), and code page 866 otherwise.
    std::string name;
    if (utf8Names()) {
        name = stored;
    } else if (auto unicode = unicodePath(extra, stored)) {
        name = std::move(*unicode);
    } else if (version_made_by >> 8 == zipconst::HostUnix) {
        // Info-ZIP and 7-Zip on Unix store the bytes of the file system's names and say nothing.
        name = stored;
    } else {
        name = codepage::toUtf8(codepage::Page::Cp866, stored);
    }
    storedAsRead_ = stored;
    // Both separators become "/", then the name splits after the last one: "docs\\a.txt" gives
    // folder "docs/" and name "a.txt"; with no separator, "C:a.txt" splits after the colon into
    // "C:" and "a.txt".
    std::replace(name.begin(), name.end(), '\\', '/');
    std::size_t split = name.rfind('/');
    if (split == std::string::npos && isDriveLetter(name)) split = 1;
    if (split == std::string::npos) {
        directory_.clear();
        filename_ = name;
    } else {
        directory_ = name.substr(0, split + 1);
        filename_ = name.substr(split + 1);
    }
}

void TZipHeaderInfo::readSharedFields(const std::uint8_t* p) {
    using namespace zipconst;
    version_needed_to_extract = readU16(p + SharedVersionNeeded);
    general_purpose_bit_flag = readU16(p + SharedFlags);
    compression_method = readU16(p + SharedMethod);
    // The date-time is repaired as it is read, so out-of-range fields never reach the entry.
    last_mod_file_date_time = FixDosDateTime(readU32(p + SharedDateTime));
    crc32 = readU32(p + SharedCrc);
    compressed_size = readU32(p + SharedCompressedSize);
    uncompressed_size = readU32(p + SharedUncompressedSize);
}

bool TZipHeaderInfo::ReadCentralHeader(TStream*& stream, const NextVolume& nextVolume, bool keepComment) {
    // The header's start on this volume; a failure returns here unless the read has already moved
    // on to another volume.
    const std::int64_t position = stream->Position();
    bool switched = false;
    // The wrapper notes the switch of volume before handing out the next one.
    const NextVolume next = !nextVolume ? NextVolume{} : NextVolume([&]() -> TStream& {
        switched = true;
        return nextVolume();
    });
    const auto fail = [&] {
        if (!switched) stream->SetPosition(position);
        return false;
    };
    std::vector<std::uint8_t> record(zipconst::CentralHeaderSize);
    std::uint8_t* h = record.data();
    const auto fixedSize = static_cast<std::int64_t>(record.size());
    std::int64_t got = stream->Read(h, fixedSize);
    // A short read moves on to the next volume only when the bytes read so far agree with the
    // signature, so a header split over two volumes is joined and anything else fails. Example: 2
    // bytes read, both matching, and the remaining bytes come from the next volume.
    bool signatureSoFar = true;
    for (int i = 0; i < std::min<std::int64_t>(got, 4); ++i)
        signatureSoFar = signatureSoFar && h[i] == zipconst::signatureByte(zipconst::CentralHeaderSig, i);
    if (got < fixedSize && signatureSoFar && next) {
        stream = &next();
        got += stream->Read(h + got, fixedSize - got);
    }
    if (got != fixedSize || readU32(h) != zipconst::CentralHeaderSig) return fail();

    const std::int64_t nameAndExtra = readU16(h + zipconst::CentralNameLength) + readU16(h + zipconst::CentralExtraLength);
    const std::uint16_t commentLength = readU16(h + zipconst::CentralCommentLength);
    // The comment is read only when it is kept or the header may run on into the next volume.
    const bool readComment = keepComment || next;
    const std::int64_t rest = nameAndExtra + (readComment ? commentLength : 0);
    record.resize(record.size() + static_cast<std::size_t>(rest));
    if (readAcrossVolumes(stream, record.data() + fixedSize, rest, next) != rest) return fail();
    // Without a next volume, the comment is passed over by a seek on the same volume.
    if (!readComment) stream->Seek(commentLength, soFromCurrent);
    // A comment read only because a next volume exists is dropped here, since the fill keeps it
    // only with keepComment.
    fillFromCentralHeader(record.data(), position, keepComment);
    return true;
}

std::size_t TZipHeaderInfo::ReadCentralHeader(const std::uint8_t* bytes, std::size_t size, std::int64_t position) {
    using namespace zipconst;
    // Returns 0 when the bytes do not hold a whole central header; otherwise the record's full
    // size, comment included, so the caller can step to the next one: a name of 10, no extra and a
    // comment of 5 give CentralHeaderSize + 15. The comment is never kept.
    if (size < static_cast<std::size_t>(CentralHeaderSize) || readU32(bytes) != CentralHeaderSig) return 0;
    const std::size_t whole = CentralHeaderSize + std::size_t{readU16(bytes + CentralNameLength)} +
                              readU16(bytes + CentralExtraLength) + readU16(bytes + CentralCommentLength);
    if (whole > size) return 0;
    fillFromCentralHeader(bytes, position, false);
    return whole;
}

void TZipHeaderInfo::fillFromCentralHeader(const std::uint8_t* h, std::int64_t position, bool keepComment) {
    using namespace zipconst;
    const std::uint16_t nameLength = readU16(h + CentralNameLength);
    const std::uint16_t extraLength = readU16(h + CentralExtraLength);
    const std::uint16_t commentLength = readU16(h + CentralCommentLength);
    const char* name = reinterpret_cast<const char*>(h) + CentralHeaderSize;
    std::string stored(name, nameLength);
    std::string extra(name + nameLength, extraLength);
    // The flags and version_made_by are set before the name is decoded, since setNameFromStored
    // chooses by the UTF-8 flag and the host; the extra field moves into extra_ only after it has
    // been searched for a Unicode path.
    version_made_by = readU16(h + CentralVersionMadeBy);
    readSharedFields(h + CentralSharedFields);
    filename_length = nameLength;
    extra_field_length = extraLength;
    file_comment_length = commentLength;
    disk_number_start = readU16(h + CentralDiskNumberStart);
    internal_file_attributes = readU16(h + CentralInternalAttributes);
    external_file_attributes = readU32(h + CentralExternalAttributes);
    relative_offset = readU32(h + CentralRelativeOffset);
    setNameFromStored(stored, extra);
    extra_ = std::move(extra);
    filecomment_.reset();
    // The comment lies after the name and the extra field.
    if (keepComment && commentLength > 0) filecomment_.emplace(name + nameLength + extraLength, commentLength);
    Selected = false;
    central_offset = position;
}

bool TZipHeaderInfo::ReadLocalHeader(TStream& stream) {
    const std::int64_t position = stream.Position();
    std::uint8_t h[zipconst::LocalHeaderSize];
    // A header that is too short or lacks its signature leaves the stream where it was.
    if (stream.Read(h, sizeof h) != static_cast<std::int64_t>(sizeof h) || readU32(h) != zipconst::LocalHeaderSig) {
        stream.SetPosition(position);
        return false;
    }
    const std::uint16_t nameLength = readU16(h + zipconst::LocalNameLength);
    std::string stored(nameLength, '\0');
    if (stream.Read(stored.data(), nameLength) != nameLength) {
        stream.SetPosition(position);
        return false;
    }
    // The extra field is looked at for a Unicode path only; a short one has none.
    std::string extra(readU16(h + zipconst::LocalExtraLength), '\0');
    // A failed read, below 0, counts as no bytes.
    extra.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, stream.Read(extra.data(), static_cast<std::int64_t>(extra.size())))));
    // The stream is left just past the name, at the start of the extra field, however much of it
    // was read.
    stream.SetPosition(position + zipconst::LocalHeaderSize + nameLength);
    // version_made_by 0 keeps local headers out of the Unix branch of setNameFromStored, since the
    // local header names no host.
    version_made_by = 0;
    readSharedFields(h + zipconst::LocalSharedFields);
    filename_length = nameLength;
    extra_field_length = readU16(h + zipconst::LocalExtraLength);
    file_comment_length = 0;
    disk_number_start = 0;
    internal_file_attributes = 0;
    external_file_attributes = 0;
    central_offset = 0;
    // The header's own position is its offset, cut to 32 bits.
    relative_offset = static_cast<std::uint32_t>(position);
    setNameFromStored(stored, extra);
    extra_ = std::move(extra);
    filecomment_.reset();
    return true;
}

void TZipHeaderInfo::WriteLocalHeader(TStream& stream) {
    // The offset is taken before writing, so a central header written later points at this local
    // header.
    relative_offset = static_cast<std::uint32_t>(stream.Position());
    // Cutting the name to filename_length keeps its length field and its bytes in agreement.
    const std::string name = storedName().substr(0, filename_length);
    RecordWriter r;
    r.u32(zipconst::LocalHeaderSig);
    r.sharedFields(*this);
    r.u16(static_cast<std::uint16_t>(name.size()));
    r.u16(static_cast<std::uint16_t>(extra_.size()));
    r.text(name);
    r.text(extra_);
    r.writeTo(stream);
}

void TZipHeaderInfo::WriteCentralHeader(TStream& stream) {
    const std::string name = storedName().substr(0, filename_length);
    // A comment goes out only when both its length and its text are set, and the length written is
    // that of the cut text.
    const std::string comment = file_comment_length > 0 && filecomment_ ? filecomment_->substr(0, file_comment_length) : "";
    RecordWriter r;
    r.u32(zipconst::CentralHeaderSig);
    r.u16(version_made_by);
    r.sharedFields(*this);
    r.u16(static_cast<std::uint16_t>(name.size()));
    r.u16(static_cast<std::uint16_t>(extra_.size()));
    r.u16(static_cast<std::uint16_t>(comment.size()));
    r.u16(disk_number_start);
    r.u16(internal_file_attributes);
    r.u32(external_file_attributes);
    r.u32(relative_offset);
    r.text(name);
    r.text(extra_);
    r.text(comment);
    r.writeTo(stream);
}

void TEndCentral::Clear() {
    ID = zipconst::EndCentralSig;
    this_disk = start_central_disk = num_entries_this_disk = num_entries = 0;
    size_central = offset_central = 0;
    zip_comment_length = 0;
    zip_comment_.reset();
    ZipCommentPos = 0;
    CommentsChanged = false;
}

void TEndCentral::Assign(const TEndCentral& source) {
    // Everything is copied except this object's CommentsChanged, and the comment length is taken
    // again from the comment text when there is one.
    const bool changed = CommentsChanged;
    *this = source;
    CommentsChanged = changed;
    if (zip_comment_) zip_comment_length = static_cast<std::uint16_t>(zip_comment_->size());
}

void TEndCentral::setZipComment(const std::string& text) {
    // Cut to MaxCommentLength bytes.
    zip_comment_ = text.substr(0, zipconst::MaxCommentLength);
    zip_comment_length = static_cast<std::uint16_t>(zip_comment_->size());
}

bool TEndCentral::FindAndReadEndCentral(TStream& stream) {
    const std::int64_t size = stream.Size();
    if (size < zipconst::EndCentralSize) return false;
    // The record can lie only in the last EndCentralSize + MaxCommentLength bytes, since only its
    // comment comes after it.
    const std::int64_t window = std::min<std::int64_t>(size, zipconst::EndCentralSize + zipconst::MaxCommentLength);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(window));
    stream.SetPosition(size - window);
    if (stream.Read(tail.data(), window) != window) return false;
    // The scan runs backwards from the last place a whole record fits, so the signature nearest
    // the end wins.
    for (std::int64_t i = window - zipconst::EndCentralSize; i >= 0; --i) {
        const std::uint8_t* r = tail.data() + i;
        if (readU32(r) != zipconst::EndCentralSig) continue;
        this_disk = readU16(r + zipconst::EndThisDisk);
        start_central_disk = readU16(r + zipconst::EndStartCentralDisk);
        num_entries_this_disk = readU16(r + zipconst::EndEntriesThisDisk);
        num_entries = readU16(r + zipconst::EndEntries);
        size_central = readU32(r + zipconst::EndCentralDirSize);
        offset_central = readU32(r + zipconst::EndCentralDirOffset);
        const std::int64_t commentPos = size - window + i + zipconst::EndCentralSize;
        // The length is cut to the bytes after the record: a length of 50 with 20 bytes left gives
        // 20. The comment is not read; its position is kept for later.
        zip_comment_length = static_cast<std::uint16_t>(std::min<std::int64_t>(readU16(r + zipconst::EndCommentLength), size - commentPos));
        ZipCommentPos = commentPos;
        zip_comment_.reset();
        return true;
    }
    return false;
}

void TEndCentral::WriteEndCentral(TStream& stream) {
    const std::string comment = zip_comment_length > 0 && zip_comment_ ? zip_comment_->substr(0, zip_comment_length) : "";
    RecordWriter r;
    r.u32(zipconst::EndCentralSig);
    r.u16(this_disk);
    r.u16(start_central_disk);
    r.u16(num_entries_this_disk);
    r.u16(num_entries);
    r.u32(size_central);
    r.u32(offset_central);
    r.u16(static_cast<std::uint16_t>(comment.size()));
    r.text(comment);
    r.writeTo(stream);
}

TSortedZip::TSortedZip(TDuplicates duplicates, bool ownsObjects) : TSortedObjectList(duplicates) {
    OwnsObjects = ownsObjects;
}

int TSortedZip::Compare(const TObject* key1, const TObject* key2) const {
    const auto& a = *static_cast<const TZipHeaderInfo*>(key1);
    const auto& b = *static_cast<const TZipHeaderInfo*>(key2);
    switch (SortMode) {
    case ByName: return CompareFullNames(a, b);
    case ByFileName: return CompareText(a.filename(), b.filename());
    case ByDirectoryName: return CompareText(a.directory(), b.directory());
    // Newer dates, and below them larger sizes, come first; equal values compare as -1.
    case ByDate: return b.dateTime().value_or(0) > a.dateTime().value_or(0) ? 1 : -1;
    case ByCompressedSize: return b.compressed_size > a.compressed_size ? 1 : -1;
    case ByUnCompressedSize: return b.uncompressed_size > a.uncompressed_size ? 1 : -1;
    // Higher percentage first: b's percentage minus a's.
    case ByRate: return PercentOf(b.compressed_size, b.uncompressed_size) - PercentOf(a.compressed_size, a.uncompressed_size);
    case ByNone: break;
    }
    // ByNone orders by place in the archive, disk first and then offset: disk 0 at offset 100
    // comes after disk 0 at offset 40.
    if (a.disk_number_start != b.disk_number_start) return a.disk_number_start - b.disk_number_start;
    if (a.relative_offset == b.relative_offset) return 0;
    return a.relative_offset < b.relative_offset ? -1 : 1;
}
