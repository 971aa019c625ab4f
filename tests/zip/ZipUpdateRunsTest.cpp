// An update copies the kept entries that lie one after the other in the old archive as one run:
// runs end at a replaced entry and at bytes between entries, and every kept entry lands whole.

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string zipTool = LEDGROVE_BIN_DIR "/ziptool";

TEST(UpdateRuns, keptEntriesLandWholeAroundReplacedOnesAndGaps) {
    if (!haveCommand("python3")) GTEST_SKIP() << "needs python3";
    struct Case {
        const char* why;
        const char* newer;  // the file changed since the archive was made, if any
    };
    const Case cases[] = {
        {"nothing replaced, one file added", ""},
        {"first entry replaced", "a.txt"},
        {"entry before the gap replaced", "b.txt"},
        {"entry after the gap replaced", "c.txt"},
        {"last entry replaced", "d.txt"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // Four entries of 1999, with bytes no entry owns between the second and the third. Written
        // to a stream that cannot seek, the entries' sizes follow their data in descriptors.
        const std::string in = "cd '" + folder.path() + "' && ";
        int code = -1;
        runCommand(in + "python3 -c \"\nimport zipfile\nclass Stream:\n    def __init__(self, f):\n        self.f = f\n"
                        "    def write(self, b):\n        return self.f.write(b)\n    def flush(self):\n        self.f.flush()\n"
                        "with open('old.zip', 'wb') as f, zipfile.ZipFile(Stream(f), 'w', zipfile.ZIP_DEFLATED) as z:\n"
                        "    for n in 'abcd':\n"
                        "        z.writestr(zipfile.ZipInfo(n + '.txt', (1999, 1, 1, 0, 0, 0)), n * 3000 + 'old')\n"
                        "        if n == 'b':\n            z.fp.write(b'not an entry' * 50)\n\"",
                   &code);
        ASSERT_EQ(code, 0);
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            folder.write(name, std::string(name, 1) + " on disk");
            runCommand(in + "touch -d 1998-01-01 " + name);
        }
        folder.write("new.txt", "new");
        if (*c.newer) runCommand(in + "touch -d 2030-01-01 " + c.newer);

        EXPECT_EQ(runCommand(in + "'" + zipTool + "' pack old.zip a.txt b.txt c.txt d.txt new.txt", &code), *c.newer ? "2\n" : "1\n")
            << c.why;
        EXPECT_EQ(code, 0) << c.why;
        // Each entry as zipfile reads it, its CRC checked.
        const std::string listed = runCommand(
            in + "python3 -c \"\nimport zipfile\nz = zipfile.ZipFile('old.zip')\nassert z.testzip() is None\n"
                 "for i in z.infolist():\n    d = z.read(i)\n    print(i.filename, d[:1].decode(), len(d))\n\"",
            &code);
        EXPECT_EQ(code, 0) << c.why;
        std::string expected;
        for (const std::string name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            const bool replaced = name == c.newer;
            expected += name + " " + name[0] + " " + (replaced ? "9" : "3003") + "\n";
        }
        EXPECT_EQ(listed, expected + "new.txt n 3\n") << c.why;
        if (haveCommand("unzip")) {
            runCommand(in + "unzip -tq old.zip > /dev/null", &code);
            EXPECT_EQ(code, 0) << c.why;
        }
    }
}

}  // namespace
