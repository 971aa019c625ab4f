// Test main: owns the offscreen QApplication that GUI tests need, and gives every test
// program its own settings folder so that no test reads the user's settings.

#include "platform/Browser.h"
#include "platform/ExceptionGuard.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir settings;
    setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    // Project locks too stay with the test program.
    QTemporaryDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    prepareWebEngine();
    GuardedApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
