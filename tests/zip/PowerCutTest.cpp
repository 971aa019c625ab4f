// A power cut a few seconds after a pass has returned: on an ext4 image whose power is cut
// with the file system's shutdown call, every file the pass wrote is then either as it was or
// whole new, never empty or cut short. Once with ext4's default options, where a file renamed
// over another is written out by the file system, and once without that ("noauto_da_alloc"),
// where the pass writes it out itself.


#include "support/Ext4Image.h"
#include "support/TempFolder.h"
#include "zip/LgZip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <utime.h>

namespace {

std::string textOf(std::size_t size, unsigned seed) {
    static const char* const words[] = {"note ", "tree ", "layer ", "archive ", "page ", "node\n", "link ", "Menue "};
    std::string text;
    while (text.size() < size) text += words[(seed = seed * 1103515245 + 12345) >> 16 & 7];
    return text;
}

const int noteCount = 6;

struct MountCase {
    const char* name;
    // The journal commits every second, so that the pass's renames are in it well within the
    // few seconds waited before the cut, as they are within five with the default interval.
    const char* options;
};

const MountCase mounts[] = {{"defaults", "commit=1"}, {"withoutWriteOutOnRename", "commit=1,noauto_da_alloc"}};

class PowerCut : public ::testing::TestWithParam<MountCase> {
public:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting an image needs root";
        image.emplace(folder.path(), 48 << 20, GetParam().options);
        if (!image->failure.empty()) GTEST_SKIP() << image->failure;
        project = image->path() + "p/";
        for (int i = 0; i < noteCount; ++i) put(note(i), oldNote(i), 1000000000);
    }

    static std::string note(int i) { return "note" + std::to_string(i) + ".txt"; }
    static std::string oldNote(int i) { return textOf(30000 + 7000 * i, i + 1); }
    static std::string newNote(int i) { return textOf(45000 + 5000 * i, i + 100); }

    void put(const std::string& name, const std::string& bytes, std::time_t when) const {
        const std::string file = project + name;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        const utimbuf times{when, when};
        ::utime(file.c_str(), &times);
    }
    std::optional<std::string> read(const std::string& name) const { return TempFolder::readFile(project + name); }

    void pack(const std::string& archive) const {
        TLgZip zip;
        zip.TempPath = project;
        zip.SetZipName(project + archive);
        for (int i = 0; i < noteCount; ++i) zip.FilesList.push_back(project + note(i));
        zip.Zip();
    }

    // Waits a few seconds after the pass, as a user would before the power goes.
    void cutPower() {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        image->cutPowerAndRemount();
        ASSERT_TRUE(image->failure.empty()) << image->failure;
    }

    // What the test of Info-ZIP's unzip says of an archive, empty when it passes.
    std::string unzipTest(const std::string& archive) const {
        if (!haveCommand("unzip")) return {};
        int code = 0;
        const std::string output = runCommand("unzip -tq '" + project + archive + "' 2>&1", &code);
        return code == 0 ? std::string() : output;
    }

    TempFolder folder;
    std::optional<Ext4Image> image;
    std::string project;
};

TEST_P(PowerCut, updatedArchiveIsOldOrWholeNew) {
    pack("archive001.zip");
    image->settle();
    const std::string old = read("archive001.zip").value();
    for (int i = 0; i < noteCount; i += 2) put(note(i), newNote(i), 1000000100);
    pack("archive001.zip");
    const std::string updated = read("archive001.zip").value();
    ASSERT_NE(updated, old);

    cutPower();
    const std::optional<std::string> after = read("archive001.zip");
    ASSERT_TRUE(after);
    EXPECT_TRUE(*after == old || *after == updated) << "an archive of " << after->size() << " bytes, old "
                                                    << old.size() << ", new " << updated.size();
    EXPECT_EQ(unzipTest("archive001.zip"), "");
}

TEST_P(PowerCut, newArchiveIsMissingOrWhole) {
    image->settle();
    pack("archive001.zip");
    const std::string packed = read("archive001.zip").value();

    cutPower();
    const std::optional<std::string> after = read("archive001.zip");
    EXPECT_TRUE(!after || *after == packed) << "an archive of " << after->size() << " bytes, packed " << packed.size();
    if (after) {
        EXPECT_EQ(unzipTest("archive001.zip"), "");
    }
}

// Half of the notes are there with other texts and are replaced; the other half are new.
TEST_P(PowerCut, extractedFilesAreOldOrWholeNew) {
    for (int i = 0; i < noteCount; ++i) put("src/" + note(i), newNote(i), 1000000100);
    {
        TLgZip zip;
        zip.TempPath = project;
        zip.SetZipName(project + "archive001.zip");
        for (int i = 0; i < noteCount; ++i) zip.FilesList.push_back(project + "src/" + note(i));
        zip.Zip();
    }
    for (int i = 0; i < noteCount; i += 2) std::filesystem::remove(project + note(i));
    for (int i = 1; i < noteCount; i += 2) ASSERT_EQ(read(note(i)), oldNote(i));
    image->settle();
    {
        TLgUnZip unzip;
        unzip.SetZipName(project + "archive001.zip");
        unzip.SetDestDir(project.substr(0, project.size() - 1));
        unzip.DoAll = true;
        unzip.OverwriteMode = Always;
        ASSERT_EQ(unzip.UnZip(), noteCount);
    }
    for (int i = 0; i < noteCount; ++i) ASSERT_EQ(read(note(i)), newNote(i));

    cutPower();
    for (int i = 0; i < noteCount; ++i) {
        const std::optional<std::string> after = read(note(i));
        if (i % 2) {
            ASSERT_TRUE(after) << note(i);
            EXPECT_TRUE(*after == oldNote(i) || *after == newNote(i)) << note(i) << " has " << after->size() << " bytes";
        } else {
            EXPECT_TRUE(!after || *after == newNote(i)) << note(i) << " has " << after->size() << " bytes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Mounts, PowerCut, ::testing::ValuesIn(mounts), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
