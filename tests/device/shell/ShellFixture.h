#pragma once

// A booted device with its shell: registry helpers for the display settings, readers of the
// shell's window records, and polling between idle points.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "device/registry/Registry.h"
#include "device/shell/Launcher.h"
#include "device/shell/Taskbar.h"
#include "device/shell/TodayScreen.h"
#include "device/window/Automation.h"
#include "device/window/WindowSystem.h"
#include "platform/registry.h"
#include "tests/support/DeviceTest.h"
#include "tests/support/Wait.h"

namespace shell_test {

class ShellTest : public testing_support::DeviceTest {
protected:
    static constexpr std::chrono::seconds kTimeout{10};

    device::Automation automation() { return device::Automation(dev().windows()); }
    device::WindowSystem& windows() { return dev().windows(); }

    void setDword(HKEY root, const char16_t* path, const char16_t* name, DWORD value) {
        setValue(root, path, name, REG_DWORD, &value, sizeof value);
    }
    void setSz(HKEY root, const char16_t* path, const char16_t* name, const std::u16string& text) {
        setValue(root, path, name, REG_SZ, text.c_str(),
                 static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    }

    bool waitUntil(const std::function<bool()>& pred) {
        return testing_support::waitIdleUntil(windows(), pred, kTimeout);
    }

    // The shell's windows, found by their records.
    HWND taskbar() {
        std::lock_guard lock(windows().lock());
        return device::Taskbar::findLocked(windows());
    }
    HWND today() {
        std::lock_guard lock(windows().lock());
        return device::TodayScreen::findLocked(windows());
    }
    HWND launcher() {
        std::lock_guard lock(windows().lock());
        return device::Launcher::findLocked(windows());
    }

    // A copy of a window's record of type T (empty when the window has none).
    template <class T> T record(HWND hwnd) {
        std::lock_guard lock(windows().lock());
        auto* state = windows().stateLocked<T>(hwnd);
        return state ? *state : T{};
    }

private:
    void setValue(HKEY root, const char16_t* path, const char16_t* name, DWORD type,
                  const void* data, DWORD size) {
        auto& registry = dev().registry();
        HKEY key;
        DWORD disposition;
        ASSERT_EQ(registry.createKey(root, path, u"", key, disposition), ERROR_SUCCESS);
        registry.setValue(key, name, type, static_cast<const BYTE*>(data), size);
        registry.closeKey(key);
    }
};

} // namespace shell_test
