/*
 * Checks how zip entries and the end-of-central-directory record are read, written, named and
 * sorted, using byte images built by hand. The helpers lay out little-endian ZIP records (central
 * headers, end records and Info-ZIP Unicode path fields). Each test feeds these exact bytes to
 * TZipHeaderInfo or TEndCentral through a TMemoryStream and compares the fields or bytes that come
 * back. The name tests check how stored bytes become UTF-8 according to flag bit 11, the host byte
 * of "version made by" and the Unicode path field, and that a read name is written back unchanged.
 * The last tests drive TSortedZip::Compare and Add for each sort mode.
 */
#include "zip/ZipObj.h"

#include "codepages/CodePages.h"
#include "zip/ZipErrors.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits of v, least significant byte first, as every ZIP field is stored; any
// higher bits are dropped.
void put16(Bytes& b, int v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes a 32-bit value as two little-endian halves, low half first, giving the four bytes in ZIP
// order.
void put32(Bytes& b, std::uint32_t v) {
    put16(b, static_cast<int>(v & 0xFFFF));
    put16(b, static_cast<int>(v >> 16));
}

// A central header with the given stored name bytes and flags.
Bytes centralHeader(const std::string& name, int flags = 0, const std::string& extra = "", const std::string& comment = "",
                    int madeBy = 20) {
    Bytes b;
    put32(b, 0x02014B50);
    // Version made by, version needed (10), the flags, and compression method 0 (stored).
    put16(b, madeBy), put16(b, 10), put16(b, flags), put16(b, 0);
    // Date and time, CRC, then compressed and uncompressed size, both 5; these stay fixed so that
    // only the name, flags, extra field, comment and host vary between tests.
    put32(b, 0x5A8C6000), put32(b, 0x12345678), put32(b, 5), put32(b, 5);
    // The name, extra and comment lengths come from the strings appended below, so the record
    // always agrees with itself.
    put16(b, static_cast<int>(name.size())), put16(b, static_cast<int>(extra.size())), put16(b, static_cast<int>(comment.size()));
    // Disk number start 0, internal attributes 0, external attributes 0x20 and local header offset
    // 0x1234; the fixed part ends here at 46 bytes.
    put16(b, 0), put16(b, 0), put32(b, 0x20), put32(b, 0x1234);
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), comment.begin(), comment.end());
    return b;
}

// Builds the end record: signature, disk numbers 0, the entry count for this disk and in total,
// central size 0, the offset, and a comment length. That length is written as given and may differ
// from the comment actually appended, so lying lengths can be tested.
Bytes endRecord(int entries, std::uint32_t offset, int commentLength, const std::string& comment) {
    Bytes b;
    put32(b, 0x06054B50);
    put16(b, 0), put16(b, 0), put16(b, entries), put16(b, entries);
    put32(b, 0), put32(b, offset), put16(b, commentLength);
    b.insert(b.end(), comment.begin(), comment.end());
    return b;
}

TEST(ZipHeaderInfo, newEntryWritesTheDefaultCentralHeader) {
    TZipHeaderInfo entry;
    TMemoryStream out;
    entry.WriteCentralHeader(out);
    Bytes expected;
    put32(expected, 0x02014B50);
    // A fresh entry is made by 20, needs 20, has flags 0 and uses method 8 (deflate).
    put16(expected, 20), put16(expected, 20), put16(expected, 0), put16(expected, 8);
    // Date 0, CRC 0xFFFFFFFF and both sizes 0.
    put32(expected, 0), put32(expected, 0xFFFFFFFF), put32(expected, 0), put32(expected, 0);
    // The name, extra and comment lengths and the disk start are 0; internal attributes default to
    // 1.
    put16(expected, 0), put16(expected, 0), put16(expected, 0), put16(expected, 0), put16(expected, 1);
    // External attributes 32 and local header offset 0; 46 bytes in all, since no name follows.
    put32(expected, 32), put32(expected, 0);
    EXPECT_EQ(out.bytes(), expected);
}

// setDirectory appends the missing slash, and filename_length tracks the whole stored name:
// "docs/" (5) plus "notes.txt" (9) gives 14.
TEST(ZipHeaderInfo, directoryGetsItsSlashAndTheNameLengthFollows) {
    TZipHeaderInfo entry;
    entry.setFilename("notes.txt");
    entry.setDirectory("docs");
    EXPECT_EQ(entry.directory(), "docs/");
    EXPECT_EQ(entry.filename_length, 5 + 9);
    EXPECT_EQ(entry.storedName(), "docs/notes.txt");
}

// The entry read from one central header; a header that does not read fails the test.
TZipHeaderInfo readCentral(const Bytes& header) {
    TMemoryStream stream(header);
    // ReadCentralHeader takes a TStream* that it can replace with the next volume's stream, so a
    // named pointer is passed rather than the stream itself.
    TStream* s = &stream;
    TZipHeaderInfo entry;
    EXPECT_TRUE(entry.ReadCentralHeader(s));
    return entry;
}

struct NameCase {
    std::string stored;
    int flags;
    const char* directory;
    const char* filename;
};

TEST(ZipHeaderInfo, storedNamesSplitIntoFolderAndName) {
    // The Cyrillic path as code page 866 bytes. With flags 0 and host byte 0 (MS-DOS, from made-by
    // 20), the reader decodes the 866 bytes back to UTF-8.
    const std::string cyrillic866 = codepage::fromUtf8(codepage::Page::Cp866, "Папка/Файл.txt");
    // Backslashes become slashes. A leading drive "C:" stays with the directory, while a colon
    // elsewhere does not split the name. A trailing slash leaves an empty file name, and bit 11
    // (0x0800) marks the stored bytes as UTF-8 already.
    const NameCase cases[] = {
        {"folder/file.txt", 0, "folder/", "file.txt"},
        {"a\\b\\c.txt", 0, "a/b/", "c.txt"},
        {"C:file.txt", 0, "C:", "file.txt"},
        {"plain", 0, "", "plain"},
        {"dir/", 0, "dir/", ""},
        {"odd:name.txt", 0, "", "odd:name.txt"},
        {cyrillic866, 0, "Папка/", "Файл.txt"},
        {"Папка/Файл.txt", 0x0800, "Папка/", "Файл.txt"},
    };
    // Each stored name is wrapped in a full central header and read back; the stored string labels
    // any failure.
    for (const NameCase& c : cases) {
        const TZipHeaderInfo entry = readCentral(centralHeader(c.stored, c.flags));
        EXPECT_EQ(entry.directory(), c.directory) << c.stored;
        EXPECT_EQ(entry.filename(), c.filename) << c.stored;
    }
}

// An Info-ZIP Unicode path extra field (0x7075) for the stored bytes `of`, or with another CRC.
std::string unicodePathField(const std::string& name, const std::string& of, int version = 1, std::uint32_t crcDelta = 0) {
    // Header id 0x7075, then the data size: 1 version byte plus 4 CRC bytes plus the UTF-8 name.
    Bytes b;
    put16(b, 0x7075), put16(b, static_cast<int>(5 + name.size()));
    b.push_back(static_cast<std::uint8_t>(version));
    // The CRC-32 of the stored name bytes the field claims to describe; a nonzero crcDelta makes
    // it disagree, so the reader must ignore the field.
    put32(b, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(of.data()), static_cast<uInt>(of.size()))) + crcDelta);
    return std::string(b.begin(), b.end()) + name;
}

TEST(ZipHeaderInfo, namesAreReadByFlagHostAndUnicodePath) {
    const std::string file866 = codepage::fromUtf8(codepage::Page::Cp866, "Файл.txt");
    // A separate 9-byte extra field, placed so the Unicode path field has to be found after
    // another field.
    const std::string timestamp = std::string("UT\x05\x00\x03\x82\x75\x1d\x6b", 9);
    // In version made by, the high byte is the host (0 MS-DOS, 10 Windows NTFS, 3 Unix) and the
    // low byte the spec version, 20 or 30.
    const int dos = 0x0014, windows = 0x0A14, unix = 0x031E;
    struct Case {
        const char* why;
        std::string stored;
        int flags;
        int madeBy;
        std::string extra;
        std::string expected;
    };
    // Without bit 11, DOS and Windows names are decoded as code page 866, so UTF-8 bytes turn into
    // box-drawing characters. Unix names are taken as UTF-8 only when they are valid; overlong,
    // surrogate or cut-off sequences keep their raw bytes.
    const Case cases[] = {
        {"DOS, code page 866", file866, 0, dos, "", "Файл.txt"},
        {"Windows, code page 866", file866, 0, windows, "", "Файл.txt"},
        {"DOS, UTF-8 bytes without the flag stay 866", "Файл.txt", 0, dos, "", "╨д╨░╨╣╨╗.txt"},
        {"Unix, UTF-8 Cyrillic", "Файл.txt", 0, unix, "", "Файл.txt"},
        {"Unix, UTF-8 accents", "café/naïve.txt", 0, unix, timestamp, "café/naïve.txt"},
        {"Unix, not UTF-8", file866, 0, unix, "", file866},
        {"Unix, overlong slash", "a\xC0\xAF.txt", 0, unix, "", "a\xC0\xAF.txt"},
        {"Unix, encoded surrogate", "\xED\xA0\x80.txt", 0, unix, "", "\xED\xA0\x80.txt"},
        {"Unix, cut sequence", "ab\xD0", 0, unix, "", "ab\xD0"},
        {"flag 11 on any host", "Файл.txt", 0x0800, dos, "", "Файл.txt"},
        {"Unicode path over 866", file866, 0, windows, unicodePathField("Fïlé.txt", file866), "Fïlé.txt"},
        {"Unicode path after another field", file866, 0, dos, timestamp + unicodePathField("Fïlé.txt", file866), "Fïlé.txt"},
        {"Unicode path for other bytes", file866, 0, dos, unicodePathField("Fïlé.txt", file866, 1, 1), "Файл.txt"},
        {"Unicode path of another version", file866, 0, dos, unicodePathField("Fïlé.txt", file866, 2), "Файл.txt"},
        {"Unicode path not UTF-8", file866, 0, dos, unicodePathField("\xFF.txt", file866), "Файл.txt"},
        {"Unicode path cut short", file866, 0, dos, unicodePathField("Fïlé.txt", file866).substr(0, 12), "Файл.txt"},
        {"Unicode path wins over Unix", "plain.txt", 0, unix, unicodePathField("Plaın.txt", "plain.txt"), "Plaın.txt"},
    };
    // The Unicode path field wins, even over a Unix UTF-8 name, only when its version is 1, its
    // CRC matches the stored bytes, its name is valid UTF-8 and its declared size fits. Cutting it
    // to 12 bytes leaves the 9-byte header and 3 name bytes, so the name falls back to 866.
    for (const Case& c : cases) {
        const TZipHeaderInfo entry = readCentral(centralHeader(c.stored, c.flags, c.extra, "", c.madeBy));
        EXPECT_EQ(entry.fullName(), c.expected) << c.why;
        // Read and not renamed, the name is written back with the bytes it came with.
        EXPECT_EQ(entry.storedName(), c.stored) << c.why;
        // filename_length counts stored bytes, not the decoded name: "Файл.txt" in 866 is 8 bytes,
        // but its UTF-8 result is 12.
        EXPECT_EQ(entry.filename_length, c.stored.size()) << c.why;
    }
}

TEST(ZipHeaderInfo, renamedEntryStoresItsNewNameInCodePage866) {
    // The name is read from a Unix header (0x031E) as UTF-8, then renamed. The new name is encoded
    // in 866 whatever host it was read with: 4 Cyrillic bytes plus ".txt" give 8.
    TZipHeaderInfo entry = readCentral(centralHeader("café.txt", 0, "", "", 0x031E));
    entry.setFilename("Файл.txt");
    EXPECT_EQ(entry.storedName(), codepage::fromUtf8(codepage::Page::Cp866, "Файл.txt"));
    EXPECT_EQ(entry.filename_length, 8);
}

TEST(ZipHeaderInfo, localHeaderTakesItsUnicodePathAndStopsAfterTheName) {
    const std::string stored = "Fa?l.txt";
    const std::string extra = unicodePathField("Файл.txt", stored);
    Bytes b;
    // Local file header: signature, version 20, flags 0, method 0, date, CRC 0, sizes 3 and 3,
    // then the name and extra lengths; 30 bytes come before the name.
    put32(b, 0x04034B50);
    put16(b, 20), put16(b, 0), put16(b, 0), put32(b, 0x5A8C6000), put32(b, 0), put32(b, 3), put32(b, 3);
    put16(b, static_cast<int>(stored.size())), put16(b, static_cast<int>(extra.size()));
    b.insert(b.end(), stored.begin(), stored.end());
    b.insert(b.end(), extra.begin(), extra.end());
    // Three bytes of file data follow the extra field.
    b.insert(b.end(), {'a', 'b', 'c'});
    TMemoryStream stream(b);
    TZipHeaderInfo entry;
    ASSERT_TRUE(entry.ReadLocalHeader(stream));
    EXPECT_EQ(entry.filename(), "Файл.txt");
    // The name comes from the Unicode path field, yet the stream is left just after the stored
    // name, at 30 + 8 = 38, before the extra field.
    EXPECT_EQ(stream.Position(), 30 + static_cast<std::int64_t>(stored.size()));
}

TEST(ZipHeaderInfo, cyrillicNamesAreWrittenInCodePage866OrUtf8) {
    TZipHeaderInfo entry;
    // With bit 11 clear, setFilename encodes the name in 866.
    entry.setFilename("Файл.txt");
    EXPECT_EQ(entry.storedName(), codepage::fromUtf8(codepage::Page::Cp866, "Файл.txt"));
    EXPECT_EQ(entry.filename_length, 8);
    TMemoryStream out;
    entry.WriteCentralHeader(out);
    out.SetPosition(0);
    TStream* s = &out;
    TZipHeaderInfo back;
    // Written with made-by high byte 0 (MS-DOS), the 866 bytes read back as the same Cyrillic
    // name.
    ASSERT_TRUE(back.ReadCentralHeader(s));
    EXPECT_EQ(back.filename(), "Файл.txt");

    // Bit 11 has to be set before setFilename; the name is then stored as the UTF-8 bytes given.
    entry.general_purpose_bit_flag = 0x0800;
    entry.setFilename("Файл2.txt");
    EXPECT_EQ(entry.storedName(), "Файл2.txt");
}

TEST(ZipHeaderInfo, centralHeaderReadsEveryFieldAndSkipsExtraAndComment) {
    Bytes bytes = centralHeader("x.txt", 0, "EXTRA", "comment");
    // A trailing byte shows where reading stops: after the extra field and the comment, one byte
    // before the end.
    bytes.push_back('Z');
    TMemoryStream stream(bytes);
    stream.SetPosition(0);
    TStream* s = &stream;
    TZipHeaderInfo entry;
    ASSERT_TRUE(entry.ReadCentralHeader(s));
    EXPECT_EQ(entry.version_needed_to_extract, 10);
    EXPECT_EQ(entry.crc32, 0x12345678u);
    EXPECT_EQ(entry.relative_offset, 0x1234u);
    EXPECT_EQ(entry.file_comment_length, 7);
    // The comment length is kept, but the text is not loaded when ReadCentralHeader gets only the
    // stream, unlike the spanning test below.
    EXPECT_FALSE(entry.filecomment().has_value());
    EXPECT_EQ(entry.central_offset, 0u);
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(bytes.size()) - 1);
}

TEST(ZipHeaderInfo, badOrShortRecordsRestoreThePosition) {
    const Bytes good = centralHeader("name.txt");
    // A header cut inside its 46-byte fixed part, one missing its last 2 name bytes, and 50 bytes
    // with no valid signature.
    const Bytes cases[] = {Bytes(good.begin(), good.begin() + 40), Bytes(good.begin(), good.end() - 2), Bytes(50, 'P')};
    for (const Bytes& bytes : cases) {
        TMemoryStream stream(bytes);
        TStream* s = &stream;
        TZipHeaderInfo entry;
        EXPECT_FALSE(entry.ReadCentralHeader(s));
        // Both readers must leave the position at 0, where they started, when they fail.
        EXPECT_EQ(stream.Position(), 0);
        EXPECT_FALSE(entry.ReadLocalHeader(stream));
        EXPECT_EQ(stream.Position(), 0);
    }
}

TEST(ZipHeaderInfo, centralHeaderRunsOnIntoTheNextVolume) {
    const Bytes header = centralHeader("spanning/name.txt", 0, "", "the comment");
    // Cuts at 0 (first volume empty), 20 (inside the fixed part), 50 (inside the name, which
    // starts at 46) and 3 before the end (inside the comment).
    for (std::size_t cut : {std::size_t{0}, std::size_t{20}, std::size_t{50}, header.size() - 3}) {
        TMemoryStream first(Bytes(header.begin(), header.begin() + static_cast<long>(cut)));
        TMemoryStream second(Bytes(header.begin() + static_cast<long>(cut), header.end()));
        TStream* s = &first;
        int switches = 0;
        TZipHeaderInfo entry;
        // The callback returns the next volume. The reader moves s to it exactly once however the
        // bytes are split, and with the last argument true it reads the comment too.
        ASSERT_TRUE(entry.ReadCentralHeader(s, [&]() -> TStream& { return ++switches, second; }, true)) << cut;
        EXPECT_EQ(s, &second);
        EXPECT_EQ(switches, 1);
        EXPECT_EQ(entry.fullName(), "spanning/name.txt");
        EXPECT_EQ(entry.filecomment().value_or(""), "the comment");
    }
}

TEST(ZipHeaderInfo, localHeaderRoundTrip) {
    TZipHeaderInfo entry;
    entry.setDirectory("dir");
    entry.setFilename("f.bin");
    entry.compressed_size = 77;
    entry.uncompressed_size = 99;
    entry.crc32 = 0xDEADBEEF;
    entry.last_mod_file_date_time = 0x5A8C6000;
    TMemoryStream out;
    out.WriteBuffer("xyz", 3);
    entry.WriteLocalHeader(out);
    // WriteLocalHeader records where the header starts, here after the 3 bytes already written.
    EXPECT_EQ(entry.relative_offset, 3u);
    // 30 fixed bytes plus "dir/f.bin" (9), with no extra field.
    EXPECT_EQ(out.Size(), 3 + 30 + 9);
    out.SetPosition(3);
    TZipHeaderInfo back;
    ASSERT_TRUE(back.ReadLocalHeader(out));
    EXPECT_EQ(back.fullName(), "dir/f.bin");
    EXPECT_EQ(back.relative_offset, 3u);
    EXPECT_EQ(back.compressed_size, 77u);
    EXPECT_EQ(back.crc32, 0xDEADBEEFu);
    EXPECT_EQ(out.Position(), out.Size());
}

TEST(ZipHeaderInfo, impossibleDatesAreRepairedOnRead) {
    // Bytes 12 to 15 of a central header are the time, then the date, each little-endian.
    Bytes bytes = centralHeader("a");
    // hour 31, month 0, day 0
    bytes[12] = 0x00, bytes[13] = 0xF8, bytes[14] = 0x00, bytes[15] = 0x5A;
    TMemoryStream stream(bytes);
    TStream* s = &stream;
    TZipHeaderInfo entry;
    ASSERT_TRUE(entry.ReadCentralHeader(s));
    // Out-of-range parts are clamped on read: the hour to 23, the month and day to 1.
    const dostime::Fields f = dostime::decode(entry.last_mod_file_date_time);
    EXPECT_EQ(f.hour, 23);
    EXPECT_EQ(f.month, 1);
    EXPECT_EQ(f.day, 1);
}

TEST(EndCentral, foundBehindTheLongestComments) {
    // Comment lengths go up to 65535, the most 16 bits allow. The record starts after 100 filler
    // bytes, so its comment follows at 100 + 22 = 122.
    for (int length : {0, 65000, 65507, 65535}) {
        Bytes bytes(100, 'x');
        const Bytes record = endRecord(3, 42, length, std::string(static_cast<std::size_t>(length), 'c'));
        bytes.insert(bytes.end(), record.begin(), record.end());
        TMemoryStream stream(bytes);
        TEndCentral end;
        ASSERT_TRUE(end.FindAndReadEndCentral(stream)) << length;
        EXPECT_EQ(end.num_entries, 3);
        EXPECT_EQ(end.offset_central, 42u);
        EXPECT_EQ(end.zip_comment_length, length);
        EXPECT_EQ(end.ZipCommentPos, 122u);
    }
}

TEST(EndCentral, notFoundBeyondTheLongestCommentOrInATinyFile) {
    Bytes bytes = endRecord(1, 0, 0, "");
    // 65536 bytes after the record put it further from the end than any comment length can reach.
    bytes.insert(bytes.end(), 65536, 'x');
    TMemoryStream far(bytes);
    TEndCentral end;
    EXPECT_FALSE(end.FindAndReadEndCentral(far));
    const Bytes record = endRecord(0, 0, 0, "");
    // 21 bytes, one short of the 22-byte record, cannot hold it; the full 22 bytes can.
    TMemoryStream tiny(Bytes(record.begin(), record.begin() + 21));
    EXPECT_FALSE(end.FindAndReadEndCentral(tiny));
    TMemoryStream exact(record);
    EXPECT_TRUE(end.FindAndReadEndCentral(exact));
}

TEST(EndCentral, lyingCommentLengthIsCutToTheFile) {
    // Declares 5000 comment bytes but has 9; the length read is cut to what the file holds.
    const Bytes bytes = endRecord(0, 0, 5000, "only this");
    TMemoryStream stream(bytes);
    TEndCentral end;
    ASSERT_TRUE(end.FindAndReadEndCentral(stream));
    EXPECT_EQ(end.zip_comment_length, 9);
    EXPECT_EQ(end.ZipCommentPos, 22u);
}

TEST(EndCentral, writesTheRecordWithItsComment) {
    TEndCentral end;
    end.num_entries = end.num_entries_this_disk = 2;
    end.offset_central = 42;
    end.setZipComment("hi");
    TMemoryStream out;
    end.WriteEndCentral(out);
    // The written record matches the hand-built one byte for byte, with its comment length taken
    // from the comment.
    EXPECT_EQ(out.bytes(), endRecord(2, 42, 2, "hi"));
}

std::unique_ptr<TZipHeaderInfo> entryWith(const std::string& name, std::uint32_t csize, std::uint32_t usize,
                                          std::uint32_t date, int disk = 0, std::uint32_t offset = 0) {
    auto e = std::make_unique<TZipHeaderInfo>();
    // Splits at the last slash, giving the directory with its slash and the file name after it; a
    // name without a slash gets no directory.
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) e->setDirectory(name.substr(0, slash + 1));
    e->setFilename(slash == std::string::npos ? name : name.substr(slash + 1));
    e->compressed_size = csize;
    e->uncompressed_size = usize;
    e->last_mod_file_date_time = date;
    e->disk_number_start = static_cast<std::uint16_t>(disk);
    e->relative_offset = offset;
    return e;
}

TEST(SortedZip, compareFollowsTheSortMode) {
    TSortedZip list(TSortedObjectList::dupAccept, false);
    // a and b differ in every key: a has the upper-case folder, the smaller date value, the larger
    // uncompressed size, disk 0 against disk 1, and offset 50 against 10.
    const auto a = entryWith("B/a.txt", 10, 100, 0x5A8C6000, 0, 50);
    const auto b = entryWith("a/B.txt", 10, 20, 0x5B8C6000, 1, 10);
    struct Case {
        TZipSortMode mode;
        int sign;  // of Compare(a, b)
    };
    // ByName and ByDirectoryName fold case, so "B/" sorts after "a/", while ByFileName puts
    // "a.txt" first. ByDate gives a positive result for the smaller date value. The larger
    // uncompressed size comes first, and ByNone orders by disk before offset.
    const Case cases[] = {{ByName, 1}, {ByFileName, -1}, {ByDirectoryName, 1}, {ByDate, 1},
                          {ByCompressedSize, -1}, {ByUnCompressedSize, -1}, {ByRate, 40}, {ByNone, -1}};
    for (const Case& c : cases) {
        list.SortMode = c.mode;
        const int result = list.Compare(a.get(), b.get());
        // Only ByRate returns a magnitude rather than a sign: b has 10 compressed of 20, a has 10
        // of 100.
        if (c.mode == ByRate) {
            EXPECT_EQ(result, 40);  // 50 % - 10 %
        } else {
            EXPECT_EQ(result > 0 ? 1 : -1, c.sign) << c.mode;
        }
    }
    // Equal compressed sizes never compare equal; the result is -1 in both orders.
    list.SortMode = ByCompressedSize;
    EXPECT_EQ(list.Compare(a.get(), b.get()), -1);
    EXPECT_EQ(list.Compare(b.get(), a.get()), -1);
    list.SortMode = ByNone;
    // Same disk and offset as a, so ByNone reports a tie.
    const auto twin = entryWith("other", 1, 1, 0, 0, 50);
    EXPECT_EQ(list.Compare(a.get(), twin.get()), 0);
    list.SortMode = ByDate;
    // The all-ones date value compares after a's date.
    const auto badDate = entryWith("z", 1, 1, 0xFFFFFFFF);
    EXPECT_EQ(list.Compare(badDate.get(), a.get()), 1);
}

// Orders written out by hand from the rule: letters A to Z fold to upper case, "/" counts as
// "\\" (0x5C), everything else by its byte: "." 2E < "1" 31 < "S" 53 < "Z" 5A < "[" 5B < "\\" 5C
// < "_" 5F < "~" 7E.
TEST(SortedZip, namesSortAsUpperCaseWithBackslashes) {
    struct Case {
        TZipSortMode mode;
        std::vector<std::string> expected;
    };
    // ByDirectoryName puts names without a folder first, then compares folders by the same rule.
    // "DOC1\" < "DOCS\" < "DOCZ\" < "DOC\", because the backslash 5C follows the letters, and
    // "DOC_X\" comes last because "_" is 5F.
    const Case cases[] = {
        {ByName, {"Ab.txt", "a_b.txt", "doc.txt", "doc1.txt", "docs.txt", "DOCZ.txt", "doc[1].txt", "doc/readme.txt",
                  "doc/readme.txt.bak", "doc_2.txt", "doc~.txt"}},
        {ByDirectoryName, {"top.txt", "doc1/a", "Docs/b", "DocZ/c", "doc/d", "doc/sub/e", "doc_x/f"}},
    };
    for (const Case& c : cases) {
        TSortedZip list(TSortedObjectList::dupAccept, true);
        list.SortMode = c.mode;
        // Reversed, then rotated by 3, so the entries arrive in neither sorted nor reversed order
        // and Add must place each one.
        std::vector<std::string> scrambled = c.expected;
        std::reverse(scrambled.begin(), scrambled.end());
        std::rotate(scrambled.begin(), scrambled.begin() + 3, scrambled.end());
        for (const std::string& name : scrambled) list.Add(entryWith(name, 1, 1, 0).release());
        std::vector<std::string> sorted;
        // The entries are read back in list order as full names.
        for (int i = 0; i < list.Count(); ++i) sorted.push_back(list.Entry(i)->fullName());
        EXPECT_EQ(sorted, c.expected) << c.mode;
    }
}

}  // namespace
