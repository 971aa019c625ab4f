#pragma once
// The loopback HTTP server of download_server.py, for the tests that load pages over HTTP.

#include "support/TestFolders.h"
#include "textfiles/Files.h"

#include <QProcess>
#include <QStringList>

// The python3 server of download_server.py, on a port the system chose free.
class LoopbackServer {
public:
    LoopbackServer() {
        textfiles::createFolder(folder.file("pages"));
        process.start("python3", {LEDGROVE_SOURCE_DIR "/tests/windows/web/download_server.py", folder.path()});
        while (!process.canReadLine() && process.waitForReadyRead(10000)) {
        }
        port = QString::fromLatin1(process.readLine()).trimmed().section(' ', 1).toInt();
    }
    ~LoopbackServer() {
        process.kill();
        process.waitForFinished();
    }
    QString url(const QString& path) const { return "http://127.0.0.1:" + QString::number(port) + path; }
    void page(const QString& name, const QByteArray& bytes) const { folder.write("pages/" + name, bytes); }
    void release(const QString& key) const { folder.write("release-" + key, ""); }
    int open() const { return folder.read("open").value_or("0").toInt(); }
    QStringList requests() const { return QString::fromUtf8(folder.read("requests").value_or("")).split('\n', Qt::SkipEmptyParts); }

    TestFolder folder;
    QProcess process;
    int port = 0;
};
