/*
 * Delivers each event inside a try block: SilentAbort is swallowed, any other std::exception is
 * shown, and the event reports unhandled.
 */
#include "platform/ExceptionGuard.h"

#include "platform/Dialogs.h"

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort&) {
    } catch (const std::exception& error) {
        showException(error);
    }
    return false;
}

void showException(const std::exception& error) { dialogs().showMessage(QString::fromUtf8(error.what())); }
