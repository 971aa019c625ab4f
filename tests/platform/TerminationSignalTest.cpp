#include "platform/TerminationSignal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The sockets the process holds, by descriptor, each with the inode in its link.
QMap<int, QString> openSockets() {
    QMap<int, QString> sockets;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + entry);
        if (target.contains(QLatin1String("socket:["))) sockets.insert(entry.toInt(), target.mid(target.lastIndexOf('/') + 1));
    }
    return sockets;
}

// The "flags:" of a descriptor as /proc shows them (octal, O_CLOEXEC among them).
long descriptorFlags(int descriptor) {
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(descriptor));
    if (!info.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : info.readAll().split('\n')) {
        if (line.startsWith("flags:")) return line.mid(6).trimmed().toLong(nullptr, 8);
    }
    return -1;
}

// Everything checked in a process of its own, where the handler is not installed yet; the
// exit code names the first check that failed.
[[noreturn]] void checkHandlerInAFreshProcess() {
    const QMap<int, QString> before = openSockets();
    catchTermination();
    QMap<int, QString> made = openSockets();
    for (const int descriptor : before.keys()) made.remove(descriptor);
    if (made.size() != 2) std::_Exit(10);
    for (const int descriptor : made.keys()) {
        const long flags = descriptorFlags(descriptor);
        if (!(flags & O_CLOEXEC)) std::_Exit(11);
        if (!(flags & O_NONBLOCK)) std::_Exit(12);
    }
    // A program started from here sees neither end.
    FILE* child = ::popen("ls -l /proc/$$/fd", "r");
    if (!child) std::_Exit(13);
    QByteArray listing;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, child)) > 0;) listing.append(buffer, static_cast<qsizetype>(n));
    ::pclose(child);
    if (listing.isEmpty()) std::_Exit(14);
    for (const QString& socket : made) {
        if (listing.contains(socket.toUtf8())) std::_Exit(15);
    }
    // Signals until the socket is full: the handler's write fails and never blocks, and errno
    // stays as the interrupted code left it.
    for (int i = 0; i < 100000; ++i) {
        errno = EDOM;
        ::raise(SIGTERM);
        if (errno != EDOM) std::_Exit(16);
    }
    std::_Exit(0);
}

}  // namespace

TEST(TerminationSignal, handlerKeepsErrnoAndItsSocketStaysInThisProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkHandlerInAFreshProcess(), testing::ExitedWithCode(0), "");
}
