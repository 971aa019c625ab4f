// The files a pass makes before its result is in place: private from their creation, and
// nothing left of them once the pass has ended, however it ended: cancelled by a signal to
// ziptool, or killed, after which the next pass removes what the killed one left.

#include "zip/LgZip.h"

#include "support/TempFolder.h"
#include "zip/ZipConst.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const std::string zipTool = LEDGROVE_BIN_DIR "/ziptool";

std::string noise(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    return bytes;
}

struct OpenTemporary {
    std::string name;
    mode_t mode;
};

bool isTemporary(const std::string& name) {
    const std::string base = std::filesystem::path(name).filename().string();
    return base.starts_with("LGZ") || base.starts_with("#");
}

// The files the process holds open below the folder, each with its mode. A temporary file
// without a name shows as "#" and its inode, deleted.
std::vector<OpenTemporary> heldFiles(pid_t pid, const std::string& folder) {
    std::vector<OpenTemporary> found;
    std::error_code error;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(fd.path().c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        const std::string name(target, static_cast<std::size_t>(n));
        struct stat st {};
        if (name.rfind(folder, 0) == 0 && ::stat(fd.path().c_str(), &st) == 0) found.push_back({name, st.st_mode & 07777});
    }
    return found;
}

std::vector<OpenTemporary> openTemporaries(pid_t pid, const std::string& folder) {
    std::vector<OpenTemporary> found = heldFiles(pid, folder);
    std::erase_if(found, [](const OpenTemporary& file) { return !isTemporary(file.name); });
    return found;
}

// Named temporary files anywhere below the folder, each with its mode.
std::vector<OpenTemporary> namedTemporaries(const std::string& folder) {
    std::vector<OpenTemporary> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.path().filename().string().starts_with("LGZ")) continue;
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) == 0) found.push_back({entry.path().string(), st.st_mode & 07777});
    }
    return found;
}

std::vector<std::string> leftovers(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const OpenTemporary& file : namedTemporaries(folder.path())) names.push_back(file.name);
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("tmp"))) names.push_back(entry.path().string());
    return names;
}

// A folder with the archive "old.zip" (mode 0600), a private temporary folder "tmp/", and
// files to pack: a large one of noise and small ones.
class Temporaries : public ::testing::Test {
public:
    void SetUp() override {
        std::filesystem::create_directory(folder.file("tmp"));
        folder.write("small.txt", "small\n");
        folder.write("other.txt", "other\n");
        folder.write("big.bin", noise(24 << 20, 7));
        TLgZip zip;
        configure(zip, "old.zip");
        zip.FilesList = {folder.file("small.txt"), folder.file("other.txt")};
        ASSERT_EQ(zip.Zip(), 2);
        ASSERT_EQ(::chmod(folder.file("old.zip").c_str(), 0600), 0);
        old = folder.read("old.zip").value();
    }

    void configure(TLgZip& zip, const std::string& archive) const {
        zip.SetRootDir(folder.path());
        zip.SetRelativePaths(true);
        zip.TempPath = folder.file("tmp");
        zip.SetZipName(folder.file(archive));
    }

    // The passes of the tests: the update adds the large file to old.zip; the volume pack
    // writes it as volumes of 1 MB.
    void arrangeUpdate(TLgZip& zip) const {
        configure(zip, "old.zip");
        zip.FilesList = {folder.file("big.bin")};
    }
    void arrangeVolumes(TLgZip& zip) const {
        configure(zip, "set.zip");
        zip.SetMultiZipInfo({1 << 20, 1 << 20, mmBlocks, true, true});
        zip.FilesList = {folder.file("big.bin")};
    }

    std::vector<std::string> setFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().stem() == "set") found.push_back(entry.path().filename().string());
        return found;
    }

    TempFolder folder;
    std::string old;
};

struct PassCase {
    const char* name;
    void (Temporaries::*arrange)(TLgZip&) const;
};

const PassCase passes[] = {{"update", &Temporaries::arrangeUpdate}, {"volumes", &Temporaries::arrangeVolumes}};

class EachPass : public Temporaries, public ::testing::WithParamInterface<PassCase> {};

// Checked from a second thread while the pass waits in its progress event: every temporary file
// it holds or has named is private.
TEST_P(EachPass, noFileItMakesIsReadableByOthers) {
    TLgZip zip;
    (this->*GetParam().arrange)(zip);
    int checks = 0;
    std::size_t seen = 0;
    zip.OnFilePercentDone = [&](TLgUnZip&, int percent) {
        if (percent < 10 * checks) return;
        ++checks;
        std::vector<OpenTemporary> files = std::async(std::launch::async, [&] {
                                               std::vector<OpenTemporary> all = openTemporaries(::getpid(), folder.path());
                                               for (OpenTemporary& named : namedTemporaries(folder.path())) all.push_back(named);
                                               return all;
                                           }).get();
        seen = std::max(seen, files.size());
        for (const OpenTemporary& file : files) EXPECT_EQ(file.mode & 077, 0u) << file.name;
    };
    EXPECT_EQ(zip.Zip(), 1);
    EXPECT_GT(checks, 5);
    EXPECT_GT(seen, 0u);
    EXPECT_TRUE(leftovers(folder).empty());
    struct stat st {};
    if (std::string(GetParam().name) == "update") {
        ASSERT_EQ(::stat(folder.file("old.zip").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

// The pass is killed in its progress event in a child process; the old archive is as it was,
// and the next pass removes every file the killed one left.
TEST_P(EachPass, killedPassLeavesNothingAfterTheNextPass) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        TLgZip zip;
        (this->*GetParam().arrange)(zip);
        zip.OnFilePercentDone = [&](TLgUnZip&, int percent) {
            if (percent < 50) return;
            const char byte = 1;
            if (::write(ready[1], &byte, 1) == 1) ::pause();
        };
        zip.Zip();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(folder.read("old.zip"), old);
    EXPECT_TRUE(setFiles().empty());
    // The volumes written so far are named; the update's copy has no name.
    EXPECT_EQ(leftovers(folder).empty(), std::string(GetParam().name) == "update");
    TLgZip next;
    configure(next, "next.zip");
    next.FilesList = {folder.file("small.txt")};
    EXPECT_EQ(next.Zip(), 1);
    EXPECT_TRUE(leftovers(folder).empty());
    EXPECT_EQ(folder.read("old.zip"), old);
}

INSTANTIATE_TEST_SUITE_P(Passes, EachPass, ::testing::ValuesIn(passes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Through ziptool, as whole processes.

class ZipToolRun {
public:
    // Starts ziptool with the arguments, in the folder, TMPDIR pointed at its "tmp/".
    ZipToolRun(const TempFolder& folder, std::vector<std::string> args) {
        args.insert(args.begin(), zipTool);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables{"TMPDIR=" + folder.file("tmp")};
        for (char** v = environ; *v; ++v)
            if (!std::string(*v).starts_with("TMPDIR=")) variables.push_back(*v);
        std::vector<char*> envp;
        for (std::string& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string cwd = folder.path();
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        if (posix_spawn(&pid_, zipTool.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ZipToolRun() {
        if (pid_ > 0 && !ended_) ::kill(pid_, SIGKILL), wait();
    }

    pid_t pid() const { return pid_; }
    // Waits until the process holds a temporary file, or the file named, open below the
    // folder; every temporary file seen on the way must be private. False when it ended first.
    bool waitForOutput(const std::string& folder, const std::string& named = "") {
        for (;;) {
            bool found = false;
            for (const OpenTemporary& file : heldFiles(pid_, folder)) {
                EXPECT_TRUE(!isTemporary(file.name) || (file.mode & 077) == 0) << file.name;
                found = found || isTemporary(file.name) || (!named.empty() && file.name == folder + named);
            }
            if (found) return true;
            if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
                ended_ = true;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    int wait() {
        if (!ended_) ::waitpid(pid_, &status_, 0);
        ended_ = true;
        return status_;
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

struct ToolPassCase {
    const char* name;
    std::vector<std::string> args;
};

const ToolPassCase toolPasses[] = {
    {"update", {"pack", "old.zip", "big.bin"}},
    {"volumes", {"pack", "set.zip", "--volume-size", "1048576", "big.bin"}},
    {"newArchive", {"pack", "new.zip", "big.bin"}},
};

class ToolPass : public Temporaries, public ::testing::WithParamInterface<std::tuple<ToolPassCase, int>> {};

// Ended by a signal in the middle of its pass, ziptool leaves the old archive as it was and
// nothing else behind, and ends by that signal.
TEST_P(ToolPass, signalLeavesNothingBehind) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "ziptool is the same program for the sanitized test program";
#endif
    const auto& [pass, signal] = GetParam();
    ZipToolRun run(folder, pass.args);
    ASSERT_GT(run.pid(), 0);
    ASSERT_TRUE(run.waitForOutput(folder.path(), "new.zip"));
    ::kill(run.pid(), signal);
    const int status = run.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(folder.read("old.zip"), old);
    EXPECT_TRUE(leftovers(folder).empty());
    EXPECT_TRUE(setFiles().empty());
    EXPECT_FALSE(folder.read("new.zip"));
}

INSTANTIATE_TEST_SUITE_P(Signals, ToolPass,
                         ::testing::Combine(::testing::ValuesIn(toolPasses), ::testing::Values(SIGINT, SIGTERM, SIGHUP)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + sigabbrev_np(std::get<1>(info.param));
                         });

// Killed in the middle of an update or a volume pack, while it holds a temporary file; the next
// ziptool run removes what is left.
TEST_F(Temporaries, killedZiptoolLeavesNothingAfterTheNextRun) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "ziptool is the same program for the sanitized test program";
#endif
    for (const ToolPassCase& pass : {toolPasses[0], toolPasses[1]}) {
        ZipToolRun run(folder, pass.args);
        ASSERT_TRUE(run.waitForOutput(folder.path())) << pass.name;
        ::kill(run.pid(), SIGKILL);
        run.wait();
        EXPECT_EQ(folder.read("old.zip"), old) << pass.name;
        EXPECT_TRUE(setFiles().empty()) << pass.name;
        ZipToolRun next(folder, {"pack", "next.zip", "small.txt"});
        EXPECT_EQ(next.wait(), 0) << pass.name;
        EXPECT_TRUE(leftovers(folder).empty()) << pass.name;
        std::filesystem::remove(folder.file("next.zip"));
    }
}

// Killed while it packs a new archive, ziptool leaves nothing under the archive's name, and the
// next pack of that name works; Info-ZIP's unzip checks what it wrote.
TEST_F(Temporaries, killedNewPackLeavesNoArchiveAndTheNextPackWorks) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "ziptool is the same program for the sanitized test program";
#endif
    ZipToolRun run(folder, {"pack", "new.zip", "big.bin"});
    ASSERT_TRUE(run.waitForOutput(folder.path()));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(run.pid(), SIGKILL);
    const int status = run.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the pack ended before it was killed";
    EXPECT_FALSE(folder.read("new.zip"));
    ZipToolRun next(folder, {"pack", "new.zip", "small.txt", "other.txt"});
    EXPECT_EQ(next.wait(), 0);
    EXPECT_TRUE(leftovers(folder).empty());
    if (haveCommand("unzip")) {
        int code = 0;
        const std::string output = runCommand("unzip -tq '" + folder.file("new.zip") + "' 2>&1", &code);
        EXPECT_EQ(code, 0) << output;
    }
}

}  // namespace
