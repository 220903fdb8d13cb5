/*
 * Makes the Today screen window and lays out its lines once, at WM_CREATE, from the shell settings
 * and the current local date. layOut builds a TodayState holding the date line and the owner's
 * name, stacked from the top. The window system keeps it as the window's state, where findLocked
 * and the painter reach it, and appearance hashes what it draws. formatDate turns the numeric date
 * into the English line.
 */
#include "device/shell/TodayScreen.h"

#include <chrono>
#include <ctime>
#include <mutex>

#include "device/core/Text.h"
#include "device/kernel/ApiEntry.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/PaintRegistry.h"
#include "device/shell/ShellPaint.h"
#include "device/shell/ShellSettings.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

// tm_year counts from 1900 and tm_mon from 0, so both are adjusted before formatDate.
std::u16string today() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    return TodayScreen::formatDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                   local.tm_wday);
}

std::unique_ptr<TodayState> layOut(const ShellSettings& settings, int width, int height) {
    auto state = std::make_unique<TodayState>();
    state->todayDpi = settings.todayDpi;
    state->rotation = settings.rotation;
    state->fontPixels = ShellSettings::fontPixels(settings.systemFontHeight, settings.todayDpi);
    state->fontBold = settings.systemFontBold;
    // Turned by a quarter, the text runs along the panel's long side.
    if (settings.rotation == 90 || settings.rotation == 270)
        std::swap(width, height);
    int margin = state->fontPixels / 2;
    int lineHeight = state->fontPixels * 3 / 2;
    int top = margin;
    // The loop variable is a copy so it can be moved into the line. An empty owner name, or an
    // empty date from formatDate, adds no line, and the next line moves up into its place.
    for (std::u16string text : {today(), settings.ownerName}) {
        if (text.empty())
            continue;
        state->lines.push_back({std::move(text), {margin, top, width - margin, top + lineHeight}});
        top += lineHeight;
    }
    return state;
}

} // namespace

// The value is built from the font, the rotation, and each line's text and top-left corner.
std::uint64_t TodayState::appearance(WindowSystem&) const {
    AppearanceHash h;
    h.add(fontPixels).add(fontBold).add(rotation);
    for (const Line& line : lines)
        h.add(line.text).add(line.rect.left).add(line.rect.top);
    return h.value();
}

void TodayScreen::registerClass(WindowSystem& windows) {
    windows.registerSystemClass(kClassName, proc);
    PaintRegistry::add(kClassName, ShellPaint::today);
}

HWND TodayScreen::create(const ShellSettings& settings) {
    // The window covers the panel below the menu bar: it starts menuBarHeight down and is that
    // much shorter than the panel.
    HWND today = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, u"Today",
                                 WS_POPUP, 0, settings.menuBarHeight, WindowSystem::kPanelWidth,
                                 WindowSystem::kPanelHeight - settings.menuBarHeight, HWND{},
                                 HMENU{}, HINSTANCE{}, const_cast<ShellSettings*>(&settings));
    if (!today)
        return today;
    // The window is sent to the bottom of the Z order before it is shown, and without activation,
    // so the other top-level windows stay above it.
    SetWindowPos(today, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(today, SW_SHOWNA);
    return today;
}

LRESULT TodayScreen::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        const auto& settings = *static_cast<const ShellSettings*>(cs->lpCreateParams);
        // The settings behind lpCreateParams belong to the caller of create; layOut copies what it
        // needs into the new state.
        bootedParts()->windows->setState(hwnd, layOut(settings, cs->cx, cs->cy));
        return 0;
    }
    case WM_CLOSE:
        return 0; // the Today screen stays as long as the shell runs
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

HWND TodayScreen::findLocked(WindowSystem& windows) {
    // Takes the first top-level window whose state is a TodayState; the caller holds the lock.
    for (HWND h : windows.topLevelLocked()) {
        Window* w = windows.windowLocked(h, false);
        if (w && dynamic_cast<TodayState*>(w->state.get()))
            return h;
    }
    return {};
}

std::u16string TodayScreen::formatDate(int year, int month, int day, int weekday) {
    static constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
    // A weekday or month out of range gives an empty string, which layOut skips; the day and year
    // are written as given, and a weekday of 0 gives "Sunday".
    if (weekday < 0 || weekday > 6 || month < 1 || month > 12)
        return {};
    std::string text = std::string(kDays[weekday]) + ", " + std::to_string(day) + " " +
                       kMonths[month - 1] + " " + std::to_string(year);
    return toUtf16(text);
}

} // namespace device
