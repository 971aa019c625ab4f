#pragma once
// Ends the test program when one step takes longer than its limit, so that a hang in the
// user-interface thread fails at once with the step's name instead of waiting for ctest.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
    explicit Watchdog(std::chrono::milliseconds limit) : limit_(limit), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }

    // Starts the clock for the next step.
    void step(std::string name) {
        {
            std::lock_guard lock(mutex_);
            name_ = std::move(name);
            ++steps_;
        }
        changed_.notify_one();
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const long long seen = steps_;
            if (!changed_.wait_for(lock, limit_, [&] { return stopping_ || steps_ != seen; })) {
                std::fprintf(stderr, "step \"%s\" took longer than %lld ms\n", name_.c_str(), static_cast<long long>(limit_.count()));
                std::_Exit(1);
            }
        }
    }

    std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string name_ = "start";
    long long steps_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};
