/*
 * Exercises the archive writer TLgZip and the reader TLgUnZip end to end inside a temporary
 * folder. The Packing fixture seeds four files with one fixed modification time, packs them
 * through configure and pack, and parses the result by following each central entry back to its
 * local record. Outside programs (unzip, 7z, zipinfo, python3, bsdtar, zip, zipnote) and the
 * project's own ziptool judge the bytes through shell, and a check is skipped when its program is
 * not installed. Wrapping file systems fail writes past a byte budget, refuse opens, alter a file
 * each time it is reread, or stand in for removable drives and another disk, so the failure paths
 * can be driven and the old archive shown to be untouched.
 */
#include "zip/LgZip.h"

#include "DeflateTestSupport.h"
#include "support/TempFolder.h"
#include "zip/ExpectError.h"
#include "zip/FakeZipPlatform.h"
#include "zip/ZipErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <tuple>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

// Built by joining the LEDGROVE_BIN_DIR literal with the tool's name at compile time; shell
// commands quote it in single quotes, so the build folder may contain spaces.
const std::string zipTool = LEDGROVE_BIN_DIR "/ziptool";

// Line i carries the number i*seed modulo 977, so the text repeats a lot and compresses well, and
// different seeds give different files; for example, textOf(3, 7) yields lines numbered 0, 7 and
// 14.
std::string textOf(int lines, int seed) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i * seed % 977) + " of some text\n";
    return text;
}

// Deterministic bytes that barely compress: each byte takes bits 16 and up of a 32-bit
// multiply-add sequence started at 12345, with unsigned wraparound on overflow, so every call with
// the same size returns the same bytes and archives stay repeatable from run to run.
std::string noise(int size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::uint32_t x = 12345;
    for (char& c : bytes) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
    return bytes;
}

// A file whose writes fail once `room` bytes are used up.
class FailingFile : public ZipFile {
public:
    // Takes ownership of the wrapped file; room is the byte budget left for writes, and it shrinks
    // only on writes that succeed.
    FailingFile(std::unique_ptr<ZipFile> inner, std::int64_t room) : inner_(std::move(inner)), room_(room) {}
    std::int64_t Read(void* buffer, std::int64_t count) override { return inner_->Read(buffer, count); }
    // A write larger than the budget left throws before any byte reaches the inner file, so a
    // write that straddles the limit writes nothing. For example, with room 20000, after 19000
    // bytes a further 2000-byte write throws and the file holds exactly 19000 bytes.
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        if (count > room_) throw EWriteError("No space left on device");
        room_ -= count;
        return inner_->Write(buffer, count);
    }
    // Seek, stamp and truncate pass straight through, so apart from the budget the wrapper behaves
    // like the file it holds.
    std::int64_t Seek(std::int64_t offset, int origin) override { return inner_->Seek(offset, origin); }
    std::int64_t stamp() override { return inner_->stamp(); }
    void truncate(std::int64_t size) override { inner_->truncate(size); }

private:
    std::unique_ptr<ZipFile> inner_;
    std::int64_t room_;
};

// Writes to created files fail after `room` bytes; named files cannot be opened.
class FailingFileSystem : public FakeFileSystem {
public:
    // A negative room leaves every file unwrapped; a room of zero or more wraps each file opened
    // with FileMode::Create, and each such file gets its own fresh budget.
    std::int64_t room = -1;
    // Exact names, compared as given, whose open throws EFOpenError in any mode.
    std::set<std::string> unreadable;

    std::unique_ptr<ZipFile> open(const std::string& name, FileMode mode) override {
        // Checked before the base open, so a refused name never opens a file at all.
        if (unreadable.count(name)) throw EFOpenError("Permission denied");
        std::unique_ptr<ZipFile> file = FakeFileSystem::open(name, mode);
        // Only created files are wrapped, so reading the old archive and the source files is never
        // limited by the budget.
        if (mode == FileMode::Create && room >= 0) return std::make_unique<FailingFile>(std::move(file), room);
        return file;
    }
};

// The names SetUp seeds, in the order the tests expect a fresh archive to hold them: the files of
// d before those of d/sub.
const std::vector<std::string> fourNames{"d/a.txt", "d/b.txt", "d/sub/c.bin", "d/sub/empty"};
std::vector<std::string> fourNamesInOrder() { return fourNames; }

// One entry as it lies in a single-file archive: its bytes run from the local header's signature
// to the end of its compressed data.
struct LocalRecord {
    std::string name;
    std::string bytes;  // local header, name, extra field and data
    // The compression method as the central entry records it.
    std::uint16_t method;
};

class Packing : public ::testing::Test {
public:
    // Seeds three kinds of content: compressible text, incompressible noise and an empty file,
    // under d and its subfolder. All four get the same time base, so an update can spot a changed
    // file only by a later time set on purpose.
    void SetUp() override {
        folder.write("d/a.txt", textOf(3000, 7));
        folder.write("d/b.txt", textOf(200, 3));
        folder.write("d/sub/c.bin", noise(40000));
        folder.write("d/sub/empty", "");
        setTime("d/a.txt", base);
        setTime("d/b.txt", base);
        setTime("d/sub/c.bin", base);
        setTime("d/sub/empty", base);
    }

    std::string path(const std::string& name) const { return folder.file(name); }
    // A missing file reads as an empty string instead of failing, so checks on deleted files
    // compare against "".
    std::string bytes(const std::string& name) const { return folder.read(name).value_or(std::string()); }
    // Sets access and modification time to the same value; a failed utime ends only this helper
    // and marks the test failed, while the caller goes on.
    void setTime(const std::string& name, std::time_t when) const {
        const utimbuf times{when, when};
        ASSERT_EQ(::utime(path(name).c_str(), &times), 0);
    }

    // A writer over the test folder, storing folders relative to it.
    void configure(TLgZip& zip, const std::string& archive = "out.zip") const {
        zip.SetRootDir(folder.path());
        zip.SetRelativePaths(true);
        zip.TempPath = path("tmp");
        std::filesystem::create_directories(folder.file("tmp"));
        zip.SetZipName(path(archive));
    }

    // Returns what Zip returns, the count of entries written in this pass: for example 4 for a
    // fresh archive of the seeded files, 1 when an update finds one newer file, and 0 when nothing
    // changed.
    int pack(const std::vector<std::string>& files, TZipAction action = zaUpdate, int level = 6,
             const std::string& archive = "out.zip") {
        TLgZip zip;
        configure(zip, archive);
        zip.ZipAction = action;
        zip.PackLevel = level;
        zip.FilesList = files;
        return zip.Zip();
    }

    // Opens the archive with TLgUnZip to read its central directory, then cuts each local record
    // out of the raw bytes. A record's length is the fixed local header, plus the name and extra
    // lengths read from that header, plus the compressed size from the central entry; for d/a.txt
    // with no extra field that is LocalHeaderSize + 7 + 0 + compressed size.
    std::vector<LocalRecord> records(const std::string& archive = "out.zip") const {
        TLgUnZip reader;
        reader.SetZipName(path(archive));
        reader.OpenZip();
        const std::string all = bytes(archive);
        std::vector<LocalRecord> out;
        for (int i = 0; i < reader.Count(); ++i) {
            const TZipHeaderInfo& e = reader.Entry(i);
            // relative_offset is used as an index into the one file read above, so this helper
            // reads single-file archives and not sets of volumes.
            const auto* at = reinterpret_cast<const std::uint8_t*>(all.data()) + e.relative_offset;
            const int length = zipconst::LocalHeaderSize + zipconst::readU16(at + zipconst::LocalNameLength) +
                               zipconst::readU16(at + zipconst::LocalExtraLength) + static_cast<int>(e.compressed_size);
            out.push_back({e.fullName(), all.substr(e.relative_offset, static_cast<std::size_t>(length)),
                           e.compression_method});
        }
        return out;
    }

    // Entry names in central directory order, which is the order the tests compare against.
    std::vector<std::string> names(const std::string& archive = "out.zip") const {
        std::vector<std::string> out;
        for (const LocalRecord& r : records(archive)) out.push_back(r.name);
        return out;
    }

    // Runs the command from inside the test folder, so names like out.zip resolve there. An exit
    // code other than the expected one is a non-fatal failure that prints the command and its
    // output, and the output is returned for further checks.
    std::string shell(const std::string& command, int expectedCode = 0) const {
        int code = -1;
        const std::string out = runCommand("cd '" + folder.path() + "' && " + command, &code);
        EXPECT_EQ(code, expectedCode) << command << "\n" << out;
        return out;
    }

    // Any file anywhere in the folder whose name begins with LGZ counts as a leftover temporary
    // file of the writer, which the tests treat as litter after a pass has ended, whether it
    // succeeded or not.
    bool noTemporaryFiles() const {
        for (const auto& [name, bytes] : folder.snapshot()) {
            if (std::filesystem::path(name).filename().string().starts_with("LGZ")) return false;
        }
        return true;
    }

    // One fixed timestamp for every seeded file; tests make a file newer by setting it a few
    // seconds later, such as base + 2.
    const std::time_t base = 1700000000;
    TempFolder folder;
};

// ---- What we write, checked by programs nobody here wrote.

struct Checker {
    // The name probed with haveCommand to decide whether to skip, and a shell command in which %1
    // is replaced by the archive's name.
    const char* program;
    const char* command;  // %1 is the archive
};

class OutsideCheckers : public Packing, public ::testing::WithParamInterface<Checker> {};

// Packs the same six files at four levels into separate archives, has the outside program check
// each one, and then checks an updated archive too.
TEST_P(OutsideCheckers, acceptEveryArchiveWeWrite) {
    if (!haveCommand(GetParam().program)) GTEST_SKIP() << GetParam().program << " is not installed";
    const auto check = [&](const std::string& archive) {
        std::string command = GetParam().command;
        // Only the first %1 is replaced; each command names the archive once.
        command.replace(command.find("%1"), 2, archive);
        shell(command);
    };
    // The Cyrillic name has letters that code page 866 holds and the Japanese one has none, so
    // both ways of storing a name are present in every archive.
    folder.write("d/Привет.txt", textOf(20, 5));
    folder.write("d/日本.txt", "no code page 866 letters\n");
    for (int level : {0, 1, 6, 9}) {
        const std::string archive = "level" + std::to_string(level) + ".zip";
        // Six entries: the four seeded files plus the two written above. The ">" prefix makes the
        // pattern descend into d/sub (see the Expansion cases).
        ASSERT_EQ(pack({">" + path("d/*")}, zaUpdate, level, archive), 6);
        check(archive);
    }
    // An update rewrites the archive with kept and replaced entries.
    setTime("d/b.txt", base + 10);
    // With only d/b.txt newer, exactly one entry is written again, and the rewritten archive,
    // which mixes kept and new records, must still pass the same check.
    ASSERT_EQ(pack({">" + path("d/*")}, zaUpdate, 6, "level6.zip"), 1);
    check("level6.zip");
}

// Each Checker becomes one instance of the test above; the name function below gives 7z the name
// sevenZip and names every other instance after its program.
INSTANTIATE_TEST_SUITE_P(
    Tools, OutsideCheckers,
    ::testing::Values(Checker{"unzip", "unzip -tq %1"}, Checker{"7z", "7z t %1"}, Checker{"zipinfo", "zipinfo -v %1 > /dev/null"},
                      Checker{"python3", "python3 -c \"import sys, zipfile; sys.exit(zipfile.ZipFile('%1').testzip() is not None)\""},
                      Checker{"bsdtar", "bsdtar -xOf %1 > /dev/null"}),
    [](const auto& info) { return std::string(info.param.program == std::string("7z") ? "sevenZip" : info.param.program); });

// The writer is expected to store a name that fits code page 866 in that code page with general
// purpose bit 11 clear, and any other name as UTF-8 with the bit set. Python decodes unflagged
// names with cp866 only, so the printed names come out right only when each name was stored in the
// way its flag says; 2048 is 0x800.
TEST_F(Packing, namesReadInCodePage866OrAsUtf8) {
    if (!haveCommand("python3")) GTEST_SKIP() << "python3 is not installed";
    folder.write("d/Привет.txt", "cyrillic\n");
    folder.write("d/日本.txt", "none in 866\n");
    ASSERT_EQ(pack({path("d/Привет.txt"), path("d/日本.txt")}), 2);
    const std::string listed = shell(
        "python3 -c \"import zipfile\nfor i in zipfile.ZipFile('out.zip', metadata_encoding='cp866').infolist(): "
        "print(i.filename, i.flag_bits & 0x800)\"");
    EXPECT_EQ(listed, "d/Привет.txt 0\nd/日本.txt 2048\n");
}

// Each of the four entries must show version 2.0 needed, an extra field of 0 bytes and no data
// descriptor, so every count must be exactly 4.
TEST_F(Packing, zipinfoShowsVersion20NoExtraFieldNoDataDescriptor) {
    if (!haveCommand("zipinfo")) GTEST_SKIP() << "zipinfo is not installed";
    ASSERT_EQ(pack({">" + path("d/*")}), 4);
    const std::string info = shell("zipinfo -v out.zip");
    const auto count = [&](const std::string& line) {
        int found = 0;
        // The search goes on past the end of each match, so one line is counted once and matches
        // never overlap.
        for (std::size_t at = info.find(line); at != std::string::npos; at = info.find(line, at + line.size())) ++found;
        return found;
    };
    EXPECT_EQ(count("minimum software version required to extract:   2.0"), 4);
    EXPECT_EQ(count("length of extra field:                          0 bytes"), 4);
    EXPECT_EQ(count("extended local header:                          no"), 4);
}

// ---- Encrypted entries.

struct PasswordCase {
    const char* name;
    const char* password;  // as typed, UTF-8
    const char* shellPassword;  // the bytes the tools are given, in printf's notation
    bool sevenZip;              // 7-Zip takes ASCII passwords only
};

class EncryptedArchives : public Packing, public ::testing::WithParamInterface<PasswordCase> {};

// pw is a shell argument that printf expands to the raw password bytes, in double quotes so they
// arrive as one argument; pyPw is a Python bytes literal written with the same escapes. For the
// ascii case both amount to plain "secret".
TEST_P(EncryptedArchives, openWithThePasswordInOutsideToolsAndHoldTheFiles) {
    const PasswordCase& c = GetParam();
    const std::string pw = "\"$(printf '" + std::string(c.shellPassword) + "')\"";
    const std::string pyPw = "b'" + std::string(c.shellPassword) + "'";
    for (int level : {0, 1, 6, 9}) {
        const std::string archive = "level" + std::to_string(level) + ".zip";
        TLgZip zip;
        configure(zip, archive);
        zip.PackLevel = level;
        zip.Password = c.password;
        zip.FilesList = {">" + path("d/*")};
        ASSERT_EQ(zip.Zip(), 4);
        // Every entry, the empty file included, must carry the encrypted flag in the writer's own
        // directory after the pass.
        for (int i = 0; i < zip.Count(); ++i) {
            const TZipHeaderInfo& e = zip.Entry(i);
            EXPECT_TRUE(e.general_purpose_bit_flag & zipconst::FlagEncrypted) << e.fullName();
        }
        if (haveCommand("unzip")) {
            shell("unzip -tq -P " + pw + " " + archive);
            // Contents are compared for text, noise and the empty file, so each of them must
            // decrypt and inflate to the source bytes.
            for (const char* name : {"d/a.txt", "d/sub/c.bin", "d/sub/empty"})
                EXPECT_EQ(shell("unzip -p -P " + pw + " " + archive + " " + name), bytes(name)) << name;
            // A wrong password passes the header's one check byte in 256 (82: refused); then the
            // data fail their test instead (2).
            int code = -1;
            // The exit code is read directly here since two codes are acceptable, which shell's
            // single expected code cannot express.
            runCommand("cd '" + folder.path() + "' && unzip -tq -P wrong " + archive + " d/a.txt", &code);
            EXPECT_TRUE(code == 82 || code == 2) << "unzip ended with " << code;
        }
        if (c.sevenZip && haveCommand("7z")) {
            shell("7z t -p" + pw + " " + archive + " > /dev/null");
            // A wrong password must make 7z end with exit code 2, which shell is told to expect
            // here.
            shell("7z t -pwrong " + archive + " d/a.txt > /dev/null 2>&1", 2);
        }
        // Reads every entry with the password and compares it with the file of the same name,
        // found because shell runs inside the test folder.
        if (haveCommand("python3")) {
            shell("python3 -c \"import zipfile; z = zipfile.ZipFile('" + archive + "'); "
                  "assert all(z.read(i, pwd=" + pyPw + ") == open(i.filename, 'rb').read() for i in z.infolist())\"");
        }
        // The project's own tool gets the password as typed, in UTF-8, and extracts into a folder
        // per level, so the levels never overwrite each other's output; cmp then checks the
        // incompressible file.
        const std::string x = "x" + std::to_string(level);
        const std::string extracted = shell("'" + zipTool + "' extract " + archive + " " + x + " --password '" + c.password +
                                            "' --recreate-dirs && cmp " + x + "/d/sub/c.bin d/sub/c.bin");
    }
}

// The Cyrillic case gives the writer and ziptool the UTF-8 text but gives unzip and Python the
// escaped bytes in shellPassword, so it passes only if the writer encrypts with those bytes rather
// than with the UTF-8 text; 7z is left out for it.
INSTANTIATE_TEST_SUITE_P(Passwords, EncryptedArchives,
                         ::testing::Values(PasswordCase{"ascii", "secret", "secret", true},
                                           PasswordCase{"cyrillicAsWindows1251", "пароль", "\\357\\340\\360\\356\\353\\374", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Forty files with the same bytes and the same password: the encryption header that follows each
// local header and name must differ every time, so the set ends up with 40 distinct strings.
TEST_F(Packing, noTwoEncryptedEntriesShareTheirHeaderBytes) {
    for (int i = 0; i < 40; ++i) folder.write("same/" + std::to_string(i) + ".txt", "same bytes\n");
    TLgZip zip;
    configure(zip);
    zip.Password = "secret";
    zip.FilesList = {">" + path("same/*")};
    ASSERT_EQ(zip.Zip(), 40);
    std::set<std::string> headers;
    for (const LocalRecord& r : records()) {
        // No extra field is written (the zipinfo test checks this), so the encryption header
        // begins right after the name.
        const std::size_t header = zipconst::LocalHeaderSize + r.name.size();
        headers.insert(r.bytes.substr(header, zipconst::EncryptionHeaderSize));
    }
    EXPECT_EQ(headers.size(), 40u);
}

// A file that others change each time it is read again from its start, `changes` times.
class ChangingFile : public ZipFile {
public:
    // The change budget is a pointer into the file system, so it is shared by every file opened
    // under the changing name, across reopenings.
    ChangingFile(std::unique_ptr<ZipFile> inner, int* changes) : inner_(std::move(inner)), changes_(changes) {}
    // The position is read with a zero relative seek. A read that starts at offset 0 gets its
    // first byte XORed with the number of rewinds counted so far, so the first pass (flips_ 0)
    // sees the true bytes and each later pass that used up a change sees different ones; after two
    // counted rewinds the first byte is XORed with 2.
    std::int64_t Read(void* buffer, std::int64_t count) override {
        const bool atStart = inner_->Seek(0, soFromCurrent) == 0;
        const std::int64_t got = inner_->Read(buffer, count);
        if (got > 0 && atStart && flips_ > 0) static_cast<std::uint8_t*>(buffer)[0] ^= static_cast<std::uint8_t>(flips_);
        return got;
    }
    std::int64_t Write(const void* buffer, std::int64_t count) override { return inner_->Write(buffer, count); }
    std::int64_t Seek(std::int64_t offset, int origin) override {
        // Only a seek to offset 0 from the beginning counts as reading again; while the shared
        // budget lasts, it takes one change from it and adds one flip to this file.
        if (offset == 0 && origin == soFromBeginning && *changes_ > 0) {
            --*changes_;
            ++flips_;
        }
        return inner_->Seek(offset, origin);
    }
    std::int64_t stamp() override { return inner_->stamp(); }
    void truncate(std::int64_t size) override { inner_->truncate(size); }

private:
    std::unique_ptr<ZipFile> inner_;
    int* changes_;
    int flips_ = 0;
};

class ChangingFileSystem : public FakeFileSystem {
public:
    // Full path of the one file to wrap, and how many rewinds of it change its content; every
    // other file opens as usual.
    std::string changing;
    int changes = 0;
    std::unique_ptr<ZipFile> open(const std::string& name, FileMode mode) override {
        std::unique_ptr<ZipFile> file = FakeFileSystem::open(name, mode);
        if (name != changing) return file;
        return std::make_unique<ChangingFile>(std::move(file), &changes);
    }
};

struct ChangedCase {
    const char* name;
    // How many rewinds alter the file, and whether the pass is expected to write it in the end.
    int changes;
    bool written;
};

class FileChangedBetweenPasses : public Packing, public ::testing::WithParamInterface<ChangedCase> {};

// The test expects the writer to read an encrypted file more than once. With one change the
// content is stable again on the next read, so the file is written; with 100 every reread differs,
// so the file is skipped with srFileOpenError and its old entry stays. In both cases unzip must
// find no entry whose check byte or data fail.
TEST_P(FileChangedBetweenPasses, neverGivesAFalseCheckByte) {
    if (!haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    // The first archive holds d/a.txt unencrypted; the file is then made newer so that the
    // encrypted pass tries to replace it.
    ASSERT_EQ(pack({path("d/a.txt")}), 1);
    const std::string before = bytes("out.zip");
    setTime("d/a.txt", base + 2);
    for (int level : {0, 6}) {
        // Each level starts again from the same old archive bytes.
        folder.write("out.zip", before);
        ChangingFileSystem files;
        files.changing = path("d/a.txt");
        files.changes = GetParam().changes;
        TLgZip zip(files);
        configure(zip);
        zip.PackLevel = level;
        zip.Password = "secret";
        std::vector<TSkipReason> skips;
        zip.OnSkippingFile = [&](TLgUnZip&, TSkipReason reason, const std::string&, int) { skips.push_back(reason); };
        // d/b.txt is new to the archive and never changes, so the count is 2 when d/a.txt is
        // written and 1 when it is skipped.
        zip.FilesList = {path("d/a.txt"), path("d/b.txt")};
        EXPECT_EQ(zip.Zip(), GetParam().written ? 2 : 1);
        if (GetParam().written) {
            EXPECT_TRUE(skips.empty());
            shell("unzip -tq -P secret out.zip");
        } else {
            EXPECT_EQ(skips, std::vector<TSkipReason>{srFileOpenError});
            // The old entry is kept as it was, unencrypted.
            EXPECT_EQ(records()[0].bytes, [&] {
                folder.write("old.zip", before);
                return records("old.zip")[0].bytes;
            }());
            shell("unzip -tq -P secret out.zip");
        }
        // d/a.txt stays first, whether replaced in place or kept, and d/b.txt is appended after
        // it.
        EXPECT_EQ(names(), (std::vector<std::string>{"d/a.txt", "d/b.txt"}));
        EXPECT_TRUE(noTemporaryFiles());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileChangedBetweenPasses,
                         ::testing::Values(ChangedCase{"onceIsPackedAgain", 1, true},
                                           ChangedCase{"everyReadIsSkippedAndTheOldEntryKept", 100, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A new file whose content differs on every read is dropped entirely: the pass writes only
// d/a.txt, and no encrypted bytes of d/b.txt may remain in the archive.
TEST_F(Packing, changedNewFileLeavesNothingOfItInTheArchive) {
    if (!haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    ChangingFileSystem files;
    files.changing = path("d/b.txt");
    files.changes = 100;
    TLgZip zip(files);
    configure(zip);
    zip.Password = "secret";
    zip.FilesList = {path("d/a.txt"), path("d/b.txt")};
    EXPECT_EQ(zip.Zip(), 1);
    EXPECT_EQ(names(), std::vector<std::string>{"d/a.txt"});
    shell("unzip -tq -P secret out.zip");
    // Nothing lies between the last entry's data and the directory.
    const LocalRecord only = records()[0];
    // The only record starts at offset 0, so the directory must begin exactly at that record's
    // length; for example, a record of 1200 bytes means offset_central is 1200.
    EXPECT_EQ(zip.EndCentral().offset_central, static_cast<std::uint32_t>(only.bytes.size()));
}

// ---- Numbered volumes.

// The files of a set in order: "out.001", "out.002" ... or the one archive.
std::vector<std::string> volumeFiles(const TempFolder& folder, const std::string& stem) {
    // Counting stops at the first missing number, so the list is empty when stem.001 does not
    // exist and a gap ends it early.
    std::vector<std::string> out;
    for (int n = 1; std::filesystem::exists(folder.file(stem + "." + zeroPadded(n, 3))); ++n)
        out.push_back(stem + "." + zeroPadded(n, 3));
    return out;
}

// Volume `index` (from 0) of `count` as Info-ZIP names a split archive: "split.z01" ... "split.zip".
std::string splitVolumeName(std::size_t index, std::size_t count) {
    // For a set of three: index 0 gives split.z01, index 1 gives split.z02 and index 2 gives
    // split.zip.
    return index + 1 < count ? "split.z" + zeroPadded(static_cast<int>(index + 1), 2) : "split.zip";
}

// Copies a file of the folder to a new name; false when it cannot, or the new name is taken.
bool copyFile(const TempFolder& folder, const std::string& from, const std::string& to) {
    // The error_code overload of copy_file reports failure by returning false instead of throwing,
    // and with default options it also fails when the target already exists.
    std::error_code failed;
    return std::filesystem::copy_file(folder.file(from), folder.file(to), failed);
}

// Walks the set's records as a reader of volumes meets them: every local header lies whole in
// the volume its entry names, the central headers follow each other over the volumes with none
// split, and the end record closes the last volume.
void expectWholeRecords(const TempFolder& folder, const std::vector<std::string>& volumes) {
    using namespace zipconst;
    // Every volume is read whole into memory; a missing one reads as empty and then fails the size
    // checks below.
    std::vector<std::string> bytes;
    for (const std::string& name : volumes) bytes.push_back(folder.read(name).value_or(std::string()));
    const auto at = [&](int volume, std::int64_t offset) {
        return reinterpret_cast<const std::uint8_t*>(bytes[static_cast<std::size_t>(volume)].data()) + offset;
    };
    // Sizes as signed numbers, to compare with offsets read from the records.
    const auto sizeOf = [&](int volume) {
        return static_cast<std::int64_t>(bytes[static_cast<std::size_t>(volume)].size());
    };
    // The end record is looked for in the last EndCentralSize bytes of the last volume, so the
    // walk takes a set whose archive has no comment.
    const int lastVolume = static_cast<int>(bytes.size()) - 1;
    ASSERT_GE(sizeOf(lastVolume), EndCentralSize);
    const std::int64_t endAt = sizeOf(lastVolume) - EndCentralSize;
    const std::uint8_t* end = at(lastVolume, endAt);
    ASSERT_EQ(readU32(end), EndCentralSig);
    // Disk numbers count from 0, so a set of three volumes must name disk 2 as its own.
    EXPECT_EQ(readU16(end + EndThisDisk), bytes.size() - 1);
    int volume = readU16(end + EndStartCentralDisk);
    std::int64_t offset = readU32(end + EndCentralDirOffset);
    std::uint32_t directorySize = 0;
    // A central header that would start exactly at a volume's end starts at offset 0 of the next
    // volume instead; for example, with volume 1 holding 9000 bytes, offset 9000 becomes volume 2,
    // offset 0.
    for (std::uint32_t i = 0; i < readU16(end + EndEntries); ++i) {
        if (offset == sizeOf(volume)) {
            ++volume;
            offset = 0;
        }
        ASSERT_LT(volume, static_cast<int>(bytes.size()));
        // The fixed part of the header must fit before its lengths are read; the full size is then
        // checked against the same room.
        const std::int64_t room = sizeOf(volume) - offset;
        ASSERT_GE(room, CentralHeaderSize);
        const std::uint8_t* central = at(volume, offset);
        ASSERT_EQ(readU32(central), CentralHeaderSig);
        const std::int64_t size = CentralHeaderSize + readU16(central + CentralNameLength) +
                                  readU16(central + CentralExtraLength) + readU16(central + CentralCommentLength);
        ASSERT_LE(size, room) << "central header " << i << " is split";
        const int disk = readU16(central + CentralDiskNumberStart);
        const std::int64_t localAt = readU32(central + CentralRelativeOffset);
        ASSERT_LT(disk, static_cast<int>(bytes.size()));
        // The local header's fixed part must lie inside the disk the central entry names before
        // its name and extra lengths are read from it.
        ASSERT_LE(localAt + LocalHeaderSize, sizeOf(disk));
        const std::uint8_t* local = at(disk, localAt);
        EXPECT_EQ(readU32(local), LocalHeaderSig);
        EXPECT_LE(localAt + LocalHeaderSize + readU16(local + LocalNameLength) + readU16(local + LocalExtraLength), sizeOf(disk))
            << "local header " << i << " is split";
        // The offset moves on within the current volume, while directorySize sums the header sizes
        // over every volume for the final check against the end record.
        offset += size;
        directorySize += static_cast<std::uint32_t>(size);
    }
    // When the directory ends exactly at a volume's end, the end record is expected at the start
    // of the next volume; the last volume must then hold nothing between the directory and the end
    // record.
    if (offset == sizeOf(volume) && volume < lastVolume) {
        ++volume;
        offset = 0;
    }
    EXPECT_EQ(volume, lastVolume);
    EXPECT_EQ(offset, endAt);
    EXPECT_EQ(readU32(end + EndCentralDirSize), directorySize);
}

struct VolumeCase {
    const char* name;
    // Byte budgets for the first volume and for each later one, and the password, which is empty
    // for no encryption.
    int firstBlockSize;
    int blockSize;
    const char* password;
};

class NumberedVolumes : public Packing, public ::testing::WithParamInterface<VolumeCase> {};

// Five files, the four seeded plus a Cyrillic name, split into numbered volumes. No out.zip may
// remain, the writer must report the last volume as its name, NumDisks must equal the volume
// count, and each volume must stay within its budget, the first one within firstBlockSize.
TEST_P(NumberedVolumes, stayWithinTheirBudgetsAndReadBackWhole) {
    const VolumeCase& c = GetParam();
    folder.write("d/Привет.txt", textOf(50, 5));
    TLgZip zip;
    configure(zip);
    zip.SetMultiMode(mmBlocks);
    // The braced values follow the field order of the info type, with the block size before the
    // first-block size; SetMultiMode is also set first, as a separate option.
    zip.SetMultiZipInfo({c.blockSize, c.firstBlockSize, mmBlocks, true, true});
    zip.Password = c.password;
    zip.FilesList = {">" + path("d/*")};
    ASSERT_EQ(zip.Zip(), 5);
    const std::vector<std::string> volumes = volumeFiles(folder, "out");
    ASSERT_GE(volumes.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.zip")));
    EXPECT_EQ(zip.ZipName(), path(volumes.back()));
    EXPECT_EQ(zip.EndCentral().this_disk, volumes.size() - 1);
    EXPECT_EQ(zip.NumDisks, volumes.size());
    for (std::size_t i = 0; i < volumes.size(); ++i)
        EXPECT_LE(bytes(volumes[i]).size(), static_cast<std::size_t>(i == 0 ? c.firstBlockSize : c.blockSize)) << volumes[i];
    expectWholeRecords(folder, volumes);
    EXPECT_TRUE(noTemporaryFiles());

    // Our own tools read the set from its last volume.
    const std::string password = *c.password ? " --password '" + std::string(c.password) + "'" : "";
    const std::string listed = shell("'" + zipTool + "' list '" + volumes.back() + "'");
    // Six newlines are expected: one for each of the five entries and one more line of output from
    // ziptool's list.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 5 + 1) << listed;
    shell("'" + zipTool + "' extract '" + volumes.back() + "' x --recreate-dirs" + password + " && diff -r d x/d");

    // Renamed as Info-ZIP names a split archive, outside tools take it.
    for (std::size_t i = 0; i < volumes.size(); ++i)
        ASSERT_TRUE(copyFile(folder, volumes[i], splitVolumeName(i, volumes.size())));
    const std::string pw = *c.password ? " -P " + std::string(c.password) : "";
    if (haveCommand("7z")) shell("7z t" + (*c.password ? " -p" + std::string(c.password) : "") + " split.zip > /dev/null");
    if (haveCommand("zip") && haveCommand("unzip")) {
        shell("zip -q -s 0 split.zip --out joined.zip");
        shell("unzip -tq" + pw + " joined.zip");
    }
}

// The tiny case uses 120-byte budgets, so nearly every record meets a volume boundary; that is
// still above the 57 bytes that volumesRefusedBeforeAnythingIsWritten shows to be the least that
// is accepted.
INSTANTIATE_TEST_SUITE_P(Budgets, NumberedVolumes,
                         ::testing::Values(VolumeCase{"equalBlocks", 9000, 9000, ""},
                                           VolumeCase{"smallFirstBlock", 200, 20000, ""},
                                           VolumeCase{"tinyBlocksSplitEveryRecordBoundary", 120, 120, ""},
                                           VolumeCase{"encrypted", 7000, 5000, "secret"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the mode is set, with the budgets left as they are, and the four files fit the first
// volume, so the result is a plain out.zip with no numbered files.
TEST_F(Packing, setThatFitsTheFirstBlockIsTheArchiveItself) {
    TLgZip zip;
    configure(zip);
    zip.SetMultiMode(mmBlocks);
    zip.FilesList = {">" + path("d/*")};
    ASSERT_EQ(zip.Zip(), 4);
    EXPECT_TRUE(volumeFiles(folder, "out").empty());
    EXPECT_EQ(zip.ZipName(), path("out.zip"));
    EXPECT_EQ(names(), fourNamesInOrder());
    shell("unzip -tq out.zip");
}

// A first pass leaves at least three volumes; c.bin then grows, and each later pass is cancelled
// at the 1st, 4th or 8th progress event. Every time, the old volumes must remain byte for byte,
// with no new volume, no out.zip and no temporary file.
TEST_F(Packing, cancelledSetLeavesNoVolumeAndOldVolumesAsTheyWere) {
    TLgZip first;
    configure(first);
    first.SetMultiZipInfo({6000, 6000, mmBlocks, true, true});
    first.FilesList = {">" + path("d/*")};
    ASSERT_EQ(first.Zip(), 4);
    const std::vector<std::string> old = volumeFiles(folder, "out");
    ASSERT_GE(old.size(), 3u);
    std::vector<std::string> before;
    for (const std::string& name : old) before.push_back(bytes(name));

    folder.write("d/sub/c.bin", noise(60000));
    for (int cancelAt : {1, 4, 8}) {
        TLgZip zip;
        configure(zip);
        zip.SetMultiZipInfo({6000, 6000, mmBlocks, true, true});
        int percents = 0;
        // The counter lives outside the callback, so the cancel is requested on exactly the
        // cancelAt-th call within a pass.
        zip.OnFilePercentDone = [&](TLgUnZip& sender, int) { 
            if (++percents == cancelAt) sender.CancelRequested = true;
        };
        zip.FilesList = {">" + path("d/*")};
        // The pass must throw EUserCanceled with the UserAborted message rather than return a
        // count.
        expectError<EUserCanceled>([&] { zip.Zip(); }, zipstr::UserAborted);
        EXPECT_EQ(volumeFiles(folder, "out"), old);
        for (std::size_t i = 0; i < old.size(); ++i) EXPECT_EQ(bytes(old[i]), before[i]) << cancelAt;
        EXPECT_FALSE(std::filesystem::exists(folder.file("out.zip")));
        EXPECT_TRUE(noTemporaryFiles());
    }
}

// A single 40000-byte file of noise across 5000-byte volumes: the file percentages must never go
// back, must be reported part-way (the first at most 50) and must end at 100, and the total
// percentages must rise to 100 as well.
TEST_F(Packing, volumeProgressReachesHundredOncePerFile) {
    TLgZip zip;
    configure(zip);
    zip.SetMultiZipInfo({5000, 5000, mmBlocks, true, true});
    std::vector<int> files, totals;
    zip.OnFilePercentDone = [&](TLgUnZip&, int p) { files.push_back(p); };
    zip.OnTotalPercentDone = [&](TLgUnZip&, int p) { totals.push_back(p); };
    zip.FilesList = {path("d/sub/c.bin")};
    ASSERT_EQ(zip.Zip(), 1);
    ASSERT_FALSE(files.empty());
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
    EXPECT_LE(files.front(), 50);
    EXPECT_EQ(files.back(), 100);
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
    EXPECT_EQ(totals.back(), 100);
}

// ---- Spanned disks on removable drives.

class SpannedDisks : public Packing {
public:
    // Drive `letter` with `count` empty disks of `capacity` bytes, the first one inserted. Each
    // prompt is answered by `insert`: the disk to put in (0-based), or -1 to cancel.
    void addDrive(char letter, int count, std::int64_t capacity) {
        // Each disk is a subfolder disk1, disk2 and so on of the test folder, with an empty label
        // and the given capacity; disk index 0 is inserted before packing.
        std::vector<FakeFileSystem::Disk> disks;
        for (int i = 0; i < count; ++i) {
            const std::string name = "disk" + std::to_string(i + 1);
            std::filesystem::create_directories(folder.file(name));
            disks.push_back({folder.file(name + "/"), "", capacity});
        }
        files.addRemovableDrive(letter, disks);
        files.insertDisk(letter, 0);
        // Each prompt's text is recorded, and insert is asked with the 1-based count of prompts so
        // far; a negative answer cancels, and any other answer puts that disk in the drive and
        // confirms.
        ui.answer = [this, letter](const FakeUi::Box& box) {
            prompts.push_back(box.text);
            const int disk = insert(static_cast<int>(prompts.size()));
            if (disk < 0) return MsgResult::Cancel;
            files.insertDisk(letter, disk);
            return MsgResult::Ok;
        };
    }

    // Mirrors configure, but names the archive on the drive letter and uses spanned mode. After
    // every pass that returns, the disk count must be one more than the number of the last disk.
    int pack(char letter, const std::vector<std::string>& list) {
        TLgZip zip(files, ui);
        zip.SetRootDir(folder.path());
        zip.SetRelativePaths(true);
        zip.TempPath = path("tmp");
        std::filesystem::create_directories(folder.file("tmp"));
        zip.SetZipName(std::string(1, letter) + ":/backup.zip");
        zip.SetMultiMode(mmSpan);
        zip.FilesList = list;
        const int written = zip.Zip();
        EXPECT_EQ(zip.NumDisks, zip.EndCentral().this_disk + 1);
        return written;
    }

    // The disks that hold a volume, in order.
    std::vector<std::string> volumes() const {
        // Stops at the first disk that has no backup.zip, so the used disks must be the first
        // ones, in order.
        std::vector<std::string> out;
        for (int i = 1; std::filesystem::exists(folder.file("disk" + std::to_string(i) + "/backup.zip")); ++i)
            out.push_back("disk" + std::to_string(i) + "/backup.zip");
        return out;
    }

    // The exact text the writer is expected to show when it asks for a disk: InsertDisk, then the
    // disk's number, then OfMultiDiskSet; prompt(2) asks for the second disk.
    std::string prompt(int disk) const {
        return std::string(zipstr::InsertDisk) + std::to_string(disk) + zipstr::OfMultiDiskSet;
    }

    FakeFileSystem files;
    FakeUi ui;
    // By default, the n-th prompt puts in disk index n, the disk right after those used so far:
    // the first prompt inserts disk2.
    std::function<int(int prompt)> insert = [](int prompt) { return prompt; };
    std::vector<std::string> prompts;
};

// Six disks of 12000 bytes: the writer must ask once for each disk after the first, in order,
// label each disk it uses PKBACK# 001, PKBACK# 002 and so on, leave the next disk unlabelled, keep
// each volume within the capacity, and produce a set that Info-ZIP can join.
TEST_F(SpannedDisks, fillEachDiskAskForEachOnceAndLabelThem) {
    addDrive('A', 6, 12000);
    ASSERT_EQ(pack('A', {">" + path("d/*")}), 4);
    const std::vector<std::string> written = volumes();
    ASSERT_GE(written.size(), 3u);
    std::vector<std::string> expected;
    for (int disk = 2; disk <= static_cast<int>(written.size()); ++disk) expected.push_back(prompt(disk));
    EXPECT_EQ(prompts, expected);
    for (int i = 0; i < static_cast<int>(written.size()); ++i) {
        // The label is built with two zeros before the number, which matches for sets of up to
        // nine disks such as these.
        EXPECT_EQ(files.disk('A', i).label, "PKBACK# 00" + std::to_string(i + 1));
        EXPECT_LE(bytes(written[static_cast<std::size_t>(i)]).size(), 12000u);
    }
    EXPECT_EQ(files.disk('A', static_cast<int>(written.size())).label, "");
    expectWholeRecords(folder, written);
    EXPECT_TRUE(noTemporaryFiles());
    if (haveCommand("zip") && haveCommand("unzip")) {
        for (std::size_t i = 0; i < written.size(); ++i)
            ASSERT_TRUE(copyFile(folder, written[i], splitVolumeName(i, written.size())));
        shell("zip -q -s 0 split.zip --out joined.zip && unzip -tq joined.zip");
    }
}

TEST_F(SpannedDisks, setIsExtractedBackThroughThePromptsForEachDisk) {
    addDrive('A', 6, 12000);
    ASSERT_EQ(pack('A', {">" + path("d/*")}), 4);
    ASSERT_GE(volumes().size(), 3u);
    // The reader asks for disks by number and checks their labels.
    ui.answer = [this](const FakeUi::Box& box) {
        const std::string text = box.text.substr(std::string(zipstr::InsertDisk).size());
        files.insertDisk('A', std::stoi(text) - 1);
        return MsgResult::Ok;
    };
    TLgUnZip reader(files, ui);
    reader.SetZipName("A:/backup.zip");
    reader.SetDestDir(path("x"));
    reader.RecreateDirs = true;
    reader.DoAll = true;
    EXPECT_EQ(reader.UnZip(), 4);
    for (const char* name : {"d/a.txt", "d/b.txt", "d/sub/c.bin", "d/sub/empty"})
        EXPECT_EQ(bytes(std::string("x/") + name), bytes(name)) << name;
}

// The first answer leaves disk index 0 in the drive; every later prompt n inserts index n - 1, so
// the second prompt finally brings in the second disk. The writer must ask for disk 2 again rather
// than write over the first volume.
TEST_F(SpannedDisks, diskThatStillHoldsThePreviousVolumeIsAskedForAgain) {
    addDrive('B', 6, 20000);
    // The first answer leaves the first disk in the drive.
    insert = [](int prompt) { return prompt == 1 ? 0 : prompt - 1; };
    ASSERT_EQ(pack('B', {">" + path("d/*")}), 4);
    ASSERT_GE(volumes().size(), 2u);
    EXPECT_EQ(prompts[0], prompt(2));
    EXPECT_EQ(prompts[1], prompt(2));
    expectWholeRecords(folder, volumes());
}

// Cancelling at the first request for another disk must end the pass with CanceledZip after
// exactly one prompt, leaving no temporary file.
TEST_F(SpannedDisks, cancelAtTheNextDiskEndsThePass) {
    addDrive('A', 3, 12000);
    insert = [](int) { return -1; };
    expectError<EUserCanceled>([&] { pack('A', {">" + path("d/*")}); }, zipstr::CanceledZip);
    EXPECT_EQ(prompts, std::vector<std::string>{prompt(2)});
    EXPECT_TRUE(noTemporaryFiles());
}

// The same set on drive E must leave every disk's label empty.
TEST_F(SpannedDisks, onlyDrivesAAndBGetLabels) {
    addDrive('E', 6, 12000);
    ASSERT_EQ(pack('E', {">" + path("d/*")}), 4);
    ASSERT_GE(volumes().size(), 2u);
    for (int i = 0; i < static_cast<int>(volumes().size()); ++i) EXPECT_EQ(files.disk('E', i).label, "");
}

// In spanned mode, an archive on an ordinary folder path, with no drive letter, must come out as
// one plain archive with all four entries.
TEST_F(Packing, spanOnAFixedDriveIsOneVolume) {
    TLgZip zip;
    configure(zip);
    zip.SetMultiMode(mmSpan);
    zip.FilesList = {">" + path("d/*")};
    ASSERT_EQ(zip.Zip(), 4);
    EXPECT_EQ(zip.ZipName(), path("out.zip"));
    EXPECT_EQ(names(), fourNamesInOrder());
}

// The tool prints the count on stdout and the last volume's name on stderr; the first volume must
// stay within 4000 bytes and the set must extract from its last volume. A volume size larger than
// the data gives one plain archive that unzip accepts. Each bad option, a first size without a
// volume size, a negative size or a size of 20, must fail without creating bad.zip.
TEST_F(Packing, ziptoolPacksEncryptedVolumesThatItExtracts) {
    const std::string out = shell("'" + zipTool + "' pack set.zip --password secret --volume-size 9000 "
                                  "--first-volume-size 4000 '>d/*' 2> err.txt");
    EXPECT_EQ(out, "4\n");
    const std::vector<std::string> volumes = volumeFiles(folder, "set");
    ASSERT_GE(volumes.size(), 3u);
    EXPECT_LE(bytes(volumes[0]).size(), 4000u);
    // With three volumes the expected line is "last volume: set.003".
    EXPECT_EQ(bytes("err.txt"), "last volume: set." + zeroPadded(static_cast<int>(volumes.size()), 3) + "\n");
    shell("'" + zipTool + "' extract " + volumes.back() + " x --password secret --recreate-dirs > /dev/null && diff -r d x/d");
    if (haveCommand("unzip")) {
        shell("'" + zipTool + "' pack one.zip --password secret --volume-size 1000000 d/a.txt");
        shell("unzip -tq -P secret one.zip");
    }
    for (const char* bad : {"--first-volume-size 4000", "--volume-size -5", "--volume-size 20"}) {
        int code = 0;
        runCommand("cd '" + folder.path() + "' && '" + zipTool + "' pack bad.zip " + bad + " d/a.txt 2>/dev/null", &code);
        EXPECT_NE(code, 0) << bad;
        EXPECT_FALSE(std::filesystem::exists(folder.file("bad.zip"))) << bad;
    }
}

// ---- Each entry's data are the compressor's output for that file at that level.

struct LevelCase {
    int packLevel;
    // The level passed to ziptool deflate for the expected bytes; a pack level of 12 is expected
    // to act as 9, and a negative one as storing.
    int deflateLevel;  // 0: stored as it is
};

class EntryData : public Packing, public ::testing::WithParamInterface<LevelCase> {};

// Each entry's data, taken after the local header and name, must equal ziptool's deflate of the
// source file at the matching level, or the file itself when the level means storing, in which
// case the method must also be stored.
TEST_P(EntryData, equalZiptoolDeflateOfTheFile) {
    ASSERT_EQ(pack({">" + path("d/*")}, zaUpdate, GetParam().packLevel), 4);
    for (const LocalRecord& r : records()) {
        const std::string file = bytes(r.name);
        const std::string expected =
            GetParam().deflateLevel == 0
                ? file
                : shell("'" + zipTool + "' deflate --level " + std::to_string(GetParam().deflateLevel) + " < '" + r.name + "'");
        // No extra field and no encryption here, so the data begin right after the name.
        const std::size_t header = zipconst::LocalHeaderSize + r.name.size();
        EXPECT_EQ(r.bytes.substr(header), expected) << r.name;
        if (GetParam().deflateLevel == 0) {
            EXPECT_EQ(r.method, zipconst::MethodStored) << r.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EntryData,
                         ::testing::Values(LevelCase{0, 0}, LevelCase{1, 1}, LevelCase{6, 6}, LevelCase{9, 9},
                                           LevelCase{12, 9}, LevelCase{-3, 0}),
                         [](const auto& info) {
                             const int level = info.param.packLevel;
                             // A negative level gets the name belowZero, and any other level is
                             // named after its number.
                             return level < 0 ? "belowZero" : "level" + std::to_string(level);
                         });

// The pattern *.TXT must also match the lowercase .txt files, so both text files are stored
// without compression, while the exclude pattern drops c.bin; the count is 3.
TEST_F(Packing, noCompressListStoresAndExcludeListLeavesOut) {
    TLgZip zip;
    configure(zip);
    zip.NoCompressList = {"*.TXT"};
    zip.ExcludeList = {"*/sub/*.bin"};
    zip.FilesList = {">" + path("d/*")};
    ASSERT_EQ(zip.Zip(), 3);
    for (const LocalRecord& r : records()) {
        // The empty file's method is left unchecked.
        if (r.name != "d/sub/empty") {
            EXPECT_EQ(r.method, zipconst::MethodStored) << r.name;
        }
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"d/a.txt", "d/b.txt", "d/sub/empty"}));
}

// ---- Expansion of FilesList.

struct ExpansionCase {
    const char* name;
    // extraFiles adds files before the pass, options sets writer options, and skippedAsNamedTwice
    // is how many srNoOverwrite skips are expected.
    std::function<void(const Packing&)> extraFiles;
    std::function<void(TLgZip&)> options;
    std::vector<std::string> files;  // with a folder: below the test folder
    std::vector<std::string> stored;
    int skippedAsNamedTwice = 0;
};

class Expansion : public Packing, public ::testing::WithParamInterface<ExpansionCase> {};

TEST_P(Expansion, findsTheFilesToAdd) {
    const ExpansionCase& c = GetParam();
    if (c.extraFiles) c.extraFiles(*this);
    TLgZip zip;
    configure(zip);
    if (c.options) c.options(zip);
    // A leading > or | is kept as the prefix; a name with a slash becomes a full path inside the
    // test folder, while a bare name stays bare, so the writer resolves it against the root dir.
    for (const std::string& given : c.files) {
        const bool prefixed = given[0] == '>' || given[0] == '|';
        const std::string name = given.substr(prefixed ? 1 : 0);
        zip.FilesList.push_back(given.substr(0, prefixed ? 1 : 0) +
                                (name.find('/') == std::string::npos ? name : path(name)));
    }
    int namedTwice = 0;
    // Only skips with srNoOverwrite are counted; any other reason leaves the count unchanged.
    zip.OnSkippingFile = [&](TLgUnZip&, TSkipReason reason, const std::string&, int) { namedTwice += reason == srNoOverwrite; };
    EXPECT_EQ(zip.Zip(), static_cast<int>(c.stored.size()));
    EXPECT_EQ(names(), c.stored);
    EXPECT_EQ(namedTwice, c.skippedAsNamedTwice);
}

// In these cases a pattern after > descends into subfolders, one after | never does, and a bare
// pattern follows Recurse. A bar after the first letter stays part of the name. The same file
// named three ways is written once and skipped twice, and an existing name with wildcard signs is
// taken as a file.
INSTANTIATE_TEST_SUITE_P(
    Cases, Expansion,
    ::testing::Values(
        ExpansionCase{"nameWithoutFolderIsTakenFromRootDir", [](const Packing& p) { p.folder.write("top.txt", "top\n"); },
                      {}, {"top.txt"}, {"top.txt"}},
        ExpansionCase{"greaterThanDescendsWithoutRecurse", {}, {}, {">d/*.txt"}, {"d/a.txt", "d/b.txt"}},
        ExpansionCase{"barNeverDescendsEvenWithRecurse", {}, [](TLgZip& z) { z.Recurse = true; }, {"|d/*"},
                      {"d/a.txt", "d/b.txt"}},
        ExpansionCase{"recurseDecidesWithoutPrefix", {}, [](TLgZip& z) { z.Recurse = true; }, {"d/sub/*"},
                      {"d/sub/c.bin", "d/sub/empty"}},
        ExpansionCase{"barAfterTheFirstLetterMakesAPattern", [](const Packing& p) { p.folder.write("d/a.t|t", "bar\n"); },
                      {}, {"d/<ab>.t|t"}, {"d/a.t|t"}},
        ExpansionCase{"excludeStarExtensionInAnyFolder", {}, [](TLgZip& z) { z.ExcludeList = {"*.txt"}; }, {">d/*"},
                      {"d/sub/c.bin", "d/sub/empty"}},
        ExpansionCase{"fileNamedTwiceIsWrittenOnce", {}, {}, {"d/a.txt", "d/./a.txt", "d/a.txt"}, {"d/a.txt"}, 2},
        ExpansionCase{"existingNameWithWildcardsIsAFile",
                      [](const Packing& p) { p.folder.write("odd*name?.txt", "odd\n"); }, {}, {"odd*name?.txt"},
                      {"odd*name?.txt"}},
        ExpansionCase{"namesDifferingOnlyInCaseAreBothPacked",
                      [](const Packing& p) {
                          // Two names that differ only in case must both be stored, as two
                          // separate entries.
                          p.folder.write("case/Read.me", "upper\n");
                          p.folder.write("case/read.me", "lower\n");
                      },
                      {}, {"|case/*"}, {"case/Read.me", "case/read.me"}},
        ExpansionCase{"onlyRegularFilesAndLinksToThem",
                      [](const Packing& p) {
                          p.folder.write("special/plain.txt", "plain\n");
                          // A named pipe is neither listed by the pattern nor stored when it is
                          // named explicitly.
                          ASSERT_EQ(::mkfifo(p.path("special/fifo").c_str(), 0644), 0);
                          ASSERT_EQ(::symlink("plain.txt", p.path("special/link").c_str()), 0);
                          // A link to a device is left out, while the link to plain.txt is stored
                          // as an entry of its own; the expected list puts link before plain.txt.
                          ASSERT_EQ(::symlink("/dev/zero", p.path("special/device").c_str()), 0);
                      },
                      {}, {"|special/*", "special/fifo"}, {"special/link", "special/plain.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The missing bare name is reported once, as its full path under the root dir, and removed from
// FilesList, while the existing file is written.
TEST_F(Packing, missingExplicitFileIsReportedAndDropped) {
    TLgZip zip;
    configure(zip);
    std::vector<std::string> missing;
    zip.OnNoSuchFile = [&](TLgZip&, const std::string& name) { missing.push_back(name); };
    zip.FilesList = {"nothing.txt", path("d/a.txt")};
    EXPECT_EQ(zip.Zip(), 1);
    EXPECT_EQ(missing, std::vector<std::string>{path("nothing.txt")});
    EXPECT_EQ(zip.FilesList, std::vector<std::string>{path("d/a.txt")});
}

// Per this test, turning relative paths on also turns on stored paths and Recurse; turning stored
// paths off clears relative paths and stored volumes but leaves Recurse on; and turning stored
// volumes on turns stored paths back on.
TEST(LgZipOptions, settersKeepRelatedOptionsConsistent) {
    TLgZip zip;
    zip.SetRelativePaths(true);
    EXPECT_TRUE(zip.StorePaths());
    EXPECT_TRUE(zip.Recurse);
    zip.SetStoreVolumes(true);
    zip.SetStorePaths(false);
    EXPECT_FALSE(zip.RelativePaths());
    EXPECT_FALSE(zip.StoreVolumes());
    EXPECT_TRUE(zip.Recurse);
    zip.SetStoreVolumes(true);
    EXPECT_TRUE(zip.StorePaths());
    zip.SetMultiMode(mmBlocks);
    EXPECT_EQ(zip.MultiZipInfo().MultiMode, mmBlocks);
    zip.SetCheckDiskLabels(false);
    EXPECT_FALSE(zip.MultiZipInfo().CheckDiskLabels);
}

// The archive lies inside the packed folder and is also named through d/./out.zip and a link that
// leads to it. In the first pass the link points at nothing, and in the second pass the archive
// exists, yet neither pass may store it; Zip's return value is not checked.
TEST_F(Packing, archiveInsidePackedFolderIsNeverPacked) {
    ASSERT_EQ(::symlink("out.zip", path("d/link.zip").c_str()), 0);
    for (int pass = 0; pass < 2; ++pass) {
        TLgZip zip;
        configure(zip, "d/out.zip");
        zip.FilesList = {">" + path("d/*"), path("d/./out.zip"), path("d/link.zip")};
        zip.Zip();
        EXPECT_EQ(names("d/out.zip"), (std::vector<std::string>{"d/a.txt", "d/b.txt", "d/sub/c.bin", "d/sub/empty"}));
    }
}

// ---- Updates.

struct UpdateCase {
    const char* name;
    TZipAction action;
    // listed says whether FilesList names the folder; an empty list updates from the archive
    // alone.
    bool listed;                  // FilesList names the folder; otherwise it is empty
    std::vector<const char*> newer;  // files touched 2 seconds later, with new bytes
    bool newFile;                 // d/new.txt appears
    int written;
    std::vector<std::string> stored;
    std::vector<std::string> sameBytes;  // entries whose local record is unchanged
};

class Update : public Packing, public ::testing::WithParamInterface<UpdateCase> {};

// Packs the four files, then makes some newer with different bytes and may add d/new.txt before
// the second pass. Each entry present in both archives must have an unchanged local record exactly
// when it is named in sameBytes.
TEST_P(Update, keepsReplacesAndAddsEntries) {
    const UpdateCase& c = GetParam();
    ASSERT_EQ(pack({">" + path("d/*")}), 4);
    const std::string before = bytes("out.zip");
    const std::vector<LocalRecord> old = records();
    for (const char* name : c.newer) {
        folder.write(name, textOf(500, 11));
        setTime(name, base + 2);
    }
    if (c.newFile) folder.write("d/new.txt", "new\n");

    TLgZip zip;
    configure(zip);
    zip.ZipAction = c.action;
    if (c.listed) zip.FilesList = {">" + path("d/*")};
    EXPECT_EQ(zip.Zip(), c.written);
    EXPECT_EQ(names(), c.stored);
    // A pass that writes nothing must leave the archive byte for byte as it was.
    if (c.written == 0) {
        EXPECT_EQ(bytes("out.zip"), before);
    }
    // Entries that are new in this pass have no old record to match, so the inner loop compares
    // nothing for them.
    for (const LocalRecord& r : records()) {
        const bool same = std::find(c.sameBytes.begin(), c.sameBytes.end(), r.name) != c.sameBytes.end();
        for (const LocalRecord& o : old) {
            if (o.name == r.name) {
                EXPECT_EQ(o.bytes == r.bytes, same) << r.name;
            }
        }
    }
    // The reader part holds the new directory without reading it again.
    EXPECT_EQ(zip.Count(), static_cast<int>(c.stored.size()));
    EXPECT_TRUE(noTemporaryFiles());
}


// Replace writes all four entries again, yet their records come out the same, since the content,
// time and level are unchanged. Freshen replaces only the newer d/a.txt and does not add
// d/new.txt.
INSTANTIATE_TEST_SUITE_P(
    Cases, Update,
    ::testing::Values(
        UpdateCase{"emptyListRewritesUnchanged", zaUpdate, false, {}, false, 0, fourNames, fourNames},
        UpdateCase{"unchangedFilesAreKept", zaUpdate, true, {}, false, 0, fourNames, fourNames},
        UpdateCase{"newerFileIsReplacedInPlace", zaUpdate, true, {"d/b.txt"}, false, 1, fourNames,
                   {"d/a.txt", "d/sub/c.bin", "d/sub/empty"}},
        UpdateCase{"newFileIsAddedAtTheEnd", zaUpdate, true, {}, true, 1,
                   {"d/a.txt", "d/b.txt", "d/sub/c.bin", "d/sub/empty", "d/new.txt"}, fourNames},
        UpdateCase{"replaceWritesEveryFileAgainInPlace", zaReplace, true, {}, false, 4, fourNames, fourNames},
        UpdateCase{"freshenReplacesNewerAndAddsNothing", zaFreshen, true, {"d/a.txt"}, true, 1, fourNames,
                   {"d/b.txt", "d/sub/c.bin", "d/sub/empty"}}),
    [](const auto& info) { return std::string(info.param.name); });

// zipnote lists the entries, sed appends a note after the lines for d/a.txt and d/sub/empty, an
// archive comment is appended, and zipnote -w writes it all back. After an update that replaces
// d/b.txt, Python must print the same comments.
TEST_F(Packing, updateKeepsEveryCommentByteForByte) {
    if (!haveCommand("zipnote") || !haveCommand("python3")) GTEST_SKIP() << "zipnote or python3 is not installed";
    ASSERT_EQ(pack({">" + path("d/*")}), 4);
    shell("zipnote out.zip > notes.txt && sed -i -e '/^@ d\\/a.txt$/a first note' -e '/^@ d\\/sub\\/empty$/a note of the empty file' "
          "notes.txt && echo 'archive comment' >> notes.txt && zipnote -w out.zip < notes.txt");
    const std::string comments = "python3 -c \"import zipfile; z = zipfile.ZipFile('out.zip'); "
                             "print([(i.filename, i.comment) for i in z.infolist()], z.comment)\"";
    const std::string before = shell(comments);
    ASSERT_NE(before.find("first note"), std::string::npos);
    setTime("d/b.txt", base + 4);
    EXPECT_EQ(pack({">" + path("d/*")}), 1);
    EXPECT_EQ(shell(comments), before);
}

// A file system whose temporary folder lies on another disk: the new archive is copied beside
// the old one instead of renamed there.
class OtherDiskFileSystem : public FakeFileSystem {
public:
    // For a folder other than the file's own, the override returns an empty name, which this test
    // treats as the temporary file not being movable there; for the file's own folder it defers to
    // the base class.
    std::string moveToTempName(ZipFile& file, const std::string& name, const std::string& folder) override {
        return folderOf(name) == folder ? FakeFileSystem::moveToTempName(file, name, folder) : std::string();
    }
};

// out.zip is a link to real.zip with mode 0640. Adding one file through the Linux file system, the
// fake default one and the other-disk one must each time add an entry to real.zip, keep the link a
// link, keep mode 0640 and leave no temporary file.
TEST_F(Packing, updateReplacesTheFileALinkLeadsToAndKeepsItsMode) {
    ASSERT_EQ(pack({path("d/a.txt")}, zaUpdate, 6, "real.zip"), 1);
    ASSERT_EQ(::symlink("real.zip", path("out.zip").c_str()), 0);
    ASSERT_EQ(::chmod(path("real.zip").c_str(), 0640), 0);
    FakeFileSystem byDefault;
    OtherDiskFileSystem otherDisk;
    const std::vector<std::pair<ZipFileSystem*, std::string>> cases{
        {&linuxFileSystem(), "d/b.txt"}, {&byDefault, "d/sub/c.bin"}, {&otherDisk, "d/sub/empty"}};
    // Starts at 1 for d/a.txt, already in real.zip.
    std::size_t entries = 1;
    for (const auto& [files, added] : cases) {
        TLgZip zip(*files);
        configure(zip);
        zip.FilesList = {path(added)};
        EXPECT_EQ(zip.Zip(), 1) << added;
        EXPECT_EQ(names("real.zip").size(), ++entries) << added;
        EXPECT_TRUE(std::filesystem::is_symlink(path("out.zip"))) << added;
        struct stat st {};
        ASSERT_EQ(::stat(path("real.zip").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << added;
        EXPECT_TRUE(noTemporaryFiles()) << added;
    }
    if (haveCommand("unzip")) shell("unzip -tq real.zip");
}

struct InfoZipCase {
    const char* name;
    const char* make;  // makes old.zip
};

class InfoZipUpdate : public Packing, public ::testing::WithParamInterface<InfoZipCase> {};

// Info-ZIP makes the old archive, with extra fields in one case and piped through cat in the
// other. After one new file is added and d/b.txt is replaced, every old entry must extract exactly
// as it did before; d/b.txt only got a new time, so its content still matches.
TEST_P(InfoZipUpdate, keepsEveryOldEntryAsItExtracted) {
    if (!haveCommand("zip") || !haveCommand("unzip")) GTEST_SKIP() << "zip or unzip is not installed";
    shell(GetParam().make);
    const std::vector<std::string> old = names("old.zip");
    std::vector<std::string> extracted;
    // Contents are read before the update, from the archive as Info-ZIP wrote it.
    for (const std::string& name : old) extracted.push_back(shell("unzip -p old.zip '" + name + "'"));
    folder.write("d/new.txt", "new\n");
    setTime("d/b.txt", base + 2);

    TLgZip zip;
    configure(zip, "old.zip");
    zip.FilesList = {path("d/new.txt"), path("d/b.txt")};
    EXPECT_EQ(zip.Zip(), 2);
    shell("unzip -tq old.zip");
    for (std::size_t i = 0; i < old.size(); ++i)
        EXPECT_EQ(shell("unzip -p old.zip '" + old[i] + "'"), extracted[i]) << old[i];
}

INSTANTIATE_TEST_SUITE_P(Archives, InfoZipUpdate,
                         ::testing::Values(InfoZipCase{"withExtraFields", "zip -q -r old.zip d"},
                                           InfoZipCase{"streamedWithDataDescriptors",
                                                       "zip -q - d/a.txt d/sub/c.bin d/sub/empty | cat > old.zip"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A pass that fails or is cancelled loses nothing.

struct FailureCase {
    const char* name;
    // Sets up the failure on the writer or the file system before the pass starts.
    std::function<void(TLgZip&, FailingFileSystem&)> arrange;
    const char* message;  // empty: any stream error
};

class FailedUpdate : public Packing, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedUpdate, leavesOldArchiveAndNoTemporaryFile) {
    ASSERT_EQ(pack({">" + path("d/*")}), 4);
    folder.write("d/new.bin", noise(30000));
    setTime("d/a.txt", base + 2);
    FailingFileSystem files;
    TLgZip zip(files);
    configure(zip);
    zip.Dispose = true;
    zip.FilesList = {">" + path("d/*")};
    GetParam().arrange(zip, files);
    const std::string before = bytes("out.zip");
    try {
        zip.Zip();
        ADD_FAILURE() << "the pass did not fail";
    } catch (const EZipException& e) {
        // An empty message accepts any EZipException.
        if (*GetParam().message) {
            EXPECT_STREQ(e.what(), GetParam().message);
        }
    }
    EXPECT_EQ(bytes("out.zip"), before);
    EXPECT_TRUE(noTemporaryFiles());
    EXPECT_TRUE(std::filesystem::exists(folder.file("d/a.txt")) && std::filesystem::exists(folder.file("d/new.bin")));
    EXPECT_FALSE(zip.Busy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedUpdate,
    ::testing::Values(
        FailureCase{"cancelFromProgressEvent",
                    [](TLgZip& z, FailingFileSystem&) {
                        z.OnFilePercentDone = [](TLgUnZip& sender, int) { sender.CancelRequested = true; };
                    },
                    zipstr::UserAborted},
        FailureCase{"stopInStartZipInfo",
                    [](TLgZip& z, FailingFileSystem&) {
                        // Setting stop from OnStartZipInfo must end the pass with CanceledZip.
                        z.OnStartZipInfo = [](TLgZip&, int, std::int64_t, TEndCentral&, bool& stop) { stop = true; };
                    },
                    zipstr::CanceledZip},
        FailureCase{"writeFailure", [](TLgZip&, FailingFileSystem& f) { f.room = 20000; }, ""},
        FailureCase{"reentryWhileBusy",
                    [](TLgZip& z, FailingFileSystem&) {
                        // Calling Zip from inside OnStartZip must throw ArchiveBusyWriting, which
                        // ends the outer pass too.
                        z.OnStartZip = [](TLgZip& sender, const std::string&, TZipHeaderInfo&, bool&) { sender.Zip(); };
                    },
                    zipstr::ArchiveBusyWriting},
        FailureCase{"keptEntryWithoutLocalHeader",
                    [](TLgZip& z, FailingFileSystem&) {
                        TLgUnZip reader;
                        reader.SetZipName(z.ZipName());
                        reader.OpenZip();
                        std::fstream file(z.ZipName(), std::ios::in | std::ios::out | std::ios::binary);
                        ASSERT_TRUE(file);
                        file.seekp(reader.Entry(1).relative_offset);  // d/b.txt, which is kept
                        // Overwrites the first two bytes of that local header's signature, so the
                        // entry the update would keep no longer starts with a local header.
                        file.write("XX", 2);
                    },
                    ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Old archives whose directory lies about where the entries are.

struct MisplacedCase {
    const char* name;
    // Changes the archive's bytes, given where each entry's local and central header start.
    std::function<void(std::string& archive, const std::vector<std::uint32_t>& local, const std::vector<std::uint32_t>& central)> tamper;
    const char* refusedEntry;  // empty: the kept entries are copied byte for byte
    // The expected message is this cause followed by the refused entry's name.
    const char* cause = zipstr::BadKeptEntry;
};

class MisplacedEntries : public Packing, public ::testing::WithParamInterface<MisplacedCase> {};

TEST_P(MisplacedEntries, areRefusedOrCopiedAsTheyStand) {
    // The last entry is longer than any local header, so the one before it lies out of reach
    // of the run's end.
    folder.write("d/z.bin", noise(150000));
    // Five entries, with d/z.bin last.
    ASSERT_EQ(pack({">" + path("d/*")}), 5);
    std::vector<std::uint32_t> local, central;
    std::uint32_t directory = 0;
    {
        TLgUnZip reader;
        reader.SetZipName(path("out.zip"));
        reader.OpenZip();
        for (int i = 0; i < reader.Count(); ++i) {
            local.push_back(reader.Entry(i).relative_offset);
            central.push_back(reader.Entry(i).central_offset);
        }
        // The first central header's offset marks where the old directory began.
        directory = central.front();
    }
    std::string archive = bytes("out.zip");
    GetParam().tamper(archive, local, central);
    folder.write("out.zip", archive);
    folder.write("d/new.txt", "new\n");

    TLgZip zip;
    configure(zip);
    zip.FilesList = {path("d/new.txt")};
    if (*GetParam().refusedEntry) {
        // A refused pass must throw EBadZipFile and leave the tampered archive byte for byte.
        expectError<EBadZipFile>([&] { zip.Zip(); }, (GetParam().cause + std::string(GetParam().refusedEntry)).c_str());
        EXPECT_EQ(bytes("out.zip"), archive);
    } else {
        EXPECT_EQ(zip.Zip(), 1);
        // When the kept entries are copied, everything before the old directory must be identical
        // in the new archive.
        EXPECT_EQ(bytes("out.zip").substr(0, directory), archive.substr(0, directory));
    }
    EXPECT_TRUE(noTemporaryFiles());
}

// Writes the offset into the central header's four-byte field, low byte first; an offset of
// 0x00012345 is written as 45 23 01 00.
void setOffset(std::string& archive, std::uint32_t centralHeader, std::uint32_t offset) {
    for (int i = 0; i < 4; ++i) archive[centralHeader + zipconst::CentralRelativeOffset + i] = static_cast<char>(offset >> (8 * i));
}

// Overlaps are blamed on the entry whose data run into the next, which gives OverlappingEntries;
// damaged headers and offsets past the end give the default cause, naming the entry they belong
// to.
INSTANTIATE_TEST_SUITE_P(
    Cases, MisplacedEntries,
    ::testing::Values(
        MisplacedCase{"firstLocalHeaderDamaged",
                      [](std::string& a, const auto& local, const auto&) { a[local[0]] = 'X'; }, "d/a.txt"},
        // The entry before it then runs on into it.
        MisplacedCase{"entryPointsIntoTheDataBeforeIt",
                      [](std::string& a, const auto& local, const auto& central) { setOffset(a, central[1], local[0] + 40); },
                      "d/a.txt", zipstr::OverlappingEntries},
        // Its data would take the old directory along.
        MisplacedCase{"lastEntryRunsIntoTheDirectory",
                      [](std::string& a, const auto&, const auto& central) {
                          // Position of d/z.bin's compressed size in its central header; growing
                          // it by 46 bytes makes its data reach into the directory.
                          const std::size_t size = central[4] + zipconst::CentralSharedFields + zipconst::SharedCompressedSize;
                          const std::uint32_t grown = zipconst::readU32(reinterpret_cast<const std::uint8_t*>(a.data()) + size) + 46;
                          for (int i = 0; i < 4; ++i) a[size + i] = static_cast<char>(grown >> (8 * i));
                      },
                      "d/z.bin", zipstr::OverlappingEntries},
        MisplacedCase{"entryPointsPastTheEnd",
                      [](std::string& a, const auto&, const auto& central) {
                          setOffset(a, central[2], static_cast<std::uint32_t>(a.size()) + 10);
                      },
                      "d/sub/c.bin"},
        MisplacedCase{"lastLocalHeaderDamaged",
                      [](std::string& a, const auto& local, const auto&) { a[local[4]] = 'X'; }, "d/z.bin"},
        // Its name would read on into the directory.
        MisplacedCase{"lastLocalNameLongerThanCentral",
                      [](std::string& a, const auto& local, const auto&) { a[local[4] + zipconst::LocalNameLength] += 2; },
                      "d/z.bin"},
        // Inside a run, out of reach of its end, an entry that fills its room as the directory
        // describes it is copied as it stands, damage and all: every entry reads from the new
        // archive as from the old.
        MisplacedCase{"localHeaderInsideARunDamaged",
                      [](std::string& a, const auto& local, const auto&) { a[local[1]] = 'X'; }, ""},
        MisplacedCase{"localNameInsideARunLongerThanCentral",
                      [](std::string& a, const auto& local, const auto&) { a[local[1] + zipconst::LocalNameLength] += 2; },
                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With no archive before the pass and only 5000 bytes per created file, the pass must throw
// EWriteError and must not leave a partial out.zip.
TEST_F(Packing, failedNewArchiveIsRemoved) {
    FailingFileSystem files;
    files.room = 5000;
    TLgZip zip(files);
    configure(zip);
    zip.FilesList = {">" + path("d/*")};
    EXPECT_THROW(zip.Zip(), EWriteError);
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.zip")));
}

TEST_F(Packing, volumesRefusedBeforeAnythingIsWritten) {
    // The existing archive whose name the third case reuses as the target for volumes; it must end
    // up unchanged.
    ASSERT_EQ(pack({path("d/a.txt")}, zaUpdate, 6, "old.zip"), 1);
    const std::string old = bytes("old.zip");
    // The longest header: the central one of "d/sub/c.bin" or "d/sub/empty", 46 bytes and the name.
    const std::vector<std::tuple<const char*, int, int, std::string>> cases{
        {"out.zip", 56, 9000, zipstr::VolumeTooSmall},
        {"out.zip", 9000, 56, zipstr::VolumeTooSmall},
        {"old.zip", 9000, 9000, zipstr::VolumesOverArchive + path("old.zip")},
    };
    // Each budget of 56 falls one byte short of 46 + 11 = 57, since d/sub/c.bin and d/sub/empty
    // are 11-character names; volumes named over an existing archive are refused as well. In every
    // case the pass fails before any archive, volume or temporary file appears.
    for (const auto& [archive, first, block, message] : cases) {
        TLgZip zip;
        configure(zip, archive);
        zip.SetMultiZipInfo({block, first, mmBlocks, true, true});
        zip.FilesList = {">" + path("d/*")};
        expectError<EZipException>([&] { zip.Zip(); }, message.c_str());
        EXPECT_FALSE(std::filesystem::exists(folder.file("out.zip")));
        EXPECT_TRUE(volumeFiles(folder, "out").empty());
        EXPECT_TRUE(noTemporaryFiles());
    }
    EXPECT_EQ(bytes("old.zip"), old);
    // A budget that holds the longest header is enough.
    TLgZip zip;
    configure(zip);
    // Both budgets at 57, exactly the longest header, are enough for a set in which every record
    // is whole.
    zip.SetMultiZipInfo({57, 57, mmBlocks, true, true});
    zip.FilesList = {">" + path("d/*")};
    EXPECT_EQ(zip.Zip(), 4);
    expectWholeRecords(folder, volumeFiles(folder, "out"));
}

TEST_F(Packing, archiveWhoseDirectorySpansVolumesIsNotUpdated) {
    ASSERT_EQ(pack({path("d/a.txt")}), 1);
    // The same archive, said to be the second volume of a set.
    std::string archive = bytes("out.zip");
    // Start of the end record, which is the last EndCentralSize bytes, since the archive has no
    // comment.
    const std::size_t end = archive.size() - zipconst::EndCentralSize;
    // Single bytes suffice: both disk fields become 1, making the directory look as though it lies
    // on the second volume.
    archive[end + zipconst::EndThisDisk] = 1;
    archive[end + zipconst::EndStartCentralDisk] = 1;
    folder.write("out.zip", archive);
    TLgZip zip;
    configure(zip);
    zip.FilesList = {path("d/b.txt")};
    // The update must be refused with SpannedUpdate and leave the archive's bytes exactly as
    // written above.
    expectError<EBadZipFile>([&] { zip.Zip(); }, zipstr::SpannedUpdate);
    EXPECT_EQ(bytes("out.zip"), archive);
}

// ---- Single files.

struct KeptCase {
    const char* name;
    // Prepares the pass so that the newer file ends up not written, given the file's full path.
    std::function<void(TLgZip&, FailingFileSystem&, const std::string& file)> arrange;
};

class NewerFileNotWritten : public Packing, public ::testing::WithParamInterface<KeptCase> {};

// d/b.txt is newer, but the pass does not write it, so Zip returns 0 and every local record,
// d/b.txt's included, must keep its old bytes and order.
TEST_P(NewerFileNotWritten, keepsItsOldEntry) {
    ASSERT_EQ(pack({">" + path("d/*")}), 4);
    const std::vector<LocalRecord> old = records();
    setTime("d/b.txt", base + 2);
    FailingFileSystem files;
    TLgZip zip(files);
    configure(zip);
    GetParam().arrange(zip, files, path("d/b.txt"));
    zip.FilesList = {path("d/b.txt")};
    EXPECT_EQ(zip.Zip(), 0);
    const std::vector<LocalRecord> now = records();
    ASSERT_EQ(now.size(), old.size());
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i].bytes, old[i].bytes) << now[i].name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewerFileNotWritten,
    ::testing::Values(KeptCase{"skippedByStartZip",
                               [](TLgZip& z, FailingFileSystem&, const std::string&) {
                                   // Skipping from OnStartZip keeps the old entry rather than
                                   // dropping it.
                                   z.OnStartZip = [](TLgZip&, const std::string&, TZipHeaderInfo&, bool& skip) { skip = true; };
                               }},
                      KeptCase{"cannotBeOpened",
                               [](TLgZip&, FailingFileSystem& f, const std::string& file) { f.unreadable.insert(file); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Packing, sizesAndCrcComeFromTheBytesRead) {
    if (!haveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
    TLgZip zip;
    configure(zip);
    // The file grows after it was opened and measured.
    zip.OnStartZip = [&](TLgZip&, const std::string& name, TZipHeaderInfo&, bool&) {
        std::ofstream file(name, std::ios::binary | std::ios::app);
        ASSERT_TRUE(file);
        file << textOf(100, 13);
    };
    zip.FilesList = {path("d/b.txt")};
    ASSERT_EQ(zip.Zip(), 1);
    shell("unzip -tq out.zip");
    EXPECT_EQ(shell("unzip -p out.zip d/b.txt"), bytes("d/b.txt"));
}

TEST_F(Packing, fileOf4GiBRefusesThePassBeforeAnythingIsWritten) {
    ASSERT_EQ(pack({path("d/a.txt")}), 1);
    const std::string before = bytes("out.zip");
    // Makes d/b.txt exactly 4 GiB, 4294967296 bytes, one byte past what a 32-bit size can hold,
    // without writing its data.
    ASSERT_EQ(::truncate(path("d/b.txt").c_str(), std::int64_t{4} << 30), 0);
    // Both an update of the existing archive and a new archive must be refused with
    // PastFormatLimits and the file's path, before anything is written.
    for (const std::string archive : {"out.zip", "new.zip"}) {
        TLgZip zip;
        configure(zip, archive);
        zip.FilesList = {path("d/sub/c.bin"), path("d/b.txt")};
        expectError<EZipException>([&] { zip.Zip(); }, (std::string(zipstr::PastFormatLimits) + ": " + path("d/b.txt")).c_str());
    }
    EXPECT_EQ(bytes("out.zip"), before);
    EXPECT_FALSE(std::filesystem::exists(folder.file("new.zip")));
    ASSERT_EQ(::truncate(path("d/b.txt").c_str(), 0), 0);  // the check below reads every file
    EXPECT_TRUE(noTemporaryFiles());
}

TEST_F(Packing, disposeDeletesTheWrittenSourcesAfterThePass) {
    TLgZip zip;
    configure(zip);
    zip.Dispose = true;
    std::vector<std::string> asked;
    // Asked once for each written file, in list order, while the archive already exists; setting
    // skip keeps that file.
    zip.OnDisposeFile = [&](TLgZip&, const std::string& name, bool& skip) {
        asked.push_back(name);
        skip = name == path("d/a.txt");
        EXPECT_TRUE(std::filesystem::exists(folder.file("out.zip")));
    };
    zip.FilesList = {path("d/a.txt"), path("d/b.txt")};
    EXPECT_EQ(zip.Zip(), 2);
    EXPECT_EQ(asked, (std::vector<std::string>{path("d/a.txt"), path("d/b.txt")}));
    EXPECT_TRUE(std::filesystem::exists(folder.file("d/a.txt")));
    // Only d/b.txt, whose dispose was not skipped, is deleted.
    EXPECT_FALSE(std::filesystem::exists(folder.file("d/b.txt")));
}

TEST_F(Packing, changedCommentsAreWrittenWhenTheNameChanges) {
    ASSERT_EQ(pack({path("d/a.txt")}), 1);
    TLgZip zip;
    configure(zip);
    // The comments are changed on the open archive and the writer is then given another name, but
    // no Zip pass runs.
    zip.OpenZip();
    zip.SetFileComment(0, "entry note");
    zip.SetZipComment("archive note");
    zip.SetZipName(path("other.zip"));
    TLgUnZip reader;
    reader.SetZipName(path("out.zip"));
    reader.OpenZip();
    // Reading out.zip again shows that both comments were written to the archive that was open
    // when the name changed.
    EXPECT_EQ(reader.FileComment(0), "entry note");
    EXPECT_EQ(reader.ZipComment(), "archive note");
}

}  // namespace
