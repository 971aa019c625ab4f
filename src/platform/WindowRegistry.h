#pragma once
// Keeps the program's windows: each is created once, in the program's order, and they are
// destroyed in the reverse order, so that the first window created (the main window) goes last.

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class WindowRegistry {
public:
    WindowRegistry() = default;
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;
    ~WindowRegistry() { destroyAll(); }

    // Creates a window, points its global variable at it and keeps it.
    template <class Window, class... Args>
    Window* create(Window*& global, Args&&... args) {
        auto* window = new Window(std::forward<Args>(args)...);
        global = window;
        windows_.push_back({window, [&global] { global = nullptr; }});
        return window;
    }

    void destroyAll() {
        while (!windows_.empty()) {
            const Entry entry = windows_.back();
            windows_.pop_back();
            delete entry.window;
            entry.clearGlobal();
        }
    }

    std::vector<QWidget*> windows() const {
        std::vector<QWidget*> out;
        for (const Entry& entry : windows_) out.push_back(entry.window);
        return out;
    }

private:
    struct Entry {
        QWidget* window;
        std::function<void()> clearGlobal;
    };
    std::vector<Entry> windows_;
};
