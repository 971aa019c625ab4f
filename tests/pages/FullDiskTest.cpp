// The writers of pages and lists on a really full disk (a small tmpfs of the test's own):
// every file stays exactly as it was, nothing is added, and the system's reason comes back.

#include "pages/LinkHarvest.h"
#include "pages/SearchPhrases.h"
#include "pages/SiteExport.h"
#include "pages/StopList.h"
#include "support/SmallFileSystem.h"
#include "support/TestFolders.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"

#include <gtest/gtest.h>

#include <QMap>

#include <functional>

namespace {

// Builds about size bytes of stop-list lines by adding one numbered line per 20 bytes asked for.
// For example, 41 gives three lines and 16 KiB gives 820.
QStringList linesOfSize(qsizetype size) {
    QStringList lines;
    for (qsizetype total = 0; total < size; total += 20) lines.append(QStringLiteral("stop word %1").arg(lines.size()));
    return lines;
}

// Repeats one paragraph until the RTF reaches at least size bytes, then closes the group. A size
// below the header's length still gets the header and the brace.
QByteArray rtfNote(qsizetype size) {
    QByteArray text = "{\\rtf1\\ansi ";
    while (text.size() < size) text += "words of the note \\par ";
    return text + "}";
}

// One writer under test. Its name goes into the trace so a failure shows which writer and size
// broke.
struct Writer {
    const char* name;
    // Puts the files in place before the disk fills.
    std::function<void(const QString& folder)> prepare;
    // Writes; the system's reason when it failed, empty when it reported success.
    std::function<QString(const QString& folder)> write;
};

// Each call returns the next number of a counter shared by every writer for the whole run. A page
// name drawn by one writer is therefore not drawn again later.
quint32 counting() {
    static quint32 next = 0;
    return ++next;
}

// size scales the stop list, the note and the first search phrase. The phrase is size/100+1 copies
// of c, so 41 gives one and 600 KiB gives 6145.
std::vector<Writer> writers(qsizetype size) {
    return {
        {"stop list",
         [](const QString& folder) { textfiles::saveTextList(folder + "StopList", {"old", "words"}); },
         [size](const QString& folder) {
             webpages::StopList list;
             list.open(folder);
             list.setLines(linesOfSize(size));
             QString reason;
             return list.save(&reason) ? QString() : reason;
         }},
        {"search phrases' download pages",
         [](const QString& folder) { textfiles::saveTextList(folder + "keywords", {"cats"}); },
         [size](const QString& folder) {
             const webpages::DownloadPagesRun run =
                 webpages::writeDownloadPages(folder, {QString(size / 100 + 1, QLatin1Char('c')), "dogs"}, "q=", "", counting);
             return run.failed.isEmpty() ? QString() : run.reason;
         }},
        {"harvested links' download pages",
         [](const QString&) {},
         [](const QString& folder) {
             const webpages::HarvestRun run = webpages::writeHarvestPages(folder, {"http://a.example/", "http://b.example/"}, counting);
             return run.failed.isEmpty() ? QString() : run.reason;
         }},
        {"HTML report",
         [size](const QString& folder) {
             // Seeds a project folder with the note and a site folder with an older index page.
             // The test then checks that the failed export leaves that page as it was.
             textfiles::createFolder(folder + "P/");
             textfiles::writeFileAtomically(folder + "P/note.rtf", rtfNote(size));
             textfiles::createFolder(folder + "site/");
             textfiles::writeFileAtomically(folder + "site/index.html", "<p>old report</p>\r\n");
         },
         [](const QString& folder) {
             const webpages::SiteExportResult result =
                 webpages::exportSite({folder + "P/", folder + "site/", {{0, "Menue"}, {1, "note"}}, true, "k", "d"});
             return result.failed.isEmpty() ? QString() : result.reason;
         }},
    };
}

}  // namespace

TEST(FullDisk, everyPageAndListWriterLeavesTheOldFilesAndSaysWhy) {
    for (const qsizetype size : {41, 16 * 1024, 600 * 1024}) {
        for (const Writer& writer : writers(size)) {
            SCOPED_TRACE(std::string(writer.name) + ", " + std::to_string(size) + " bytes");
            // A fresh 4 MiB file system for every writer and size, so files from one run cannot
            // use up room for the next.
            const SmallFileSystem disk(4 << 20);
            // When the small file system can't be made, the test is skipped with the stated
            // reason.
            if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
            const QString folder = QString::fromStdString(disk.path());
            writer.prepare(folder);
            // Snapshot of every file's contents, taken after seeding and before filling.
            const QMap<QString, QByteArray> before = filesBelow(folder);
            // ASSERT returns from the whole test, so a failed fill stops every remaining size and
            // writer.
            ASSERT_TRUE(disk.fill());
            // The reason must be exactly the system's text for a full device.
            EXPECT_EQ(writer.write(folder), "No space left on device");
            EXPECT_EQ(filesBelow(folder), before);
            // With the space freed the same write must succeed, which shows the earlier failure
            // came from the lack of room.
            disk.release();
            EXPECT_EQ(writer.write(folder), QString()) << "with room again it writes";
        }
    }
}
