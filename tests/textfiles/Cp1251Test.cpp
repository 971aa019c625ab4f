#include "textfiles/Cp1251.h"

#include <gtest/gtest.h>

using namespace textfiles;

TEST(Cp1251, qStringCodecMatchesTheTable) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    EXPECT_EQ(encodeCp1251(decodeCp1251(all)), all);
    EXPECT_EQ(encodeCp1251(QStringLiteral("Дерево 😀 ok")), QByteArray("\xC4\xE5\xF0\xE5\xE2\xEE ? ok"));
    EXPECT_EQ(fitCp1251(QStringLiteral("a\u4E2Db")), QStringLiteral("a?b"));
}
