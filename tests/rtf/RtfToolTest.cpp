// rtftool text and resave, which tests and benchmarks drive from outside.

#include "HostileRtf.h"
#include "RtfTestSupport.h"

#include "support/TestFolders.h"

#include "rtf/ObjectData.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QByteArray rtftool(const QString& arguments, int* code) {
    return runShell(QStringLiteral("'%1/rtftool' %2").arg(rtftest::binFolder(), arguments), code);
}

TEST(RtfTool, textPrintsOneLinePerParagraph) {
    TestFolder folder;
    std::string deep = "{\\rtf1 ";
    deep.append(rtf::kMaxGroupDepth + 1, '{');
    deep.append("deep");
    const struct {
        const char* name;
        std::string bytes;
        QByteArray text;
    } cases[] = {
        {"rich.rtf", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\tab x\\line y\\par z}", "При\tx\ny\nz\n"},
        {"plain.txt", "\xcf\xf0\xe8\r\nline\rend", "При\nline\nend\n"},
        {"deep.rtf", deep, "deep\n"},
    };
    for (const auto& c : cases) {
        folder.write(QString::fromLatin1(c.name), QByteArray::fromStdString(c.bytes));
        int code = -1;
        EXPECT_EQ(rtftool(QStringLiteral("text '%1'").arg(folder.file(QString::fromLatin1(c.name))), &code), c.text) << c.name;
        EXPECT_EQ(code, 0) << c.name;
    }
}

// The control loads every outside file with the words pandoc reads in it.
TEST(RtfTool, textOfTheOutsideFilesHasPandocsWords) {
    const QStringList files = rtftest::fixtureFiles();
    if (files.isEmpty()) GTEST_SKIP() << "no outside RTF fixtures in " LEDGROVE_SHARED_FIXTURES;
    if (!haveProgram(QStringLiteral("pandoc"))) GTEST_SKIP() << "pandoc is not installed";
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        int code = -1;
        const QString text = QString::fromUtf8(rtftool(QStringLiteral("text '%1'").arg(file), &code));
        EXPECT_EQ(code, 0);
        if (const auto nested = rtftest::nestedTableText(QFileInfo(file).fileName())) {
            QString joined = text;
            joined.replace(QLatin1Char('\n'), QLatin1Char('|'));
            EXPECT_EQ(joined.toStdString(), *nested);
            continue;
        }
        EXPECT_EQ(rtftest::wordsOf(text), rtftest::pandocWords(file));
    }
}

TEST(RtfTool, resaveWritesWhatTheWriterWrites) {
    TestFolder folder;
    const std::string input = "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0\\b \\'e0\\par}";
    folder.write(QStringLiteral("in.rtf"), QByteArray::fromStdString(input));
    int code = -1;
    rtftool(QStringLiteral("resave '%1' '%2'").arg(folder.file(QStringLiteral("in.rtf")), folder.file(QStringLiteral("out.rtf"))), &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(folder.read(QStringLiteral("out.rtf")), QByteArray::fromStdString(rtf::writeRtf(rtf::readRtf(input))));
    rtftool(QStringLiteral("resave '%1' '%2'").arg(folder.file(QStringLiteral("missing.rtf")), folder.file(QStringLiteral("out2.rtf"))), &code);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(folder.read(QStringLiteral("out2.rtf")));
}

// Inputs that once took gigabytes or minutes from a megabyte read in a child process held to
// 1 GB of address space, each to its whole text.
TEST(RtfTool, hostileShapesReadWithinOneGigabyte) {
    if (!haveProgram(QStringLiteral("prlimit"))) GTEST_SKIP() << "prlimit is not installed";
    TestFolder folder;
    for (const hostilertf::Shape& shape : hostilertf::shapes()) {
        folder.write(QStringLiteral("shape.rtf"), QByteArray::fromStdString(shape.rtf));
        int code = -1;
        const QByteArray text = runShell(QStringLiteral("prlimit --as=%1 timeout 60 '%2/rtftool' text '%3'")
                                             .arg(QString::number(1LL << 30), rtftest::binFolder(), folder.file(QStringLiteral("shape.rtf"))),
                                         &code);
        EXPECT_EQ(code, 0) << shape.name;
        EXPECT_TRUE(text == QByteArray::fromStdString(shape.text)) << shape.name << ": " << text.left(200).toStdString();
    }
}

TEST(RtfTool, objectsListsEveryObjectAndWritesThePackagedFilesUnderSafeNames) {
    TestFolder folder;
    rtf::Picture icon;
    icon.format = rtf::PictureFormat::Png;
    std::string rtf = "{\\rtf1\\ansi ";
    for (const rtf::Package& package : {rtf::Package{"Отчёт.txt", "Отчёт.txt", "", "report"}, rtf::Package{"x", "../../x", "", "escaped?"},
                                        rtf::Package{"a", "C:\\dir\\Отчёт.txt", "", "second"}}) {
        rtf += rtf::packageObject(package, icon, 100, 100).source;
    }
    rtf += rtf::linkObject("/home/u/план.odt", icon, 100, 100).source;
    rtf += "{\\object\\objemb{\\*\\objclass Equation.3}{\\*\\objdata 0102}{\\result x}}\\par}";
    folder.write(QStringLiteral("note.rtf"), QByteArray::fromStdString(rtf));
    const QString out = folder.file(QStringLiteral("out/inner"));
    int code = -1;
    const QByteArray listed = runShell(QStringLiteral("mkdir -p '%1' && '%2/rtftool' objects '%3' '%1'").arg(out, rtftest::binFolder(), folder.file("note.rtf")), &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(QString::fromUtf8(listed), QStringLiteral("Package\tpackage\t6\tОтчёт.txt\n"
                                                        "Package\tpackage\t8\tx\n"
                                                        "Package\tpackage\t6\tОтчёт (2).txt\n"
                                                        "Package\tlink\t0\t/home/u/план.odt\n"
                                                        "Equation.3\topaque\t2\t\n"));
    EXPECT_EQ(folder.read(QStringLiteral("out/inner/Отчёт.txt")), QByteArray("report"));
    EXPECT_EQ(folder.read(QStringLiteral("out/inner/x")), QByteArray("escaped?"));
    EXPECT_EQ(folder.read(QStringLiteral("out/inner/Отчёт (2).txt")), QByteArray("second"));
    EXPECT_EQ(folder.snapshot().size(), 4) << "nothing outside DIR";
}

}  // namespace
