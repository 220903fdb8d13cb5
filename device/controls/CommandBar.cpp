/*
 * Implements a command bar as a toolbar-like control driven by TB_* messages. Its State holds the
 * buttons, the image strips and the strings from TB_ADDSTRING. Every change that can move buttons
 * calls State::layout under the lock, which places the buttons left to right in physical pixels.
 * fitHeight then resizes the window to the bar's height in window units. Labels come from a string
 * pointer, an added string or a string resource named by the command id. Automation helpers look
 * buttons up by label or command and return their screen centres, and a tap that
 * BarButtons::release completes sends WM_COMMAND with BN_CLICKED to the parent.
 */
#include "device/controls/CommandBar.h"

#include <algorithm>
#include <memory>

#include "device/controls/Control.h"
#include "device/core/Metrics.h"
#include "device/core/Text.h"
#include "device/kernel/ApiEntry.h"
#include "device/paint/DibImage.h"
#include "device/paint/MnemonicText.h"
#include "device/window/WindowSystem.h"
#include "platform/loader.h"

namespace device {

namespace {

// At 96 DPI: the bar's room left of its first button, and above and below its buttons.
constexpr int kInset96 = 2;

// "prompt\ntip": either part names the button.
bool labelMatches(std::u16string_view label, std::u16string_view wanted) {
    // The label is split at each newline and every part is compared. For example, "Save\nSave
    // file" matches both "Save" and "Save file", and a label with no newline is a single part.
    std::size_t start = 0;
    while (true) {
        std::size_t end = label.find(u'\n', start);
        std::u16string_view part = label.substr(
            start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
        if (MnemonicText::sameLabel(part, wanted))
            return true;
        if (end == std::u16string_view::npos)
            return false;
        start = end + 1;
    }
}

// Copies the TBBUTTON fields one by one. The label is filled in later by labelButtons.
BarButton buttonFrom(const TBBUTTON& tb) {
    BarButton b;
    b.image = tb.iBitmap;
    b.command = tb.idCommand;
    b.state = tb.fsState;
    b.style = tb.fsStyle;
    b.data = tb.dwData;
    b.string = tb.iString;
    return b;
}

} // namespace

// Gives the labels of all non-separator buttons in bar order, including hidden ones.
std::optional<std::vector<std::u16string>> CommandBar::State::items() const {
    std::vector<std::u16string> labels;
    for (const BarButton& b : buttons) {
        if (!b.separator())
            labels.push_back(b.label);
    }
    return labels;
}

// Works in physical pixels: images are multiplied by the window's scale, while the insets and the
// minimum height are scaled by the logical DPI. The bar is at least kHeight96 high and otherwise a
// button plus an inset above and below, with the buttons centred vertically. For example, a height
// of 50 and buttons of 44 give top = 3. A hidden button gets a zero-width rectangle at the current
// x and takes no room. A separator is image × scale wide when image is positive, otherwise the
// scaled kBarSeparator.
void CommandBar::State::layout(WindowSystem& ws, HWND hwnd) {
    Window* w = ws.windowLocked(hwnd, false);
    if (!w)
        return;
    scale = w->scale;
    int dpi = ws.logicalDpi();
    int buttonWidth = (imageWidth + kButtonFrame) * scale;
    int buttonHeight = (imageHeight + kButtonFrame) * scale;
    int height = std::max(metrics::scaled(kHeight96, dpi),
                          buttonHeight + metrics::scaled(2 * kInset96, dpi));
    int top = (height - buttonHeight) / 2;
    int x = metrics::scaled(kInset96, dpi);
    for (BarButton& b : buttons) {
        if (b.state & TBSTATE_HIDDEN) {
            b.rect = {x, top, x, top + buttonHeight};
            continue;
        }
        int width = buttonWidth;
        if (b.separator())
            width = b.image > 0 ? b.image * scale : metrics::scaled(metrics::kBarSeparator, dpi);
        b.rect = {x, top, x + width, top + buttonHeight};
        x += width;
    }
    barHeight = height;
}

LRESULT CommandBar::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        return onNcCreate(hwnd, wParam, lParam);
    case WM_CREATE:
        return onCreate(hwnd, *reinterpret_cast<CREATESTRUCTW*>(lParam));
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        BarButtons::press(hwnd, lParam);
        return 0;
    case WM_LBUTTONUP:
        return onLButtonUp(hwnd, lParam);
    // These are accepted and do nothing.
    case TB_BUTTONSTRUCTSIZE:
    case TB_AUTOSIZE:
        return 0;
    case TB_ADDBUTTONSW:
        return onInsertButtons(hwnd, std::nullopt, reinterpret_cast<const TBBUTTON*>(lParam),
                               static_cast<UINT>(wParam));
    case TB_INSERTBUTTONW:
        // A negative index inserts at the front. An index past the end is clamped to the end in
        // onInsertButtons, so the button is appended.
        return onInsertButtons(hwnd,
                               static_cast<std::size_t>(static_cast<int>(wParam) < 0 ? 0 : wParam),
                               reinterpret_cast<const TBBUTTON*>(lParam), 1);
    case TB_ADDBITMAP:
        return onAddBitmap(hwnd, wParam, reinterpret_cast<const TBADDBITMAP*>(lParam));
    case TB_ADDSTRINGW:
        return onAddStrings(hwnd, wParam, reinterpret_cast<const char16_t*>(lParam));
    case TB_BUTTONCOUNT:
        return BarButtons::count(hwnd);
    case TB_GETBUTTON:
        return BarButtons::get(hwnd, wParam, reinterpret_cast<TBBUTTON*>(lParam));
    case TB_DELETEBUTTON:
        return onDeleteButton(hwnd, wParam);
    case TB_COMMANDTOINDEX:
        return onCommandToIndex(hwnd, wParam);
    case TB_GETITEMRECT:
        return onGetItemRect(hwnd, wParam, reinterpret_cast<RECT*>(lParam));
    case TB_ENABLEBUTTON:
        return onSetStateBit(hwnd, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
        return onSetStateBit(hwnd, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
        return onSetStateBit(hwnd, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
        return onSetStateBit(hwnd, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
        return onGetStateBit(hwnd, wParam, TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED:
        return onGetStateBit(hwnd, wParam, TBSTATE_CHECKED);
    case TB_ISBUTTONHIDDEN:
        return onGetStateBit(hwnd, wParam, TBSTATE_HIDDEN);
    case TB_GETSTATE:
        return onGetState(hwnd, wParam);
    case TB_SETSTATE:
        return onSetState(hwnd, wParam, static_cast<BYTE>(LOWORD(lParam)));
    case TB_SETBITMAPSIZE:
        return onSetBitmapSize(hwnd, lParam);
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT CommandBar::onNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    Control::windows().setState(hwnd, std::make_unique<State>());
    return DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
}

// The instance is kept for the string-resource labels that labelButtons loads. Layout runs before
// fitHeight so that barHeight is set when the window is resized.
LRESULT CommandBar::onCreate(HWND hwnd, const CREATESTRUCTW& cs) {
    Control::withState<State>(hwnd, [&](State& s, WindowSystem& ws) {
        s.instance = cs.hInstance;
        s.layout(ws, hwnd);
    });
    fitHeight(hwnd);
    return 0;
}

// The command is sent as the low word of wParam, and lParam carries the bar's own handle.
LRESULT CommandBar::onLButtonUp(HWND hwnd, LPARAM lParam) {
    if (std::optional<int> command = BarButtons::release(hwnd, lParam)) {
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_COMMAND, MAKELONG(static_cast<WORD>(*command), BN_CLICKED),
                         static_cast<LPARAM>(hwnd.value));
    }
    return 0;
}

// barHeight is in physical pixels and is divided by scale to get window units; for example, 52 at
// scale 2 gives 26. Nothing happens when the height is 0 (no state) or when the window is already
// that high. Only the height changes: the width, position and z-order are kept.
void CommandBar::fitHeight(HWND hwnd) {
    int height = Control::withState<State>(hwnd, 0, [](State& s) { return s.barHeight / s.scale; });
    RECT r;
    if (height > 0 && GetWindowRect(hwnd, &r) && r.bottom - r.top != height)
        SetWindowPos(hwnd, HWND{}, 0, 0, r.right - r.left, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Instance and strings are copied under the lock, and the labels are made outside it. The
// precedence is: an iString of 0x10000 or more is read as a string pointer, otherwise as an index
// into the added strings, otherwise the string resource whose id is the command (at most 256
// characters) is loaded. For example, iString −1 with command 40001 loads string 40001, and a
// failed load leaves the label empty.
void CommandBar::labelButtons(HWND hwnd, std::vector<BarButton>& added) {
    HINSTANCE instance;
    std::vector<std::u16string> strings;
    Control::withState<State>(hwnd, [&](State& s) {
        instance = s.instance;
        strings = s.strings;
    });
    for (BarButton& b : added) {
        if (b.separator())
            continue;
        if (b.string >= 0x10000) {
            b.label = view(reinterpret_cast<const char16_t*>(b.string));
        } else if (b.string >= 0 && static_cast<std::size_t>(b.string) < strings.size()) {
            b.label = strings[static_cast<std::size_t>(b.string)];
        } else if (b.command > 0 && b.command <= 0xFFFF) {
            WCHAR text[256] = {};
            int n = LoadStringW(instance, static_cast<UINT>(b.command), text, 256);
            if (n > 0)
                b.label.assign(text, static_cast<std::size_t>(n));
        }
    }
}

// Null arrays, zero counts and counts above 1024 are rejected with FALSE. The buttons are built
// and labelled before the state is touched. With no position given they are appended, and a
// position past the end also appends.
LRESULT CommandBar::onInsertButtons(HWND hwnd, std::optional<std::size_t> at,
                                    const TBBUTTON* buttons, UINT count) {
    if (!buttons || count == 0 || count > 1024)
        return FALSE;
    std::vector<BarButton> added;
    for (UINT i = 0; i < count; ++i)
        added.push_back(buttonFrom(buttons[i]));
    labelButtons(hwnd, added);
    LRESULT ok = Control::withState<State>(hwnd, FALSE, [&](State& s, WindowSystem& ws) {
        std::size_t i = std::min(at.value_or(s.buttons.size()), s.buttons.size());
        s.buttons.insert(s.buttons.begin() + static_cast<std::ptrdiff_t>(i), added.begin(),
                         added.end());
        s.layout(ws, hwnd);
        return LRESULT(TRUE);
    });
    fitHeight(hwnd);
    return ok;
}

// nID is used as the bitmap resource id for count images. Width and height 0 leave the bar's image
// size as it was.
LRESULT CommandBar::onAddBitmap(HWND hwnd, WPARAM count, const TBADDBITMAP* bitmap) {
    if (!bitmap)
        return -1;
    return addBitmap(hwnd, bitmap->hInst, static_cast<int>(bitmap->nID), static_cast<int>(count), 0,
                     0);
}

LRESULT CommandBar::onAddStrings(HWND hwnd, WPARAM resource, const char16_t* strings) {
    // A list of NUL-terminated strings ending with an empty one; returns the first index.
    if (!strings || resource)
        return -1; // strings from resources are not kept
    return Control::withState<State>(hwnd, -1, [&](State& s) {
        LRESULT first = static_cast<LRESULT>(s.strings.size());
        // p moves past each string and its terminating NUL. If the first string is empty, nothing
        // is added and the current count is still returned.
        for (const char16_t* p = strings; *p; p += length(p) + 1)
            s.strings.emplace_back(view(p));
        return first;
    });
}

// pressed is reset because the indices after the deleted button shift down by one. An index past
// the end gives FALSE.
LRESULT CommandBar::onDeleteButton(HWND hwnd, WPARAM index) {
    return Control::withState<State>(hwnd, FALSE, [&](State& s, WindowSystem& ws) -> LRESULT {
        if (index >= s.buttons.size())
            return FALSE;
        s.buttons.erase(s.buttons.begin() + static_cast<std::ptrdiff_t>(index));
        s.pressed = -1;
        s.layout(ws, hwnd);
        return TRUE;
    });
}

// Gives −1 when no button has that command.
LRESULT CommandBar::onCommandToIndex(HWND hwnd, WPARAM command) {
    return Control::withState<State>(
        hwnd, -1, [&](State& s) { return LRESULT(s.indexOf(static_cast<int>(command))); });
}

// The rectangles are stored in physical pixels and are returned divided by scale. For example,
// {10,4,54,48} at scale 2 gives {5,2,27,24}.
LRESULT CommandBar::onGetItemRect(HWND hwnd, WPARAM index, RECT* out) {
    return Control::withState<State>(hwnd, FALSE, [&](State& s) -> LRESULT {
        if (!out || index >= s.buttons.size())
            return FALSE;
        const RECT& b = s.buttons[index].rect;
        *out = {b.left / s.scale, b.top / s.scale, b.right / s.scale, b.bottom / s.scale};
        return TRUE;
    });
}

// Sets or clears the one bit and then lays the bar out again, since TBSTATE_HIDDEN changes where
// the later buttons sit.
LRESULT CommandBar::onSetStateBit(HWND hwnd, WPARAM command, BYTE bit, bool on) {
    return Control::withState<State>(hwnd, FALSE, [&](State& s, WindowSystem& ws) -> LRESULT {
        int i = s.indexOf(static_cast<int>(command));
        if (i < 0)
            return FALSE;
        BYTE& state = s.buttons[static_cast<std::size_t>(i)].state;
        state = on ? (state | bit) : (state & static_cast<BYTE>(~bit));
        s.layout(ws, hwnd);
        return TRUE;
    });
}

// Gives −1 for an unknown command, otherwise TRUE or FALSE for that bit.
LRESULT CommandBar::onGetStateBit(HWND hwnd, WPARAM command, BYTE bit) {
    return Control::withState<State>(hwnd, -1, [&](State& s) -> LRESULT {
        int i = s.indexOf(static_cast<int>(command));
        if (i < 0)
            return -1;
        return (s.buttons[static_cast<std::size_t>(i)].state & bit) ? TRUE : FALSE;
    });
}

LRESULT CommandBar::onGetState(HWND hwnd, WPARAM command) {
    return Control::withState<State>(hwnd, -1, [&](State& s) -> LRESULT {
        int i = s.indexOf(static_cast<int>(command));
        return i < 0 ? -1 : s.buttons[static_cast<std::size_t>(i)].state;
    });
}

// Replaces the whole state byte rather than a single bit.
LRESULT CommandBar::onSetState(HWND hwnd, WPARAM command, BYTE state) {
    return Control::withState<State>(hwnd, FALSE, [&](State& s, WindowSystem& ws) -> LRESULT {
        int i = s.indexOf(static_cast<int>(command));
        if (i < 0)
            return FALSE;
        s.buttons[static_cast<std::size_t>(i)].state = state;
        s.layout(ws, hwnd);
        return TRUE;
    });
}

// Both halves of the size must be non-zero, or nothing changes; for example, MAKELONG(16, 15) sets
// 16×15 images. The window height is then refitted.
LRESULT CommandBar::onSetBitmapSize(HWND hwnd, LPARAM size) {
    LRESULT ok = Control::withState<State>(hwnd, FALSE, [&](State& s, WindowSystem& ws) {
        if (LOWORD(size) == 0 || HIWORD(size) == 0)
            return LRESULT(FALSE);
        s.imageWidth = LOWORD(size);
        s.imageHeight = HIWORD(size);
        s.layout(ws, hwnd);
        return LRESULT(TRUE);
    });
    fitHeight(hwnd);
    return ok;
}

// Gives false while bootedParts yields none, so it can be asked before the device is running.
bool CommandBar::isCommandBar(HWND hwnd) {
    const DeviceParts* parts = bootedParts();
    if (!parts)
        return false;
    WindowSystem* ws = parts->windows;
    std::lock_guard lock(ws->lock());
    return ws->stateLocked<State>(hwnd) != nullptr;
}

// Resources are read before the lock is taken. For a null instance or the excluded handle value,
// no bitmap is loaded and the strip is still recorded without one. Strips get consecutive image
// indices: a first call with count 5 returns 0 and covers 0–4, and a second with count 3 returns
// 5. A positive width and height also set the image size.
int CommandBar::addBitmap(HWND hwnd, HINSTANCE instance, int bitmapId, int count, int width,
                          int height) {
    // Read on the caller's thread: the module is the calling process's.
    std::shared_ptr<const DibImage> bitmap;
    if (instance && instance.value != 0xFFFFFFFFu) {
        LPCWSTR name = MAKEINTRESOURCEW(static_cast<WORD>(bitmapId));
        if (HRSRC info = FindResourceW(instance, name, RT_BITMAP)) {
            const auto* data =
                static_cast<const std::uint8_t*>(LockResource(LoadResource(instance, info)));
            DWORD size = SizeofResource(instance, info);
            if (data) {
                if (auto decoded = DibImage::decode({data, size}))
                    bitmap = std::make_shared<const DibImage>(std::move(*decoded));
            }
        }
    }
    int first = Control::withState<State>(hwnd, -1, [&](State& s, WindowSystem& ws) {
        int index = s.imageCount;
        s.imageCount += count;
        s.strips.push_back({index, count, bitmap});
        if (width > 0 && height > 0) {
            s.imageWidth = width;
            s.imageHeight = height;
        }
        s.layout(ws, hwnd);
        return index;
    });
    fitHeight(hwnd);
    return first;
}

// Returns the first descendant of window whose state is a command bar's, or a null handle.
HWND CommandBar::find(WindowSystem& ws, HWND window) {
    std::lock_guard lock(ws.lock());
    return ws.findDescendantLocked(
        window, [](const Window& w) { return dynamic_cast<State*>(w.state.get()) != nullptr; },
        true);
}

// Gives the centre of the button's rectangle offset by the bar's client origin on the screen; for
// example, client.left 100 and a button spanning 10–54 give x = 132. Returns nullopt for an
// unknown command or a hidden button.
std::optional<POINT> CommandBar::buttonPoint(WindowSystem& ws, HWND bar, int command) {
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(bar, false);
    auto* s = ws.stateLocked<State>(bar);
    if (!w || !s)
        return std::nullopt;
    int i = s->indexOf(command);
    if (i < 0 || (s->buttons[static_cast<std::size_t>(i)].state & TBSTATE_HIDDEN))
        return std::nullopt;
    RECT client = ws.clientScreenRectLocked(*w);
    const RECT& r = s->buttons[static_cast<std::size_t>(i)].rect;
    return POINT{client.left + (r.left + r.right) / 2, client.top + (r.top + r.bottom) / 2};
}

// The first non-separator button whose label, or either part of it, matches gives the command.
std::optional<int> CommandBar::commandByLabel(WindowSystem& ws, HWND bar,
                                              std::u16string_view label) {
    std::lock_guard lock(ws.lock());
    auto* s = ws.stateLocked<State>(bar);
    if (!s)
        return std::nullopt;
    for (const BarButton& b : s->buttons) {
        if (!b.separator() && labelMatches(b.label, label))
            return b.command;
    }
    return std::nullopt;
}

std::optional<POINT> CommandBar::cancelPoint(WindowSystem& ws, HWND window) {
    HWND bar = find(ws, window);
    return bar ? cancelButtonPoint(ws, bar) : std::nullopt;
}

// A button labelled "Cancel" is preferred, and the IDCANCEL command is used only when no label
// matches.
std::optional<POINT> CommandBar::cancelButtonPoint(WindowSystem& ws, HWND bar) {
    if (std::optional<int> command = commandByLabel(ws, bar, u"Cancel"))
        return buttonPoint(ws, bar, *command);
    return buttonPoint(ws, bar, IDCANCEL);
}

} // namespace device
