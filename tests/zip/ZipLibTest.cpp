/*
 * Tests the zip library's file-system layer and helpers on Linux: DOS date-time repair and
 * conversion, percent rounding, wildcard detection, DOS attribute mapping, private temporary files
 * and their moves, orphan cleanup, non-replacing renames, mount-table parsing and the directory
 * walker TDirSearch. Most tests run against linuxFileSystem inside a fresh TempFolder. Several
 * repeat the same checks against FakeFileSystem to show that the base-class defaults behave like
 * the Linux overrides. PinnedZone restores TZ only in its destructor, so it must outlive every
 * conversion that depends on local time.
 */
#include "zip/ZipConst.h"
#include "zip/ZipLib.h"

#include "codepages/DosDateTime.h"
#include "support/TempFolder.h"
#include "zip/FakeZipPlatform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Pins the local time zone for the test's length.
class PinnedZone {
public:
    // tzset after setenv makes the C library read the new TZ before any local-time conversion.
    explicit PinnedZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~PinnedZone() {
        // An empty saved value is treated as no TZ at all, so the variable is removed rather than
        // set to empty.
        if (old_.empty()) {
            unsetenv("TZ");
        } else {
            setenv("TZ", old_.c_str(), 1);
        }
        tzset();
    }

private:
    std::string old_;
};

// Packs calendar fields into a 32-bit DOS date-time; the format stores seconds in 2-second units,
// so only even seconds survive exactly.
std::uint32_t dos(int y, int mo, int d, int h, int mi, int s) { return dostime::encode({y, mo, d, h, mi, s}); }

TEST(FixDosDateTime, repairsOnlyWhatIsOutOfRange) {
    struct Case {
        std::uint32_t in, out;
    };
    // Each field past its limit is clamped to its highest legal value: hour 31 becomes 23, minute
    // 63 becomes 59, second 62 becomes 58, month 15 becomes 12 and year 2105 becomes 2099, while a
    // month or day of 0 becomes 1.
    const Case cases[] = {
        {dos(2020, 5, 17, 13, 45, 30), dos(2020, 5, 17, 13, 45, 30)},
        {dos(2020, 5, 17, 31, 45, 30), dos(2020, 5, 17, 23, 45, 30)},
        {dos(2020, 5, 17, 13, 63, 30), dos(2020, 5, 17, 13, 59, 30)},
        {dos(2020, 5, 17, 13, 45, 62), dos(2020, 5, 17, 13, 45, 58)},
        {dos(2020, 0, 0, 1, 2, 4), dos(2020, 1, 1, 1, 2, 4)},
        {dos(2020, 15, 3, 1, 2, 4), dos(2020, 12, 3, 1, 2, 4)},
        {dos(2105, 6, 3, 1, 2, 4), dos(2099, 6, 3, 1, 2, 4)},
    };
    for (const Case& c : cases) EXPECT_EQ(FixDosDateTime(c.in), c.out) << std::hex << c.in;
    // A value whose fields are in range comes back bit for bit, even when not a real day.
    EXPECT_EQ(FixDosDateTime(dos(2021, 2, 31, 0, 0, 0)), dos(2021, 2, 31, 0, 0, 0));
}

TEST(DosDateTime, fromLocalTimeIsClampedToTheFormat) {
    PinnedZone zone("UTC");
    // Under UTC, 1600000000 is 2020-09-13 12:26:40; time 0 lies before 1980 and clamps to the
    // format's first instant, while 2200 clamps to its last, 2107-12-31 23:59:58.
    EXPECT_EQ(dostime::fromTime(1600000000), dos(2020, 9, 13, 12, 26, 40));
    EXPECT_EQ(dostime::fromTime(0), dos(1980, 1, 1, 0, 0, 0));
    EXPECT_EQ(dostime::fromTime(7258118400LL), dos(2107, 12, 31, 23, 59, 58));  // 2200-01-01
    EXPECT_EQ(dostime::toTime(dos(2020, 9, 13, 12, 26, 40)).value(), 1600000000);
    // toTime refuses a packed date that names no real day, even though FixDosDateTime leaves such
    // a date alone.
    EXPECT_FALSE(dostime::toTime(dos(2021, 2, 31, 0, 0, 0)).has_value());
}

TEST(DosDateTime, localTimeZoneApplies) {
    // In POSIX TZ syntax EET-2 is two hours east of UTC, so the same instant reads 14:26:40.
    PinnedZone zone("EET-2");
    EXPECT_EQ(dostime::fromTime(1600000000), dos(2020, 9, 13, 14, 26, 40));
}

TEST(DosDateTime, dateValueCountsDaysFrom1899) {
    // Day 36526 is 2000-01-01 and noon adds half a day; 30 February gives no value.
    EXPECT_DOUBLE_EQ(dostime::toDateValue(dos(2000, 1, 1, 12, 0, 0)).value(), 36526.5);
    EXPECT_FALSE(dostime::toDateValue(dos(2000, 2, 30, 0, 0, 0)).has_value());
}

TEST(ZipLibHelpers, percentHalvesToEvenAndCaps) {
    // 12.5 rounds down to the even 12 and 37.5 rounds up to the even 38; 500 percent is capped at
    // 100, and a zero total gives 0 instead of dividing.
    EXPECT_EQ(PercentOf(1, 8), 12);    // 12.5
    EXPECT_EQ(PercentOf(3, 8), 38);    // 37.5
    EXPECT_EQ(PercentOf(50, 10), 100);
    EXPECT_EQ(PercentOf(5, 0), 0);
    // A '|' or a '<' set bracket makes a name count as having wildcards, while '/' and '.' do not.
    EXPECT_TRUE(HasWildcards("a|b"));
    EXPECT_TRUE(HasWildcards("<a>"));
    EXPECT_FALSE(HasWildcards("plain/name.txt"));
    // A character the OEM code page lacks comes back as '?', while the Cyrillic letters survive.
    EXPECT_EQ(OemRoundTrip("Файл€.txt"), "Файл?.txt");
}

class ZipFiles : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder.file(name); }
    void write(const std::string& name, const std::string& bytes = "x") const { folder.write(name, bytes); }
    TempFolder folder;
    // A reference to the shared Linux file-system object; the tests that need base-class defaults
    // build their own FakeFileSystem.
    ZipFileSystem& files = linuxFileSystem();
};

// Every entry carries the archive bit and a dot name adds the hidden bit. Setting read-only must
// clear all three write bits (0222), and setting 0 must make the file writable again, as the
// attributes read back show.
TEST_F(ZipFiles, dosAttributesOnLinux) {
    write("plain.txt");
    write(".hidden");
    ForceFolders(files, path("dir/sub"));
    const std::uint32_t archive = zipconst::AttrArchive;
    EXPECT_EQ(files.attributes(path("plain.txt")).value(), archive);
    EXPECT_EQ(files.attributes(path(".hidden")).value(), archive | zipconst::AttrHidden);
    EXPECT_EQ(files.attributes(path("dir/sub")).value(), archive | zipconst::AttrDirectory);
    ASSERT_TRUE(files.setAttributes(path("plain.txt"), zipconst::AttrReadOnly));
    struct stat st {};
    ::stat(path("plain.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(files.attributes(path("plain.txt")).value(), archive | zipconst::AttrReadOnly);
    ASSERT_TRUE(files.setAttributes(path("plain.txt"), 0));
    EXPECT_EQ(files.attributes(path("plain.txt")).value(), archive);
}

TEST_F(ZipFiles, fileDatesRoundTripThroughDos) {
    PinnedZone zone("UTC");
    write("dated.txt");
    // The 8 seconds are even, so the round trip is exact; FileDateTime must agree with the date
    // value of the same DOS stamp.
    const std::uint32_t when = dos(2011, 3, 4, 5, 6, 8);
    ASSERT_TRUE(files.setFileDosDateTime(path("dated.txt"), when));
    EXPECT_EQ(files.fileDosDateTime(path("dated.txt")).value(), when);
    EXPECT_DOUBLE_EQ(FileDateTime(files, path("dated.txt")), dostime::toDateValue(when).value());
}

// Expected start of every temp name this process makes: the folder path, which already ends in a
// separator, then LGZ, the process id in upper-case hex and a dash. For example, pid 4660 gives
// folder + "LGZ1234-".
std::string ownTempPrefix(const std::string& folder) {
    char pid[16];
    std::snprintf(pid, sizeof pid, "%X-", static_cast<unsigned>(::getpid()));
    return folder + "LGZ" + pid;
}

mode_t modeOf(const std::string& name) {
    struct stat st {};
    // Keeps the permission bits, including set-id and sticky, and gives 0 when the file cannot be
    // stat'ed.
    return ::stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(ZipFiles, tempFilesAreNewPrivateAndCarryTheProcess) {
    const std::string first = files.createTempFile(folder.path());
    const std::string second = files.createTempFile(folder.path());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.rfind(ownTempPrefix(folder.path()), 0), 0u);
    EXPECT_EQ(first.substr(first.size() - 4), ".TMP");
    EXPECT_NE(first, second);
    EXPECT_TRUE(files.fileExists(first));
    EXPECT_EQ(modeOf(first), 0600u);
    // A folder that does not exist yields an empty name and is not created.
    EXPECT_TRUE(files.createTempFile(path("missing/folder")).empty());
}

// The machine's file system keeps a temporary file without a name until it is linked in; named
// ones are renamed to a free name. The defaults open a named file again and rename it onto a
// file made for the purpose. Every one is private from its creation on.
TEST_F(ZipFiles, tempFilesOpenAndMoveWithoutReplacing) {
    FakeFileSystem byDefault;
    for (ZipFileSystem* system : {&files, static_cast<ZipFileSystem*>(&byDefault)}) {
        for (const bool named : {false, true}) {
            // Only openTempFile on the Linux file system gives a file with no name; every other
            // combination has a name under the process's prefix with mode 0600.
            const bool unnamed = system == &files && !named;
            TempFile temp = named ? system->openNamedTempFile(folder.path()) : system->openTempFile(folder.path());
            ASSERT_TRUE(temp.file);
            EXPECT_EQ(temp.name.empty(), unnamed);
            if (!unnamed) {
                EXPECT_EQ(temp.name.rfind(ownTempPrefix(folder.path()), 0), 0u);
                EXPECT_EQ(modeOf(temp.name), 0600u);
            }
            temp.file->WriteBuffer("archive", 7);
            ForceFolders(files, path("beside"));
            // A file already holding a plausible temp name in the target folder must survive, so
            // the move cannot overwrite it.
            write("beside/LGZ0.TMP", "kept");
            const std::string moved = system->moveToTempName(*temp.file, temp.name, path("beside"));
            temp.file.reset();
            EXPECT_EQ(moved.rfind(ownTempPrefix(path("beside/")), 0), 0u);
            EXPECT_EQ(modeOf(moved), 0600u);
            // A named source is gone after the move, so it was renamed rather than copied.
            EXPECT_TRUE(unnamed || !files.fileExists(temp.name));
            EXPECT_EQ(TempFolder::readFile(moved), "archive");
            EXPECT_FALSE(system->openTempFile(path("missing/folder")).file);
            const auto left = folder.snapshot();
            // The snapshot must hold nothing but the kept file and the moved archive, so no stray
            // temporary file is left behind.
            EXPECT_EQ(left, (std::map<std::string, std::string>{{"beside/LGZ0.TMP", "kept"},
                                                                {moved.substr(folder.path().size()), "archive"}}));
            std::filesystem::remove_all(path("beside"));
        }
        TempFile other = system->openNamedTempFile(folder.path());
        // Moving from a name that does not exist gives an empty result; the open file is then
        // removed by its own name.
        EXPECT_TRUE(system->moveToTempName(*other.file, path("missing.zip"), folder.path()).empty());
        files.removeFile(other.name);
    }
}

// Only named temporary files of processes that no longer run are removed: not this process's,
// not a running one's, not names of another kind.
TEST_F(ZipFiles, orphanedTempFilesAreRemoved) {
    // A child that exits at once and is reaped by waitpid gives a process id known to have ended.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    char name[64];
    const auto tempOf = [&](pid_t pid, const char* rest) {
        std::snprintf(name, sizeof name, "LGZ%X-%s", static_cast<unsigned>(pid), rest);
        return std::string(name);
    };
    const std::string ended = tempOf(child, "1F.TMP");
    // Kept here are this process's name, the parent's name, a lower-case suffix, an empty suffix,
    // a name with no dash and an unrelated file; only the dead child's upper-case name is removed.
    const std::vector<std::string> kept{tempOf(::getpid(), "2.TMP"), tempOf(::getppid(), "3.TMP"), tempOf(child, "1f.TMP"),
                                        tempOf(child, ".TMP"), "LGZ1A2B.TMP", "notes.txt"};
    write(ended, "left by a killed pass");
    for (const std::string& file : kept) write(file, "x");
    // A folder bearing an orphan's name is left in place as well.
    std::filesystem::create_directory(path(tempOf(child, "2.TMP")));
    files.removeOrphanedTempFiles(folder.path());
    EXPECT_FALSE(files.fileExists(path(ended)));
    for (const std::string& file : kept) EXPECT_TRUE(files.fileExists(path(file))) << file;
    EXPECT_TRUE(files.folderExists(path(tempOf(child, "2.TMP"))));
}

TEST_F(ZipFiles, placedFileGetsTheModeOfAnyNewFile) {
    for (const mode_t mask : {022, 077, 002}) {
        const mode_t old = ::umask(mask);
        const std::string temp = files.createTempFile(folder.path());
        files.setNewFilePermissions(temp);
        // The placed file ends with the mode any new file gets under the current umask: 022 gives
        // 0644, 077 gives 0600 and 002 gives 0664. The umask is restored before the next round.
        EXPECT_EQ(modeOf(temp), 0666u & ~mask) << std::oct << mask;
        ::umask(old);
        files.removeFile(temp);
    }
}

TEST_F(ZipFiles, copyMovesTheBytesAndComplainsAboutAnEmptySource) {
    write("src.bin", std::string(20000, 'q'));
    write("empty.bin", "");
    FakeUi ui;
    // A 20000-byte copy succeeds without any message box.
    CopyFileContents(files, ui, path("src.bin"), path("dst.bin"));
    EXPECT_EQ(folder.read("dst.bin")->size(), 20000);
    EXPECT_TRUE(ui.boxes.empty());
    // An empty source shows exactly one box, with caption Error, naming both paths.
    CopyFileContents(files, ui, path("empty.bin"), path("dst2.bin"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Could not copy from " + path("empty.bin") + " -> " + path("dst2.bin"));
    EXPECT_EQ(ui.boxes[0].caption, "Error");
}

// A rename that must not replace refuses a file of the name with EEXIST and leaves both as
// they were, on the machine's file system and by the default look before the rename.
TEST_F(ZipFiles, renameWithoutReplacingRefusesAnExistingName) {
    FakeFileSystem byDefault;
    for (ZipFileSystem* system : {&files, static_cast<ZipFileSystem*>(&byDefault)}) {
        write("from.zip", "new");
        write("there.zip", "old");
        // errno is cleared so the EEXIST seen afterwards can only come from the refused rename.
        errno = 0;
        EXPECT_FALSE(system->renameNoReplace(path("from.zip"), path("there.zip")));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(folder.read("there.zip"), "old");
        EXPECT_EQ(folder.read("from.zip"), "new");
        EXPECT_TRUE(system->renameNoReplace(path("from.zip"), path("free.zip")));
        EXPECT_EQ(folder.read("free.zip"), "new");
        // read gives nothing for from.zip, so the successful rename removed the old name.
        EXPECT_FALSE(folder.read("from.zip"));
        std::filesystem::remove(path("free.zip"));
    }
}

// One line in the /proc/self/mountinfo format, with the device number and the write-out verdict
// that readMountInfoLine must give.
struct MountLineCase {
    const char* line;
    const char* device;  // empty: the line is not understood
    bool replacingWritesOut;
};

// Only ext4 and ext3 write a file out before a rename over another commits, and only with the
// options that keep it.
TEST(MountInfo, sayWhereARenameOverAFileWritesItOut) {
    // Optional fields such as shared:1 and master:2 sit before the " - " separator without
    // disturbing the parse; the type and super options come after it. noauto_da_alloc and
    // data=writeback turn write-out off, data=journal keeps it, and a line without the separator
    // is not understood.
    const MountLineCase cases[] = {
        {"28 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard,resuid=65534", "254:0", true},
        {"46 28 7:0 / /mnt rw,relatime - ext4 /dev/loop0 rw,commit=1", "7:0", true},
        {"46 28 7:0 / /mnt rw,relatime - ext4 /dev/loop0 rw,noauto_da_alloc", "7:0", false},
        {"46 28 7:0 / /mnt rw,relatime - ext4 /dev/loop0 rw,data=writeback", "7:0", false},
        {"46 28 7:0 / /mnt rw,relatime - ext4 /dev/loop0 rw,data=journal", "7:0", true},
        {"46 28 8:17 / /media/old rw - ext3 /dev/sdb1 rw", "8:17", true},
        {"46 28 8:17 / /media/old rw - ext2 /dev/sdb1 rw", "8:17", false},
        {"40 28 8:2 / /home rw,relatime shared:1 master:2 - xfs /dev/sda2 rw,attr2,inode64", "8:2", false},
        {"41 28 0:35 / /srv rw shared:5 - btrfs /dev/sda3 rw,ssd,subvol=/", "0:35", false},
        {"50 28 0:48 / /tmp/x rw - tmpfs tmpfs rw,size=1024k", "0:48", false},
        {"36 35 98:0 /mnt1 /mnt2 rw,noatime master:1", "", false},
        {"garbage", "", false},
    };
    for (const MountLineCase& c : cases) {
        const std::optional<MountFacts> facts = readMountInfoLine(c.line);
        // A non-empty expected device means the line must parse; an empty one means it must not.
        ASSERT_EQ(facts.has_value(), *c.device != '\0') << c.line;
        if (!facts) continue;
        EXPECT_EQ(facts->device, c.device) << c.line;
        EXPECT_EQ(facts->replacingWritesOut, c.replacingWritesOut) << c.line;
    }
}

TEST_F(ZipFiles, listingIsSortedByNameWithoutDotEntries) {
    // Byte order puts 'A' (0x41) before 'b' (0x62), so the sort is case-sensitive, and the "." and
    // ".." entries never appear.
    write("b.txt"), write("A.txt"), write("c.txt");
    std::vector<std::string> names;
    for (const FolderEntry& e : files.list(folder.path())) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt", "c.txt"}));
}

class DirSearchTest : public ZipFiles {
protected:
    // Creates each file's parent folders first and writes the file's own relative path as its
    // content, so every found size can be checked against its name's length.
    void SetUp() override {
        for (const char* name : {"root/a.txt", "root/b", "root/c.doc", "root/.hidden/x.txt", "root/sub1/d.txt",
                                 "root/sub1/deep/e.txt", "root/sub2/f.txt", "root/sub2/g.dat"}) {
            const std::string n = name;
            ForceFolders(files, path(n.substr(0, n.rfind('/'))));
            write(n, n);
        }
    }
    std::vector<std::string> walk(const std::string& start, const std::string& mask, bool recurse) {
        TDirSearch search(files, path(start), mask, recurse);
        std::vector<std::string> found;
        std::uint64_t size = 0;
        for (std::string name = search.NextFile(size); !name.empty(); name = search.NextFile(size)) {
            // Found names are full paths; cutting the folder prefix leaves the relative path,
            // which is exactly what each file holds.
            found.push_back(name.substr(folder.path().size()));
            EXPECT_EQ(size, found.back().size());  // each file holds its own name
        }
        return found;
    }
};

TEST_F(DirSearchTest, walksDepthFirstInListingOrder) {
    // A folder's files come before its subfolders, subfolders follow listing order, and the
    // dot-named folder .hidden is not entered even though its x.txt matches.
    EXPECT_EQ(walk("root", "*.txt", true),
              (std::vector<std::string>{"root/a.txt", "root/sub1/d.txt", "root/sub1/deep/e.txt", "root/sub2/f.txt"}));
}

TEST_F(DirSearchTest, starDotStarTakesNamesWithoutExtension) {
    // "*.*" also takes b, which has no dot, and a trailing separator on the start folder is
    // accepted.
    EXPECT_EQ(walk("root/", "*.*", false), (std::vector<std::string>{"root/a.txt", "root/b", "root/c.doc"}));
}

TEST_F(DirSearchTest, folderPatternSelectsTheFoldersOfALevel) {
    EXPECT_EQ(walk("root/*", "*.txt", false), (std::vector<std::string>{"root/sub1/d.txt", "root/sub2/f.txt"}));
    EXPECT_EQ(walk("root/*2", "*", false), (std::vector<std::string>{"root/sub2/f.txt", "root/sub2/g.dat"}));
    // A wildcard earlier in the path works too, and recursion continues below each folder it
    // picks.
    EXPECT_EQ(walk("*/sub1", "*.txt", true), (std::vector<std::string>{"root/sub1/d.txt", "root/sub1/deep/e.txt"}));
}

TEST_F(DirSearchTest, foundEntryIdentifiesTheFileAsRegularFileDoes) {
    TDirSearch search(files, path("root/sub2"), "*", false);
    FolderEntry found;
    for (const char* name : {"root/sub2/f.txt", "root/sub2/g.dat"}) {
        // NextFile fills the entry's identity as well as returning the path; that identity must
        // name the same file, size and DOS stamp as regularFile.
        ASSERT_EQ(search.NextFile(found), path(name));
        const std::optional<FileIdentity> file = files.regularFile(path(name));
        ASSERT_TRUE(file && found.file);
        EXPECT_TRUE(found.file->sameFileAs(*file));
        EXPECT_EQ(found.file->size, file->size);
        EXPECT_EQ(found.file->dosDateTime, file->dosDateTime);
    }
    // At the end the returned name is empty and the entry's identity is cleared.
    EXPECT_EQ(search.NextFile(found), "");
    EXPECT_FALSE(found.file);
}

TEST_F(DirSearchTest, deepTreesStopAtTheLevelLimit) {
    std::string chain = "chain";
    // 24 nested levels, each with one matching file, go deeper than the walker allows.
    for (int level = 1; level <= 24; ++level) {
        chain += "/l" + std::to_string(level);
        ForceFolders(files, path(chain));
        write(chain + "/f.txt", chain + "/f.txt");
    }
    const auto found = walk("chain", "*.txt", true);
    // Only the files of levels l1 to l(MaxLevels-1) are found; deeper ones are dropped and the
    // walk still finishes.
    EXPECT_EQ(found.size(), static_cast<std::size_t>(TDirSearch::MaxLevels - 1));
}

TEST(FakeDrives, disksMapToFoldersWithLabels) {
    TempFolder folder;
    folder.write("d0/file.txt", "zero");
    folder.write("d1/file.txt", "one!");
    FakeFileSystem fake;
    // Drive letters match in either case, since 'a' is added and "A:/" is queried. Disks are
    // indexed from 0, and none is inserted yet, so the file is absent at first.
    fake.addRemovableDrive('a', {{folder.path() + "d0/", "DISK0"}, {folder.path() + "d1/", "DISK1"}});
    EXPECT_EQ(fake.driveType("A:/"), DriveType::Removable);
    // A letter with no removable drive reports Fixed.
    EXPECT_EQ(fake.driveType("C:/"), DriveType::Fixed);
    EXPECT_FALSE(fake.fileExists("A:/file.txt"));
    fake.insertDisk('A', 1);
    EXPECT_TRUE(fake.fileExists("A:/file.txt"));
    EXPECT_EQ(GetVolumeLabelOf(fake, "A:/"), "DISK1");
    EXPECT_TRUE(SetVolumeLabelOf(fake, "A:/", "PKBACK# 002"));
    EXPECT_EQ(fake.disk('A', 1).label, "PKBACK# 002");
    // Free space is a 1440 KiB disk less its contents: 1474560 minus the 4 bytes of "one!" in disk
    // 1 gives 1474556.
    EXPECT_EQ(fake.freeSpace("A:/"), 1440 * 1024 - 4);
}

}  // namespace
