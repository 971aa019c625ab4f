#pragma once

#include <functional>

class QObject;

// SIGTERM, SIGHUP and SIGINT end the program unattended: when a session ends nobody is there
// to answer a box, and a program that waits on one is killed with its work unsaved.
// catchTermination() is called first thing, so a signal that comes while the windows are
// being made waits for endOnTermination() instead of ending the program unsaved. The handler
// leaves errno as it found it, and its socket is non-blocking (a burst of signals never
// blocks the handler) and closed on exec (no program started from here inherits it).
void catchTermination();
// Before anything is open there is nothing to save: a signal that reaches the program in a box
// asked while the windows are made (the project lock's question) ends it there at once, by
// that signal, writing nothing.
void endAtOnceOnTermination(QObject* context);
// On a termination signal (once): no box is shown from then on and the boxes open at that
// moment are cancelled (setUnattended in Dialogs.h), then `end` runs, which saves what the
// program holds and ends it. It runs in whatever event loop is turning, a box's included.
// It takes the place of endAtOnceOnTermination.
void endOnTermination(QObject* context, std::function<void()> end);
