#include "support/TestFolders.h"

#include "platform/text/Files.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

void TestFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString full = file(name);
    textfiles::createFolder(QFileInfo(full).absolutePath());
    textfiles::writeFileAtomically(full, bytes);
}

std::optional<QByteArray> TestFolder::read(const QString& name) const { return textfiles::readWholeFile(file(name)); }

QMap<QString, QByteArray> TestFolder::snapshot() const {
    QMap<QString, QByteArray> files;
    QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString full = it.next();
        files.insert(full.mid(dir_.path().size() + 1), textfiles::readWholeFile(full).value_or(QByteArray()));
    }
    return files;
}

QByteArray runShell(const QString& command, int* code) {
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    process.waitForFinished(120000);
    if (code) *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

bool haveProgram(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }
