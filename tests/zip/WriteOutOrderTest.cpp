// The order in which ziptool writes files out and names them, seen from the C library's calls
// (a preloaded library logs them): a new archive, a set of volumes and a replaced file are on
// the disk before they take their names, unless the file system writes a file renamed over
// another out by itself, and then the rename is a plain one; a new extracted file is on the
// disk before the pass ends. In the machine's temporary folder and on a tmpfs, whose rule
// differs from ext4's.


#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "zip/ZipPlatform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utime.h>
#include <vector>

namespace {

// Both paths are built by pasting LEDGROVE_BIN_DIR next to a string literal, so the macro must
// expand to a string literal.
const std::string zipTool = LEDGROVE_BIN_DIR "/ziptool";
const std::string callLog = LEDGROVE_BIN_DIR "/libzip_call_log.so";

// One line of the call log: a sync line carries only the inode, and a naming line also carries
// whether it replaced a file, the rename flags and the new path.
struct Call {
    bool sync;
    unsigned long long inode;
    bool replaced = false;
    unsigned flags = 0;
    std::string path;
};

// A missing log reads as empty and gives no calls. Any line whose first word is not "sync" is read
// as a naming. fields.get() drops the one space before the path, so getline keeps a path that
// holds spaces whole.
std::vector<Call> readCalls(const std::string& log) {
    std::vector<Call> calls;
    std::istringstream lines(TempFolder::readFile(log).value_or(""));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind;
        Call call{};
        fields >> kind >> call.inode;
        call.sync = kind == "sync";
        if (!call.sync) {
            int replaced = 0;
            fields >> replaced >> call.flags;
            fields.get();
            std::getline(fields, call.path);
            call.replaced = replaced != 0;
        }
        calls.push_back(call);
    }
    return calls;
}

// Where the file of that name was last given it, if anywhere.
std::optional<std::size_t> lastNaming(const std::vector<Call>& calls, const std::string& path) {
    // Each match overwrites the last one, so the latest naming wins: a path named at indices 3 and
    // 7 gives 7.
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (!calls[i].sync && calls[i].path == path) found = i;
    return found;
}

// Searches the half-open range [from, to), so from == to finds nothing and returns false.
bool syncedBetween(const std::vector<Call>& calls, unsigned long long inode, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (calls[i].sync && calls[i].inode == inode) return true;
    return false;
}

enum class Placed {
    BeforeItsName,  // on the disk before it has its name
    BeforeTheEnd,   // a new file: on the disk before the pass ends
};

struct Expectation {
    std::string file;
    Placed placed;
};

// arrange fills the work folder before ziptool runs, args are passed to ziptool each in single
// quotes, and files are paths relative to that folder checked afterwards.
struct OrderCase {
    const char* name;
    std::function<void(const std::string& folder)> arrange;
    std::vector<std::string> args;
    std::vector<Expectation> files;
};

// Sets both access and modification time to when, so a rewritten input can be given a later time
// than the one already packed.
void put(const std::string& file, const std::string& bytes, std::time_t when) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    const utimbuf times{when, when};
    ::utime(file.c_str(), &times);
}

std::string textOf(std::size_t size, char c) { return std::string(size, c); }

// Builds a starting archive without the call log and throws its output away. ASSERT_EQ here
// returns only from this function, but it still fails the test.
void packed(const std::string& folder, const std::string& archive, const std::vector<std::string>& files) {
    std::string command = "cd '" + folder + "' && '" + zipTool + "' pack " + archive;
    for (const std::string& file : files) command += " " + file;
    int code = 0;
    runCommand(command + " > /dev/null 2>&1", &code);
    ASSERT_EQ(code, 0) << command;
}

const OrderCase orders[] = {
    {"newArchive",
     [](const std::string& folder) {
         put(folder + "a.txt", textOf(70000, 'a'), 1000000000);
         put(folder + "b.txt", textOf(9000, 'b'), 1000000000);
     },
     {"pack", "new.zip", "a.txt", "b.txt"},
     {{"new.zip", Placed::BeforeItsName}}},
    {"update",
     [](const std::string& folder) {
         put(folder + "a.txt", textOf(70000, 'a'), 1000000000);
         packed(folder, "old.zip", {"a.txt"});
         // New content and a later time for a.txt, so packing into old.zip again replaces the
         // existing archive.
         put(folder + "a.txt", textOf(80000, 'c'), 1000000100);
     },
     {"pack", "old.zip", "a.txt"},
     {{"old.zip", Placed::BeforeItsName}}},
    {"volumes",
     [](const std::string& folder) {
         std::string noise(300000, '\0');
         std::uint32_t seed = 5;
         // Pseudo-random bytes from a fixed seed, so every run packs the same 300000 bytes over
         // volumes of 100000.
         for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
         put(folder + "n.bin", noise, 1000000000);
     },
     {"pack", "set.zip", "--volume-size", "100000", "n.bin"},
     {{"set.001", Placed::BeforeItsName}, {"set.002", Placed::BeforeItsName}, {"set.004", Placed::BeforeItsName}}},
    {"extractionOverAFileAndBesideIt",
     [](const std::string& folder) {
         put(folder + "src/a.txt", textOf(70000, 'a'), 1000000000);
         put(folder + "src/b.txt", textOf(50000, 'b'), 1000000000);
         packed(folder, "x.zip", {"src/a.txt", "src/b.txt"});
         // dest/a.txt exists before extraction and gets replaced, while dest/b.txt is new; this is
         // why the two are expected to be placed differently.
         put(folder + "dest/a.txt", "old text\n", 1000000000);
     },
     {"extract", "x.zip", "dest", "--overwrite", "always"},
     {{"dest/a.txt", Placed::BeforeItsName}, {"dest/b.txt", Placed::BeforeTheEnd}}},
};

enum class Where { TemporaryFolder, Tmpfs };

class WriteOutOrder : public ::testing::TestWithParam<std::tuple<OrderCase, Where>> {};

TEST_P(WriteOutOrder, filesAreOnTheDiskBeforeTheyMatter) {
#if defined(__SANITIZE_ADDRESS__)
    // ziptool is not built with the sanitizer, so preloading the call log into it is skipped in
    // that build.
    GTEST_SKIP() << "ziptool is the same program for the sanitized test program";
#endif
    const auto& [order, where] = GetParam();
    TempFolder base;
    std::optional<SmallFileSystem> tmpfs;
    std::string folder = base.file("work/");
    std::filesystem::create_directories(folder);
    if (where == Where::Tmpfs) {
        // Mounts a 16 << 20 byte (16 MiB) tmpfs over the work folder. A non-empty unavailable()
        // text is the reason the mount failed, and the test is skipped with it.
        tmpfs.emplace(16 << 20, folder);
        if (!tmpfs->unavailable().empty()) GTEST_SKIP() << tmpfs->unavailable();
    }
    order.arrange(folder);
    const std::string log = base.file("calls.log");
    // The preloaded library writes each naming and sync call to the file named by
    // LEDGROVE_CALL_LOG.
    std::string command = "cd '" + folder + "' && LD_PRELOAD='" + callLog + "' LEDGROVE_CALL_LOG='" + log + "' '" + zipTool + "'";
    for (const std::string& arg : order.args) command += " '" + arg + "'";
    int code = 0;
    const std::string output = runCommand(command + " 2>&1", &code);
    ASSERT_EQ(code, 0) << output;

    const std::vector<Call> calls = readCalls(log);
    // Asks whether this folder's file system writes out, by itself, a file renamed over another;
    // this decides which rule applies to a replaced file.
    const bool fileSystemWritesOut = linuxFileSystem().replacingWritesOut(folder);
    for (const Expectation& expected : order.files) {
        // The log holds full paths, so the expected name is prefixed with the work folder.
        const std::optional<std::size_t> naming = lastNaming(calls, folder + expected.file);
        ASSERT_TRUE(naming) << expected.file << " was never named";
        const Call& named = calls[*naming];
        // An exchange is refused in every case, whatever the file's placement.
        EXPECT_EQ(named.flags & RENAME_EXCHANGE, 0u) << expected.file << " was exchanged";
        // A new file only needs a sync of its inode anywhere in the log. Otherwise, the sync has
        // to come before the naming: with the naming at index 5, a sync at 2 passes and one at 6
        // fails. The exception is a replaced file on a file system that writes out by itself,
        // which passes on a plain rename with flags 0.
        if (expected.placed == Placed::BeforeTheEnd) {
            EXPECT_TRUE(syncedBetween(calls, named.inode, 0, calls.size())) << expected.file << " was never written out";
        } else if (named.replaced && fileSystemWritesOut) {
            EXPECT_EQ(named.flags, 0u) << expected.file << ": not a plain rename over the old file";
        } else {
            EXPECT_TRUE(syncedBetween(calls, named.inode, 0, *naming)) << expected.file << " was named before it was written out";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, WriteOutOrder,
                         ::testing::Combine(::testing::ValuesIn(orders), ::testing::Values(Where::TemporaryFolder, Where::Tmpfs)),
                         [](const auto& info) {
                             // Gives names such as newArchive_onTmpfs or
                             // volumes_inTemporaryFolder.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Where::Tmpfs ? "_onTmpfs" : "_inTemporaryFolder");
                         });

}  // namespace
