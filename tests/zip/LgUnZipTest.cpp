/*
 * Checks how TLgUnZip reads an archive's directory, sorts and comments entries, rebuilds a damaged
 * directory by scanning local headers, and refuses ZIP64 entries. Archives come from
 * storedArchive, built from raw TZipHeaderInfo records, from byte patches of those, or from the
 * Info-ZIP command. FakeFileSystem and FakeUi record message boxes and chooser requests and can
 * script answers, pumps, removable drives and disk changes. SplitSet extends the UnZip fixture
 * with numbered volume files and spanned disks on drive A:, compared against one whole archive of
 * the same files.
 */
#include "zip/LgUnZip.h"

#include "DeflateTestSupport.h"
#include "support/TempFolder.h"
#include "zip/FakeZipPlatform.h"
#include "zip/ZipCrypt.h"
#include "zip/ZipErrors.h"

#include "zip/ExpectError.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utime.h>
#include <vector>

namespace {

struct Item {
    std::string name;
    std::string data;
    std::string comment;
};

// A stored archive made with our own records, for damage no outside program makes.
struct Built {
    // The archive's bytes, each entry's local header offset, and where the directory starts.
    Bytes bytes;
    std::vector<std::uint32_t> offsets;
    std::uint32_t centralOffset = 0;
};

// Every entry is stored (method 0) with its real CRC and a date that grows by one per entry. The
// central headers follow all the data, and the end record counts them and points at them.
Built storedArchive(const std::vector<Item>& items, const std::string& comment = "") {
    TMemoryStream out;
    std::vector<TZipHeaderInfo> entries(items.size());
    Built built;
    for (std::size_t i = 0; i < items.size(); ++i) {
        TZipHeaderInfo& e = entries[i];
        e.setFilename(items[i].name);
        e.compression_method = 0;
        e.compressed_size = e.uncompressed_size = static_cast<std::uint32_t>(items[i].data.size());
        e.crc32 = zipcrypt::crc32Of(reinterpret_cast<const std::uint8_t*>(items[i].data.data()), items[i].data.size());
        e.last_mod_file_date_time = 0x5A8C6000 + static_cast<std::uint32_t>(i);
        e.setFileComment(items[i].comment);
        e.WriteLocalHeader(out);
        out.WriteBuffer(items[i].data.data(), static_cast<std::int64_t>(items[i].data.size()));
        // The offset the entry holds once its local header is written; tests compare the reader's
        // offsets with it.
        built.offsets.push_back(e.relative_offset);
    }
    // The end of the last entry's data is where the directory starts.
    built.centralOffset = static_cast<std::uint32_t>(out.Position());
    for (TZipHeaderInfo& e : entries) e.WriteCentralHeader(out);
    TEndCentral end;
    end.num_entries = end.num_entries_this_disk = static_cast<std::uint16_t>(items.size());
    end.offset_central = built.centralOffset;
    end.size_central = static_cast<std::uint32_t>(out.Position()) - built.centralOffset;
    if (!comment.empty()) end.setZipComment(comment);
    end.WriteEndCentral(out);
    built.bytes = out.bytes();
    return built;
}

const std::vector<Item> threeItems = {{"one.txt", "first file", ""},
                                      {"dir/two.txt", "second file, longer", "note two"},
                                      {"dir/sub/three.bin", std::string(300, 'z'), ""}};

// Little-endian writes used to patch built archives in place.
void put32At(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16At(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v), b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

class UnZip : public ::testing::Test {
protected:
    std::string write(const std::string& name, const Bytes& bytes) {
        folder.write(name, asText(bytes));
        return path(name);
    }
    std::string path(const std::string& name) const { return folder.file(name); }
    // Entries in the reader's current index order, which sorting changes.
    std::vector<std::string> names(TLgUnZip& zip) {
        std::vector<std::string> out;
        for (int i = 0; i < zip.Count(); ++i) out.push_back(zip.Entry(i).fullName());
        return out;
    }
    // Runs in the test folder and fails the test on a non-zero exit.
    std::string shell(const std::string& command) {
        int code = -1;
        const std::string out = runCommand("cd '" + folder.path() + "' && " + command, &code);
        EXPECT_EQ(code, 0) << command;
        return out;
    }

    TempFolder folder;
    FakeFileSystem files;
    FakeUi ui;
};

TEST_F(UnZip, defaults) {
    TLgUnZip zip(files, ui);
    // Default settings of a new reader, before any archive is named.
    EXPECT_EQ(zip.ThisVersion(), 218);
    EXPECT_EQ(zip.SortMode, ByNone);
    EXPECT_EQ(zip.OverwriteMode, Prompt);
    EXPECT_EQ(zip.IncompleteZipMode, izAssumeMulti);
    EXPECT_TRUE(zip.DoProcessMessages);
    EXPECT_TRUE(zip.RetainAttributes);
    EXPECT_FALSE(zip.KeepZipOpen);
    EXPECT_TRUE(zip.CheckDiskLabels());
    EXPECT_EQ(zip.MultiMode(), mmNone);
    EXPECT_EQ(zip.NumDisks, 1);
    EXPECT_EQ(zip.Count(), 0);
    // A disk-request handler is installed by default.
    EXPECT_TRUE(zip.OnGetNextDisk != nullptr);
}

TEST_F(UnZip, readsTheDirectoryInArchiveOrder) {
    const Built built = storedArchive(threeItems, "the archive comment");
    TLgUnZip zip(files, ui);
    zip.SetZipName(write("a.zip", built.bytes));
    zip.OpenZip();
    zip.CloseZip();
    ASSERT_EQ(zip.Count(), 3);
    EXPECT_EQ(names(zip), (std::vector<std::string>{"one.txt", "dir/two.txt", "dir/sub/three.bin"}));
    // EntryFilename gives the name without its folder.
    EXPECT_EQ(zip.EntryFilename(1), "two.txt");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(zip.Entry(i).relative_offset, built.offsets[static_cast<std::size_t>(i)]);
    EXPECT_EQ(zip.FileComment(0), "");
    EXPECT_EQ(zip.FileComment(1), "note two");
    EXPECT_EQ(zip.ZipComment(), "the archive comment");
    // Reading alone never marks the comments as changed.
    EXPECT_FALSE(zip.EndCentral().CommentsChanged);
    // An intact directory is read without the local-header scan.
    EXPECT_FALSE(zip.LocalScanDone());
    // The first entry was written with the DOS value 0x5A8C6000 plus 0.
    EXPECT_DOUBLE_EQ(zip.DateTime(0), dostime::toDateValue(0x5A8C6000).value());
}

TEST_F(UnZip, indexOutsideTheEntriesRaises) {
    TLgUnZip zip(files, ui);
    zip.SetZipName(write("a.zip", storedArchive(threeItems).bytes));
    zip.OpenZip();
    // The index must be in 0 to Count() - 1, so 5, -1 and 3 all raise for three entries.
    expectError<EListError>([&] { zip.EntryFilename(5); }, "Index 5 is out of range");
    EXPECT_THROW(zip.FileComment(-1), EListError);
    EXPECT_THROW(zip.SetFileComment(3, "x"), EListError);
}

TEST_F(UnZip, commentSettersMarkAChange) {
    TLgUnZip zip(files, ui);
    zip.SetZipName(write("a.zip", storedArchive(threeItems, "old").bytes));
    zip.OpenZip();
    zip.SetFileComment(1, "note two");
    EXPECT_TRUE(zip.EndCentral().CommentsChanged);  // the comment was not loaded yet, so it differs
    TLgUnZip other(files, ui);
    other.SetZipName(path("a.zip"));
    other.OpenZip();
    EXPECT_EQ(other.FileComment(1), "note two");
    // The comment is loaded now and the value matches, so no change is marked.
    other.SetFileComment(1, "note two");
    EXPECT_EQ(other.ZipComment(), "old");
    // The same holds for the archive comment; only a different value marks it.
    other.SetZipComment("old");
    EXPECT_FALSE(other.EndCentral().CommentsChanged);
    other.SetZipComment("new");
    EXPECT_TRUE(other.EndCentral().CommentsChanged);
    EXPECT_EQ(other.ZipComment(), "new");
}

TEST_F(UnZip, sortedViewDecidesTheIndexes) {
    TLgUnZip zip(files, ui);
    zip.SortMode = ByName;
    zip.SetZipName(write("a.zip", storedArchive(threeItems).bytes));
    zip.OpenZip();
    // ByName orders by the full path.
    EXPECT_EQ(names(zip), (std::vector<std::string>{"dir/sub/three.bin", "dir/two.txt", "one.txt"}));
    EXPECT_EQ(zip.FileComment(1), "note two");
    zip.SortEntries(ByUnCompressedSize);
    // Sizes are 10, 19 and 300 bytes, so this order puts the largest first.
    EXPECT_EQ(names(zip), (std::vector<std::string>{"dir/sub/three.bin", "dir/two.txt", "one.txt"}));
    zip.SortEntries(ByFileName);
    // ByFileName compares the name without the folder: "one.txt", "three.bin", "two.txt".
    EXPECT_EQ(names(zip), (std::vector<std::string>{"one.txt", "dir/sub/three.bin", "dir/two.txt"}));
    zip.SortEntries(ByNone);
    EXPECT_EQ(names(zip), (std::vector<std::string>{"one.txt", "dir/two.txt", "dir/sub/three.bin"}));
    // Assigning SortMode does not resort, so the ByNone order stays.
    zip.SortMode = ByName;  // alone it changes nothing
    EXPECT_EQ(zip.EntryFilename(0), "one.txt");
}

TEST_F(UnZip, damagedCentralDirectoryIsRebuiltFromLocalHeaders) {
    const Built good = storedArchive(threeItems);
    Bytes damaged = good.bytes;
    // Without a comment the end record is the last 22 bytes, and its directory offset sits 6 from
    // the end. Here it points three bytes into the second local header.
    put32At(damaged, damaged.size() - 6, good.offsets[1] + 3);  // the end record points at garbage
    TLgUnZip zip(files, ui);
    zip.SetZipName(write("damaged.zip", damaged));
    zip.OpenZip();
    EXPECT_TRUE(zip.LocalScanDone());
    ASSERT_EQ(zip.Count(), 3);
    EXPECT_EQ(names(zip), (std::vector<std::string>{"one.txt", "dir/two.txt", "dir/sub/three.bin"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(zip.Entry(i).relative_offset, good.offsets[static_cast<std::size_t>(i)]);
    // The central headers found where the scan stopped are merged into the scanned entries.
    EXPECT_EQ(zip.Entry(1).version_made_by, 20);
    EXPECT_EQ(zip.FileComment(1), "note two");
    // The busy cursor set for the scan is turned off again.
    EXPECT_FALSE(ui.busy);
}

TEST_F(UnZip, damagedInfoZipArchiveKeepsNamesAndOffsets) {
    if (!haveCommand("zip")) GTEST_SKIP() << "Info-ZIP zip is not installed";
    for (int i = 0; i < 6; ++i)
        folder.write("in/f" + std::to_string(i) + ".txt", std::string(i * 333, static_cast<char>('a' + i)));
    shell("zip -q -r -9 whole.zip in");
    TLgUnZip good(files, ui);
    good.SetZipName(path("whole.zip"));
    good.OpenZip();
    std::optional<std::string> bytes = folder.read("whole.zip");
    ASSERT_TRUE(bytes);
    const std::uint32_t central = good.EndCentral().offset_central;
    (*bytes)[central] = 'X';  // the first central header's signature
    folder.write("broken.zip", *bytes);
    TLgUnZip broken(files, ui);
    broken.SetZipName(path("broken.zip"));
    broken.OpenZip();
    EXPECT_TRUE(broken.LocalScanDone());
    ASSERT_EQ(broken.Count(), good.Count());
    for (int i = 0; i < good.Count(); ++i) {
        EXPECT_EQ(broken.Entry(i).fullName(), good.Entry(i).fullName());
        EXPECT_EQ(broken.Entry(i).relative_offset, good.Entry(i).relative_offset);
        EXPECT_EQ(broken.Entry(i).crc32, good.Entry(i).crc32);
    }
}

TEST_F(UnZip, missingEndRecordFollowsTheIncompleteMode) {
    const Built built = storedArchive(threeItems);
    // Only local headers and data are kept, with no directory and no end record.
    const Bytes noEnd(built.bytes.begin(), built.bytes.begin() + built.centralOffset);
    const std::string name = write("cut.zip", noEnd);
    TLgUnZip zip(files, ui);
    zip.SetZipName(name);
    // The default izAssumeMulti treats the file as part of a set and raises.
    EXPECT_THROW(zip.OpenZip(), EIncompleteZip);
    // A failed open clears the archive name, so it must be set again.
    EXPECT_EQ(zip.ZipName(), "");

    zip.SetZipName(name);
    // The handler picks the mode, and the reader keeps that choice in IncompleteZipMode.
    zip.OnInCompleteZip = [](TLgUnZip&, TIncompleteZipMode& mode) { mode = izAssumeBad; };
    zip.OpenZip();
    EXPECT_EQ(zip.IncompleteZipMode, izAssumeBad);
    EXPECT_TRUE(zip.LocalScanDone());
    EXPECT_EQ(names(zip), (std::vector<std::string>{"one.txt", "dir/two.txt", "dir/sub/three.bin"}));
}

// One stored entry whose central header (or, with the directory damaged, local header) `mark`
// changes.
Bytes markedArchive(const std::function<void(TZipHeaderInfo&)>& mark, bool inLocalHeader) {
    TMemoryStream out;
    TZipHeaderInfo entry;
    entry.setFilename("a.txt");
    entry.compression_method = 0;
    entry.compressed_size = entry.uncompressed_size = 3;
    entry.crc32 = zipcrypt::crc32Of(reinterpret_cast<const std::uint8_t*>("abc"), 3);
    // The local header copies the entry before the central one is marked, so only one of the two
    // carries the mark.
    TZipHeaderInfo local = entry;
    if (inLocalHeader) mark(local);
    local.WriteLocalHeader(out);
    out.WriteBuffer("abc", 3);
    if (!inLocalHeader) mark(entry);
    const auto central = static_cast<std::uint32_t>(out.Position());
    entry.WriteCentralHeader(out);
    TEndCentral end;
    end.num_entries = end.num_entries_this_disk = 1;
    // 0x7000 is far past the end of this small archive, so the directory can't be read and the
    // scan must read the marked local header.
    end.offset_central = inLocalHeader ? 0x7000 : central;
    end.size_central = static_cast<std::uint32_t>(out.Position()) - central;
    end.WriteEndCentral(out);
    return out.bytes();
}

struct Zip64Case {
    const char* name;
    std::function<void(TZipHeaderInfo&)> mark;
    bool inLocalHeader;
    bool refused;
};

class Zip64Entries : public ::testing::TestWithParam<Zip64Case> {};

// A size, offset or disk at its all-ones mark with a ZIP64 field refuses the whole archive by
// name; without the field the value is taken as it stands.
TEST_P(Zip64Entries, refuseTheArchiveByName) {
    TempFolder folder;
    const Bytes bytes = markedArchive(GetParam().mark, GetParam().inLocalHeader);
    const std::string name = folder.file("marked.zip");
    folder.write("marked.zip", asText(bytes));
    TLgUnZip zip;
    zip.SetZipName(name);
    if (GetParam().refused) {
        // The message is the archive's path followed by zipstr::UsesZip64.
        expectError<EBadZipFile>([&] { zip.OpenZip(); }, (name + zipstr::UsesZip64).c_str());
        EXPECT_EQ(zip.ZipName(), "");
    } else {
        zip.OpenZip();
        EXPECT_EQ(zip.Count(), 1);
    }
}

const std::string zip64Field("\x01\x00\x08\x00\x03\x00\x00\x00\x00\x00\x00\x00", 12);

INSTANTIATE_TEST_SUITE_P(
    Cases, Zip64Entries,
    ::testing::Values(
        Zip64Case{"uncompressedSize",
                  [](TZipHeaderInfo& e) { e.uncompressed_size = 0xFFFFFFFF, e.setExtraField(zip64Field); }, false, true},
        Zip64Case{"compressedSize",
                  [](TZipHeaderInfo& e) { e.compressed_size = 0xFFFFFFFF, e.setExtraField(zip64Field); }, false, true},
        Zip64Case{"offset",
                  [](TZipHeaderInfo& e) { e.relative_offset = 0xFFFFFFFF, e.setExtraField(zip64Field); }, false, true},
        Zip64Case{"disk", [](TZipHeaderInfo& e) { e.disk_number_start = 0xFFFF, e.setExtraField(zip64Field); }, false,
                  true},
        Zip64Case{"localHeaderFoundByTheScan",
                  [](TZipHeaderInfo& e) {
                      e.compressed_size = e.uncompressed_size = 0xFFFFFFFF;
                      e.setExtraField(zip64Field);
                  },
                  true, true},
        Zip64Case{"fieldWithoutMark", [](TZipHeaderInfo& e) { e.setExtraField(zip64Field); }, false, false},
        Zip64Case{"markWithoutField", [](TZipHeaderInfo& e) { e.uncompressed_size = 0xFFFFFFFF; }, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnZip, tinyFilesAreIncompleteOrBad) {
    // Both 0 and 21 bytes are shorter than the 22-byte end record.
    for (const Bytes& bytes : {Bytes{}, Bytes(21, 'P')}) {
        const std::string name = write("tiny.zip", bytes);
        TLgUnZip zip(files, ui);
        zip.SetZipName(name);
        // The first open uses the default mode and raises as incomplete. The second, with
        // izAssumeBad, scans and finds nothing.
        expectError<EIncompleteZip>([&] { zip.OpenZip(); }, "Incomplete Zip File");
        zip.SetZipName(name);
        zip.IncompleteZipMode = izAssumeBad;
        expectError<EBadZipFile>([&] { zip.OpenZip(); }, "Not a valid zip file!");
        EXPECT_EQ(zip.ZipName(), "");
        EXPECT_EQ(zip.Count(), 0);
    }
}

TEST_F(UnZip, selfExtractingNamesAreScannedFromTheirStubEnd) {
    const Built built = storedArchive(threeItems);
    // A 100-byte stub before the local headers, with no directory.
    Bytes early(100, ' ');
    early.insert(early.end(), built.bytes.begin(), built.bytes.begin() + built.centralOffset);
    // The same entries behind a 15000-byte stub.
    Bytes late(15000, ' ');
    late.insert(late.end(), built.bytes.begin(), built.bytes.begin() + built.centralOffset);
    // The extension is matched without regard to case. For such names the scan skips the early
    // entries but finds the late ones at offset 15000.
    for (const char* extension : {".EXE", ".exe", ".Exe"}) {
        TLgUnZip zip(files, ui);
        zip.IncompleteZipMode = izAssumeBad;
        zip.SetZipName(write(std::string("early") + extension, early));
        EXPECT_THROW(zip.OpenZip(), EBadZipFile) << extension;
        zip.SetZipName(write(std::string("late") + extension, late));
        zip.OpenZip();
        EXPECT_EQ(zip.Count(), 3) << extension;
        EXPECT_EQ(zip.Entry(0).relative_offset, 15000u);
    }
    // A .zip name scans from the start and finds the early entries.
    TLgUnZip plain(files, ui);
    plain.IncompleteZipMode = izAssumeBad;
    plain.SetZipName(write("early.zip", early));
    plain.OpenZip();
    EXPECT_EQ(plain.Count(), 3);
}

TEST_F(UnZip, scanHonoursACancelRequest) {
    Bytes junk(100000, 'x');
    TLgUnZip zip(files, ui);
    zip.IncompleteZipMode = izAssumeBad;
    zip.SetZipName(write("junk.zip", junk));
    // The first pump during the scan asks to cancel.
    ui.onPump = [&zip] { zip.CancelRequested = true; };
    expectError<EUserCanceled>([&] { zip.OpenZip(); }, "User Aborted Operation");
    // One pump was enough: the scan stopped at the request.
    EXPECT_EQ(ui.pumps, 1);
    // The request is cleared once it has been acted on.
    EXPECT_FALSE(zip.CancelRequested);
    EXPECT_FALSE(ui.busy);
}

TEST_F(UnZip, scanWithoutMessagePumpIgnoresTheCancelFlag) {
    TLgUnZip zip(files, ui);
    zip.IncompleteZipMode = izAssumeBad;
    // With pumping off, the flag set below is never checked and the scan runs to the end of the
    // junk.
    zip.DoProcessMessages = false;
    zip.CancelRequested = true;
    zip.SetZipName(write("junk.zip", Bytes(30000, 'x')));
    EXPECT_THROW(zip.OpenZip(), EBadZipFile);
    EXPECT_EQ(ui.pumps, 0);
}

TEST_F(UnZip, emptyArchiveHasNoEntries) {
    TLgUnZip zip(files, ui);
    zip.SetZipName(write("empty.zip", storedArchive({}).bytes));
    zip.OpenZip();
    EXPECT_EQ(zip.Count(), 0);
    EXPECT_EQ(zip.ZipComment(), "");
}

// Where the third central header of storedArchive(threeItems) begins.
std::size_t thirdCentralHeader(const Built& built) {
    std::size_t at = built.centralOffset;
    // Each central header is 46 fixed bytes plus its name length (offset 28) and comment length
    // (offset 32).
    for (int i = 0; i < 2; ++i)
        at += 46 + (built.bytes[at + 28] | built.bytes[at + 29] << 8) + (built.bytes[at + 32] | built.bytes[at + 33] << 8);
    return at;
}

// One field of the directory lies about what follows; the local headers are whole.
struct Damage {
    const char* why;
    std::function<void(Bytes&, const Built&)> apply;
};

// "dir/sub/three.bin" is 17 bytes, and the third header has no comment. So adding 10 to a length
// runs 10 bytes into the end record, while 5000 runs past the end of the file. The last case sets
// both entry counts of the end record to 4, against three headers.
const Damage directoryDamage[] = {
    {"a name running into the end record", [](Bytes& b, const Built& a) { put16At(b, thirdCentralHeader(a) + 28, 17 + 10); }},
    {"an extra field running into the end record", [](Bytes& b, const Built& a) { put16At(b, thirdCentralHeader(a) + 30, 10); }},
    {"a comment running into the end record", [](Bytes& b, const Built& a) { put16At(b, thirdCentralHeader(a) + 32, 10); }},
    {"a name running past the file's end", [](Bytes& b, const Built& a) { put16At(b, thirdCentralHeader(a) + 28, 5000); }},
    {"a comment running past the file's end", [](Bytes& b, const Built& a) { put16At(b, thirdCentralHeader(a) + 32, 5000); }},
    {"more entries than headers", [](Bytes& b, const Built&) { put16At(b, b.size() - 12, 4), put16At(b, b.size() - 14, 4); }},
};

TEST_F(UnZip, damagedCentralHeaderIsRebuiltFromLocalHeaders) {
    for (const Damage& damage : directoryDamage) {
        const Built built = storedArchive(threeItems);
        Bytes bytes = built.bytes;
        damage.apply(bytes, built);
        TLgUnZip zip(files, ui);
        zip.SetZipName(write("damaged.zip", bytes));
        zip.OpenZip();
        EXPECT_TRUE(zip.LocalScanDone()) << damage.why;
        EXPECT_EQ(names(zip), (std::vector<std::string>{"one.txt", "dir/two.txt", "dir/sub/three.bin"})) << damage.why;
        EXPECT_EQ(zip.FileComment(1), "note two") << damage.why;
    }
}

TEST_F(UnZip, damagedCentralHeaderWithoutLocalHeadersIsNotAZipFile) {
    for (const Damage& damage : directoryDamage) {
        const Built built = storedArchive(threeItems);
        Bytes bytes = built.bytes;
        damage.apply(bytes, built);
        // Only the directory and the end record are left, the end record pointing at the directory.
        bytes.erase(bytes.begin(), bytes.begin() + built.centralOffset);
        put32At(bytes, bytes.size() - 6, 0);
        TLgUnZip zip(files, ui);
        zip.SetZipName(write("directory-only.zip", bytes));
        expectError<EBadZipFile>([&] { zip.OpenZip(); }, "Not a valid zip file!");
        EXPECT_EQ(zip.ZipName(), "") << damage.why;
        EXPECT_EQ(zip.Count(), 0) << damage.why;
    }
}

TEST_F(UnZip, commentBeyondFourGigabytesIsFoundWhereItIs) {
    const Built built = storedArchive(threeItems, "the archive comment");
    // The end record's 22 bytes and the 19-byte comment make up the tail that is moved.
    const std::size_t endRecord = built.bytes.size() - 22 - 19;
    std::ofstream file(folder.file("big.zip"), std::ios::binary);
    ASSERT_TRUE(file);
    // A sparse file: the directory near the start, the end record 4.5 GB on.
    file << asText(built.bytes).substr(0, endRecord);
    // Writing after a seek past the end leaves a hole, so the file is large but takes little
    // space.
    ASSERT_TRUE(file.seekp(4'500'000'000LL));
    file << asText(built.bytes).substr(endRecord);
    ASSERT_TRUE(file.flush());
    file.close();
    TLgUnZip zip(files, ui);
    zip.SetZipName(path("big.zip"));
    zip.OpenZip();
    // The comment starts right after the 22-byte end record.
    EXPECT_EQ(zip.EndCentral().ZipCommentPos, 4'500'000'000LL + 22);
    EXPECT_EQ(zip.ZipComment(), "the archive comment");
    EXPECT_EQ(zip.FileComment(1), "note two");
}

TEST(ZipUiPump, doesNotNestWhenAHandlerPumpsAgain) {
    FakeUi ui;
    int depth = 0;
    ui.onPump = [&] {
        ++depth;
        // Calls pumpMessages again from inside the handler.
        ui.pumpMessages();
    };
    ui.pumpMessages();
    ui.pumpMessages();
    // Two outer pumps reached processMessages twice; the nested calls did not reach it.
    EXPECT_EQ(ui.pumps, 2);
    EXPECT_EQ(depth, 2);
}

TEST_F(UnZip, duplicateOffsetsDropTheHalfReadDirectory) {
    const Built built = storedArchive(threeItems);
    Bytes bytes = built.bytes;
    // The third central header names the second entry's local header.
    put32At(bytes, thirdCentralHeader(built) + 42, built.offsets[1]);
    TLgUnZip zip(files, ui);
    zip.SetZipName(write("dup.zip", bytes));
    expectError<EListError>([&] { zip.OpenZip(); }, "Duplicate Object index");
    EXPECT_EQ(zip.Count(), 0);
    // The name stays set after this error, unlike the bad-file cases.
    EXPECT_EQ(zip.ZipName(), path("dup.zip"));
    // Opening again raises again, so the directory is read anew each time.
    EXPECT_THROW(zip.OpenZip(), EListError);  // read again, not served half
}

TEST_F(UnZip, newFileDateMakesTheNextOpenReadAgain) {
    TLgUnZip zip(files, ui);
    zip.SetZipName(write("a.zip", storedArchive(threeItems).bytes));
    zip.OpenZip();
    zip.CloseZip();
    EXPECT_EQ(zip.Count(), 3);
    // The archive is rewritten with one entry only.
    write("a.zip", storedArchive({threeItems[0]}).bytes);
    // A date other than the one seen at the first open, so the next open reads the file again.
    struct utimbuf times {1000000000, 1000000000};
    ::utime(path("a.zip").c_str(), &times);
    zip.OpenZip();
    zip.CloseZip();
    EXPECT_EQ(zip.Count(), 1);
}

TEST_F(UnZip, repairedArchiveReadsItsDirectoryAgain) {
    const Built good = storedArchive(threeItems);
    Bytes damaged = good.bytes;
    // The directory offset now points at byte 1, inside the first local header.
    put32At(damaged, damaged.size() - 6, 1);
    const std::string name = write("mended.zip", damaged);
    TLgUnZip zip(files, ui);
    zip.SetZipName(name);
    zip.OpenZip();
    zip.CloseZip();
    EXPECT_TRUE(zip.LocalScanDone());
    write("mended.zip", good.bytes);
    struct utimbuf times {1000000000, 1000000000};
    ::utime(name.c_str(), &times);
    zip.OpenZip();
    zip.CloseZip();
    // The good file is read through its directory, so no scan is needed.
    EXPECT_FALSE(zip.LocalScanDone());
    EXPECT_EQ(zip.Count(), 3);
    EXPECT_EQ(zip.FileComment(1), "note two");
}

TEST_F(UnZip, zipNameChangesFollowTheFileSystem) {
    const std::string name = write("a.zip", storedArchive(threeItems).bytes);
    TLgUnZip zip(files, ui);
    zip.SetZipName(name);
    zip.OpenZip();
    // The same name keeps the entries already read.
    zip.SetZipName(name);
    EXPECT_EQ(zip.Count(), 3);
    // Names differ only in case, so this is another file and the entries are dropped.
    zip.SetZipName(path("A.zip"));  // another file on Linux
    EXPECT_EQ(zip.Count(), 0);
}

TEST_F(UnZip, questionMarkAsksForTheArchive) {
    write("a.zip", storedArchive(threeItems).bytes);
    TLgUnZip zip(files, ui);
    zip.SetZipName(path("old.zip"));
    // No fileChoice is scripted, so the chooser returns nothing and the name is left as it was.
    expectError<EUserCanceled>([&] { zip.SetZipName(path("?")); }, "User canceled setting zip file name.");
    EXPECT_EQ(zip.ZipName(), path("old.zip"));
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    // The chooser starts in the folder of the name that was passed in.
    EXPECT_EQ(ui.fileRequests[0], folder.path());
    ui.fileChoice = path("a.zip");
    zip.SetZipName("/no/such/folder/?");
    // A folder that doesn't exist makes the chooser start at the root.
    EXPECT_EQ(ui.fileRequests[1], "/");
    EXPECT_EQ(zip.ZipName(), path("a.zip"));
    zip.OpenZip();
    EXPECT_EQ(zip.Count(), 3);
}

TEST_F(UnZip, destinationAndRootFolders) {
    TLgUnZip zip(files, ui);
    // A trailing slash is removed, except from the root itself.
    zip.SetDestDir("/some/where/");
    EXPECT_EQ(zip.DestDir(), "/some/where");
    expectError<EUserCanceled>([&] { zip.SetDestDir("?"); }, "User canceled Set Desination Directory");
    EXPECT_EQ(zip.DestDir(), "/some/where");
    ui.folderChoice = folder.path();
    zip.SetDestDir("?");
    EXPECT_EQ(zip.DestDir() + "/", folder.path());
    // The folder chooser starts in the current folder.
    EXPECT_EQ(ui.folderRequests[0], files.currentFolder());
    zip.SetDestDir("/");
    EXPECT_EQ(zip.DestDir(), "/");
    zip.SetRootDir("base");
    // The root folder, unlike the destination, gains a trailing slash, unless it is empty.
    EXPECT_EQ(zip.RootDir(), "base/");
    zip.SetRootDir("");
    EXPECT_EQ(zip.RootDir(), "");
}

TEST_F(UnZip, volumeOfASetWithoutADriveLetterIsNumberedFiles) {
    Built built = storedArchive(threeItems);
    Bytes bytes = built.bytes;
    const std::size_t end = bytes.size() - 22;
    // The end record's disk number and start-of-directory disk are set to 2. This makes the last
    // of three disks, and with no drive letter the set is treated as numbered files.
    put16At(bytes, end + 4, 2);
    put16At(bytes, end + 6, 2);
    TLgUnZip zip(files, ui);
    zip.SetZipName(write("set.zip", bytes));
    zip.OpenZip();
    EXPECT_EQ(zip.MultiMode(), mmBlocks);
    EXPECT_EQ(zip.NumDisks, 3);
    EXPECT_EQ(zip.Count(), 3);
}

TEST_F(UnZip, encryptedEntryShorterThanItsHeaderIsListed) {
    Built built = storedArchive(threeItems);
    Bytes bytes = built.bytes;
    // Offset 8 is the flag word. Bit 0 marks the first entry, 10 bytes of "first file", as
    // encrypted, though its data is shorter than the 12-byte encryption header.
    put16At(bytes, built.centralOffset + 8, 1);  // the first entry: encrypted, 10 bytes
    TLgUnZip zip(files, ui);
    zip.SetZipName(write("short.zip", bytes));
    zip.OpenZip();
    ASSERT_EQ(zip.Count(), 3);
    EXPECT_TRUE(zip.Entry(0).encrypted());
    EXPECT_LT(zip.Entry(0).compressed_size, 12u);
}

TEST_F(UnZip, infoZipEncryptionHeaderAndDataDecrypt) {
    if (!haveCommand("zip")) GTEST_SKIP() << "Info-ZIP zip is not installed";
    const std::string plain = "This text is protected by the traditional cipher.";
    folder.write("secret.txt", plain);
    // One archive is written to a file, and one is written to standard output and saved by cat.
    shell("zip -q -0 -P 'pass word' enc.zip secret.txt && zip -q -0 -P 'pass word' - secret.txt | cat > encs.zip");
    for (const char* archive : {"enc.zip", "encs.zip"}) {
        TLgUnZip zip(files, ui);
        zip.SetZipName(path(archive));
        zip.OpenZip();
        ASSERT_EQ(zip.Count(), 1);
        const TZipHeaderInfo& e = zip.Entry(0);
        ASSERT_TRUE(e.encrypted());
        // Stored data follows a 12-byte encryption header.
        ASSERT_EQ(e.compressed_size, plain.size() + 12);
        TLFNFileStream in(files, path(archive), FileMode::OpenRead);
        in.SetPosition(e.relative_offset);
        TZipHeaderInfo local;
        ASSERT_TRUE(local.ReadLocalHeader(in));
        in.Seek(local.extra_field_length, soFromCurrent);  // the local extra field differs from the central one
        Bytes data(e.compressed_size);
        in.ReadBuffer(data.data(), static_cast<std::int64_t>(data.size()));
        zipcrypt::TZipKeys keys;
        // The last decrypted header byte must match the check byte derived from the flags, CRC and
        // time.
        EXPECT_EQ(zipcrypt::DecryptHeader(keys, "pass word", data.data()),
                  zipcrypt::expectedCheckByte(e.general_purpose_bit_flag, e.crc32, e.last_mod_file_date_time))
            << archive;
        // The keys continue from the header, so the data is decrypted right after it.
        keys.decrypt(data.data() + 12, plain.size());
        EXPECT_EQ(std::string(data.begin() + 12, data.end()), plain) << archive;
    }
}

// Info-ZIP's split set, the volumes renamed to the numbers this reader asks for.
class SplitSet : public UnZip {
protected:
    void SetUp() override {
        if (!haveCommand("zip")) GTEST_SKIP() << "Info-ZIP zip is not installed";
        if (!haveCommand("python3")) GTEST_SKIP() << "python3 is not installed";
        // 1500 files of 0 to 300 random characters, seeded so that every run makes the same files.
        shell("mkdir -p files && python3 -c \"\nimport random\nrandom.seed(5)\nfor i in range(1500):\n"
              "    open('files/f%04d.txt' % i, 'w').write(''.join(random.choice('abcdefgh \\n') for _ in range(random.randint(0, 300))))\n\"");
        // A set split at 64 KB, and one whole archive of the same files for comparison.
        shell("zip -q -r -s 64k set.zip files && zip -q -r whole.zip files");
        std::istringstream parts(shell("ls set.z[0-9]*"));
        for (std::string part; std::getline(parts, part);) {
            if (part.empty()) continue;
            ++volumes;
            // The number after the last 'z', so "set.z01" becomes "set.001".
            const std::string number = part.substr(part.rfind('z') + 1);
            shell("mv " + part + " set.0" + number);
        }
        ++volumes;
        // The .zip part is the last volume and gets the highest number.
        last = volumeName(volumes);
        shell("mv set.zip " + last);
    }

    // Each volume becomes "archive.zip" on a disk of the removable drive A:, with the last disk in it.
    void putVolumesOnDrive(bool labelled) {
        std::vector<FakeFileSystem::Disk> disks;
        for (int v = 1; v <= volumes; ++v) {
            const std::string disk = "disk" + std::to_string(v) + "/";
            shell("mkdir " + disk + " && mv " + volumeName(v) + " " + disk + "archive.zip");
            char label[32];
            // Labels number the disks from 001. The unlabelled variant never matches any disk.
            std::snprintf(label, sizeof label, "PKBACK# %03d", v);
            disks.push_back({path(disk), labelled ? label : "UNLABELLED"});
        }
        files.addRemovableDrive('A', disks);
        // The last disk is inserted, since it holds the end record.
        files.insertDisk('A', volumes - 1);
    }

    std::vector<std::string> listing(TLgUnZip& zip) {
        std::vector<std::string> lines;
        for (int i = 0; i < zip.Count(); ++i) {
            const TZipHeaderInfo& e = zip.Entry(i);
            lines.push_back(e.fullName() + " " + std::to_string(e.compressed_size) + " " + std::to_string(e.crc32));
        }
        return lines;
    }

    // The volume's name as the reader asks for it: set.001, set.002...
    static std::string volumeName(int volume) { return "set." + zeroPadded(volume, 3); }

    int volumes = 0;
    std::string last;
};

TEST_F(SplitSet, numberedVolumesListLikeTheWholeArchive) {
    ASSERT_GE(volumes, 3);
    TLgUnZip whole(files, ui);
    whole.SetZipName(path("whole.zip"));
    whole.OpenZip();
    TLgUnZip split(files, ui);
    split.SetZipName(path(last));
    split.OpenZip();
    EXPECT_EQ(split.MultiMode(), mmBlocks);
    EXPECT_EQ(split.NumDisks, volumes);
    // 1500 files and one entry for the folder.
    EXPECT_EQ(split.Count(), 1501);
    EXPECT_EQ(listing(split), listing(whole));
    // Numbered volume files are opened without asking for any disk.
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SplitSet, numberedVolumesExtractLikeTheWholeArchive) {
    ASSERT_GE(volumes, 3);
    for (const auto& [archive, destination] : {std::pair<std::string, std::string>{last, "fromSet"}, {"whole.zip", "fromWhole"}}) {
        TLgUnZip zip(files, ui);
        zip.SetZipName(path(archive));
        zip.SetDestDir(path(destination));
        zip.DoAll = true;
        zip.RecreateDirs = true;
        // Only the files are counted as extracted.
        EXPECT_EQ(zip.UnZip(), 1500) << archive;
    }
    shell("diff -r fromSet fromWhole");
}

TEST_F(SplitSet, missingVolumeEndsTheRead) {
    // Removes the volume before the last.
    shell("rm set.00" + std::to_string(volumes - 1));
    TLgUnZip split(files, ui);
    split.SetZipName(path(last));
    expectError<EUserCanceled>([&] { split.OpenZip(); }, "User canceled loading new disk.");
    EXPECT_EQ(split.Count(), 0);
}

TEST_F(SplitSet, spannedDisksAreAskedForOneByOne) {
    putVolumesOnDrive(true);
    ui.answer = [this](const FakeUi::Box& box) {
        const std::string prefix = "Please insert disk ";
        // Parses the disk number after the fixed prefix and inserts that disk, whose index is one
        // lower.
        const int disk = std::stoi(box.text.substr(prefix.size()));
        files.insertDisk('A', disk - 1);
        return MsgResult::Ok;
    };
    TLgUnZip spanned(files, ui);
    spanned.SetZipName("A:/archive.zip");
    spanned.OpenZip();
    EXPECT_EQ(spanned.MultiMode(), mmSpan);
    TLgUnZip whole(files, ui);
    whole.SetZipName(path("whole.zip"));
    whole.OpenZip();
    EXPECT_EQ(listing(spanned), listing(whole));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(ui.boxes[0].caption, "");
    // From the disk where the directory starts, each disk once, up to the last.
    std::vector<std::string> asked, expected;
    for (const FakeUi::Box& box : ui.boxes) asked.push_back(box.text);
    // The prompts are expected to run consecutively up to the last disk. This gives the first disk
    // asked for.
    const int first = volumes - static_cast<int>(asked.size()) + 1;
    for (int disk = first; disk <= volumes; ++disk)
        expected.push_back("Please insert disk " + std::to_string(disk) + " of the multi-disk set.");
    EXPECT_EQ(asked, expected);
    // Reading starts on the disk where the directory begins.
    EXPECT_EQ(first, spanned.EndCentral().start_central_disk + 1);
}

TEST_F(SplitSet, spannedDiskWithTheWrongLabelIsAskedForAgainUntilCancelled) {
    putVolumesOnDrive(false);
    int asked = 0;
    // Answers OK twice, then Cancel. No label matches, so each OK leads to another request.
    ui.answer = [&asked](const FakeUi::Box&) { return ++asked < 3 ? MsgResult::Ok : MsgResult::Cancel; };
    TLgUnZip spanned(files, ui);
    spanned.SetZipName("A:/archive.zip");
    EXPECT_THROW(spanned.OpenZip(), EUserCanceled);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(spanned.Count(), 0);
}

}  // namespace
