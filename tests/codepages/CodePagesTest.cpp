/*
 * Checks the two single-byte code page tables. Every byte maps to its own code point and back, the
 * tables match the system iconv when it is installed, and UTF-8 conversion keeps what a page can
 * hold and writes ? for the rest.
 */
#include "codepages/CodePages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

using codepage::Page;

TEST(CodePages, everyByteRoundTripsThroughBothPages) {
    for (const Page page : {Page::Cp1251, Page::Cp866}) {
        std::set<char32_t> seen;
        for (int b = 0; b < 256; ++b) {
            const char32_t cp = codepage::toUnicode(page, static_cast<std::uint8_t>(b));
            // Distinct code points for all 256 bytes make the mapping one-to-one, so fromUnicode
            // can invert it exactly.
            EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " maps to a code point already taken";
            EXPECT_EQ(codepage::fromUnicode(page, cp), b);
        }
    }
    EXPECT_EQ(codepage::toUnicode(Page::Cp1251, 0x98), U'\u0098');
}

// The tables agree with glibc's iconv on every byte iconv defines (0x98 is undefined in
// windows-1251, which is why it stands for itself here).
TEST(CodePages, agreeWithIconv) {
    if (!haveCommand("iconv")) GTEST_SKIP() << "iconv is not installed";
    for (const auto& [page, name] : {std::pair{Page::Cp1251, "CP1251"}, std::pair{Page::Cp866, "CP866"}}) {
        TempFolder folder;
        for (int b = 0; b < 256; ++b) {
            char file[8];
            std::snprintf(file, sizeof file, "%03d", b);
            folder.write(file, std::string(1, static_cast<char>(b)));
        }
        // Produces one line per byte file: iconv's UTF-32LE output as one hex word, or an empty
        // line when iconv rejects the byte, with its errors discarded.
        const std::string out = runCommand("cd '" + folder.path() + "' && for f in $(seq -w 0 255); do iconv -f " +
                                           name + " -t UTF-32LE < $f 2>/dev/null | od -An -tx4 | tr -d ' \\n'; echo; done");
        std::vector<std::string> lines;
        // Splits the output on newlines. The <= bound also keeps the empty piece after a trailing
        // newline.
        for (std::size_t start = 0, end; start <= out.size(); start = end + 1) {
            end = out.find('\n', start);
            if (end == std::string::npos) end = out.size();
            lines.push_back(out.substr(start, end - start));
        }
        ASSERT_GE(lines.size(), 256u);
        int defined = 0;
        for (int b = 0; b < 256; ++b) {
            // An empty line means iconv defines no character for that byte, so the table is not
            // checked there.
            if (lines[b].empty()) continue;
            ++defined;
            EXPECT_EQ(codepage::toUnicode(page, static_cast<std::uint8_t>(b)), std::stoul(lines[b], nullptr, 16))
                << name << " byte " << b;
        }
        // At least 255 of the 256 bytes must be defined, which allows only the one gap noted
        // above.
        EXPECT_GE(defined, 255) << name;
    }
}

TEST(CodePages, utf8ConversionsKeepCyrillicAndReplaceTheRest) {
    const std::string utf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC \xF0\x9F\x98\x80";  // "Привет € 😀"
    const std::string cp1251 = codepage::fromUtf8(Page::Cp1251, utf8);
    // The emoji has no byte in the page and becomes a single ?, not one per UTF-8 byte. The euro
    // sign has a byte and survives the round trip.
    EXPECT_EQ(cp1251, "\xCF\xF0\xE8\xE2\xE5\xF2 \x88 ?");
    EXPECT_EQ(codepage::toUtf8(Page::Cp1251, cp1251), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC ?");
    // The same letters map to different bytes in the other page.
    EXPECT_EQ(codepage::fromUtf8(Page::Cp866, "\xD0\x9F\xD1\x80"), "\x8F\xE0");
    // A malformed sequence never stops the conversion.
    EXPECT_EQ(codepage::toUtf8(Page::Cp866, codepage::fromUtf8(Page::Cp866, "a\xC3(b")), "a?(b");
}
