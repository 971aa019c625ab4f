// `ziptool list` against Python's zipfile on archives that outside programs make at test time.

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Skips the test, saying why, when an outside program is missing.
#define REQUIRE_PROGRAM(name) \
    if (!haveCommand(name)) GTEST_SKIP() << name << " is not installed"

// The helper script is run with the same options and archive as ziptool, and expectSameListing
// demands identical text from both.
const std::string zipTool = LEDGROVE_BIN_DIR "/ziptool";
const std::string pythonLister = LEDGROVE_SOURCE_DIR "/tests/zip/list_with_python.py";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The parts between the separators, empty ones included: "a\nb\n" is "a", "b" and "".
std::vector<std::string> split(const std::string& text, char separator) {
    // The vector starts with one empty part, so "" gives one part and each separator opens a new
    // part; that trailing "" is why two listed lines split into three parts.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

class ZipToolList : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveCommand("python3")) GTEST_SKIP() << "python3 is not installed";
        // file i holds i*40 lines, so file0.txt is empty and file11.txt has 440 lines; with
        // empty.dat there are two empty entries, plus 5000 bytes of one repeated byte in bin.dat.
        for (int i = 0; i < 12; ++i) {
            std::string text;
            for (int line = 0; line < i * 40; ++line) text += "line " + std::to_string(line * i) + "\n";
            folder.write("files/file" + std::to_string(i) + ".txt", text);
        }
        folder.write("files/sub/empty.dat", "");
        folder.write("files/sub/bin.dat", std::string(5000, '\x01'));
    }

    // Runs a command in the test folder; fails the test when it does not succeed.
    std::string shell(const std::string& command) {
        int code = -1;
        const std::string out = runCommand("cd '" + folder.path() + "' && " + command, &code);
        EXPECT_EQ(code, 0) << command;
        return out;
    }

    // Options go to both listers; ourName lets ziptool read a different file than the script does.
    // theirs must not be empty, so two silent failures cannot pass as equal listings.
    void expectSameListing(const std::string& archive, const std::string& ourName = "", const std::string& options = "") {
        const std::string path = folder.file(archive);
        const std::string theirs = shell("python3 '" + pythonLister + "' " + options + " '" + path + "'");
        const std::string ours =
            shell("'" + zipTool + "' list " + options + " '" + folder.file(ourName.empty() ? archive : ourName) + "'");
        EXPECT_FALSE(theirs.empty());
        EXPECT_EQ(ours, theirs) << archive;
    }

    TempFolder folder;
};

TEST_F(ZipToolList, infoZipStoredAndDeflated) {
    REQUIRE_PROGRAM("zip");
    shell("zip -q -r -0 stored.zip files && zip -q -r -9 deflated.zip files");
    expectSameListing("stored.zip");
    expectSameListing("deflated.zip");
}

TEST_F(ZipToolList, infoZipEncrypted) {
    REQUIRE_PROGRAM("zip");
    shell("zip -q -r -P secret encrypted.zip files");
    expectSameListing("encrypted.zip");
}

TEST_F(ZipToolList, infoZipStreamedWithDataDescriptors) {
    REQUIRE_PROGRAM("zip");
    // Through a pipe zip cannot seek back, so sizes and CRC follow each entry's data.
    shell("zip -q - files/file3.txt files/file7.txt files/sub/bin.dat | cat > streamed.zip");
    expectSameListing("streamed.zip");
    // Beyond matching the script, ziptool's own listing must hold the field 0008 between tabs.
    EXPECT_TRUE(contains(shell("'" + zipTool + "' list streamed.zip"), "\t0008\t"));
}

TEST_F(ZipToolList, archiveCommentOf65000Bytes) {
    REQUIRE_PROGRAM("zip");
    std::string comment;
    while (comment.size() < 65000) comment += "comment text " + std::to_string(comment.size()) + " ";
    comment.resize(65000);
    folder.write("comment.txt", comment);
    // zip -z takes the archive comment from standard input.
    shell("zip -q -r commented.zip files && zip -q -z commented.zip < comment.txt");
    expectSameListing("commented.zip");
}

TEST_F(ZipToolList, entryCommentsFromZipnote) {
    REQUIRE_PROGRAM("zip");
    REQUIRE_PROGRAM("zipnote");
    shell("zip -q notes.zip files/file1.txt files/file2.txt files/file3.txt");
    // In zipnote's format, each "@ name" block holds that entry's comment up to "@ (comment above
    // this line)". file2.txt gets none, and the text after the last marker becomes the archive
    // comment.
    folder.write("notes.txt",
                 "@ files/file1.txt\nfirst entry's note\n@ (comment above this line)\n@ files/file2.txt\n"
                 "@ (comment above this line)\n@ files/file3.txt\nthird\nin two lines\n@ (comment above this line)\n"
                 "@ (zip file comment below this line)\narchive note\n");
    shell("zipnote -w notes.zip < notes.txt");
    expectSameListing("notes.zip");
    // The two-line comment must be listed on one line, with its break shown as the escapes \r\n.
    EXPECT_TRUE(contains(shell("'" + zipTool + "' list notes.zip"), "third\\r\\nin two lines"));
}

TEST_F(ZipToolList, sevenZip) {
    // 7zz is preferred and 7z is the fallback; an empty string means neither is installed.
    const std::string sevenZip = haveCommand("7zz") ? "7zz" : haveCommand("7z") ? "7z" : "";
    if (sevenZip.empty()) GTEST_SKIP() << "7-Zip is not installed";
    shell(sevenZip + " a -tzip seven.zip files > /dev/null");
    // -mx=0 stores every entry, so seven0.zip tests stored entries from 7-Zip.
    shell(sevenZip + " a -tzip -mx=0 seven0.zip files > /dev/null");
    expectSameListing("seven.zip");
    expectSameListing("seven0.zip");
}

TEST_F(ZipToolList, pythonWithUtf8NamesAndComments) {
    // One entry is deflated with a Cyrillic path. The other is stored with a fixed date and an
    // entry comment that holds a tab, and the archive also gets a comment.
    shell("python3 -c \"\nimport zipfile\nwith zipfile.ZipFile('py.zip', 'w') as z:\n"
          "    z.writestr('Папка/Файл.txt', 'text' * 100, compress_type=zipfile.ZIP_DEFLATED)\n"
          "    i = zipfile.ZipInfo('plain.txt', (2001, 2, 3, 4, 5, 6))\n    i.comment = b'entry\\tnote'\n"
          "    z.writestr(i, 'plain')\n    z.comment = b'archive note'\n\"");
    expectSameListing("py.zip");
    // The Cyrillic path must come out readable, followed by 8, the value of zipfile's
    // ZIP_DEFLATED.
    EXPECT_TRUE(contains(shell("'" + zipTool + "' list py.zip"), "Папка/Файл.txt\t8\t"));
}

TEST_F(ZipToolList, cyrillicNamesInCodePage866) {
    REQUIRE_PROGRAM("zip");
    // Made on Unix, so the names are the bytes the file system holds, whatever their code page.
    shell("mkdir cyr && python3 -c \"\nfor n in ['Файл.txt', 'Привет мир.doc']:\n"
          "    open(b'cyr/' + n.encode('cp866'), 'w').write(n)\n\" && LC_ALL=C zip -q -r cyr.zip cyr");
    expectSameListing("cyr.zip");
    const std::string ours = shell("'" + zipTool + "' list cyr.zip");
    EXPECT_TRUE(contains(ours, "cyr/\x8F\xE0\xA8\xA2\xA5\xE2 \xAC\xA8\xE0.doc\t"));
    EXPECT_TRUE(contains(ours, "cyr/\x94\xA0\xA9\xAB.txt\t"));
    shell("rm -rf cyr");  // names that are not UTF-8 are beyond the temporary folder's clean-up
}

TEST_F(ZipToolList, cyrillicNamesInCodePage866FromDos) {
    // zipfile writes any name that is not ASCII as UTF-8, so ASCII stand-ins are patched to 866.
    shell("python3 -c \"\nimport zipfile\nnames = {'AAAA.txt': 'Файл.txt', 'BBBB.txt': 'ёлка.txt'}\n"
          "with zipfile.ZipFile('dos.zip', 'w') as z:\n    for n in names:\n        i = zipfile.ZipInfo(n)\n"
          "        i.create_system = 0\n        z.writestr(i, n)\ndata = open('dos.zip', 'rb').read()\n"
          "for n in names:\n    data = data.replace(n.encode(), names[n].encode('cp866'))\n"
          "open('dos.zip', 'wb').write(data)\n\"");
    expectSameListing("dos.zip");
    const std::string ours = shell("'" + zipTool + "' list dos.zip");
    // The names flagged as DOS must be listed converted to UTF-8, the first entry at the very
    // start of the output.
    EXPECT_TRUE(ours.starts_with("Файл.txt\t"));
    EXPECT_TRUE(contains(ours, "\nёлка.txt\t"));
}

TEST_F(ZipToolList, infoZipUtf8NamesFromLinux) {
    REQUIRE_PROGRAM("zip");
    const std::vector<std::string> names = {"u/Файл.txt", "u/Привет мир.doc", "u/ёлка.txt", "u/café/naïve.txt", "u/Ñandú.txt"};
    for (const std::string& name : names) folder.write(name, name);
    // C.UTF-8 lets zip take the names as UTF-8, and -X leaves out extra file attributes.
    shell("LC_ALL=C.UTF-8 zip -q -r -X utf8.zip u");
    expectSameListing("utf8.zip");
    const std::string ours = shell("'" + zipTool + "' list utf8.zip");
    // The leading newline makes each name match only at the start of a line other than the first.
    for (const std::string& name : names) EXPECT_TRUE(contains(ours, "\n" + name + "\t")) << name;
}

TEST_F(ZipToolList, legacyDosArchivesListAsBefore) {
    const std::string legacy = LEDGROVE_SHARED_FIXTURES "/zip-legacy/";
    if (!std::filesystem::exists(legacy + "implode-3.zip")) GTEST_SKIP() << "the shared fixtures are not here";
    // The text is compared exactly, byte for byte. The final "comment\t" line holds an empty
    // archive comment.
    EXPECT_EQ(shell("'" + zipTool + "' list '" + legacy + "implode-3.zip'"),
              "TESTDAT1.TXT\t6\t955\t2009\tC71A6911\t2025-02-14 13:44:50\t0006\t\n"
              "TESTDAT2.TXT\t6\t328\t469\tC8DDC359\t2025-02-14 13:44:50\t0006\t\n"
              "TESTDAT3.TXT\t6\t22821\t81410\tC065E9C4\t2025-02-14 13:44:50\t0006\t\n"
              "comment\t\n");
    EXPECT_EQ(shell("'" + zipTool + "' list '" + legacy + "shrink-1.zip'"),
              "FIRST.TXT\t1\t709\t1092\t22957A6E\t2024-05-12 22:00:22\t0000\t\ncomment\t\n");
}

TEST_F(ZipToolList, controlCharactersInNamesAndCommentsAreEscaped) {
    // zipfile cuts names at NUL, so the NUL is patched into the bytes it wrote.
    shell("python3 -c \"\nimport zipfile\nwith zipfile.ZipFile('ctl.zip', 'w') as z:\n"
          "    i = zipfile.ZipInfo('tab\\there\\rcr\\nlf_nul.txt')\n    i.comment = b'a\\x00b\\tc\\\\d'\n"
          "    z.writestr(i, 'x')\n    z.comment = b'end\\x00note'\n"
          "data = open('ctl.zip', 'rb').read().replace(b'lf_nul', b'lf\\x00nul')\nopen('ctl.zip', 'wb').write(data)\n\"");
    expectSameListing("ctl.zip");
    const std::vector<std::string> lines = split(shell("'" + zipTool + "' list ctl.zip"), '\n');
    // The two listed lines end with a newline, so split gives a third, empty part.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("tab\\there\\rcr\\nlf\\0nul.txt\t0\t")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("\ta\\0b\\tc\\\\d")) << lines[0];
    EXPECT_EQ(lines[1], "comment\tend\\0note");
}

TEST_F(ZipToolList, selfExtractingExeWithALongStub) {
    REQUIRE_PROGRAM("zip");
    std::string stub;
    while (stub.size() < 15000) stub += "MZ stub code that is not an archive ";
    folder.write("stub.bin", stub);
    // The stub sits before an archive whose offsets still count from its own start. The same bytes
    // under an upper-case and a lower-case extension require that the listing not depend on the
    // extension's case.
    shell("zip -q -r inner.zip files && cat stub.bin inner.zip > setup.EXE && cp setup.EXE setup.exe");
    expectSameListing("setup.EXE");
    expectSameListing("setup.exe");
}

TEST_F(ZipToolList, sortByNameFoldsToUpperCaseWithBackslashes) {
    REQUIRE_PROGRAM("zip");
    // The names mix case, underscores and brackets. Folded to upper case, "a_b.txt" becomes
    // "A_B.TXT" and sorts after "AB.TXT", since '_' (0x5F) is above 'B' (0x42); compared in lower
    // case it would come first.
    for (const char* name : {"files/sub1.txt", "files/sub_x/y.txt", "files/SUBZ.txt", "files/Sub[1].txt", "files/a_b.txt", "files/Ab.txt"})
        folder.write(name, name);
    shell("zip -q -r -9 sorted.zip files");
    expectSameListing("sorted.zip", "", "--sort ByName");
    int code = 0;
    // runCommand is used here because shell would fail the test on the nonzero exit that an
    // unknown sort name must cause.
    runCommand("'" + zipTool + "' list --sort Sideways '" + folder.file("sorted.zip") + "'", &code);
    EXPECT_NE(code, 0);
}

}  // namespace
