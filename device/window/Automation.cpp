/*
 * Drives the window system from outside, as a user would: queries read window state under the
 * window system's lock and hand back copies or snapshots, and actions go in as stylus taps and key
 * presses through the window system's input paths. Knowledge of a particular control class (where
 * its tabs, spin arrows, menu buttons or cancel sit, how to choose an entry) comes from routines
 * that AutomationRegistry finds by window class name. Methods that tap work out the point under
 * the lock and release it before tapping.
 */
#include "device/window/Automation.h"

#include "device/core/Text.h"

#include "device/window/AutomationRegistry.h"
#include "device/window/DialogManager.h"
#include "device/window/InternalMessages.h"
#include "device/window/WindowSystem.h"

namespace device {

bool Automation::waitIdle(std::chrono::milliseconds timeout) {
    return m_windows.waitIdle(timeout);
}

HWND Automation::foreground() {
    return m_windows.foreground();
}

// The list is built while the lock is held and returned by value, so the caller may use it after
// the lock is released.
std::vector<HWND> Automation::topLevelWindows() {
    std::lock_guard lock(m_windows.lock());
    return m_windows.topLevelLocked();
}

// An unknown handle yields an empty list rather than an error.
std::vector<HWND> Automation::children(HWND window) {
    std::lock_guard lock(m_windows.lock());
    Window* w = m_windows.windowLocked(window, false);
    return w ? w->children : std::vector<HWND>{};
}

// For an unknown handle the snapshot comes back default-constructed, with exists left at its
// default.
WindowSnapshot Automation::snapshot(HWND window) {
    WindowSnapshot s;
    std::lock_guard lock(m_windows.lock());
    Window* w = m_windows.windowLocked(window, false);
    if (!w)
        return s;
    s.exists = true;
    s.handle = window;
    s.className = w->windowClass->name;
    s.text = w->text;
    s.rect = m_windows.screenRectLocked(*w);
    s.style = w->style;
    s.exStyle = w->exStyle;
    s.id = w->id;
    s.visible = true;
    // Walks up the parent chain, so a window counts as visible only when it and every ancestor
    // carry WS_VISIBLE; a shown button on a hidden dialog page reports not visible.
    for (Window* c = w; c; c = c->parent ? m_windows.windowLocked(c->parent) : nullptr) {
        if (!(c->style & WS_VISIBLE))
            s.visible = false;
    }
    s.enabled = !(w->style & WS_DISABLED);
    // Focus is kept per thread queue: the window is focused when its owner thread's queue names it
    // as the focus.
    ThreadQueue* q = m_windows.queueLocked(w->threadId, false);
    s.focused = q && q->focus == window;
    s.messageBox = w->dialog && w->dialog->messageBox;
    // Only windows whose class keeps state report a check state and items.
    if (w->state) {
        s.checkState = w->state->checkState();
        s.items = w->state->items();
    }
    return s;
}

std::u16string Automation::text(HWND window) {
    std::lock_guard lock(m_windows.lock());
    Window* w = m_windows.windowLocked(window, false);
    return w ? w->text : std::u16string{};
}

// The active page is the first child that is a dialog, a child window and visible, such as the
// shown page of a tabbed dialog.
HWND Automation::activePage(HWND window) {
    std::lock_guard lock(m_windows.lock());
    Window* w = m_windows.windowLocked(window, false);
    if (!w)
        return {};
    for (HWND child : w->children) {
        Window* c = m_windows.windowLocked(child, false);
        if (c && c->dialog && (c->style & WS_VISIBLE) && (c->style & WS_CHILD))
            return child;
    }
    return {};
}

// Searching the active page first makes an id used on several pages resolve to the control that is
// shown; the whole window is the fallback.
HWND Automation::findControl(HWND window, int id) {
    auto search = [&](HWND root) -> HWND {
        std::lock_guard lock(m_windows.lock());
        return m_windows.findDescendantLocked(
            root, [&](const Window& w) { return w.id == static_cast<UINT>(id); });
    };
    if (HWND page = activePage(window)) {
        if (HWND found = search(page))
            return found;
    }
    return search(window);
}

void Automation::stylusDown(POINT panel) {
    m_windows.stylus(panel, true);
}

void Automation::stylusUp(POINT panel) {
    m_windows.stylus(panel, false);
}

void Automation::tap(POINT panel) {
    stylusDown(panel);
    stylusUp(panel);
}

// Taps the centre of the screen rectangle: a rect of (10,20)-(50,40) gives (30,30). Hidden or
// unknown windows are not tapped.
bool Automation::tap(HWND window) {
    WindowSnapshot s = snapshot(window);
    if (!s.exists || !s.visible)
        return false;
    tap(POINT{(s.rect.left + s.rect.right) / 2, (s.rect.top + s.rect.bottom) / 2});
    return true;
}

// The key goes down with its character and comes up with none.
void Automation::key(WPARAM vk, char16_t character) {
    m_windows.key(vk, character, true);
    m_windows.key(vk, 0, false);
}

// Lowercase letters map to the uppercase virtual key, so 'q' gives 'Q'; uppercase letters and
// digits are their own codes.
WPARAM Automation::virtualKeyFor(char16_t c) {
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 'A';
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return c;
    switch (c) {
    case u' ':
        return VK_SPACE;
    case u'\r':
    case u'\n':
        return VK_RETURN;
    case u'\t':
        return VK_TAB;
    case 0x1B:
        return VK_ESCAPE;
    case 0x08:
        return VK_BACK;
    case u'.':
        return VK_OEM_PERIOD;
    case u',':
        return VK_OEM_COMMA;
    case u'-':
        return VK_OEM_MINUS;
    default:
        // Anything else comes from the input panel, as on the device.
        return VK_PROCESSKEY;
    }
}

// One press per character; 'a' and 'A' send the same virtual key but each carries its own
// character.
void Automation::type(std::u16string_view text) {
    for (char16_t c : text)
        key(virtualKeyFor(c), c);
}

// The caller must hold the window system's lock.
bool Automation::focusedLocked(HWND control) {
    Window* w = m_windows.windowLocked(control, false);
    ThreadQueue* q = w ? m_windows.queueLocked(w->threadId, false) : nullptr;
    // A control may hand the focus to a child of its own (a combo box to its edit field).
    return q && q->focus &&
           (q->focus == control || m_windows.isDescendantLocked(control, q->focus));
}

// The focus request is only queued; this then waits on the change signal until the control has the
// focus, is gone or is disabled, and succeeds only if it holds the focus at the end, so a timeout
// or a disabled control gives false.
bool Automation::focusAndSelectAll(HWND control, std::chrono::milliseconds timeout) {
    if (!m_windows.sendNotifyMessage(control, kWmFocusInternal, 0, 0))
        return false;
    // Keys posted from now on go to the control: the owner thread takes them after the focus
    // request, which selects the text before it returns.
    std::unique_lock lock(m_windows.lock());
    return m_windows.changed().wait_for(lock, timeout, [&] {
        Window* w = m_windows.windowLocked(control, false);
        return !w || (w->style & WS_DISABLED) || focusedLocked(control);
    }) && focusedLocked(control);
}

bool Automation::titleBarOk(HWND window) {
    POINT centre;
    bool reachable;
    {
        std::lock_guard lock(m_windows.lock());
        Window* w = m_windows.windowLocked(window, false);
        if (!w || w->parent || !(w->style & WS_VISIBLE))
            return false;
        // Windows in the navigation bar have no caption of their own, so their OK is looked for
        // there.
        if (WindowSystem::inNavigationBar(*w)) {
            // Its "ok" is in the navigation bar, for the foreground window.
            if (!(w->exStyle & WS_EX_CAPTIONOKBTN))
                return false;
            // Only the foreground window's OK is in the navigation bar; any other gets an empty
            // rect, which makes it unreachable and answered by the posted command below.
            RECT ok = window == m_windows.foregroundLocked() ? m_windows.navigationOkRectLocked()
                                                             : RECT{};
            centre = {(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2};
            reachable = ok.right > ok.left;
        } else {
            RECT ok = m_windows.captionOkRectLocked(*w);
            if (ok.right <= ok.left || ok.bottom <= ok.top)
                return false;
            // The caption's OK rect is relative to the window, so the window's origin is added: a
            // window at (0,26) with an OK rect of 200..240 by 0..24 gives (220,38).
            centre = {w->rect.left + (ok.left + ok.right) / 2,
                      w->rect.top + (ok.top + ok.bottom) / 2};
            // Reachable only when the hit test at that point finds this window, that is when
            // nothing covers the button.
            reachable = m_windows.windowFromPointLocked(centre) == window;
        }
    }
    // A window whose title bar lies under the taskbar (placed at the top of the panel) cannot
    // be tapped there; its OK still answers.
    if (!reachable)
        return m_windows.postMessage(window, WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
    tap(centre);
    return true;
}

namespace {

std::optional<AutomationRoutines> classRoutines(const Window& w) {
    return AutomationRegistry::find(w.windowClass->name);
}

// A menu bar is any window whose class has a menuPoint routine.
bool isMenuBar(const Window& w) {
    auto routines = classRoutines(w);
    return routines && routines->menuPoint;
}

} // namespace

HWND Automation::findControl(HWND window, bool (*has)(const AutomationRoutines&)) {
    std::lock_guard lock(m_windows.lock());
    return m_windows.findDescendantLocked(
        window,
        [has](const Window& w) {
            auto routines = classRoutines(w);
            return routines && has(*routines);
        },
        true);
}

std::optional<AutomationRoutines> Automation::routinesOf(HWND window) {
    std::lock_guard lock(m_windows.lock());
    Window* w = m_windows.windowLocked(window, false);
    return w ? classRoutines(*w) : std::nullopt;
}

// Fails when the control is unknown or its class offers no way to choose an entry.
bool Automation::select(HWND control, std::u16string_view entry,
                        std::chrono::milliseconds timeout) {
    auto routines = routinesOf(control);
    return routines && routines->choose && routines->choose(m_windows, control, entry, timeout);
}

// The rect is taken under the lock, and the tap happens after it is released.
bool Automation::spin(HWND control, bool up) {
    std::optional<AutomationRoutines> routines;
    RECT rect{};
    {
        std::lock_guard lock(m_windows.lock());
        if (Window* w = m_windows.windowLocked(control, false)) {
            routines = classRoutines(*w);
            rect = m_windows.screenRectLocked(*w);
        }
    }
    if (!routines || !routines->stepPoint)
        return false;
    tap(routines->stepPoint(rect, up));
    return true;
}

// Uses the first descendant whose class can locate tabs; NoControl when there is none, NoItem when
// no tab has the caption.
Automation::Reach Automation::tab(HWND window, std::u16string_view caption) {
    HWND tabs = findControl(window, [](const AutomationRoutines& r) { return bool(r.tabPoint); });
    auto routines = routinesOf(tabs);
    if (!routines || !routines->tabPoint)
        return Reach::NoControl;
    auto point = routines->tabPoint(m_windows, tabs, caption);
    if (!point)
        return Reach::NoItem;
    tap(*point);
    return Reach::Tapped;
}

Automation::Reach Automation::cancel(HWND window) {
    HWND bar = findControl(window, [](const AutomationRoutines& r) { return bool(r.cancelPoint); });
    auto routines = routinesOf(bar);
    if (!routines || !routines->cancelPoint)
        return Reach::NoControl;
    auto point = routines->cancelPoint(m_windows, bar);
    if (!point)
        return Reach::NoItem;
    tap(*point);
    return Reach::Tapped;
}

// A menu bar is looked for first among top-level windows owned by the window, then among its own
// children.
HWND Automation::menuBar(HWND window) {
    if (!window)
        return {};
    std::lock_guard lock(m_windows.lock());
    for (HWND h : m_windows.topLevelLocked()) {
        Window* w = m_windows.windowLocked(h, false);
        if (w && w->owner == window && isMenuBar(*w))
            return h;
    }
    if (Window* w = m_windows.windowLocked(window, false)) {
        for (HWND h : w->children) {
            Window* c = m_windows.windowLocked(h, false);
            if (c && isMenuBar(*c))
                return h;
        }
    }
    return {};
}

// Whatever happens, found describes the menu bar for the caller's message, for example buttons
// "New" "Edit", or says why there is none to tap.
bool Automation::tapMenuButton(HWND window, std::u16string_view label, std::u16string& found) {
    HWND bar = menuBar(window);
    if (!bar) {
        found = u"no menu bar";
        return false;
    }
    std::optional<AutomationRoutines> routines;
    {
        std::lock_guard lock(m_windows.lock());
        Window* w = m_windows.windowLocked(bar, false);
        auto labels = w && w->state ? w->state->items() : std::nullopt;
        if (!labels || !(w->style & WS_VISIBLE)) {
            found = u"a menu bar that is not shown";
            return false;
        }
        found = u"buttons";
        for (const std::u16string& l : *labels)
            found += u" \"" + l + u"\"";
        if (labels->empty())
            found = u"a menu bar without buttons";
        routines = classRoutines(*w);
    }
    auto point =
        routines && routines->menuPoint ? routines->menuPoint(m_windows, bar, label) : std::nullopt;
    if (!point)
        return false;
    tap(*point);
    return true;
}

void Automation::popup(std::optional<std::u16string> text) {
    m_windows.requestBubble(std::move(text));
}

// Returns the first top-level window of the bubble class, comparing class names without regard to
// case.
HWND Automation::bubble() {
    std::lock_guard lock(m_windows.lock());
    for (HWND h : m_windows.topLevelLocked()) {
        Window* w = m_windows.windowLocked(h, false);
        if (w && equalsIgnoringCase(w->windowClass->name, WindowSystem::kBubbleClass))
            return h;
    }
    return {};
}

} // namespace device
