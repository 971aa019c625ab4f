// Extraction on archives crafted here field by field: the options and events, passwords,
// failures that must leave the user's files as they were, and hostile names and records.

#include "CraftedArchive.h"

#include "support/TempFolder.h"
#include "zip/FakeZipPlatform.h"
#include "zip/LgUnZip.h"
#include "zip/ZipCrypt.h"
#include "zip/ZipErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace crafted;

// Records every event as one line, in order.
struct EventLog {
    // Installs one handler per event on the component. Each lambda captures this, so the log must
    // outlive the component's runs. stopNow and overwriteAnswer are read only when an event fires,
    // so a row may set them after attach and before UnZip.
    void attach(TLgUnZip& zip) {
        zip.OnStartUnZipInfo = [this](TLgUnZip&, int n, std::int64_t, bool& stop) {
            lines.push_back("info " + std::to_string(n));
            // With stopNow true the run logs only "info 2" and then "complete 0", as the
            // stopNowExtractsNothing row expects, and no entry is started.
            stop = stopNow;
        };
        zip.OnStartUnZip = [this](TLgUnZip& z, int i, std::string&, bool&) { lines.push_back("start " + name(z, i)); };
        zip.OnEndUnZip = [this](TLgUnZip& z, int i, const std::string&) { lines.push_back("end " + name(z, i)); };
        zip.OnSkippingFile = [this](TLgUnZip& z, TSkipReason reason, const std::string&, int i) {
            // The reason is logged as its number. The rows expect 0 for a wrong password, 1 for a
            // kept file (date or refused prompt), 2 for overlapping entries, and 3 for read-only
            // files, unsafe names and links.
            lines.push_back("skip " + std::to_string(reason) + " " + name(z, i));
        };
        zip.OnBadCRC = [this](TLgUnZip& z, std::uint32_t, std::uint32_t, int i) { lines.push_back("badcrc " + name(z, i)); };
        zip.OnPromptForOverwrite = [this](TLgUnZip& z, bool& overwrite, int i, std::string&) {
            lines.push_back("prompt " + name(z, i));
            overwrite = overwriteAnswer;
        };
        zip.OnUnZipComplete = [this](TLgUnZip&, int count) { lines.push_back("complete " + std::to_string(count)); };
    }
    // Logs the entry's stored full name, folder included: docs/a/b.txt appears in the events even
    // when only b.txt lands in dest/. A stored "C:\\drive.txt" is logged as "C:/drive.txt".
    static std::string name(TLgUnZip& z, int i) { return z.Entry(i).fullName(); }

    std::vector<std::string> lines;
    bool stopNow = false;
    bool overwriteAnswer = false;
};

// Pairs a real temporary folder with the fake file system and UI handed to the component. The fake
// file system sets and reads dates and attributes on the folder's real paths.
class Extract : public testing::Test {
public:
    std::string path(const std::string& name) const { return folder.file(name); }
    void write(const std::string& name, const Bytes& bytes) { folder.write(name, asText(bytes)); }
    void write(const std::string& name, const std::string& text) { folder.write(name, text); }
    std::optional<std::string> read(const std::string& name) const { return folder.read(name); }

    // A component on archive.zip extracting into dest/, with every event logged.
    std::unique_ptr<TLgUnZip> unzip(const Bytes& bytes) {
        // The archive is written before the component is built and SetZipName is called, so the
        // name always points at the bytes of this row.
        write("archive.zip", bytes);
        auto zip = std::make_unique<TLgUnZip>(files, ui);
        zip->SetZipName(path("archive.zip"));
        zip->SetDestDir(path("dest"));
        // Every entry is chosen unless a row turns DoAll off and sets FilesList instead.
        zip->DoAll = true;
        log.attach(*zip);
        return zip;
    }

    // Files outside dest/ are as they were before (the archive aside), and no temporary file
    // is left anywhere.
    void expectOnlyDestinationChanged(const std::map<std::string, std::string>& before) {
        const std::map<std::string, std::string> after = folder.snapshot();
        for (const auto& [name, bytes] : after) {
            // Any name containing "LGZ", inside or outside dest/, counts as a temporary file left
            // behind.
            EXPECT_EQ(name.find("LGZ"), std::string::npos) << name;
            if (!name.starts_with("dest/") && name != "archive.zip") {
                const auto old = before.find(name);
                // A name absent before is compared against an empty string.
                EXPECT_EQ(old == before.end() ? std::string() : old->second, bytes) << name;
            }
        }
        // This second pass catches deleted files, which the loop over the after snapshot cannot
        // see.
        for (const auto& [name, bytes] : before) EXPECT_TRUE(after.contains(name)) << name << " is gone";
    }

    TempFolder folder;
    FakeFileSystem files;
    FakeUi ui;
    EventLog log;
};

// Each row gives a stored directory, a root folder and the recreate flag, with the folder the
// entry gets below the destination. Without recreate the folder is empty. Root "DOCS/" strips
// "docs/" regardless of case, leaving "a/", while the non-matching "other/" strips nothing. ".."
// and "." parts and doubled slashes are dropped ("a/../../b/" gives "a/b/"), and so are a leading
// "/" and a drive prefix such as "C:".
TEST(ExtractPaths, storedFoldersStayBelowTheDestination) {
    struct Case {
        std::string directory, rootDir;
        bool recreate;
        std::string folder;
    };
    const Case cases[] = {
        {"docs/a/", "", true, "docs/a/"},
        {"docs/a/", "", false, ""},
        {"docs/a/", "DOCS/", true, "a/"},
        {"docs/a/", "other/", true, "docs/a/"},
        {"../", "", true, ""},
        {"a/../../b/", "", true, "a/b/"},
        {"/etc/", "", true, "etc/"},
        {"C:/x/", "", true, "x/"},
        {"C:", "", true, ""},
        {"./a/./", "", true, "a/"},
        {"a//b/", "", true, "a/b/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(entryFolderBelowDestination(c.directory, c.rootDir, c.recreate), c.folder)
            << c.directory << " root " << c.rootDir;
    }
}

// A password of plain ASCII yields a single candidate. A Cyrillic one yields three distinct byte
// strings in a fixed order, and the test checks that order by index.
TEST(ExtractPasswords, cyrillicPasswordIsTriedInEachEncodingOnce) {
    EXPECT_EQ(passwordCandidates("secret"), std::vector<std::string>{"secret"});
    const std::vector<std::string> cyrillic = passwordCandidates("пароль");
    ASSERT_EQ(cyrillic.size(), 3u);
    EXPECT_EQ(cyrillic[0], "\xEF\xE0\xF0\xEE\xEB\xFC");  // windows-1251
    EXPECT_EQ(cyrillic[1], "пароль");
    EXPECT_EQ(cyrillic[2], "\xAF\xA0\xE0\xAE\xAB\xEC");  // 866
}

// The extraction options against what they pick and keep: the file patterns and folder options,
// a stop, the overwrite modes before an existing file (its date, read-only, the prompt),
// passwords, unknown methods and unsafe names. Each row sets up the component and the
// destination, then checks the events and what dest/ holds.
struct OptionCase {
    std::string name;
    // Archive entries. In the rows the third field is the compression method (8, 0, or the unknown
    // 9, 12, 99), then the password, the DOS date and the attributes.
    std::vector<Entry> entries;
    // Runs after unzip() has built the component and attached the log, and before UnZip.
    std::function<void(TLgUnZip&, Extract&)> setUp;
    std::vector<std::string> events;
    // Keys are relative to dest/, so a file in a recreated folder appears as "a/b.txt".
    std::map<std::string, std::string> files;  // expected in dest/ (the bytes)
};

class ExtractOption : public Extract, public testing::WithParamInterface<OptionCase> {};

TEST_P(ExtractOption, eventsAndFiles) {
    const OptionCase& c = GetParam();
    auto zip = unzip(archive(c.entries));
    if (c.setUp) c.setUp(*zip, *this);
    zip->UnZip();
    EXPECT_EQ(log.lines, c.events);
    std::map<std::string, std::string> found;
    for (const auto& [name, bytes] : folder.snapshot()) {
        // Strips the five characters of "dest/" so the keys match the row's expected names.
        if (name.starts_with("dest/")) found[name.substr(5)] = bytes;
    }
    EXPECT_EQ(found, c.files);
}

// The upper-case ".TXT" lets the pattern rows test case-insensitive matching. The second entry is
// stored with method 0.
const std::vector<Entry> twoFiles = {{"docs/a/b.txt", "bee"}, {"top.TXT", "top", 0}};

// dest/a.txt holding "old", dated 2020, the overwrite mode, then what a row adds.
std::function<void(TLgUnZip&, Extract&)> withOldFile(TUZOverwriteMode mode,
                                                     std::function<void(TLgUnZip&, Extract&)> more = {}) {
    // mode and more are captured by value because the returned function runs after withOldFile has
    // returned.
    return [mode, more](TLgUnZip& z, Extract& t) {
        z.OverwriteMode = mode;
        t.write("dest/a.txt", std::string("old"));
        // The existing file gets the Dos2020 date. An entry dated Dos2020 is then equal under
        // ifNewer and is kept ("skip 1"), while one dated Dos2021 replaces it.
        t.files.setFileDosDateTime(t.path("dest/a.txt"), Dos2020);
        if (more) more(z, t);
    };
}
// Mode 0444 leaves the file readable by all and writable by none.
void makeReadOnly(TLgUnZip&, Extract& t) { ::chmod(t.path("dest/a.txt").c_str(), 0444); }

INSTANTIATE_TEST_SUITE_P(
    Extract, ExtractOption,
    testing::Values(
        OptionCase{"doAllExtractsEveryFile", twoFiles, {},
                   {"info 2", "start docs/a/b.txt", "end docs/a/b.txt", "start top.TXT", "end top.TXT", "complete 2"},
                   {{"b.txt", "bee"}, {"top.TXT", "top"}}},
        OptionCase{"patternsMatchFolderAndNameIgnoringCase", twoFiles,
                   [](TLgUnZip& z, Extract&) {
                       z.DoAll = false;
                       // "*.txt" matches both docs/a/b.txt and top.TXT, so the folder and the case
                       // do not stop the match.
                       z.FilesList = {"*.txt"};
                   },
                   {"info 2", "start docs/a/b.txt", "end docs/a/b.txt", "start top.TXT", "end top.TXT", "complete 2"},
                   {{"b.txt", "bee"}, {"top.TXT", "top"}}},
        OptionCase{"patternMustCoverTheFolder", twoFiles,
                   [](TLgUnZip& z, Extract&) {
                       z.DoAll = false;
                       z.FilesList = {"b.txt", "DOCS/*"};
                   },
                   {"info 1", "start docs/a/b.txt", "end docs/a/b.txt", "complete 1"}, {{"b.txt", "bee"}}},
        OptionCase{"recreateDirsBelowRootDir", twoFiles,
                   [](TLgUnZip& z, Extract&) {
                       z.RecreateDirs = true;
                       // Under root "docs", docs/a/b.txt is recreated as a/b.txt. top.TXT lies
                       // outside the root and keeps its own place.
                       z.SetRootDir("docs");
                   },
                   {"info 2", "start docs/a/b.txt", "end docs/a/b.txt", "start top.TXT", "end top.TXT", "complete 2"},
                   {{"a/b.txt", "bee"}, {"top.TXT", "top"}}},
        OptionCase{"stopNowExtractsNothing", twoFiles, [](TLgUnZip&, Extract& t) { t.log.stopNow = true; },
                   {"info 2", "complete 0"}, {}},
        OptionCase{"ifNewerWithEqualDatesKeepsTheFile", {{"a.txt", "new", 8, "", Dos2020}},
                   withOldFile(ifNewer), {"info 1", "start a.txt", "skip 1 a.txt", "complete 0"}, {{"a.txt", "old"}}},
        OptionCase{"ifNewerReplacesAnOlderFile", {{"a.txt", "new", 8, "", Dos2021}},
                   withOldFile(ifNewer), {"info 1", "start a.txt", "end a.txt", "complete 1"}, {{"a.txt", "new"}}},
        OptionCase{"ifOlderKeepsAnOlderFile", {{"a.txt", "new", 8, "", Dos2021}},
                   withOldFile(ifOlder), {"info 1", "start a.txt", "skip 1 a.txt", "complete 0"}, {{"a.txt", "old"}}},
        OptionCase{"promptHandlerRefuses", {{"a.txt", "new"}},
                   withOldFile(Prompt), {"info 1", "start a.txt", "prompt a.txt", "skip 1 a.txt", "complete 0"},
                   {{"a.txt", "old"}}},
        OptionCase{"promptHandlerAgrees", {{"a.txt", "new"}},
                   withOldFile(Prompt, [](TLgUnZip&, Extract& t) { t.log.overwriteAnswer = true; }),
                   {"info 1", "start a.txt", "prompt a.txt", "end a.txt", "complete 1"}, {{"a.txt", "new"}}},
        OptionCase{"readOnlyFileIsKeptWithoutReplaceReadOnly", {{"a.txt", "new"}},
                   withOldFile(Always, makeReadOnly), {"info 1", "start a.txt", "skip 3 a.txt", "complete 0"},
                   {{"a.txt", "old"}}},
        OptionCase{"readOnlyFileIsReplacedWithReplaceReadOnly", {{"a.txt", "new"}},
                   withOldFile(Always,
                               [](TLgUnZip& z, Extract& t) {
                                   // Set before the file is made read-only, so the row checks that
                                   // this flag alone turns "skip 3" into a replacement.
                                   z.ReplaceReadOnly = true;
                                   makeReadOnly(z, t);
                               }),
                   {"info 1", "start a.txt", "end a.txt", "complete 1"}, {{"a.txt", "new"}}},
        OptionCase{"wrongPasswordWithoutANewOneSkips", {{"a.txt", "secret data", 8, "right"}},
                   [](TLgUnZip& z, Extract&) { z.Password = "wrong"; },
                   {"info 1", "start a.txt", "skip 0 a.txt", "complete 0"}, {}},
        OptionCase{"newPasswordFromTheHandlerIsTried",
                   {{"a.txt", "secret data", 8, "right"}, {"b.txt", "more", 0, "right"}},
                   [](TLgUnZip& z, Extract& t) {
                       z.Password = "wrong";
                       // The handler receives the failed password and sets a new one. b.txt, under
                       // the same password, then extracts without a second "password" line, so the
                       // new password is kept for later entries.
                       z.OnBadPassword = [&t](TLgUnZip&, int, std::string& password) {
                           t.log.lines.push_back("password " + password);
                           password = "right";
                       };
                   },
                   {"info 2", "start a.txt", "password wrong", "end a.txt", "start b.txt", "end b.txt", "complete 2"},
                   {{"a.txt", "secret data"}, {"b.txt", "more"}}},
        OptionCase{"unknownMethodsCreateNothing",
                   {{"m9.txt", "nine", 9}, {"m12.txt", "twelve", 12}, {"m99.txt", "", 99}, {"ok.txt", "fine"}},
                   [](TLgUnZip&, Extract& t) {
                       // The existing m9.txt keeps "kept" even with an agreeing prompt answer. No
                       // entry with an unknown method logs an end or a skip, and none is created.
                       t.write("dest/m9.txt", std::string("kept"));
                       t.log.overwriteAnswer = true;
                   },
                   {"info 4", "start m9.txt", "start m12.txt", "start m99.txt", "start ok.txt",
                    "end ok.txt", "complete 1"},
                   {{"m9.txt", "kept"}, {"ok.txt", "fine"}}},
        OptionCase{"unsafeNamesAreSkipped",
                   {{"../up.txt", "1"}, {"/abs.txt", "2"}, {"C:\\drive.txt", "3"}, {"a/..", "4"},
                    {std::string("nul\0.txt", 8), "5"}},
                   [](TLgUnZip& z, Extract&) { z.RecreateDirs = true; },
                   {"info 5", "start ../up.txt", "end ../up.txt", "start /abs.txt", "end /abs.txt", "start C:/drive.txt",
                    "end C:/drive.txt", "skip 3 a/..", std::string("skip 3 nul\0.txt", 15), "complete 3"},
                   {{"up.txt", "1"}, {"abs.txt", "2"}, {"drive.txt", "3"}}}),
    [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// Method 12 raises one message box naming the entry, and nothing is extracted (UnZip returns 0).
TEST_F(Extract, unknownMethodShowsItsBoxOnce) {
    auto zip = unzip(archive(std::vector<Entry>{{"m12.txt", "twelve", 12}}));
    EXPECT_EQ(zip->UnZip(), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Unknown Compression Method: m12.txt");
    EXPECT_EQ(ui.boxes[0].caption, "Zip Error");
}

// With no handler the UI box is used instead. Its text names only a.txt, not the stored
// docs/a.txt, and the No answer leaves the old bytes.
TEST_F(Extract, promptWithoutAHandlerAsksWithTheBareName) {
    auto zip = unzip(archive(std::vector<Entry>{{"docs/a.txt", "new"}}));
    write("dest/a.txt", std::string("old"));
    zip->OnPromptForOverwrite = nullptr;
    ui.answer = [](const FakeUi::Box&) { return MsgResult::No; };
    zip->UnZip();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Replace existing file a.txt?");
    EXPECT_EQ(ui.boxes[0].caption, "File Exists Alert");
    EXPECT_EQ(read("dest/a.txt"), "old");
}

TEST_F(Extract, dateIsSetAndReadOnlyIsRetained) {
    // Attributes 0x21 carry the read-only bit (1), which the extracted ro.txt keeps. rw.txt has no
    // attributes given and stays writable. Both files receive their entry's date.
    auto zip = unzip(archive(std::vector<Entry>{{"ro.txt", "data", 8, "", Dos2020, 0x21}, {"rw.txt", "data", 0, "", Dos2021}}));
    zip->UnZip();
    EXPECT_EQ(files.fileDosDateTime(path("dest/ro.txt")), Dos2020);
    EXPECT_EQ(files.fileDosDateTime(path("dest/rw.txt")), Dos2021);
    EXPECT_TRUE(*files.attributes(path("dest/ro.txt")) & 1);
    EXPECT_FALSE(*files.attributes(path("dest/rw.txt")) & 1);
}

TEST_F(Extract, emptyDestDirIsTheCurrentFolder) {
    auto zip = unzip(archive(std::vector<Entry>{{"here.txt", "x"}}));
    // An empty destination resolves against the process's current folder at UnZip time, so the
    // test moves into the temporary folder and moves back afterwards.
    zip->SetDestDir("");
    const std::string cwd = files.currentFolder();
    ASSERT_EQ(::chdir(path("").c_str()), 0);
    zip->UnZip();
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_EQ(read("here.txt"), "x");
}

// Failures of an entry's data: the file that was there keeps its bytes, no temporary file
// stays, and the events say what happened.
struct DamageCase {
    std::string name;
    std::function<Bytes()> archive;
    std::vector<std::string> events;
};

class ExtractDamage : public Extract, public testing::WithParamInterface<DamageCase> {};

TEST_P(ExtractDamage, keepsTheExistingFile) {
    const DamageCase& c = GetParam();
    write("dest/a.txt", std::string("precious"));
    const auto before = folder.snapshot();
    auto zip = unzip(c.archive());
    // Always and the right password leave the damage itself as the only thing that can stop the
    // existing file being replaced.
    zip->OverwriteMode = Always;
    zip->Password = "right";
    try {
        zip->UnZip();
    } catch (const EZipException& e) {
        // The exception is logged after the events, so a row can show whether "complete" fired
        // before the throw.
        log.lines.push_back(std::string("raised ") + e.what());
    }
    EXPECT_EQ(log.lines, c.events);
    EXPECT_EQ(read("dest/a.txt"), "precious");
    expectOnlyDestinationChanged(before);
    std::vector<std::string> inDestination;
    for (const auto& [name, bytes] : folder.snapshot()) {
        if (name.starts_with("dest/")) inDestination.push_back(name);
    }
    // Nothing partial from the damaged entry may stay in dest/ beside the original file.
    EXPECT_EQ(inDestination, std::vector<std::string>{"dest/a.txt"});
}

// 100000 bytes built once, shared by the damage rows and doubled for the progress tests.
const std::string longText = [] {
    const Bytes text = textBytes(100000, 3);
    return std::string(text.begin(), text.end());
}();

// The change applies to the laid-out record (its CRC, sizes or compressed bytes) before archive()
// writes it.
Record corrupted(Entry entry, const std::function<void(Record&)>& change) {
    Record r = record(entry);
    change(r);
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Extract, ExtractDamage,
    testing::Values(
        DamageCase{"badCrc",
                   [] { return archive({corrupted({"a.txt", longText}, [](Record& r) { r.crc ^= 1; })}); },
                   {"info 1", "start a.txt", "badcrc a.txt", "complete 0"}},
        DamageCase{"corruptDeflateData",
                   [] {
                       // Flips one byte halfway through the compressed data. This is reported as a
                       // bad CRC, not as an exception.
                       return archive({corrupted({"a.txt", longText}, [](Record& r) { r.data[r.data.size() / 2] ^= 0x55; })});
                   },
                   {"info 1", "start a.txt", "badcrc a.txt", "complete 0"}},
        DamageCase{"uncompressedSizeTooSmall",
                   [] { return archive({corrupted({"a.txt", longText}, [](Record& r) { r.uncompressedSize -= 1; })}); },
                   {"info 1", "start a.txt", "badcrc a.txt", "complete 0"}},
        DamageCase{"uncompressedSizeTooLarge",
                   [] { return archive({corrupted({"a.txt", "short", 0}, [](Record& r) { r.uncompressedSize += 1; })}); },
                   {"info 1", "start a.txt", "badcrc a.txt", "complete 0"}},
        DamageCase{"compressedSizeTooSmallForTheStream",
                   [] { return archive({corrupted({"a.txt", longText}, [](Record& r) { r.data.erase(r.data.end() - 10, r.data.end()); })}); },
                   {"info 1", "start a.txt", "badcrc a.txt", "complete 0"}},
        DamageCase{"wrongPasswordPassingTheCheckByte",
                   [] {
                       // The check byte passes for "right", but the data were encrypted with another password.
                       Record r = record({"a.txt", longText, 8, "other"});
                       // The first 12 bytes, the encryption header carrying the check byte, are
                       // taken from the record encrypted with "right", so the check passes and the
                       // rest decrypts wrongly. The result is "skip 0", as for a wrong password.
                       Record good = record({"a.txt", longText, 8, "right"});
                       std::copy(good.data.begin(), good.data.begin() + 12, r.data.begin());
                       return archive({r});
                   },
                   {"info 1", "start a.txt", "skip 0 a.txt", "complete 0"}},
        DamageCase{"dataPastTheEndOfTheArchive",
                   [] {
                       // The second callback grows the record's data by 40000 bytes. The run logs
                       // "complete 0" and then raises "Premature end of file reached".
                       return archive({corrupted({"a.txt", longText}, [](Record&) {})},
                                      [](Bytes&, std::vector<Record>& records) { records[0].data.resize(records[0].data.size() + 40000); });
                   },
                   {"info 1", "start a.txt", "complete 0", "raised Premature end of file reached"}},
        DamageCase{"overlappingEntries",
                   [] {
                       // The second entry's local header lies inside the first entry's data.
                       Record inner = record({"a.txt", "inner", 0});
                       Bytes innerBytes;
                       // The inner entry's local header and its stored data together form the
                       // stored content of the outer entry.
                       localHeader(innerBytes, inner);
                       innerBytes.insert(innerBytes.end(), inner.data.begin(), inner.data.end());
                       Record outer = record({"outer.txt", std::string(innerBytes.begin(), innerBytes.end()), 0});
                       // The inner offset becomes the local header size plus the outer name's
                       // length, which is where the outer entry's data begins. Both entries are
                       // then skipped with reason 2.
                       inner.offset = static_cast<std::uint32_t>(zipconst::LocalHeaderSize + outer.entry.name.size());
                       return archive({outer, inner});
                   },
                   {"info 2", "skip 2 outer.txt", "skip 2 a.txt", "complete 0"}}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST_F(Extract, cancelFromAProgressEventKeepsTheExistingFile) {
    write("dest/a.txt", std::string("precious"));
    const auto before = folder.snapshot();
    auto zip = unzip(archive(std::vector<Entry>{{"a.txt", longText + longText, 0}}));
    zip->OverwriteMode = Always;
    // Cancelling from the first progress event raises EUserCanceled. Busy is cleared afterwards,
    // "complete 0" is still the last event, and the existing file and the folders outside dest/
    // are unchanged.
    zip->OnFilePercentDone = [](TLgUnZip& z, int) { z.CancelRequested = true; };
    EXPECT_THROW(zip->UnZip(), EUserCanceled);
    EXPECT_FALSE(zip->Busy);
    EXPECT_EQ(log.lines.back(), "complete 0");
    EXPECT_EQ(read("dest/a.txt"), "precious");
    expectOnlyDestinationChanged(before);
}

TEST_F(Extract, archiveOperationsAreRefusedWhileExtracting) {
    auto zip = unzip(archive(std::vector<Entry>{{"a.txt", longText + longText, 0}}));
    std::vector<std::string> refused;
    // Inside a progress event each of the four calls must raise EFatalUnzipError, in this order.
    zip->OnFilePercentDone = [&](TLgUnZip& z, int) {
        for (const auto& [name, call] : std::vector<std::pair<std::string, std::function<void()>>>{
                 {"CloseZip", [&] { z.CloseZip(); }},
                 {"ClearZip", [&] { z.ClearZip(); }},
                 {"UnZip", [&] { z.UnZip(); }},
                 {"SetZipName", [&] { z.SetZipName("other.zip"); }}}) {
            try {
                call();
            } catch (const EFatalUnzipError&) {
                refused.push_back(name);
            }
        }
        // Clearing the handler keeps the check to one event, and the extraction then finishes with
        // 1 file and its full 200000 bytes.
        z.OnFilePercentDone = nullptr;
    };
    EXPECT_EQ(zip->UnZip(), 1);
    EXPECT_EQ(refused, (std::vector<std::string>{"CloseZip", "ClearZip", "UnZip", "SetZipName"}));
    EXPECT_EQ(read("dest/a.txt"), longText + longText);
}

TEST_F(Extract, linksInTheDestinationAreNeitherFollowedNorReplaced) {
    write("outside/keep.txt", std::string("outside"));
    ASSERT_EQ(::mkdir(path("dest").c_str(), 0777), 0);
    // dest/linkdir leads to a folder outside dest/, and dest/link.txt to a file there.
    ASSERT_EQ(::symlink(path("outside").c_str(), path("dest/linkdir").c_str()), 0);
    ASSERT_EQ(::symlink(path("outside/keep.txt").c_str(), path("dest/link.txt").c_str()), 0);
    const auto before = folder.snapshot();
    auto zip = unzip(archive(std::vector<Entry>{{"linkdir/keep.txt", "x"}, {"linkdir/new.txt", "y"}, {"link.txt", "z"}}));
    zip->RecreateDirs = true;
    log.overwriteAnswer = true;  // never asked: nothing is replaced through a link
    EXPECT_EQ(zip->UnZip(), 0);
    // All three entries are skipped with reason 3, whether they would write through the linked
    // folder or replace the link itself, so no file is created outside dest/.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"info 3", "start linkdir/keep.txt", "skip 3 linkdir/keep.txt",
                                                   "start linkdir/new.txt", "skip 3 linkdir/new.txt", "start link.txt",
                                                   "skip 3 link.txt", "complete 0"}));
    EXPECT_EQ(read("outside/keep.txt"), "outside");
    EXPECT_FALSE(read("outside/new.txt"));
    expectOnlyDestinationChanged(before);
}

}  // namespace
