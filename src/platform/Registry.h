#pragma once
// The settings store: the user's registry key "Software\Vostrel", section "Ledgrove", kept
// as an INI file ($XDG_CONFIG_HOME/Vostrel/Ledgrove.ini). Every value is a string: integers
// in decimal, Booleans "1" and "0". Each access opens the file afresh, so a value another
// program wrote is seen at the next read.

#include <QString>

class Registry {
public:
    static QString readString(const QString& name, const QString& defaultValue);
    // An absent value, or one that is not a decimal integer, reads as the default.
    static int readInteger(const QString& name, int defaultValue);
    static bool readBool(const QString& name, bool defaultValue);

    static void writeString(const QString& name, const QString& value);
    static void writeInteger(const QString& name, int value);
    static void writeBool(const QString& name, bool value);

    // Full path of the settings file.
    static QString fileName();
};
