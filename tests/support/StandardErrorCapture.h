#pragma once
// This process's standard error, written into a file while the object lives, for tests of
// what the program tells there when no window can ask.

#include <QString>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

class StandardErrorCapture {
public:
    StandardErrorCapture() {
        static_cast<void>(file_.open());
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(file_.handle(), 2);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // What was written so far; standard error goes back to where it went before.
    QString text() {
        restore();
        file_.seek(0);
        return QString::fromUtf8(file_.readAll());
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};
