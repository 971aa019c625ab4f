// A pass on a full disk (a small tmpfs filled to the last page): the update, the new pack and
// the extraction over existing files fail with the system's reason and leave every file of
// the folder as it was, with no temporary file behind, for small, 16 KB and large contents.


#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "zip/LgZip.h"
#include "zip/ZipErrors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <utime.h>

namespace {

// Fills `size` bytes from a linear congruential step seeded with `seed`, keeping bits 16 to 23 of
// each new state, so a given size and seed always give the same bytes.
std::string noise(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    return bytes;
}

// The C library's message for ENOSPC; the error of every pass must contain it.
const std::string noSpace = std::strerror(ENOSPC);

// Every file below the folder with its bytes, the filler left out.
std::map<std::string, std::string> filesBelow(const std::string& folder) {
    // Keys are paths relative to `folder`, because the first folder.size() characters are cut off.
    // A file that can't be read is recorded as "?". Comparing two snapshots therefore shows any
    // file that was changed, added or removed, a left-behind temporary file included.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename() == ".filler") continue;
        files.emplace(entry.path().string().substr(folder.size()), TempFolder::readFile(entry.path().string()).value_or("?"));
    }
    return files;
}

// One operation that must fail on the full disk, with the name of the file its error message has
// to mention.
struct Pass {
    const char* name;
    const char* named;  // the file the message names
    // Runs the pass with files of `size` bytes, from the folder outside to the disk's "p/".
    std::function<void(const std::string& outside, const std::string& disk, std::size_t size)> run;
};

// Creates missing parent folders and truncates any old content. It then fixes both times at
// 1000000000 seconds, so entries packed from these files get the same date on every run.
void put(const std::string& file, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    const utimbuf times{1000000000, 1000000000};
    ::utime(file.c_str(), &times);
}

// Runs one Zip() into `archive`, with temporary files going to `tempPath`; the update passes rely
// on the archive already existing.
void packInto(const std::string& archive, const std::vector<std::string>& files, const std::string& tempPath) {
    TLgZip zip;
    zip.TempPath = tempPath;
    zip.SetZipName(archive);
    zip.FilesList = files;
    zip.Zip();
}

// The first three passes write into an archive in the disk's "p/" folder. The fourth extracts over
// note1.txt and note2.txt, which are already there, and OverwriteMode Always stops it from asking
// first.
const Pass passes[] = {
    {"updateWithTemporaryFolderOnTheDisk", "archive001.zip",
     [](const std::string& outside, const std::string& disk, std::size_t size) {
         put(outside + "new.bin", noise(size, 3));
         packInto(disk + "p/archive001.zip", {outside + "new.bin"}, disk + "p/");
     }},
    {"updateWithTemporaryFolderElsewhere", "archive001.zip",
     [](const std::string& outside, const std::string& disk, std::size_t size) {
         put(outside + "new.bin", noise(size, 3));
         packInto(disk + "p/archive001.zip", {outside + "new.bin"}, outside);
     }},
    {"newArchive", "archive002.zip",
     [](const std::string& outside, const std::string& disk, std::size_t size) {
         put(outside + "new.bin", noise(size, 3));
         packInto(disk + "p/archive002.zip", {outside + "new.bin"}, outside);
     }},
    {"extractionOverExistingFiles", "note1.txt",
     [](const std::string& outside, const std::string& disk, std::size_t size) {
         put(outside + "src/note1.txt", noise(size, 5));
         put(outside + "src/note2.txt", noise(size, 6));
         packInto(outside + "notes.zip", {outside + "src/note1.txt", outside + "src/note2.txt"}, outside);
         TLgUnZip unzip;
         unzip.SetZipName(outside + "notes.zip");
         unzip.SetDestDir(disk + "p");
         unzip.DoAll = true;
         unzip.OverwriteMode = Always;
         unzip.UnZip();
     }},
};

// Each pass runs with each of the three content sizes given at the instantiation below.
class FullDisk : public ::testing::TestWithParam<std::tuple<Pass, std::size_t>> {};

TEST_P(FullDisk, failsWithTheReasonAndChangesNothing) {
    const auto& [pass, size] = GetParam();
    TempFolder base;
    // A 1 MiB file system. When it can't be provided, unavailable() gives the reason and the test
    // is skipped.
    const SmallFileSystem disk(1 << 20);
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    put(disk.path() + "p/note1.txt", "the old first note\n");
    put(disk.path() + "p/note2.txt", noise(20000, 9));
    // The existing files and archive must be in place before fill(), because once the disk is full
    // nothing more can be written.
    packInto(disk.path() + "p/archive001.zip", {disk.path() + "p/note1.txt", disk.path() + "p/note2.txt"}, disk.path() + "p/");
    ASSERT_TRUE(disk.fill());
    // Taken after filling, so the check at the end compares against the full-disk state.
    const auto before = filesBelow(disk.path());

    try {
        pass.run(base.path(), disk.path(), size);
        // Reached only when run() returned normally; a pass that succeeds on a full disk is itself
        // a failure.
        ADD_FAILURE() << "the pass did not fail";
    } catch (const EZipException& error) {
        EXPECT_NE(std::string(error.what()).find(noSpace), std::string::npos) << error.what();
        // The path must be followed directly by a closing quote. This requires the whole path to
        // be quoted, not just a prefix of a longer name.
        EXPECT_NE(std::string(error.what()).find(disk.path() + "p/" + pass.named + "\""), std::string::npos) << error.what();
    }
    // Checked whether or not the pass threw an EZipException. Any other exception type escapes and
    // fails the test.
    EXPECT_EQ(filesBelow(disk.path()), before);
}

// Test names join the pass name and the size, e.g. "newArchive_16384".
INSTANTIATE_TEST_SUITE_P(Passes, FullDisk, ::testing::Combine(::testing::ValuesIn(passes), ::testing::Values(100, 16384, 300000)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
