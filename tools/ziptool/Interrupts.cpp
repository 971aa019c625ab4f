/*
 * The handler only records the signal number; the message pump turns it into a cancel, and once
 * the command ends the signal is raised again under its default action.
 */
#include "Interrupts.h"

#include "zip/ZipErrors.h"

#include <csignal>
#include <cstring>

namespace {

volatile std::sig_atomic_t caught = 0;

void remember(int signal) { caught = signal; }

}  // namespace

void InterruptibleUi::processMessages() {
    if (caught) throw EUserCanceled(std::string("Ended by ") + strsignal(caught));
}

void catchInterrupts() {
    struct sigaction action {};
    action.sa_handler = remember;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void endIfInterrupted() {
    const int signal = caught;
    if (!signal) return;
    // Restoring the default first makes the raise end the process rather than reach remember
    // again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
