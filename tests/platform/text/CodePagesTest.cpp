/*
 * Checks the Cp1251 and Cp866 byte tables in codepage and the QString codec built on Cp1251. Each
 * page must map its 256 bytes to 256 distinct code points and back. Each must also agree with the
 * system's iconv wherever iconv defines a byte. UTF-8 conversion must replace anything the page
 * cannot hold, or any malformed input, with a question mark.
 */
#include "platform/text/Cp1251.h"
#include "platform/core/CodePages.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <set>

using namespace textfiles;

using codepage::Page;

TEST(CodePages, everyByteRoundTripsThroughBothPages) {
    for (const Page page : {Page::Cp1251, Page::Cp866}) {
        std::set<char32_t> seen;
        for (int b = 0; b < 256; ++b) {
            const char32_t cp = codepage::toUnicode(page, static_cast<std::uint8_t>(b));
            // Distinct code points together with the reverse lookup make each table a one-to-one
            // map on bytes, so a round trip loses no byte.
            EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " maps to a code point already taken";
            EXPECT_EQ(codepage::fromUnicode(page, cp), b);
        }
    }
    EXPECT_EQ(codepage::toUnicode(Page::Cp1251, 0x98), U'\u0098');
}

// The tables agree with glibc's iconv on every byte iconv defines (0x98 is undefined in
// windows-1251, which is why it stands for itself here).
TEST(CodePages, agreeWithIconv) {
    if (!haveProgram(QStringLiteral("iconv"))) GTEST_SKIP() << "iconv is not installed";
    for (const auto& [page, name] : {std::pair{Page::Cp1251, "CP1251"}, std::pair{Page::Cp866, "CP866"}}) {
        TestFolder folder;
        // One file is written per byte, named by its zero-padded decimal value, so seq -w 0 255
        // visits them in byte order.
        for (int b = 0; b < 256; ++b) folder.write(QString::asprintf("%03d", b), QByteArray(1, static_cast<char>(b)));
        // Each byte gives one output line: iconv converts it to UTF-32LE, od prints that as one
        // hex word, and tr removes spaces and newlines. A byte that iconv rejects gives an empty
        // line, with its error discarded.
        const QByteArray out = runShell(QStringLiteral("cd '%1' && for f in $(seq -w 0 255); do "
                                                       "iconv -f %2 -t UTF-32LE < $f 2>/dev/null | od -An -tx4 | tr -d ' \\n'; echo; done")
                                            .arg(folder.path(), QLatin1String(name)));
        const QList<QByteArray> lines = out.split('\n');
        ASSERT_GE(lines.size(), 256);
        int defined = 0;
        for (int b = 0; b < 256; ++b) {
            if (lines[b].isEmpty()) continue;
            ++defined;
            EXPECT_EQ(codepage::toUnicode(page, static_cast<std::uint8_t>(b)), lines[b].toUInt(nullptr, 16))
                << name << " byte " << b;
        }
        // At least 255 of the 256 bytes must be compared, which leaves room for one byte that
        // iconv rejects.
        EXPECT_GE(defined, 255) << name;
    }
}

TEST(CodePages, utf8ConversionsKeepCyrillicAndReplaceTheRest) {
    const std::string utf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC \xF0\x9F\x98\x80";  // "Привет € 😀"
    const std::string cp1251 = codepage::fromUtf8(Page::Cp1251, utf8);
    // The euro sign survives as a single byte, while the emoji, outside the page, becomes one
    // question mark for its whole four-byte sequence.
    EXPECT_EQ(cp1251, "\xCF\xF0\xE8\xE2\xE5\xF2 \x88 ?");
    EXPECT_EQ(codepage::toUtf8(Page::Cp1251, cp1251), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC ?");
    EXPECT_EQ(codepage::fromUtf8(Page::Cp866, "\xD0\x9F\xD1\x80"), "\x8F\xE0");
    // A malformed sequence never stops the conversion.
    EXPECT_EQ(codepage::toUtf8(Page::Cp866, codepage::fromUtf8(Page::Cp866, "a\xC3(b")), "a?(b");
}

TEST(Cp1251, qStringCodecMatchesTheTable) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    EXPECT_EQ(encodeCp1251(decodeCp1251(all)), all);
    // encodeCp1251 turns a character outside the page into one question mark, even when that
    // character is a surrogate pair, and fitCp1251 makes the same replacement but keeps the result
    // as a QString.
    EXPECT_EQ(encodeCp1251(QStringLiteral("Дерево 😀 ok")), QByteArray("\xC4\xE5\xF0\xE5\xE2\xEE ? ok"));
    EXPECT_EQ(fitCp1251(QStringLiteral("a\u4E2Db")), QStringLiteral("a?b"));
}
