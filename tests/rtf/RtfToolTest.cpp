// rtftool text and resave, which tests and benchmarks drive from outside.

#include "HostileRtf.h"
#include "RtfTestSupport.h"

#include "support/TempFolder.h"

#include "rtf/ObjectData.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the built rtftool with the argument text appended as it stands, so each caller wraps every
// path in single quotes itself. The exit status goes to *code, and the command's output is
// returned.
std::string rtftool(const std::string& arguments, int* code) { return runCommand("'" + rtftest::binFolder() + "/rtftool' " + arguments, code); }

TEST(RtfTool, textPrintsOneLinePerParagraph) {
    TempFolder folder;
    std::string deep = "{\\rtf1 ";
    // The input opens one group more than rtf::kMaxGroupDepth and never closes any of them, yet
    // the tool must still print "deep" and exit with 0.
    deep.append(rtf::kMaxGroupDepth + 1, '{');
    deep.append("deep");
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"rich.rtf", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\tab x\\line y\\par z}", "При\tx\ny\nz\n"},
        {"plain.txt", "\xcf\xf0\xe8\r\nline\rend", "При\nline\nend\n"},
        {"deep.rtf", deep, "deep\n"},
    };
    // Each expected output ends every paragraph with a newline and turns \tab and \line into a tab
    // and a newline. plain.txt shows that a file that is not RTF is read as text, where CR LF and
    // a lone CR each end a line.
    for (const auto& c : cases) {
        folder.write(c.name, c.bytes);
        int code = -1;
        EXPECT_EQ(rtftool("text '" + folder.file(c.name) + "'", &code), c.text) << c.name;
        EXPECT_EQ(code, 0) << c.name;
    }
}

// The control loads every outside file with the words pandoc reads in it.
TEST(RtfTool, textOfTheOutsideFilesHasPandocsWords) {
    const std::vector<std::string> files = rtftest::fixtureFiles();
    if (files.empty()) GTEST_SKIP() << "no outside RTF fixtures in " LEDGROVE_SHARED_FIXTURES;
    if (!haveCommand("pandoc")) GTEST_SKIP() << "pandoc is not installed";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        int code = -1;
        const std::string text = rtftool("text '" + file + "'", &code);
        EXPECT_EQ(code, 0);
        // Fixtures whose nested tables pandoc cannot read are checked against their known
        // paragraph text instead. Newlines become "|" so the tool's output takes the joinedText
        // form, and their words are not compared.
        if (const auto nested = rtftest::nestedTableText(file)) {
            std::string joined = text;
            std::replace(joined.begin(), joined.end(), '\n', '|');
            EXPECT_EQ(joined, *nested);
            continue;
        }
        // Both sides are sorted word lists, so this checks which words appear and how often, not
        // their order.
        EXPECT_EQ(rtftest::wordsOf(text), rtftest::pandocWords(file));
    }
}

TEST(RtfTool, resaveWritesWhatTheWriterWrites) {
    TempFolder folder;
    const std::string input = "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0\\b \\'e0\\par}";
    folder.write("in.rtf", input);
    int code = -1;
    rtftool("resave '" + folder.file("in.rtf") + "' '" + folder.file("out.rtf") + "'", &code);
    EXPECT_EQ(code, 0);
    // The output must be byte for byte what writeRtf makes of readRtf of the same input, so resave
    // adds nothing of its own.
    EXPECT_EQ(folder.read("out.rtf"), rtf::writeRtf(rtf::readRtf(input)));
    // A missing input must give exit code 1 and create no output file.
    rtftool("resave '" + folder.file("missing.rtf") + "' '" + folder.file("out2.rtf") + "'", &code);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(folder.read("out2.rtf"));
}

// Inputs that once took gigabytes or minutes from a megabyte read in a child process held to
// 1 GB of address space, each to its whole text.
TEST(RtfTool, hostileShapesReadWithinOneGigabyte) {
    if (!haveCommand("prlimit")) GTEST_SKIP() << "prlimit is not installed";
    TempFolder folder;
    for (const hostilertf::Shape& shape : hostilertf::shapes()) {
        folder.write("shape.rtf", shape.rtf);
        int code = -1;
        const std::string text =
            runCommand("prlimit --as=" + std::to_string(1LL << 30) + " timeout 60 '" + rtftest::binFolder() + "/rtftool' text '" + folder.file("shape.rtf") + "'", &code);
        EXPECT_EQ(code, 0) << shape.name;
        // The comparison is written as == inside EXPECT_TRUE so that a mismatch prints only the
        // first 200 characters of the output.
        EXPECT_TRUE(text == shape.text) << shape.name << ": " << text.substr(0, 200);
    }
}

TEST(RtfTool, objectsListsEveryObjectAndWritesThePackagedFilesUnderSafeNames) {
    TempFolder folder;
    rtf::Picture icon;
    icon.format = rtf::PictureFormat::Png;
    std::string rtf = "{\\rtf1\\ansi ";
    // The second package's path climbs out of the folder, yet it must be saved as plain "x" inside
    // it. The third package has the same file name as the first once its Windows folder is
    // dropped, so it is saved as "Отчёт (2).txt".
    for (const rtf::Package& package : {rtf::Package{"Отчёт.txt", "Отчёт.txt", "", "report"}, rtf::Package{"x", "../../x", "", "escaped?"},
                                        rtf::Package{"a", "C:\\dir\\Отчёт.txt", "", "second"}}) {
        rtf += rtf::packageObject(package, icon, 100, 100).source;
    }
    rtf += rtf::linkObject("/home/u/план.odt", icon, 100, 100).source;
    rtf += "{\\object\\objemb{\\*\\objclass Equation.3}{\\*\\objdata 0102}{\\result x}}\\par}";
    folder.write("note.rtf", rtf);
    const std::string out = folder.file("out/inner");
    int code = -1;
    const std::string listed = runCommand("mkdir -p '" + out + "' && '" + rtftest::binFolder() + "/rtftool' objects '" + folder.file("note.rtf") + "' '" + out + "'", &code);
    EXPECT_EQ(code, 0);
    // Each line gives the class, the kind, a byte count and the saved name or link path. The count
    // is the payload's size: 6 for "report", 8 for "escaped?", 0 for the link and 2 for the
    // objdata hex "0102".
    EXPECT_EQ(listed,
              "Package\tpackage\t6\tОтчёт.txt\n"
              "Package\tpackage\t8\tx\n"
              "Package\tpackage\t6\tОтчёт (2).txt\n"
              "Package\tlink\t0\t/home/u/план.odt\n"
              "Equation.3\topaque\t2\t\n");
    EXPECT_EQ(folder.read("out/inner/Отчёт.txt"), "report");
    EXPECT_EQ(folder.read("out/inner/x"), "escaped?");
    EXPECT_EQ(folder.read("out/inner/Отчёт (2).txt"), "second");
    // Exactly four entries may exist in the whole temporary folder, so the climbing path wrote
    // nothing above out/inner.
    EXPECT_EQ(folder.snapshot().size(), 4u) << "nothing outside DIR";
}

}  // namespace
