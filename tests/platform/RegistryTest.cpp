#include "platform/Registry.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <QFile>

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
