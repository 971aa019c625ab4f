// `ziptool list` against Python's zipfile on archives that outside programs make at test time.

#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Skips the test, saying why, when an outside program is missing.
#define REQUIRE_PROGRAM(name) \
    if (!haveProgram(name)) GTEST_SKIP() << name << " is not installed"

const QString zipTool = QStringLiteral(LEDGROVE_BIN_DIR "/ziptool");
const QString pythonLister = QStringLiteral(LEDGROVE_SOURCE_DIR "/tests/zip/list_with_python.py");

class ZipToolList : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
        for (int i = 0; i < 12; ++i) {
            QByteArray text;
            for (int line = 0; line < i * 40; ++line) text += "line " + QByteArray::number(line * i) + "\n";
            folder.write(QStringLiteral("files/file%1.txt").arg(i), text);
        }
        folder.write("files/sub/empty.dat", "");
        folder.write("files/sub/bin.dat", QByteArray(5000, '\x01'));
    }

    // Runs a command in the test folder; fails the test when it does not succeed.
    QByteArray shell(const QString& command) {
        int code = -1;
        const QByteArray out = runShell("cd '" + folder.path() + "' && " + command, &code);
        EXPECT_EQ(code, 0) << command.toStdString();
        return out;
    }

    void expectSameListing(const QString& archive, const QString& ourName = QString()) {
        const QString path = folder.file(archive);
        const QByteArray theirs = shell("python3 '" + pythonLister + "' '" + path + "'");
        const QByteArray ours = shell("'" + zipTool + "' list '" + folder.file(ourName.isEmpty() ? archive : ourName) + "'");
        EXPECT_FALSE(theirs.isEmpty());
        EXPECT_EQ(ours.toStdString(), theirs.toStdString()) << archive.toStdString();
    }

    TestFolder folder;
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
    EXPECT_TRUE(shell("'" + zipTool + "' list streamed.zip").contains("\t0008\t"));
}

TEST_F(ZipToolList, archiveCommentOf65000Bytes) {
    REQUIRE_PROGRAM("zip");
    QByteArray comment;
    while (comment.size() < 65000) comment += "comment text " + QByteArray::number(comment.size()) + " ";
    comment.truncate(65000);
    folder.write("comment.txt", comment);
    shell("zip -q -r commented.zip files && zip -q -z commented.zip < comment.txt");
    expectSameListing("commented.zip");
}

TEST_F(ZipToolList, entryCommentsFromZipnote) {
    REQUIRE_PROGRAM("zip");
    REQUIRE_PROGRAM("zipnote");
    shell("zip -q notes.zip files/file1.txt files/file2.txt files/file3.txt");
    folder.write("notes.txt",
                 "@ files/file1.txt\nfirst entry's note\n@ (comment above this line)\n@ files/file2.txt\n"
                 "@ (comment above this line)\n@ files/file3.txt\nthird\nin two lines\n@ (comment above this line)\n"
                 "@ (zip file comment below this line)\narchive note\n");
    shell("zipnote -w notes.zip < notes.txt");
    expectSameListing("notes.zip");
    EXPECT_TRUE(shell("'" + zipTool + "' list notes.zip").contains("third\\r\\nin two lines"));
}

TEST_F(ZipToolList, sevenZip) {
    const QString sevenZip = haveProgram("7zz") ? "7zz" : haveProgram("7z") ? "7z" : QString();
    if (sevenZip.isEmpty()) GTEST_SKIP() << "7-Zip is not installed";
    shell(sevenZip + " a -tzip seven.zip files > /dev/null");
    shell(sevenZip + " a -tzip -mx=0 seven0.zip files > /dev/null");
    expectSameListing("seven.zip");
    expectSameListing("seven0.zip");
}

TEST_F(ZipToolList, pythonWithUtf8NamesAndComments) {
    shell("python3 -c \"\nimport zipfile\nwith zipfile.ZipFile('py.zip', 'w') as z:\n"
          "    z.writestr('Папка/Файл.txt', 'text' * 100, compress_type=zipfile.ZIP_DEFLATED)\n"
          "    i = zipfile.ZipInfo('plain.txt', (2001, 2, 3, 4, 5, 6))\n    i.comment = b'entry\\tnote'\n"
          "    z.writestr(i, 'plain')\n    z.comment = b'archive note'\n\"");
    expectSameListing("py.zip");
    EXPECT_TRUE(shell("'" + zipTool + "' list py.zip").contains("Папка/Файл.txt\t8\t"));
}

TEST_F(ZipToolList, cyrillicNamesInCodePage866) {
    REQUIRE_PROGRAM("zip");
    shell("mkdir cyr && python3 -c \"\nfor n in ['Файл.txt', 'Привет мир.doc', 'ёлка.txt']:\n"
          "    open(b'cyr/' + n.encode('cp866'), 'w').write(n)\n\" && LC_ALL=C zip -q -r cyr.zip cyr");
    expectSameListing("cyr.zip");
    const QByteArray ours = shell("'" + zipTool + "' list cyr.zip");
    EXPECT_TRUE(ours.contains("cyr/Привет мир.doc\t"));
    EXPECT_TRUE(ours.contains("cyr/ёлка.txt\t"));
    shell("rm -rf cyr");  // names that are not UTF-8 are beyond the temporary folder's clean-up
}

TEST_F(ZipToolList, selfExtractingExeWithALongStub) {
    REQUIRE_PROGRAM("zip");
    QByteArray stub;
    while (stub.size() < 15000) stub += "MZ stub code that is not an archive ";
    folder.write("stub.bin", stub);
    shell("zip -q -r inner.zip files && cat stub.bin inner.zip > setup.EXE && cp setup.EXE setup.exe");
    expectSameListing("setup.EXE");
    expectSameListing("setup.exe");
}

TEST_F(ZipToolList, sortModesOrderTheLines) {
    REQUIRE_PROGRAM("zip");
    shell("zip -q -r -9 sorted.zip files");
    const QList<QByteArray> byName = shell("'" + zipTool + "' list --sort ByName sorted.zip").split('\n');
    QList<QByteArray> names;
    for (const QByteArray& line : byName) {
        if (!line.isEmpty() && !line.startsWith("comment\t")) names.append(line.split('\t').first().toLower());
    }
    QList<QByteArray> sortedNames = names;
    std::sort(sortedNames.begin(), sortedNames.end());
    EXPECT_EQ(names, sortedNames);
    int code = 0;
    runShell("'" + zipTool + "' list --sort Sideways '" + folder.file("sorted.zip") + "'", &code);
    EXPECT_NE(code, 0);
}

}  // namespace
