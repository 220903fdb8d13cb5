/*
 * Runs a parsed script against the booted device one step at a time and stops at the first step
 * whose check fails, reporting that step's line and source with what was found. Each step goes
 * through runStep. Apart from a sleep, runStep first makes sure the watched process has not exited
 * and the device has not soft-reset, then waits for the window system to go idle, then hands the
 * step to a helper. Each helper returns an empty string on success, or else a description of what
 * it saw. Helpers that need a window get it through foreground and control, which wait briefly
 * when nothing is in front. The single deadline fixed at construction bounds every wait and sleep
 * through remaining.
 */
#include "tools/pocket/ScriptRunner.h"

#include <cstdio>
#include <thread>

#include "device/core/Excerpt.h"
#include "device/core/Text.h"
#include "device/display/Display.h"
#include "device/display/PanelPng.h"
#include "device/display/PowerManager.h"
#include "device/kernel/Kernel.h"
#include "device/system/Device.h"
#include "device/window/DialogManager.h"
#include "device/window/WindowSystem.h"
#include "platform/errors.h"
#include "tools/pocket/RunCommand.h"

namespace pocket {

namespace {

// kPoll is the pace of every polling loop here; kSettle caps how long foreground waits for a
// window to reappear.
constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr auto kSettle = std::chrono::milliseconds(2000);

// A text of the device in a message: a short excerpt, its control characters escaped.
std::string inQuotes(std::u16string_view text) {
    return "\"" + device::printable(device::toUtf8(text)) + "\"";
}

// Formats entries for a failure message as quoted strings separated by spaces, so entries A and B
// read "A" "B". An empty list reads "no entries", because callers would take an empty string as
// success.
std::string quotedList(const std::vector<std::u16string>& items) {
    if (items.empty())
        return "no entries";
    std::string out;
    for (const auto& item : items) {
        if (!out.empty())
            out += ' ';
        out += inQuotes(item);
    }
    return out;
}

} // namespace

// m_resets keeps the device's reset count at construction, so that programEnded can tell that a
// soft-reset happened during the run.
ScriptRunner::ScriptRunner(device::Device& device, std::uint32_t pid, Clock::time_point deadline)
    : m_device(device), m_automation(device.windows()), m_pid(pid), m_resets(device.resetCount()),
      m_deadline(deadline) {}

std::chrono::milliseconds ScriptRunner::remaining() const {
    // With no deadline a year is returned, long enough that every min() against it picks the
    // caller's own interval.
    if (m_deadline == Clock::time_point::max())
        return std::chrono::hours(24 * 365);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
    // Past the deadline the result stays at zero, which the wait loops test to stop.
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

std::string ScriptRunner::programEnded() {
    // A changed reset count is reported as a soft-reset before the process is even asked about.
    if (m_device.resetCount() != m_resets)
        return "the device has soft-reset";
    std::int32_t code = 0;
    // The 1 ms wait makes this a quick poll; code is read only when the wait reports Exited.
    auto wait = m_device.kernel().waitProcess(m_pid, std::chrono::milliseconds(1), code);
    if (wait == device::ProcessWait::SoftReset)
        return "the device has soft-reset";
    if (wait == device::ProcessWait::Exited)
        return "the program has ended (exited " + std::to_string(code) + ")";
    return {};
}

std::optional<std::string> ScriptRunner::run(const std::vector<Step>& steps) {
    for (const auto& step : steps) {
        std::string found = runStep(step);
        if (!found.empty())
            return "line " + std::to_string(step.line) + ": " + device::printable(step.source) +
                   ": found " + found;
    }
    return std::nullopt;
}

// Polls every kPoll while no window is in front, for at most kSettle or what is left of the
// deadline if that is less. It returns early when programEnded reports an ending, so that reason
// reaches the script instead of "no window in front".
HWND ScriptRunner::foreground(std::string& why) {
    // No window in front often means the program is on its way out (its dialog is gone, its
    // WinMain not yet returned): give it a moment to say so, or to show a window again.
    auto settle = Clock::now() + std::min<std::chrono::milliseconds>(kSettle, remaining());
    while (true) {
        if (HWND window = m_automation.foreground())
            return window;
        // why is overwritten on each pass; an empty result means the program still runs, so the
        // wait goes on.
        why = programEnded();
        if (!why.empty())
            return {};
        if (Clock::now() >= settle) {
            why = "no window in front";
            return {};
        }
        std::this_thread::sleep_for(kPoll);
    }
}

// On failure why comes either from foreground or from a message naming the ID and the front
// window's caption.
HWND ScriptRunner::control(int id, std::string& why) {
    HWND window = foreground(why);
    if (!window)
        return {};
    HWND found = m_automation.findControl(window, id);
    if (!found)
        why = "no control " + std::to_string(id) + " in " + inQuotes(m_automation.text(window));
    return found;
}

std::string ScriptRunner::runStep(const Step& step) {
    // A sleep skips the checks for an ended program and for idleness, so it runs even after the
    // program has gone.
    if (step.kind == StepKind::Sleep) {
        // The time-out bounds the whole run, sleeps included.
        const std::chrono::milliseconds wanted(step.milliseconds);
        const auto left = remaining();
        std::this_thread::sleep_for(std::min(wanted, left));
        // Sleeping 5000 ms with 3000 ms left sleeps 3000 ms and then fails the step.
        return wanted <= left ? std::string() : "the time-out expired during the sleep";
    }
    // Every other step first confirms that the program still runs and that it has finished
    // handling the previous input.
    if (auto ended = programEnded(); !ended.empty())
        return ended;
    if (!m_automation.waitIdle(remaining()))
        return "the program still busy when the time-out expired";

    std::string why;
    switch (step.kind) {
    case StepKind::Wait:
        return waitCaption(step.text);
    case StepKind::ExpectText:
    case StepKind::ExpectEnabled:
    case StepKind::ExpectDisabled:
    case StepKind::ExpectChecked:
    case StepKind::ExpectUnchecked:
    case StepKind::ExpectFocus:
    case StepKind::ExpectItems:
        return expectState(step);
    case StepKind::ExpectMessage:
        return expectMessage(step.text);
    case StepKind::Tap: {
        HWND target = control(step.id, why);
        if (!target)
            return why;
        return m_automation.tap(target) ? std::string()
                                        : "control " + std::to_string(step.id) + " not visible";
    }
    case StepKind::Spin: {
        HWND target = control(step.id, why);
        if (!target)
            return why;
        // Visibility is checked here because a false return from spin is reported only as the
        // control not being an up-down control.
        if (!m_automation.snapshot(target).visible)
            return "control " + std::to_string(step.id) + " not visible";
        if (!m_automation.spin(target, step.up))
            return "control " + std::to_string(step.id) + " is not an up-down control";
        return {};
    }
    case StepKind::Type: {
        HWND target = control(step.id, why);
        if (!target)
            return why;
        // Selecting all first makes the typed text replace the field's contents rather than add to
        // them.
        if (!m_automation.focusAndSelectAll(target, remaining()))
            return "control " + std::to_string(step.id) + " could not take the focus";
        // An empty text empties the field, as a user's Delete on the selected text does.
        if (step.text.empty())
            m_automation.key(VK_DELETE, 0);
        else
            m_automation.type(step.text);
        return {};
    }
    case StepKind::Key:
        return pressKey(step.text);
    case StepKind::Ok: {
        HWND window = foreground(why);
        if (!window)
            return why;
        if (!m_automation.titleBarOk(window))
            return "no OK button in the title bar of " + inQuotes(m_automation.text(window));
        return {};
    }
    case StepKind::Select:
        return selectEntry(step.id, step.text);
    case StepKind::Tab:
        return tapTab(step.text);
    case StepKind::Cancel: {
        HWND window = foreground(why);
        if (!window)
            return why;
        // Any result other than Tapped is reported as there being no Cancel.
        if (m_automation.cancel(window) != device::Automation::Reach::Tapped)
            return "no Cancel in the command bar of " + inQuotes(m_automation.text(window));
        return {};
    }
    case StepKind::Shot: {
        std::string error;
        if (!device::writePanelPng(step.file, error))
            return "no way to write " + step.file + ": " + error;
        return {};
    }
    case StepKind::Suspend:
        // A false return from suspend or resume is reported as the device already being in that
        // state.
        return m_device.power().suspend() ? std::string() : "the device suspended already";
    case StepKind::Resume:
        return m_device.power().resume() ? std::string() : "the device not suspended";
    case StepKind::ExpectLcd:
        return expectLcd(step.qvga, false);
    case StepKind::WaitLcd:
        return expectLcd(step.qvga, true);
    case StepKind::Popup:
    case StepKind::Dismiss:
        return popup(step);
    case StepKind::Launch:
        return launch(step.program, step.arguments);
    case StepKind::Menu:
        return tapMenu(step.text);
    // Sleep has already returned at the top of the method; it is listed here so that the switch
    // names every kind.
    case StepKind::Sleep:
        break;
    }
    return {};
}

// With wait false the state is compared once; with wait true it is polled every kPoll until it
// matches or the deadline passes. A failure names the state found and four controller registers in
// hex.
std::string ScriptRunner::expectLcd(bool qvga, bool wait) {
    using State = device::LcdController::State;
    State want = qvga ? State::Qvga : State::Vga;
    auto& display = m_device.display();
    while (true) {
        State now = display.lcdState();
        if (now == want)
            return {};
        if (!wait || remaining().count() == 0) {
            auto r = display.lcd().registers();
            // 160 bytes hold the fixed text and four 8-digit hex values; snprintf truncates rather
            // than overruns if the state name is long.
            char text[160];
            std::snprintf(
                text, sizeof text, "%s (size 0x%08X, control 0x%08X, start 0x%08X, pitch 0x%08X)",
                device::LcdController::stateName(now), r.size, r.control, r.start, r.pitch);
            return text;
        }
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(kPoll, remaining()));
    }
}

// Popup shows a bubble with the step's text, and Dismiss hides the current bubble by passing
// nullopt. Both wait for the shell to go idle and then check the bubble's presence and, when
// shown, its exact text. Dismiss fails at once if no bubble is up.
std::string ScriptRunner::popup(const Step& step) {
    bool show = step.kind == StepKind::Popup;
    if (!show && !m_automation.bubble())
        return "no bubble shown";
    m_automation.popup(show ? std::optional(step.text) : std::nullopt);
    if (!m_automation.waitIdle(remaining()))
        return "the shell still busy when the time-out expired";
    HWND bubble = m_automation.bubble();
    if (show && !bubble)
        return "no bubble: the shell does not run";
    if (show && m_automation.text(bubble) != step.text)
        return "a bubble with " + inQuotes(m_automation.text(bubble));
    if (!show && bubble)
        return "the bubble still shown";
    return {};
}

// programPath resolves the name. The new process's pid is not kept, so programEnded still watches
// m_pid.
std::string ScriptRunner::launch(const std::u16string& program, const std::u16string& arguments) {
    auto path = programPath(program);
    std::uint32_t pid = 0;
    if (auto error = m_device.kernel().startProcess(path, arguments, pid)) {
        // These three not-found errors read as "no such program"; any other nonzero error is
        // reported by its number.
        bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                       error == ERROR_MOD_NOT_FOUND;
        return inQuotes(path) + (missing ? " no such program"
                                         : " not started (error " + std::to_string(error) + ")");
    }
    return {};
}

// On failure the found text from tapMenuButton is reported unquoted, followed by the window's
// caption.
std::string ScriptRunner::tapMenu(const std::u16string& label) {
    std::string why;
    HWND window = foreground(why);
    if (!window)
        return why;
    std::u16string found;
    if (m_automation.tapMenuButton(window, label, found))
        return {};
    return device::toUtf8(found) + " on " + inQuotes(m_automation.text(window));
}

// Polls until a window that is not a message box shows exactly this caption. last keeps the latest
// mismatch, so a time-out reports what was seen most recently. Unlike foreground there is no
// kSettle limit: only the deadline or an ended program stops it.
std::string ScriptRunner::waitCaption(const std::u16string& caption) {
    std::string last;
    while (true) {
        HWND window = m_automation.foreground();
        if (window) {
            auto s = m_automation.snapshot(window);
            if (!s.messageBox && s.text == caption)
                return {};
            last = s.messageBox ? "a message box in front"
                                : "window " + inQuotes(s.text) + " in front";
        } else {
            last = programEnded();
            if (!last.empty())
                return last;
            last = "no window in front";
        }
        if (remaining().count() == 0)
            return last;
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(kPoll, remaining()));
        // The idle wait after each pause lets the next pass see a window that has finished
        // reacting.
        m_automation.waitIdle(remaining());
    }
}

std::string ScriptRunner::expectState(const Step& step) {
    std::string why;
    HWND target = control(step.id, why);
    if (!target)
        return why;
    auto s = m_automation.snapshot(target);
    switch (step.kind) {
    case StepKind::ExpectText:
        return s.text == step.text ? std::string() : inQuotes(s.text);
    case StepKind::ExpectEnabled:
        return s.enabled ? std::string() : "disabled";
    case StepKind::ExpectDisabled:
        return s.enabled ? "enabled" : std::string();
    case StepKind::ExpectChecked:
    case StepKind::ExpectUnchecked: {
        if (!s.checkState)
            return "not a check box or radio button";
        // checkState uses 0 for unchecked, 1 for checked and 2 for indeterminate, as kNames shows;
        // a value outside 0 to 2 prints by number, for example "state 3".
        int want = step.kind == StepKind::ExpectChecked ? 1 : 0;
        if (*s.checkState == want)
            return {};
        static const char* kNames[] = {"unchecked", "checked", "indeterminate"};
        return *s.checkState >= 0 && *s.checkState <= 2 ? kNames[*s.checkState]
                                                        : "state " + std::to_string(*s.checkState);
    }
    case StepKind::ExpectFocus:
        return s.focused ? std::string() : "the focus elsewhere";
    case StepKind::ExpectItems:
        if (!s.items)
            return "not a list box or combo box";
        // The lists must match in full, order included; a mismatch lists every actual entry.
        return *s.items == step.items ? std::string() : quotedList(*s.items);
    default:
        return {};
    }
}

// Checks the message box's body text and then taps its OK, so the script can go on past the box. A
// box without a body control compares as empty text.
std::string ScriptRunner::expectMessage(const std::u16string& text) {
    std::string why;
    HWND window = foreground(why);
    if (!window)
        return why;
    auto s = m_automation.snapshot(window);
    if (!s.messageBox)
        return "window " + inQuotes(s.text) + " in front, no message box";
    HWND body = m_automation.findControl(window, device::DialogManager::kMessageBoxTextId);
    std::u16string shown = body ? m_automation.text(body) : std::u16string();
    if (shown != text)
        return "message " + inQuotes(shown);
    HWND ok = m_automation.findControl(window, IDOK);
    if (!ok || !m_automation.tap(ok))
        return "a message box without its OK button";
    return {};
}

std::string ScriptRunner::selectEntry(int id, const std::u16string& entry) {
    std::string why;
    HWND target = control(id, why);
    if (!target)
        return why;
    auto s = m_automation.snapshot(target);
    if (!s.items)
        return "control " + std::to_string(id) + " is not a list box or combo box";
    if (!s.visible || !s.enabled)
        return "control " + std::to_string(id) + (s.visible ? " disabled" : " not visible");
    if (m_automation.select(target, entry, remaining()))
        return {};
    // The entries are read again after the failed select, so the message shows the list as it
    // stands.
    return "entries " + quotedList(*m_automation.snapshot(target).items);
}

std::string ScriptRunner::tapTab(const std::u16string& caption) {
    std::string why;
    HWND window = foreground(why);
    if (!window)
        return why;
    switch (m_automation.tab(window, caption)) {
    case device::Automation::Reach::Tapped:
        return {};
    case device::Automation::Reach::NoControl:
        return "no tabs in " + inQuotes(m_automation.text(window));
    case device::Automation::Reach::NoItem:
        // NoItem falls through to the message naming the missing tab.
        break;
    }
    return "no tab " + inQuotes(caption);
}

// Names match exactly and with case. Any other name sends just its first character with the
// virtual key for it, so "x" sends x and "Enter" sends E. ESC carries 0x1B as its character, while
// the arrow keys and DELETE carry none.
std::string ScriptRunner::pressKey(const std::u16string& name) {
    struct Named {
        const char16_t* name;
        WPARAM vk;
        char16_t character;
    };
    static constexpr Named kKeys[] = {{u"ENTER", VK_RETURN, u'\r'},   {u"ESC", VK_ESCAPE, 0x1B},
                                      {u"TAB", VK_TAB, u'\t'},        {u"UP", VK_UP, 0},
                                      {u"DOWN", VK_DOWN, 0},          {u"LEFT", VK_LEFT, 0},
                                      {u"RIGHT", VK_RIGHT, 0},        {u"SPACE", VK_SPACE, u' '},
                                      {u"BACKSPACE", VK_BACK, u'\b'}, {u"DELETE", VK_DELETE, 0}};
    for (const auto& k : kKeys) {
        if (name == k.name) {
            m_automation.key(k.vk, k.character);
            return {};
        }
    }
    m_automation.key(device::Automation::virtualKeyFor(name[0]), name[0]);
    return {};
}

} // namespace pocket
