#pragma once
// Exceptions never cross Qt's event loop: every event, and so every slot and handler it
// reaches, is delivered inside one guard. An error is shown to the user and the program
// carries on; the silent abort (a command the user cancelled) ends without a word.

#include <QApplication>

#include <exception>

// The class library's silent abort: ends a command without a message.
struct SilentAbort : std::exception {
    const char* what() const noexcept override { return "Operation aborted"; }
};

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an exception as the default handler does; used by the guard and by code that runs
// outside an event (start-up).
void showException(const std::exception& error);
