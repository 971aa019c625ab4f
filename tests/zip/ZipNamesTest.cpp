// Names that are not UTF-8 through a whole round trip: archives that Info-ZIP, 7-Zip and our own
// packer make on Linux from files named in another code page give those files back with the
// same bytes, while archives made on DOS and Windows still read in code page 866.

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string zipTool = LEDGROVE_BIN_DIR "/ziptool";

const std::string latin1Name = "caf\xE9.txt";                  // café in latin-1
const std::string koi8Name = "\xF0\xD2\xC9\xD7\xC5\xD4.txt";  // Привет in KOI8-R
const std::string cp866Name = "\x94\xA0\xA9\xAB.txt";          // Файл in code page 866

bool havePrograms(const std::string& programs) {
    std::size_t from = 0;
    while (from < programs.size()) {
        const std::size_t space = std::min(programs.find(' ', from), programs.size());
        if (!haveCommand(programs.substr(from, space - from))) return false;
        from = space + 1;
    }
    return true;
}

// A python3 program that writes `archive` with one entry of these stored name bytes, made on
// the given host, holding "data".
std::string pythonArchive(const std::string& archive, const std::string& stored, int host) {
    std::string bytes;
    for (const char c : stored) bytes += "\\x" + std::string{"0123456789abcdef"[(c >> 4) & 15], "0123456789abcdef"[c & 15]};
    // zipfile writes a name beyond ASCII as UTF-8, so an ASCII stand-in of the same length is
    // patched to the stored bytes.
    return "python3 -c \"\nimport zipfile\nstored = b'" + bytes + "'\nstand = b'N' * len(stored)\n"
           "i = zipfile.ZipInfo(stand.decode(), (2020, 1, 2, 3, 4, 6))\ni.create_system = " + std::to_string(host) +
           "\nwith zipfile.ZipFile('" + archive + "', 'w') as z:\n    z.writestr(i, 'data')\n"
           "d = open('" + archive + "', 'rb').read().replace(stand, stored)\nopen('" + archive + "', 'wb').write(d)\n\"";
}

// Every entry of the archive as python's zipfile reads it: its stored bytes in hex and its host.
std::string entriesOf(const TempFolder& folder, const std::string& archive) {
    return runCommand("cd '" + folder.path() + "' && python3 -c \"\nimport zipfile\n"
                      "for i in zipfile.ZipFile('" + archive + "', metadata_encoding='cp437').infolist():\n"
                      "    print(i.orig_filename.encode('cp437').hex(), i.create_system)\n\"");
}

std::string hex(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) out += {"0123456789abcdef"[(c >> 4) & 15], "0123456789abcdef"[c & 15]};
    return out;
}

// The names of the files a folder holds, as the file system has their bytes.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

struct MadeArchive {
    const char* name;
    const char* programs;
    std::string file;   // the name of the file packed, in src/
    std::string make;   // run in the test folder, makes a.zip
    std::string given;  // the name our reader gives back
};

void PrintTo(const MadeArchive& c, std::ostream* out) { *out << c.name; }

class MadeElsewhere : public ::testing::TestWithParam<MadeArchive> {};

TEST_P(MadeElsewhere, listsAndExtractsTheNameItWasMadeFrom) {
    const MadeArchive& c = GetParam();
    if (!havePrograms(c.programs)) GTEST_SKIP() << "needs " << c.programs;
    TempFolder folder;
    if (!c.file.empty()) folder.write("src/" + c.file, "data");
    int code = -1;
    runCommand("cd '" + folder.path() + "' && export ZT='" + zipTool + "' && " + c.make + " > /dev/null", &code);
    ASSERT_EQ(code, 0) << c.make;

    const std::string listed = runCommand("'" + zipTool + "' list '" + folder.file("a.zip") + "'", &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(listed.substr(0, listed.find('\t')), c.given);
    runCommand("'" + zipTool + "' extract '" + folder.file("a.zip") + "' '" + folder.file("out") + "' --recreate-dirs", &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(filesIn(folder.file("out")), std::vector<std::string>{c.given});
    EXPECT_EQ(TempFolder::readFile(folder.file("out/" + c.given)), "data");
}

INSTANTIATE_TEST_SUITE_P(
    Makers, MadeElsewhere,
    ::testing::Values(
        MadeArchive{"infoZipOnLinuxLatin1", "zip", latin1Name, "cd src && LC_ALL=C zip -q ../a.zip *", latin1Name},
        MadeArchive{"infoZipOnLinuxKoi8", "zip", koi8Name, "cd src && LC_ALL=C zip -q ../a.zip *", koi8Name},
        MadeArchive{"infoZipOnLinuxCodePage866", "zip", cp866Name, "cd src && LC_ALL=C zip -q ../a.zip *", cp866Name},
        MadeArchive{"sevenZipOnLinuxLatin1", "7z", latin1Name, "cd src && LC_ALL=C 7z a -bd ../a.zip *", latin1Name},
        MadeArchive{"sevenZipInUtf8LocaleLatin1", "7z", latin1Name, "cd src && LC_ALL=C.UTF-8 7z a -bd ../a.zip *", latin1Name},
        MadeArchive{"ourPackerLatin1", "", latin1Name, "cd src && \"$ZT\" pack ../a.zip '*'", latin1Name},
        MadeArchive{"ourPackerKoi8", "", koi8Name, "cd src && \"$ZT\" pack ../a.zip '*'", koi8Name},
        // Archive programs on DOS and Windows store names in the OEM code page.
        MadeArchive{"madeOnDosInCodePage866", "python3", "", pythonArchive("a.zip", cp866Name, 0), "Файл.txt"},
        MadeArchive{"madeOnWindowsNtfsInCodePage866", "python3", "", pythonArchive("a.zip", cp866Name, 11), "Файл.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// Info-ZIP and 7-Zip on Linux give our entries the bytes they were packed from, with the mode a
// DOS-made entry would get, read-only kept.
TEST(OurNamesNotUtf8, outsideProgramsExtractTheSameBytesWithTheirMode) {
    TempFolder folder;
    folder.write("src/" + latin1Name, "data");
    folder.write("src/" + koi8Name, "read only");
    std::filesystem::permissions(folder.file("src/" + koi8Name), std::filesystem::perms::owner_read |
                                 std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    int code = -1;
    runCommand("cd '" + folder.file("src") + "' && '" + zipTool + "' pack ../a.zip '*'", &code);
    ASSERT_EQ(code, 0);
    const std::vector<std::pair<std::string, std::string>> extractors = {
        {"unzip", "unzip -q ../a.zip"}, {"7z", "7z x -bd ../a.zip > /dev/null"}};
    for (const auto& [program, command] : extractors) {
        if (!haveCommand(program)) continue;
        const std::string out = folder.file(program);
        std::filesystem::create_directories(out);
        runCommand("cd '" + out + "' && LC_ALL=C " + command, &code);
        ASSERT_EQ(code, 0) << program;
        EXPECT_EQ(TempFolder::readFile(out + "/" + latin1Name), "data") << program;
        EXPECT_EQ(TempFolder::readFile(out + "/" + koi8Name), "read only") << program;
        EXPECT_EQ(runCommand("cd '" + out + "' && stat -c %a '" + latin1Name + "' '" + koi8Name + "'"), "644\n444\n") << program;
    }
}

// Packing the same folder again finds the entry of a name that is not UTF-8 and replaces it
// when the file is newer, also in an archive that this program made before it marked such
// names made on Unix.
TEST(OurNamesNotUtf8, updateReplacesTheEntryOfTheSameBytes) {
    if (!haveCommand("python3")) GTEST_SKIP() << "needs python3";
    struct Case {
        const char* why;
        bool earlierArchive;
        const char* fileTime;
        const char* packed;
    };
    const Case cases[] = {
        {"ours, file unchanged", false, "", "0\n"},
        {"ours, file newer", false, "2030-01-01", "1\n"},
        {"made on DOS from the same bytes, file older", true, "2019-01-01", "0\n"},
        {"made on DOS from the same bytes, file newer", true, "2030-01-01", "1\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.write("src/" + latin1Name, "data");
        const std::string in = "cd '" + folder.file("src") + "' && ";
        int code = -1;
        if (c.earlierArchive) {
            runCommand(in + pythonArchive("../a.zip", latin1Name, 0), &code);
        } else {
            runCommand(in + "'" + zipTool + "' pack ../a.zip '*'", &code);
        }
        ASSERT_EQ(code, 0) << c.why;
        if (*c.fileTime) runCommand(in + "touch -d " + c.fileTime + " " + latin1Name);
        EXPECT_EQ(runCommand(in + "'" + zipTool + "' pack ../a.zip '*'", &code), c.packed) << c.why;
        EXPECT_EQ(code, 0) << c.why;
        const bool replaced = std::string(c.packed) == "1\n";
        const int host = c.earlierArchive && !replaced ? 0 : 3;
        EXPECT_EQ(entriesOf(folder, "a.zip"), hex(latin1Name) + " " + std::to_string(host) + "\n") << c.why;
    }
}

}  // namespace
