// The writers of the project folder on a really full disk (a small tmpfs of the test's own):
// every file stays exactly as it was and the system's reason comes back.

#include "support/SmallFileSystem.h"
#include "support/TestFolders.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"
#include "textfiles/TreeText.h"
#include "workspace/ProjectFolder.h"
#include "workspace/TreeTools.h"

#include <gtest/gtest.h>

#include <QMap>

TEST(FullDisk, projectListKeepsItsOldFileAndSaysWhy) {
    for (const int folders : {2, 1000, 20000}) {
        SCOPED_TRACE(folders);
        const SmallFileSystem disk(4 << 20);
        if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
        const QString program = QString::fromStdString(disk.path());
        ASSERT_TRUE(workspace::saveProjectList(program, {program + "Project1/", program + "Help/"}));
        const QMap<QString, QByteArray> before = filesBelow(program);
        ASSERT_TRUE(disk.fill());
        QStringList list;
        for (int n = 0; n < folders; ++n) list.append(program + QStringLiteral("Project%1/").arg(n));
        QString error;
        EXPECT_FALSE(workspace::saveProjectList(program, list, &error));
        EXPECT_EQ(error, "No space left on device");
        EXPECT_EQ(filesBelow(program), before);
    }
}

// The reorganizer moves the files (renames need no room), then cannot write the target's
// icons: the files go back and the target's tree and icons stay as they were.
TEST(FullDisk, nodeMovedToAnotherProjectStaysWhereItWasAndSaysWhy) {
    const SmallFileSystem disk(4 << 20);
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    const QString root = QString::fromStdString(disk.path());
    textfiles::createFolder(root + "A/");
    textfiles::createFolder(root + "B/");
    ASSERT_TRUE(textfiles::writeFileAtomically(root + "A/Kid.txt", "kid"));
    ASSERT_TRUE(textfiles::writeFileAtomically(root + "B/Menue", "Menue\r\n\tOther\r\n"));
    ASSERT_TRUE(textfiles::writeFileAtomically(root + "B/Menue_ind", "0\r\n3\r\n"));
    const QMap<QString, QByteArray> before = filesBelow(root);
    ASSERT_TRUE(disk.fill());
    const std::vector<textfiles::TreeLine> shown = textfiles::parseTreeText("Menue\r\n\tOther\r\n").lines;
    const workspace::NodeMove move = workspace::moveNodeToProject(root + "A/", {{0, "Kid", 2}}, root + "B/", shown, 0, {});
    EXPECT_FALSE(move.moved);
    EXPECT_EQ(move.message, QStringLiteral("The icons \"%1\" could not be written: No space left on device; the node stays in this project.")
                                .arg(root + "B/Menue_ind"));
    EXPECT_EQ(filesBelow(root), before);
}

// Opening a project on a full disk names the files it had to make and could not.
TEST(FullDisk, preparingAProjectNamesWhatItCouldNotWrite) {
    const SmallFileSystem disk(4 << 20);
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    const QString program = QString::fromStdString(disk.path());
    ASSERT_TRUE(textfiles::writeFileAtomically(program + "dir", "Project1/\r\n"));
    textfiles::createFolder(program + "P/");
    ASSERT_TRUE(textfiles::writeFileAtomically(program + "P/Menue", "A\r\nB\r\n"));
    const QMap<QString, QByteArray> before = filesBelow(program);
    ASSERT_TRUE(disk.fill());
    const workspace::PreparedProject prepared = workspace::prepareProjectFolder(program, program + "P/", true);
    // A project whose layer list cannot be made falls back to the program folder.
    EXPECT_EQ(prepared.projectDir, program);
    EXPECT_EQ(prepared.unwritten.join('\n').toStdString(),
              QStringList({program + "menue_clear", program + "P/StopList", program + "P/CurrentMenue", program + "Menue",
                           program + "Menue_ind"})
                  .join('\n')
                  .toStdString());
    EXPECT_EQ(prepared.reason, "No space left on device");
    EXPECT_EQ(filesBelow(program), before);
}
