#pragma once
// SIGINT, SIGTERM and SIGHUP end a pass of the library at its next message pump, so that the
// pass removes the files it made as for any failure; the tool then ends by that signal.

#include "zip/ZipPlatform.h"

#include <string>
#include <vector>

// Boxes answered as without windows; a caught signal cancels the pass when it pumps messages.
class InterruptibleUi : public NoUi {
protected:
    void processMessages() override;
};

void catchInterrupts();
// Ends the process by the signal caught, as that signal would have ended it; nothing when
// none was.
void endIfInterrupted();

// Runs a command with the signals caught; once it has ended, however it ended, a caught
// signal ends the tool.
template <int (*run)(const std::vector<std::string>&)>
int interruptible(const std::vector<std::string>& args) {
    catchInterrupts();
    try {
        const int code = run(args);
        endIfInterrupted();
        return code;
    } catch (...) {
        endIfInterrupted();
        throw;
    }
}
