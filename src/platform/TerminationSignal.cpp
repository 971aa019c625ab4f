/*
 * Turns termination signals into event-loop work. The handler installed by catchTermination writes
 * each signal's number as one byte into one end of a socket pair. A QSocketNotifier on the other
 * end, made by watch, then runs the chosen reaction outside the handler. Only one watcher exists
 * at a time, and a later call replaces the earlier one.
 */
#include "platform/TerminationSignal.h"

#include "platform/Dialogs.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
// The one watcher of the socket's reading end; a later one takes its place.
QPointer<QSocketNotifier> watcher;

void onSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}

// The signal last received, 0 when none is waiting; every byte waiting is taken.
int takeSignals() {
    int received = 0;
    char byte;
    while (::read(signalPipe[1], &byte, 1) == 1) received = static_cast<unsigned char>(byte);
    return received;
}

void watch(QObject* context, std::function<void(int signal)> onTermination) {
    delete watcher;
    // Before catchTermination has made the socket, no watcher is set.
    if (signalPipe[1] < 0) return;
    watcher = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(watcher, &QSocketNotifier::activated, context, [onTermination = std::move(onTermination)] {
        if (const int signal = takeSignals()) onTermination(signal);
    });
}

}  // namespace

void catchTermination() {
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}

void endAtOnceOnTermination(QObject* context) {
    watch(context, [](int signal) {
        // The default action is then restored and the signal raised again, so the program ends by
        // that signal; _Exit with 128 plus its number is reached only if the raise returns.
        std::fprintf(stderr, "Ledgrove: ended by signal %d while starting; nothing was written\n", signal);
        std::fflush(stderr);
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        std::_Exit(128 + signal);
    });
}

void endOnTermination(QObject* context, std::function<void()> end) {
    watch(context, [end = std::move(end), ended = false](int) mutable {
        // A second signal while the program ends changes nothing.
        if (ended) return;
        ended = true;
        setUnattended(true);
        end();
    });
}
