/*
 * Reports the primary screen's size, and keeps one table of cursors by id for the whole process,
 * filled by setScreenCursor and read by screenCursor.
 */
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <map>

QSize screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

namespace {

std::map<int, QCursor>& cursors() {
    static std::map<int, QCursor> table;
    return table;
}

}  // namespace

// Setting an id again replaces its cursor.
void setScreenCursor(int id, const QCursor& cursor) { cursors()[id] = cursor; }

QCursor screenCursor(int id) {
    const auto found = cursors().find(id);
    return found == cursors().end() ? QCursor(Qt::ArrowCursor) : found->second;
}
