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
    TestFolder() = default;
    // A folder made from a QTemporaryDir pattern, such as one on another file system.
    explicit TestFolder(const QString& pattern) : dir_(pattern) {}
    bool isValid() const { return dir_.isValid(); }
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

// Every file below `folder` (which ends with "/") with its bytes, by its path below it, for
// "nothing changed" checks on a full disk: the file that fills it (".filler", see
// SmallFileSystem.h) is left out.
QMap<QString, QByteArray> filesBelow(const QString& folder);

// Whether both paths lie on one file system, so that a rename between them needs no copy.
bool onOneFileSystem(const QString& a, const QString& b);

// Holds the immutable attribute on a file, which the system honours even for root: the file
// cannot be changed, renamed or removed until the guard ends. held() is false where the file
// system or the user's rights do not allow it.
class ImmutableFile {
public:
    explicit ImmutableFile(const QString& path);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    bool held() const { return held_; }

private:
    bool set(bool on) const;
    QString path_;
    bool held_ = false;
};

// Runs a command through the shell; returns its standard output, and its exit code in `code`.
QByteArray runShell(const QString& command, int* code = nullptr);
bool haveProgram(const QString& name);
