// Test main: owns the offscreen QApplication that GUI tests need, and gives every test its own
// settings and data folder, so that no test reads the user's settings or what an earlier test stored.

#include "platform/Browser.h"
#include "platform/ExceptionGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

// Empties the settings folder before each test: a test program run whole starts every test as
// ctest does, from no settings at all.
class FreshSettings : public ::testing::EmptyTestEventListener {
public:
    explicit FreshSettings(QString folder) : folder_(std::move(folder)) {}
    void OnTestStart(const ::testing::TestInfo&) override {
        const QDir folder(folder_);
        for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }

private:
    QString folder_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir settings;
    setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings(settings.path()));
    // So does the data folder, where texts the program could not save whole are kept.
    QTemporaryDir data;
    setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings(data.path()));
    // Project locks too stay with the test program.
    QTemporaryDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    prepareWebEngine();
    GuardedApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
