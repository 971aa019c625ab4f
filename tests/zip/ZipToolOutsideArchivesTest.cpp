// ziptool on archives and folders that outside programs make at test time: what each command
// must answer, and what the outside programs must find afterwards.

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

const std::string zipTool = LEDGROVE_BIN_DIR "/ziptool";

struct ArchiveCase {
    const char* name;
    const char* needs;  // outside programs, separated by blanks
    const char* make;   // shell commands run in the test folder
    // Our commands, one a line; "$ZT" is ziptool. Each must end with `exitCode`; together they
    // must say `output` (standard output and error).
    const char* run;
    int exitCode;
    const char* output;
    const char* check;  // shell commands that must succeed afterwards
};

void PrintTo(const ArchiveCase& c, std::ostream* os) { *os << c.name; }

class OutsideArchives : public ::testing::TestWithParam<ArchiveCase> {
protected:
    std::string shell(const std::string& command, int* code) const {
        return runCommand("export TZ=UTC ZT='" + zipTool + "'; " + entries + "cd '" + folder.path() + "' && " + command, code);
    }

    // "entries ARCHIVE N": what zipinfo -v says of the first N entries.
    const std::string entries = "entries() { zipinfo -v \"$1\" | awk -v n=\"$2\" "
                                "'/^Central directory entry #/ { split($4, a, \"[#:]\"); p = a[2] + 0 <= n } p'; }; ";
    TempFolder folder;
};

TEST_P(OutsideArchives, answerAndLeaveWhatTheOutsideProgramsExpect) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "these cases run ziptool, which is the same program for the sanitized test program";
#endif
    const ArchiveCase& c = GetParam();
    std::istringstream programs(c.needs);
    for (std::string program; programs >> program;) {
        if (!haveCommand(program)) GTEST_SKIP() << program << " is not installed";
    }
    int code = -1;
    const std::string made = shell(std::string(c.make) + " 2>&1", &code);
    ASSERT_EQ(code, 0) << made;
    std::string saidAll;
    std::istringstream commands(c.run);
    for (std::string command; std::getline(commands, command);) {
        if (command.empty()) continue;
        const std::string said = shell(command + " 2>&1", &code);
        EXPECT_EQ(code, c.exitCode) << command << "\n" << said;
        saidAll += said;
    }
    EXPECT_NE(saidAll.find(c.output), std::string::npos) << saidAll;
    const std::string checked = shell(std::string(c.check) + " 2>&1", &code);
    EXPECT_EQ(code, 0) << checked;
}

// Seventy thousand one-byte files in the folder "many".
#define MANY_FILES "mkdir many && python3 -c \"\nfor i in range(70000): open('many/f%05d' % i, 'w').write('x')\n\""

// Python writes to a pipe, so each entry's sizes and CRC follow its data; py.zip then has its
// directory offset damaged, and bad.zip also the CRC in stored.bin's descriptor. tail.bin holds
// a descriptor whose size fits but whose CRC does not. The folder "out" holds good copies of
// the files already.
#define STREAMED_BY_PYTHON                                                                                        \
    "python3 -c \"\nimport random, sys, zipfile\nrandom.seed(5)\n"                                                  \
    "files = {'text.txt': ('notes line\\n' * 3000).encode(), 'stored.bin': random.randbytes(14000),\n"                 \
    "         'empty.txt': b'', 'tail.bin': random.randbytes(3000) + b'PK\\x07\\x08' + bytes(4) +\n"                 \
    "         (3000).to_bytes(4, 'little') * 2 + random.randbytes(500)}\n"                                          \
    "with zipfile.ZipFile(sys.stdout.buffer, 'w') as z:\n    for name, data in files.items():\n"                     \
    "        i = zipfile.ZipInfo(name, (2023, 4, 5, 6, 7, 8))\n"                                                   \
    "        i.compress_type = zipfile.ZIP_STORED if name.endswith('.bin') else zipfile.ZIP_DEFLATED\n"              \
    "        with z.open(i, 'w') as f: f.write(data)\n"                                                             \
    "for name, data in files.items(): open(name, 'wb').write(data)\n\" | cat > py.zip && "                           \
    "python3 -c \"\ndata = bytearray(open('py.zip', 'rb').read())\nend = data.rfind(b'PK\\x05\\x06')\n"              \
    "data[end + 16:end + 20] = (7).to_bytes(4, 'little')\nopen('py.zip', 'wb').write(data)\n"                       \
    "at = data.find(b'PK\\x07\\x08', data.find(b'stored.bin'))\ndata[at + 4] ^= 1\nopen('bad.zip', 'wb').write(data)\n\" && " \
    "mkdir out && cp text.txt stored.bin empty.txt tail.bin out/"

INSTANTIATE_TEST_SUITE_P(
    Cases, OutsideArchives,
    ::testing::Values(
        // ZIP64 archives are refused whole, by every command, and left as they were.
        ArchiveCase{"zipOfSeventyThousandFiles", "zip python3",
                    MANY_FILES " && zip -q -r -0 many.zip many && echo new > new.txt && sha1sum many.zip > sums",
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
                    "would pass the ZIP format's limits of 4 GiB and 65535 entries: big.bin", "sha1sum -c sums && test ! -e new.zip"},
        // 200 stored entries at different offsets that all run on into one shared payload:
        // copied entry by entry they would make 53 MB of 281 KB. Info-ZIP refuses it too.
        ArchiveCase{"overlappingEntriesAreNotUpdated", "python3 unzip",
                    "python3 -c \"\nimport struct\nnames = [b'f%04d.txt' % i for i in range(200)]\ndata, offsets = b'', []\n"
                    "for i, name in enumerate(names):\n    offsets.append(len(data))\n    size = (199 - i) * 39 + 262144\n"
                    "    data += struct.pack('<IHHHHHIIIHH', 0x04034b50, 10, 0, 0, 0, 0x5021, 0, size, size, 9, 0) + name\n"
                    "directory = b''\nfor i, name in enumerate(names):\n    size = (199 - i) * 39 + 262144\n"
                    "    directory += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 10, 0, 0, 0, 0x5021, 0, size, size, 9, 0, 0, 0, 0, 0x20, offsets[i]) + name\n"
                    "data += b'x' * 262144\nend = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 200, 200, len(directory), len(data), 0)\n"
                    "open('bomb.zip', 'wb').write(data + directory + end)\n\" && echo new > new.txt && mkdir tmp && sha1sum bomb.zip > sums",
                    "TMPDIR=tmp \"$ZT\" pack bomb.zip new.txt", 1,
                    "Entries of the archive overlap, so it is not updated; extraction refuses this one too: f0000.txt",
                    "sha1sum -c sums && test -z \"$(ls -A tmp)\" && test -z \"$(ls | grep LGZ)\" && ! unzip -tq bomb.zip > /dev/null 2>&1"},
        // What failed is named: the folder that is not there, the most volumes a set can have.
        ArchiveCase{"missingFolderIsNamed", "",
                    "echo new > new.txt",
                    "\"$ZT\" pack ../missing/set.zip new.txt", 1, "ziptool: The folder does not exist: ../missing/\n",
                    "! \"$ZT\" pack ../missing/set.zip --volume-size 1000 new.txt 2> said && "
                    "grep -q 'ziptool: The folder does not exist: ../missing/$' said && test ! -e ../missing"},
        ArchiveCase{"packIntoMoreVolumesThanASetCanHave", "",
                    "head -c 7000000 /dev/urandom > noise.bin",
                    "\"$ZT\" pack set.zip --level 0 --volume-size 100 noise.bin", 1,
                    "ziptool: A set holds at most 65535 volumes, \".001\" to \".65535\"; the archive needs more: set.zip\n",
                    "test \"$(ls)\" = noise.bin"},
        // Kept entries keep their central extra fields and comments byte for byte.
        ArchiveCase{"sevenZipAesUpdated", "7z bsdtar zipinfo",
                    "echo one > a.txt && echo two > b.txt && 7z a -tzip -pPW -mem=AES256 aes.zip a.txt b.txt > /dev/null && "
                    "echo new > new.txt && entries aes.zip 2 > before",
                    "\"$ZT\" pack aes.zip new.txt", 0, "1",
                    "7z t -pPW aes.zip > /dev/null && bsdtar --passphrase PW -xOf aes.zip > /dev/null && "
                    "entries aes.zip 2 | diff before -"},
        // A method this reader lacks is named before a password is tried, never called a wrong password.
        ArchiveCase{"sevenZipAesExtracted", "7z",
                    "echo one > a.txt && echo two > b.txt && 7z a -tzip -pPW -mem=AES256 aes.zip a.txt b.txt > /dev/null",
                    "\"$ZT\" extract aes.zip out --password PW", 1,
                    "Zip Error: Unknown Compression Method: a.txt\nZip Error: Unknown Compression Method: b.txt\n",
                    "test ! -e out/a.txt && test ! -e out/b.txt"},
        ArchiveCase{"infoZipTimesOwnersAndUnicodePathUpdated", "zip unzip zipinfo 7z bsdtar python3",
                    // An entry whose name is stored in code page 866 with its Unicode path beside it.
                    "python3 -c \"\nimport struct, time, zipfile, zlib\nname = 'Ёлка.txt'\n"
                    "ut = struct.pack('<HHBI', 0x5455, 5, 1, int(time.time()))\n"
                    "ux = struct.pack('<HHBBIBI', 0x7875, 11, 1, 4, 1000, 4, 1000)\n"
                    "up = struct.pack('<HHBI', 0x7075, 5 + len(name.encode()), 1, zlib.crc32(name.encode('cp866'))) + name.encode()\n"
                    "with zipfile.ZipFile('iz.zip', 'w') as z:\n    i = zipfile.ZipInfo('XXXX.txt', (2024, 1, 2, 3, 4, 6))\n"
                    "    i.extra = ut + ux + up\n    z.writestr(i, 'ёлка')\n"
                    "data = open('iz.zip', 'rb').read().replace(b'XXXX.txt', name.encode('cp866'))\n"
                    "open('iz.zip', 'wb').write(data)\n\" && "
                    "mkdir d && echo one > d/a.txt && echo два > d/Файл.txt && LC_ALL=C.UTF-8 zip -q -r iz.zip d && "
                    "zipnote iz.zip | sed '/^@ d\\/a.txt$/a a note' > notes && zipnote -w iz.zip < notes && "
                    "echo new > new.txt && entries iz.zip 4 > before && grep -q 0x7075 before && grep -q 'a note' before",
                    "\"$ZT\" pack iz.zip new.txt", 0, "1",
                    "unzip -tq iz.zip && 7z t iz.zip > /dev/null && bsdtar -xOf iz.zip > /dev/null && "
                    "python3 -c \"import sys, zipfile; sys.exit(zipfile.ZipFile('iz.zip').testzip() is not None)\" && "
                    "entries iz.zip 4 | diff before -"},
        // A self-extractor's program before the first entry stays there, the offsets after it.
        ArchiveCase{"selfExtractorUpdated", "zip unzip 7z python3",
                    "python3 -c \"open('stub.bin', 'wb').write(b'MZ' + bytes(range(256)) * 60)\" && mkdir d && "
                    "echo one > d/a.txt && zip -q -r inner.zip d && cat stub.bin inner.zip > setup.exe && zip -q -A setup.exe && "
                    "echo new > new.txt",
                    "\"$ZT\" pack setup.exe new.txt\n\"$ZT\" pack setup.exe --action freshen d/a.txt", 0, "",
                    "cmp -n $(stat -c %s stub.bin) stub.bin setup.exe && unzip -tq setup.exe && 7z t setup.exe > /dev/null && "
                    "python3 -c \"import sys, zipfile; sys.exit(zipfile.ZipFile('setup.exe').testzip() is not None)\" && "
                    "unzip -Z1 setup.exe | grep -qx new.txt"},
        // A new archive replaces the old one with its permissions and group, through a link too.
        ArchiveCase{"modeGroupAndLinkKept", "zip unzip",
                    "echo one > a.txt && echo two > b.txt && echo new > new.txt && zip -q real.zip a.txt && chmod 600 real.zip && "
                    "(chgrp daemon real.zip 2> /dev/null || true) && stat -c '%a %g' real.zip > mode.before && "
                    "mkdir sub && ln -s ../real.zip sub/link.zip",
                    "\"$ZT\" pack real.zip b.txt\n\"$ZT\" pack sub/link.zip new.txt", 0, "1",
                    "test -L sub/link.zip && stat -c '%a %g' real.zip | diff mode.before - && unzip -tq real.zip && "
                    "unzip -Z1 real.zip | tr '\\n' ' ' | grep -qx 'a.txt b.txt new.txt '"},
        // A mask without a folder searches the current one; links to folders are not followed,
        // links to files are packed as the files they name.
        ArchiveCase{"bareMaskPacksTheCurrentFolder", "unzip",
                    "mkdir -p w/sub && echo a > w/a.json && echo b > w/sub/b.json",
                    "cd w && \"$ZT\" pack ../bare.zip '*.json'\ncd w && \"$ZT\" pack ../deep.zip '>*.json'", 0, "",
                    "unzip -Z1 bare.zip | tr '\\n' ' ' | grep -qx 'a.json ' && "
                    "unzip -Z1 deep.zip | tr '\\n' ' ' | grep -qx 'a.json sub/b.json '"},
        ArchiveCase{"linksToDotAndDotDotPackEachFileOnce", "unzip",
                    "mkdir -p t/sub && echo a > t/a.txt && echo b > t/sub/b.txt && ln -s . t/self && ln -s .. t/sub/up && "
                    "ln -s a.txt t/alias.txt",
                    "\"$ZT\" pack links.zip '>t/*'", 0, "3",
                    "unzip -Z1 links.zip | tr '\\n' ' ' | grep -qx 't/a.txt t/alias.txt t/sub/b.txt ' && "
                    "unzip -p links.zip t/alias.txt | grep -qx a"},
        // A name that is not UTF-8 is stored as its bytes, without the UTF-8 flag; a Cyrillic
        // one in code page 866, with a Unicode path field that programs on Linux show.
        ArchiveCase{"nameThatIsNotUtf8", "python3 bsdtar",
                    "mkdir n && python3 -c \"open(b'n/caf\\xe9.txt', 'wb').write(b'latin')\"",
                    "\"$ZT\" pack raw.zip '>n/*' && \"$ZT\" pack raw.zip '>n/*'", 0, "1\n0\n",
                    "python3 -c \"\nimport zipfile\nz = zipfile.ZipFile('raw.zip')\nassert z.testzip() is None\n"
                    "[i] = z.infolist()\nassert not i.flag_bits & 0x800 and i.orig_filename.encode('cp437') == b'n/caf\\xe9.txt'\n\" && "
                    "bsdtar -xOf raw.zip | grep -qx latin && rm -rf n"},
        ArchiveCase{"cyrillicNameInCodePage866WithItsUnicodePath", "unzip 7z bsdtar python3",
                    "mkdir c && echo привет > c/Привет.txt", "\"$ZT\" pack cyr.zip '>c/*'", 0, "1",
                    "export LC_ALL=C.UTF-8 && unzip -l cyr.zip | grep -q ' c/Привет.txt$' && 7z l cyr.zip | grep -q ' c/Привет.txt$' && "
                    "bsdtar -tf cyr.zip | grep -qx 'c/Привет.txt' && unzip -tq cyr.zip && "
                    "python3 -c \"\nimport zipfile\n[i] = zipfile.ZipFile('cyr.zip').infolist()\n"
                    "assert not i.flag_bits & 0x800 and i.orig_filename.encode('cp437') == 'c/Привет.txt'.encode('cp866')\n\""},
        // pack names, escaped, every file or folder it skips, and then fails.
        ArchiveCase{"packNamesWhatItSkips", "unzip",
                    "echo a > a.txt && mkdir docs && echo b > docs/b.txt",
                    "\"$ZT\" pack out.zip a.txt a.txt missing.txt \"$(printf 'tab\\there.txt')\" docs 'nothere/*.txt' > said 2>&1", 1, "",
                    "grep -qx 'named twice, packed once: a.txt' said && grep -qx 'skipped (not found): missing.txt' said && "
                    "grep -qx 'skipped (not found): tab\\\\there.txt' said && grep -qx 'skipped (not found): docs' said && "
                    "grep -qx 'skipped (not found): nothere/' said && unzip -Z1 out.zip | grep -qx a.txt"},
        ArchiveCase{"errorsEscapeNames", "zip",
                    "echo a > a.txt && zip -q -fz \"$(printf 'fz\\nnew.zip')\" a.txt",
                    "\"$ZT\" list \"$(printf 'fz\\nnew.zip')\"", 1,
                    "ziptool: fz\\nnew.zip uses ZIP64 extensions, which this program cannot read\n", "true"},
        // An entry stored as "./a.txt" is the file "a.txt".
        ArchiveCase{"dotSlashEntryIsReplacedByItsFile", "python3 unzip",
                    "python3 -c \"import zipfile\nzipfile.ZipFile('dot.zip', 'w').writestr("
                    "zipfile.ZipInfo('./a.txt', (2000, 1, 1, 0, 0, 0)), 'old')\" && echo new > a.txt",
                    "\"$ZT\" pack dot.zip a.txt", 0, "1",
                    "unzip -Z1 dot.zip | tr '\\n' ' ' | grep -qx 'a.txt ' && unzip -p dot.zip a.txt | grep -qx new"},
        // Entries whose sizes follow their data, in an archive whose directory offset is damaged:
        // each is found through its data descriptor, or refused without touching the good copy.
        ArchiveCase{"pythonStreamedWithADamagedDirectoryOffset", "python3", STREAMED_BY_PYTHON,
                    "\"$ZT\" list py.zip\n\"$ZT\" extract py.zip out --overwrite always", 0, "stored.bin\t0\t14000\t14000\t",
                    "cmp stored.bin out/stored.bin && cmp text.txt out/text.txt && cmp empty.txt out/empty.txt && "
                    "cmp tail.bin out/tail.bin"},
        ArchiveCase{"pythonStreamedWithABrokenDataDescriptor", "python3", STREAMED_BY_PYTHON,
                    "\"$ZT\" extract bad.zip out --overwrite always", 1, "stored.bin: corrupt data",
                    "cmp stored.bin out/stored.bin && cmp text.txt out/text.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
