/*
 * Tests desktopEntryValues, which reads a key's values from one named group of a desktop-entry
 * file.
 */
#include "textfiles/DesktopEntry.h"

#include <gtest/gtest.h>

using textfiles::desktopEntryValues;

TEST(DesktopEntry, valuesOfAKeyInItsGroup) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList values;
    };
    // The cases fix the rules: only the named group counts, including when it follows another
    // group; lines before any group, comments and lines without "=" are skipped; the first of two
    // matching keys wins; a localised key such as Name[de] is a different key; CR LF and blanks
    // around the key and value are trimmed; a ";"-separated value is split with its trailing empty
    // entry dropped; an empty value gives no values; UTF-8 is decoded.
    const Case cases[] = {
        {"empty", "", {}},
        {"plain", "[Desktop Entry]\nName=Mail\n", {"Mail"}},
        {"a list", "[Desktop Entry]\nName=a.desktop;b.desktop;\n", {"a.desktop", "b.desktop"}},
        {"CR LF and blanks", "[Desktop Entry]\r\n  Name = Mail Reader \r\n", {"Mail Reader"}},
        {"another group", "[Other]\nName=X\n[Desktop Entry]\nComment=c\n", {}},
        {"the group after another", "[Other]\nName=X\n[Desktop Entry]\nName=Y\n", {"Y"}},
        {"a localised key is another key", "[Desktop Entry]\nName[de]=Post\nName=Mail\n", {"Mail"}},
        {"the first of two", "[Desktop Entry]\nName=A\nName=B\n", {"A"}},
        {"a comment", "[Desktop Entry]\n# Name=A\nName=B\n", {"B"}},
        {"before any group", "Name=A\n[Desktop Entry]\n", {}},
        {"no value", "[Desktop Entry]\nName=\n", {}},
        {"UTF-8", "[Desktop Entry]\nName=\xd0\x9f\xd0\xbe\xd1\x87\xd1\x82\xd0\xb0\n", {QStringLiteral("Почта")}},
        {"a line without =", "[Desktop Entry]\nName\nName=A\n", {"A"}},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopEntryValues(c.bytes, "Desktop Entry", "Name"), c.values) << c.what;
}
