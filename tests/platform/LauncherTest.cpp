/*
 * Drives schemeProgramIn over small desktop configurations, each written into a fresh temporary
 * folder. The config subfolder is passed as the only configuration directory, and the data and
 * system subfolders as the data directories, in that order. The cases expect the user's
 * mimeapps.list default to win over the system one, and a default that is not installed to give
 * way to the next listed entry. They also expect mimeinfo.cache to be consulted when no list names
 * a program, and nothing to be returned when only another scheme is registered.
 */
#include "platform/Launcher.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

TEST(Launcher, namesTheProgramTheDesktopOpensASchemeWith) {
    struct Case {
        const char* what;
        QMap<QString, QByteArray> files;
        const char* program;
    };
    // Name[de] comes before the plain Name, so expecting "Mail Reader" checks that the localized
    // key is not returned in its place.
    const QByteArray mail = "[Desktop Entry]\nName[de]=Post\nName=Mail Reader\nExec=mail %u\n";
    const QByteArray chat = "[Desktop Entry]\nName=Chat\n";
    // The cache case lists foobar before foo and the last case registers only food, so a match
    // must be on the whole scheme name, not on a prefix.
    const Case cases[] = {
        {"none", {}, ""},
        {"the user's default",
         {{"config/mimeapps.list", "[Added Associations]\nx-scheme-handler/foo=chat.desktop;\n[Default Applications]\nx-scheme-handler/foo=mail.desktop;\n"},
          {"data/applications/mail.desktop", mail},
          {"data/applications/chat.desktop", chat}},
         "Mail Reader"},
        {"the user's default before the system's",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/foo=chat.desktop\n"},
          {"system/applications/mimeapps.list", "[Default Applications]\nx-scheme-handler/foo=mail.desktop\n"},
          {"data/applications/mail.desktop", mail},
          {"system/applications/chat.desktop", chat}},
         "Chat"},
        {"a default not installed gives way to the next",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/foo=gone.desktop;mail.desktop\n"},
          {"data/applications/mail.desktop", mail}},
         "Mail Reader"},
        {"only the cache lists it",
         {{"system/applications/mimeinfo.cache", "[MIME Cache]\nx-scheme-handler/foobar=chat.desktop;\nx-scheme-handler/foo=mail.desktop;\n"},
          {"system/applications/mail.desktop", mail}},
         "Mail Reader"},
        {"another scheme's program",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/food=mail.desktop\n"},
          {"data/applications/mail.desktop", mail}},
         ""},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        for (auto file = c.files.begin(); file != c.files.end(); ++file) folder.write(file.key(), file.value());
        // The data directory comes before the system one, so a desktop file under data is met
        // before one under system.
        EXPECT_EQ(schemeProgramIn("foo", {folder.file("config")}, {folder.file("data"), folder.file("system")}), QString(c.program)) << c.what;
    }
}
