/*
 * Tests findKomand, which reads a key's quoted value from comment lines before the "<html>" line
 * without regard to case, and asciiLower.
 */
#include "web/pages/PageHeader.h"

#include <gtest/gtest.h>

#include <optional>

TEST(PageHeader, findKomandReadsCaseInsensitivelyUpToTheHtmlLine) {
    struct Case {
        QStringList lines;
        QString key;
        std::optional<QString> value;
    };
    // A "<!DOCTYPE" line may come first, and lines after "<html>" are not searched. Of two matches
    // the first wins. The value is lowercased, and a leading blank is dropped while a trailing one
    // stays.
    const Case cases[] = {
        {{"<!-- HidePage=\"True\"-->"}, "HidePage", "true"},
        {{"<!-- downloadpage=\"true\"-->"}, "DownloadPage", "true"},
        {{"<!DOCTYPE html>", "<!-- HidePage=\"True\"-->", "<html>"}, "HidePage", "true"},
        {{"<html>", "<!-- HidePage=\"True\"-->"}, "HidePage", std::nullopt},
        {{"<!-- DownloadURLx=\"A\" -->"}, "DownloadURL", "=\"a"},
        {{"<!-- DownloadURL=\" http://X/ \" -->"}, "DownloadURL", "http://x/ "},
        {{"<!-- DownloadURL=\"a\" -->", "<!-- DownloadURL=\"b\" -->"}, "DownloadURL", "a"},
        {{"<!-- UserKeywords=", "<p>"}, "UserKeywords", ""},
        {{"plain text"}, "HidePage", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(findKomand(c.lines, c.key), c.value) << c.lines.join('|').toStdString();
    // Only ASCII letters are lowered, so "Ж" stays as it is.
    EXPECT_EQ(asciiLower(QStringLiteral("AbЖ")), QStringLiteral("abЖ"));
}
