#pragma once
// Temporary folders and file bytes for tests.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A temporary folder removed at the end of the test; path() ends with "/".
class TestFolder {
public:
    QString path() const { return dir_.path() + QLatin1Char('/'); }
    QString file(const QString& name) const { return path() + name; }
    void write(const QString& name, const QByteArray& bytes) const;
    // The file's bytes, or nothing when it does not exist.
    std::optional<QByteArray> read(const QString& name) const;
    // Every file below the folder with its bytes, for "nothing changed" checks.
    QMap<QString, QByteArray> snapshot() const;

private:
    QTemporaryDir dir_;
};

// Runs a command through the shell; returns its standard output, and its exit code in `code`.
QByteArray runShell(const QString& command, int* code = nullptr);
bool haveProgram(const QString& name);
