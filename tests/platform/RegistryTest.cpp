#include "platform/Registry.h"
#include "support/SmallFileSystem.h"
#include "support/TestFolders.h"
#include "textfiles/Files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

TEST(Registry, valuesAreStringsReadWithTheirDefaults) {
    EXPECT_EQ(Registry::readString("nothing-here", "dflt"), QStringLiteral("dflt"));
    Registry::writeInteger("count", 42);
    Registry::writeBool("flag", true);
    Registry::writeString("text", QStringLiteral("C:/Проект, 1/"));
    EXPECT_EQ(Registry::readString("count", ""), QStringLiteral("42"));
    EXPECT_EQ(Registry::readInteger("count", 0), 42);
    EXPECT_EQ(Registry::readString("flag", ""), QStringLiteral("1"));
    EXPECT_TRUE(Registry::readBool("flag", false));
    EXPECT_EQ(Registry::readString("text", ""), QStringLiteral("C:/Проект, 1/"));
    Registry::writeString("count", "12abc");
    EXPECT_EQ(Registry::readInteger("count", 7), 7);
    EXPECT_TRUE(Registry::fileName().endsWith("Vostrel/Ledgrove.ini"));
}

// Another program edits the settings file; the next read sees its value.
TEST(Registry, everyReadSeesTheFileAsItIsNow) {
    Registry::writeInteger("Redraw", 0);
    EXPECT_EQ(Registry::readInteger("Redraw", -1), 0);
    QFile file(Registry::fileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Ledgrove]\nRedraw=1\nlist=a,b\n");
    file.close();
    EXPECT_EQ(Registry::readInteger("Redraw", -1), 1);
    EXPECT_EQ(Registry::readString("list", ""), QStringLiteral("a,b"));
}

// Qt leaves the settings file whole on a full disk; the failure is told on standard error
// with the system's reason.
TEST(Registry, aValueThatCannotBeWrittenIsToldWithTheReason) {
    Registry::writeString("first", "1");
    const QString folder = QFileInfo(Registry::fileName()).path();
    const SmallFileSystem disk(1 << 20, folder.toStdString());
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    Registry::writeString("kept", "old");
    const std::optional<QByteArray> before = textfiles::readWholeFile(Registry::fileName());
    ASSERT_TRUE(before);
    ASSERT_TRUE(disk.fill());
    testing::internal::CaptureStderr();
    Registry::writeString("kept", QString(20000, QLatin1Char('n')));
    const QString told = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(told, QStringLiteral("Ledgrove: Could not save \"%1\" (kept): No space left on device\n").arg(Registry::fileName()));
    EXPECT_EQ(textfiles::readWholeFile(Registry::fileName()), before);
    // The value waits in the program and goes in with the next write that has room.
    disk.release();
    Registry::writeString("next", "1");
    EXPECT_TRUE(textfiles::readWholeFile(Registry::fileName()).value_or("").contains(QByteArray(20000, 'n')));
}
