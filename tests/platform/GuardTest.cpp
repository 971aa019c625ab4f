/*
 * Checks two pieces of application plumbing: that an exception escaping a Qt event-loop callback
 * is reported through FakeDialogs unless it is a SilentAbort, which produces no message, and that
 * WindowRegistry destroys the windows it created in reverse order of creation and sets the
 * pointers it filled back to null.
 */
#include "platform/ExceptionGuard.h"
#include "platform/WindowRegistry.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <stdexcept>

TEST(ExceptionGuard, errorsAreShownAndTheSilentAbortIsSwallowed) {
    FakeDialogs fake;
    // The three zero-delay timers run in the order they were queued within one exec call, so exec
    // returning at all shows the loop kept running after both throws.
    QTimer::singleShot(0, [] { throw std::runtime_error("Failed to Load Stream"); });
    QTimer::singleShot(0, [] { throw SilentAbort(); });
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_EQ(fake.messages, QStringList{"Failed to Load Stream"});
}

class NamedWindow : public QWidget {
public:
    // Each instance writes its construction and destruction under its name, so the log shows the
    // order in which the registry tears windows down.
    NamedWindow(QStringList* log, const char* name) : log_(log), name_(name) { log_->append(QStringLiteral("create ") + name_); }
    ~NamedWindow() override { log_->append(QStringLiteral("destroy ") + name_); }

private:
    QStringList* log_;
    QString name_;
};

TEST(WindowRegistry, destroysInReverseOrderAndClearsTheGlobals) {
    QStringList log;
    NamedWindow* first = nullptr;
    NamedWindow* second = nullptr;
    {
        WindowRegistry registry;
        registry.create(first, &log, "first");
        registry.create(second, &log, "second");
        EXPECT_EQ(registry.windows(), (std::vector<QWidget*>{first, second}));
    }
    EXPECT_EQ(log, QStringList({"create first", "create second", "destroy second", "destroy first"}));
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
}
