#pragma once

// Waiting for what other threads and processes do, always within a time limit, so that a fault
// fails its test instead of hanging it.

#include <chrono>
#include <functional>
#include <string_view>

#include "device/window/WindowSystem.h"
#include "platform/types.h"

namespace testing_support {

inline constexpr std::chrono::milliseconds kWaitLimit{std::chrono::seconds(10)};

// Until done() holds, asked at each idle point of the window system (and at least every 200
// ms, since work without windows has none): true once it does, false once limit has passed.
bool waitIdleUntil(device::WindowSystem& windows, const std::function<bool()>& done,
                   std::chrono::milliseconds limit = kWaitLimit);

// The foreground window once its text is caption; null when none is within limit.
HWND waitForegroundText(device::WindowSystem& windows, std::u16string_view caption,
                        std::chrono::milliseconds limit = kWaitLimit);

// Until done() holds, asked every 10 ms on the calling host thread, for state that no idle
// point marks (frame counters, flags of other threads).
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit);

} // namespace testing_support
