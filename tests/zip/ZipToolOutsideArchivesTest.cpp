// ziptool on archives and folders that outside programs make at test time: what each command
// must answer, and what the outside programs must find afterwards.

#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

const QString zipTool = QStringLiteral(LEDGROVE_BIN_DIR "/ziptool");

struct ArchiveCase {
    const char* name;
    const char* needs;  // outside programs, separated by blanks
    const char* make;   // shell commands run in the test folder
    // Our commands, one a line; "$ZT" is ziptool. Each must end with `exitCode` and, unless
    // `output` is empty, say it (standard output and error together).
    const char* run;
    int exitCode;
    const char* output;
    const char* check;  // shell commands that must succeed afterwards
};

class OutsideArchives : public ::testing::TestWithParam<ArchiveCase> {
protected:
    QByteArray shell(const QString& command, int* code) const {
        return runShell("export TZ=UTC ZT='" + zipTool + "'; cd '" + folder.path() + "' && " + command, code);
    }

    TestFolder folder;
};

TEST_P(OutsideArchives, answerAndLeaveWhatTheOutsideProgramsExpect) {
    const ArchiveCase& c = GetParam();
    for (const QString& program : QString::fromLatin1(c.needs).split(' ', Qt::SkipEmptyParts)) {
        if (!haveProgram(program)) GTEST_SKIP() << program.toStdString() << " is not installed";
    }
    int code = -1;
    const QByteArray made = shell(QString::fromUtf8(c.make) + " 2>&1", &code);
    ASSERT_EQ(code, 0) << made.toStdString();
    for (const QString& command : QString::fromUtf8(c.run).split('\n', Qt::SkipEmptyParts)) {
        const QByteArray said = shell(command + " 2>&1", &code);
        EXPECT_EQ(code, c.exitCode) << command.toStdString() << "\n" << said.toStdString();
        EXPECT_TRUE(said.contains(QByteArray(c.output))) << command.toStdString() << "\n" << said.toStdString();
    }
    const QByteArray checked = shell(QString::fromUtf8(c.check) + " 2>&1", &code);
    EXPECT_EQ(code, 0) << checked.toStdString();
}

// Seventy thousand one-byte files in the folder "many".
#define MANY_FILES "mkdir many && python3 -c \"\nfor i in range(70000): open('many/f%05d' % i, 'w').write('x')\n\""

INSTANTIATE_TEST_SUITE_P(
    Cases, OutsideArchives,
    ::testing::Values(
        // ZIP64 archives are refused whole, by every command, and left as they were.
        ArchiveCase{"zipOfSeventyThousandFiles", "zip python3",
                    MANY_FILES " && zip -q -r -0 many.zip many && rm -rf many && echo new > new.txt && sha1sum many.zip > sums",
                    "\"$ZT\" list many.zip\n\"$ZT\" extract many.zip out\n\"$ZT\" pack many.zip new.txt", 1,
                    "many.zip uses ZIP64 extensions, which this program cannot read", "sha1sum -c sums && test ! -e out"},
        ArchiveCase{"zipForcedToZip64", "zip",
                    "echo hello > a.txt && zip -q -fz fz.zip a.txt && echo new > new.txt && sha1sum fz.zip > sums",
                    "\"$ZT\" list fz.zip\n\"$ZT\" extract fz.zip out\n\"$ZT\" pack fz.zip new.txt", 1,
                    "fz.zip uses ZIP64 extensions, which this program cannot read", "sha1sum -c sums && test ! -e out"},
        ArchiveCase{"zipOfA4600MegabyteFile", "zip",
                    "truncate -s 4600M big.bin && zip -q -1 big.zip big.bin && rm big.bin && echo new > new.txt && "
                    "sha1sum big.zip > sums",
                    "\"$ZT\" list big.zip\n\"$ZT\" extract big.zip out\n\"$ZT\" pack big.zip new.txt", 1,
                    "big.zip uses ZIP64 extensions, which this program cannot read", "sha1sum -c sums && test ! -e out"},
        // A pass that would need ZIP64 records writes nothing.
        ArchiveCase{"packingSeventyThousandFiles", "zip python3",
                    MANY_FILES " && echo old > old.txt && zip -q old.zip old.txt && sha1sum old.zip > sums",
                    "\"$ZT\" pack new.zip '>many/*'\n\"$ZT\" pack old.zip '>many/*'", 1,
                    "would pass the ZIP format's limits", "sha1sum -c sums && test ! -e new.zip"},
        ArchiveCase{"packingAFileOf4GiB", "zip",
                    "truncate -s 4G big.bin && echo old > old.txt && zip -q old.zip old.txt && sha1sum old.zip > sums",
                    "\"$ZT\" pack new.zip big.bin old.txt\n\"$ZT\" pack old.zip big.bin", 1,
                    "would pass the ZIP format's limits of 4 GiB and 65535 entries: big.bin", "sha1sum -c sums && test ! -e new.zip"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
