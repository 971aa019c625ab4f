/*
 * Checks the CP1251 helpers: every byte decodes and encodes back unchanged, unmappable characters
 * become "?" when encoding or fitting, and charactersOutsideCp1251 lists each unmappable character
 * once in order of first appearance.
 */
#include "textfiles/Cp1251.h"

#include <gtest/gtest.h>

using namespace textfiles;

TEST(Cp1251, qStringCodecMatchesTheTable) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    EXPECT_EQ(encodeCp1251(decodeCp1251(all)), all);
    // The emoji, a surrogate pair, becomes a single "?".
    EXPECT_EQ(encodeCp1251(QStringLiteral("Дерево 😀 ok")), QByteArray("\xC4\xE5\xF0\xE5\xE2\xEE ? ok"));
    EXPECT_EQ(fitCp1251(QStringLiteral("a\u4E2Db")), QStringLiteral("a?b"));
}

TEST(Cp1251, charactersOutsideAreListedOnceInTheirOrder) {
    struct Case {
        const char* name;
        QString text;
        QStringList outside;
    };
    // Each expected list holds every unmappable character once; a surrogate pair counts as one
    // character, and U+FFFC and U+200B are reported like any other.
    const Case cases[] = {
        {"all fit", QStringLiteral("Дерево ok €"), {}},
        {"empty", QString(), {}},
        {"each once, first place first", QStringLiteral("café ü é\u4E2D"), {"é", "ü", "\u4E2D"}},
        {"a surrogate pair whole", QStringLiteral("a😀b😀"), {"😀"}},
        {"an object and an invisible one", QStringLiteral("\uFFFCx\u200B"), {"\uFFFC", "\u200B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(charactersOutsideCp1251(c.text), c.outside);
    }
}
