#pragma once
// A window's command: an action named after the handler it runs, so that tests find a command
// by its handler's name, owned by the window and shown in `owner` (a menu, a tool bar, or the
// window itself for a shortcut). A null handler leaves the action unconnected, for a command
// wired elsewhere or one that does nothing.

#include <QAction>
#include <QString>
#include <QWidget>

template <class Window>
QAction* namedAction(Window* window, QWidget* owner, const QString& name, const QString& caption,
                     void (Window::*handler)()) {
    auto* action = new QAction(caption, window);
    action->setObjectName(name);
    if (handler) QObject::connect(action, &QAction::triggered, window, handler);
    owner->addAction(action);
    return action;
}
