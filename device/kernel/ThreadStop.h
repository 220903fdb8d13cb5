#pragma once

// Stopping device threads.
//
// A thread is stopped (its process ends, the device resets or powers off) by unwinding it out of
// its current platform call with ThreadStop. It is the one exception that crosses platform/ into
// a program and back out again. Only the frame that entered the thread (or process) catches it;
// a program's or the class library's catch (...) must rethrow it, and no blocking platform call
// may be made from a noexcept function, or the unwinding ends the host process.
//
// Every platform entry point calls stopPoint() first: a thread outside any platform call is
// stopped at its next one. Blocking calls wait through waitInterruptible(), which wakes up as
// soon as the thread is to be stopped.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <stop_token>

namespace device {

// Deliberately not derived from std::exception, so that a program's
// catch (const std::exception&) does not swallow it.
class ThreadStop {};

// The stop token of the calling device thread; a token that never stops on a host thread.
std::stop_token currentStopToken();

// Throws ThreadStop when the calling device thread is to be stopped. While the thread is already
// unwinding (a destructor calls into the platform) it does not throw: the call goes on, and
// blocking calls return at once instead.
void stopPoint();

// After a blocking wait returned because the thread is to be stopped: throws ThreadStop, or,
// while the thread is already unwinding, returns so that the caller fails the call.
void stopInterrupted();

// Waits on cv until pred holds, the deadline passes or the calling thread is to be stopped.
// A thread that is to be stopped gets ThreadStop even when pred came true meanwhile (see
// stopInterrupted); otherwise the result is pred().
template <class Lock, class Clock, class Duration, class Pred>
bool waitInterruptible(std::condition_variable_any& cv, Lock& lock,
                       std::chrono::time_point<Clock, Duration> deadline, Pred pred) {
    auto token = currentStopToken();
    bool done = cv.wait_until(lock, token, deadline, pred);
    if (token.stop_requested())
        stopInterrupted();
    return done;
}

// As above, without a deadline.
template <class Lock, class Pred>
bool waitInterruptible(std::condition_variable_any& cv, Lock& lock, Pred pred) {
    auto token = currentStopToken();
    bool done = cv.wait(lock, token, pred);
    if (token.stop_requested())
        stopInterrupted();
    return done;
}

} // namespace device
