#pragma once

// GoogleTest's Notification is built on std::mutex, which the win32 thread model of
// mingw-w64 lacks. GoogleTest uses it only for its own threading helpers, which these
// tests never call, so a plain atomic flag stands in.
#if defined(_WIN32) && !defined(_GLIBCXX_HAS_GTHREADS)
#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
public:
    void Notify() { notified_.store(true); }
    void WaitForNotification()
    {
        while (!notified_.load()) {
        }
    }

private:
    std::atomic<bool> notified_{false};
};

}  // namespace testing::internal
#endif
