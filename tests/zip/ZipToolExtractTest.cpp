// `ziptool extract` against Info-ZIP's unzip on archives that outside programs make at test
// time: the same tree, the same bytes, the same modification times at DOS resolution.

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string zipTool = LEDGROVE_BIN_DIR "/ziptool";

class ZipToolExtract : public testing::Test {
protected:
    // Every test compares against unzip and builds its tree with python3, so a missing program
    // skips the test; a skip from SetUp also stops the test body from running.
    void SetUp() override {
        if (!haveCommand("unzip")) GTEST_SKIP() << "Info-ZIP unzip is not installed";
        if (!haveCommand("python3")) GTEST_SKIP() << "python3 is not installed";
        // Text, a long run, random bytes, an empty file and a subfolder; odd and even seconds.
        shell("python3 -c \"\nimport os, random\nrandom.seed(7)\nos.makedirs('files/sub/deeper')\n"
              "open('files/text.txt', 'w').write(''.join('line %d of the notes tree\\n' % i for i in range(20000)))\n"
              "open('files/run.bin', 'wb').write(b'a' * 300000)\n"
              "open('files/sub/random.bin', 'wb').write(bytes(random.randrange(256) for _ in range(70000)))\n"
              "open('files/sub/empty.txt', 'w')\n"
              "open('files/sub/deeper/page.htm', 'w').write('<html>' + 'x' * 5000 + '</html>')\n\"");
        // With TZ=UTC exported by shell, both stamps are read as UTC. Odd seconds cannot be held
        // at the two-second DOS resolution, so text.txt and empty.txt test rounding and the other
        // three do not.
        shell("touch -d '2021-03-04 05:06:07' files/text.txt files/sub/empty.txt && "
              "touch -d '2019-12-31 23:59:58' files/run.bin files/sub/random.bin files/sub/deeper/page.htm");
    }

    // Each command runs from the test folder with TZ=UTC, so archivers and extractors turn DOS
    // local times into the same instants. A wrong exit code is a non-fatal failure, and the output
    // is still returned. A caller that wants failure passes expectedCode, for example 1.
    std::string shell(const std::string& command, int expectedCode = 0) {
        int code = -1;
        const std::string out = runCommand("export TZ=UTC; cd '" + folder.path() + "' && " + command, &code);
        EXPECT_EQ(code, expectedCode) << command;
        return out;
    }

    // Every file below a folder with its modification time.
    std::map<std::string, double> times(const std::string& root) {
        std::map<std::string, double> out;
        // -printf '%P %T@' prints the path relative to root and the modification time in epoch
        // seconds. Splitting at the last blank keeps names with blanks whole: "sub/random.bin
        // 1577836798.0000000000" gives the key "sub/random.bin" and the time 1577836798. Only
        // regular files are listed, so empty folders are left to diff -r.
        std::istringstream lines(shell("cd '" + root + "' && find . -type f -printf '%P %T@\\n'"));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t space = line.rfind(' ');
            if (space != std::string::npos && space > 0)
                out.emplace(line.substr(0, space), std::strtod(line.c_str() + space + 1, nullptr));
        }
        return out;
    }

    // Extracts with ziptool and with unzip into two fresh folders and compares them.
    void expectSameAsUnzip(const std::string& archive, const std::string& password = "") {
        SCOPED_TRACE(archive);
        // The password is wrapped in single quotes, so one with a blank, such as "pass word",
        // reaches each program as one argument.
        const std::string ourPassword = password.empty() ? "" : " --password '" + password + "'";
        const std::string theirPassword = password.empty() ? "" : " -P '" + password + "'";
        // Each comparison starts from absent folders, so files from an earlier archive in a loop
        // cannot show up in this one.
        shell("rm -rf ours theirs");
        shell("'" + zipTool + "' extract " + archive + " ours --recreate-dirs" + ourPassword);
        shell("unzip -q" + theirPassword + " " + archive + " -d theirs");
        // diff -r exits nonzero on any differing content or any file present on one side only, and
        // shell turns that into a failure.
        shell("diff -r ours theirs");
        const std::map<std::string, double> ourTimes = times("ours"), theirTimes = times("theirs");
        const auto names = [](const std::map<std::string, double>& times) {
            std::vector<std::string> out;
            for (const auto& [name, time] : times) out.push_back(name);
            return out;
        };
        // Names are compared on their own, so a file missing on one side is reported as such and
        // not only as a time mismatch.
        EXPECT_EQ(names(ourTimes), names(theirTimes));
        for (const auto& [name, time] : theirTimes) {
            const auto ours = ourTimes.find(name);
            // Below two seconds allows one DOS step: 05:06:07 set by one tool and 05:06:06 by the
            // other differ by 1 and pass. A file missing from ours counts as time 0, which is far
            // off, and the failure names it.
            EXPECT_LT(std::abs((ours == ourTimes.end() ? 0.0 : ours->second) - time), 2.0) << name;
        }
    }

    TempFolder folder;
};

TEST_F(ZipToolExtract, infoZipAtEveryLevel) {
    if (!haveCommand("zip")) GTEST_SKIP() << "Info-ZIP zip is not installed";
    // Level 0 stores every entry; levels 1 to 9 deflate with rising effort.
    for (int level = 0; level <= 9; ++level) {
        const std::string archive = "level" + std::to_string(level) + ".zip";
        shell("zip -q -r -" + std::to_string(level) + " " + archive + " files");
        expectSameAsUnzip(archive);
    }
}

TEST_F(ZipToolExtract, infoZipEncryptedAndStreamed) {
    if (!haveCommand("zip")) GTEST_SKIP() << "Info-ZIP zip is not installed";
    // The blank inside the quotes makes "pass word" a single password for zip, matching what
    // expectSameAsUnzip passes to both extractors.
    shell("zip -q -r -P 'pass word' encrypted.zip files");
    expectSameAsUnzip("encrypted.zip", "pass word");
    // Through a pipe zip cannot seek back: sizes and CRC follow each entry's data.
    shell("zip -q -r - files | cat > streamed.zip && zip -q -r -P secret - files | cat > streamed-encrypted.zip");
    expectSameAsUnzip("streamed.zip");
    expectSameAsUnzip("streamed-encrypted.zip", "secret");
}

TEST_F(ZipToolExtract, sevenZipDeflateCopyAndZipCrypto) {
    if (!haveCommand("7z")) GTEST_SKIP() << "7z is not installed";
    // 7z's report goes to /dev/null because shell returns standard output. -mm=Copy stores without
    // compression, and -mem=ZipCrypto picks the traditional encryption that unzip -P reads.
    shell("7z a -tzip -mx1 fast.zip files > /dev/null && 7z a -tzip -mx9 best.zip files > /dev/null && "
          "7z a -tzip -mm=Copy copy.zip files > /dev/null && "
          "7z a -tzip -psecret -mem=ZipCrypto crypto.zip files > /dev/null");
    expectSameAsUnzip("fast.zip");
    expectSameAsUnzip("best.zip");
    expectSameAsUnzip("copy.zip");
    expectSameAsUnzip("crypto.zip", "secret");
}

TEST_F(ZipToolExtract, pythonStoredAndDeflatedWithUtf8Names) {
    // The .txt files are deflated and the rest stored. One more entry, with a Cyrillic name and an
    // even-second date, exists only in the archive, so both extractors must create it from
    // nothing.
    shell("python3 -c \"\nimport zipfile, os\nwith zipfile.ZipFile('py.zip', 'w') as z:\n"
          "    for root, dirs, names in os.walk('files'):\n        for n in names:\n"
          "            p = os.path.join(root, n)\n"
          "            z.write(p, compress_type=zipfile.ZIP_DEFLATED if n.endswith('.txt') else zipfile.ZIP_STORED)\n"
          "    z.writestr(zipfile.ZipInfo('files/Заметки.txt', (2022, 1, 2, 3, 4, 6)), 'текст' * 1000, zipfile.ZIP_DEFLATED)\n\"");
    expectSameAsUnzip("py.zip");
}

TEST_F(ZipToolExtract, cyrillicPasswordFromInfoZip) {
    if (!haveCommand("zip")) GTEST_SKIP() << "Info-ZIP zip is not installed";
    // C.UTF-8 makes zip take the password as its UTF-8 bytes, the same bytes the quoted argument
    // hands to ziptool and unzip.
    shell("LC_ALL=C.UTF-8 zip -q -r -P 'пароль' cyrillic.zip files");
    expectSameAsUnzip("cyrillic.zip", "пароль");
}

TEST_F(ZipToolExtract, cyrillicPasswordFromSevenZip) {
    if (!haveCommand("7z")) GTEST_SKIP() << "7z is not installed";
    // runCommand is called directly and not through shell, so a 7z that exits nonzero leads to a
    // skip rather than a failure.
    int code = -1;
    runCommand("cd '" + folder.path() + "' && LC_ALL=C.UTF-8 7z a -tzip -p'пароль' -mem=ZipCrypto cyrillic7.zip files",
               &code);
    if (code != 0) GTEST_SKIP() << "this 7z refuses a password beyond ASCII for ZIP encryption";
    expectSameAsUnzip("cyrillic7.zip", "пароль");
}

TEST_F(ZipToolExtract, wrongPasswordExtractsNothingAndFails) {
    if (!haveCommand("zip")) GTEST_SKIP() << "Info-ZIP zip is not installed";
    shell("zip -q -r -P right encrypted.zip files");
    // ziptool must exit with 1, and 2>&1 puts its error text into the returned output.
    const std::string errors = shell("'" + zipTool + "' extract encrypted.zip out --password wrong 2>&1", 1);
    EXPECT_NE(errors.find("files/text.txt: wrong password"), std::string::npos) << errors;
    // One wrong password in 256 passes an entry's check byte; the empty file then extracts,
    // rightly empty, since it has nothing to decrypt. Nothing with content may.
    EXPECT_TRUE(shell("find out -type f ! -empty").empty());
}

}  // namespace
