#include "device/controls/CommandBar.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "device/core/Text.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/DibImage.h"
#include "device/paint/PaintContext.h"
#include "device/window/WindowSystem.h"
#include "platform/commctrl.h"
#include "platform/loader.h"

namespace device {

namespace {

struct BarButton {
    int image = 0;
    int command = 0;
    BYTE state = 0;
    BYTE style = 0;
    DWORD_PTR data = 0;
    INT_PTR string = -1;
    std::u16string label; // what automation matches; see CommandBar.h
    RECT rect{};          // panel pixels, relative to the bar's client area
};

// The images one CommandBar_AddBitmap added: a strip of equally wide images side by side.
struct ImageStrip {
    int first = 0;
    int count = 0;
    std::shared_ptr<const DibImage> bitmap; // null: the images are not drawn
};

class CommandBarState : public WindowState {
public:
    std::uint64_t appearance(WindowSystem&) const override {
        AppearanceHash h;
        h.add(buttons.size()).add(pressed).add(imageCount);
        for (const BarButton& b : buttons)
            h.add(b.state)
                .add(b.style)
                .add(std::u16string_view(b.label))
                .add(b.rect.left)
                .add(b.rect.top)
                .add(b.rect.right)
                .add(b.rect.bottom);
        return h.value();
    }
    std::optional<std::vector<std::u16string>> items() const override {
        std::vector<std::u16string> labels;
        for (const BarButton& b : buttons) {
            if (!(b.style & TBSTYLE_SEP))
                labels.push_back(b.label);
        }
        return labels;
    }

    std::vector<BarButton> buttons;
    std::vector<std::u16string> strings; // TB_ADDSTRING, by index
    HINSTANCE instance;                  // the module whose string table names the commands
    int imageCount = 0;
    std::vector<ImageStrip> strips;
    int imageWidth = CommandBar::kDefaultImageWidth; // program pixels
    int imageHeight = CommandBar::kDefaultImageHeight;
    int pressed = -1; // the button the stylus went down on
    int scale = 1;
    int barHeight = 0; // panel pixels
};

WindowSystem& windows() {
    return *WindowSystem::current();
}

template <class F> auto withState(HWND hwnd, F f) {
    WindowSystem& ws = windows();
    std::lock_guard lock(ws.lock());
    return f(ws.stateLocked<CommandBarState>(hwnd), ws);
}

std::u16string withoutMnemonics(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

bool labelMatches(std::u16string_view label, std::u16string_view wanted) {
    std::u16string want = withoutMnemonics(wanted);
    std::size_t start = 0;
    // "prompt\ntip": either part names the button.
    while (true) {
        std::size_t end = label.find(u'\n', start);
        std::u16string_view part = label.substr(
            start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
        if (equalsIgnoringCase(withoutMnemonics(part), want))
            return true;
        if (end == std::u16string_view::npos)
            return false;
        start = end + 1;
    }
}

void layoutLocked(WindowSystem& ws, HWND hwnd, CommandBarState& s) {
    Window* w = ws.windowLocked(hwnd, false);
    if (!w)
        return;
    s.scale = w->scale;
    int dpi = ws.logicalDpi();
    int buttonWidth = (s.imageWidth + CommandBar::kButtonFrame) * s.scale;
    int buttonHeight = (s.imageHeight + CommandBar::kButtonFrame) * s.scale;
    int barHeight = std::max(CommandBar::kHeight96 * dpi / 96, buttonHeight + 4 * dpi / 96);
    int top = (barHeight - buttonHeight) / 2;
    int x = 2 * dpi / 96;
    for (BarButton& b : s.buttons) {
        if (b.state & TBSTATE_HIDDEN) {
            b.rect = {x, top, x, top + buttonHeight};
            continue;
        }
        int width = buttonWidth;
        if (b.style & TBSTYLE_SEP)
            width = b.image > 0 ? b.image * s.scale : CommandBar::kSeparator96 * dpi / 96;
        b.rect = {x, top, x + width, top + buttonHeight};
        x += width;
    }
    s.barHeight = barHeight;
}

// The bar keeps its width; its height follows the buttons (on the bar's thread, unlocked).
void fitHeight(HWND hwnd) {
    int height = withState(
        hwnd, [](CommandBarState* s, WindowSystem&) { return s ? s->barHeight / s->scale : 0; });
    RECT r;
    if (height > 0 && GetWindowRect(hwnd, &r) && r.bottom - r.top != height)
        SetWindowPos(hwnd, HWND{}, 0, 0, r.right - r.left, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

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

// Gives each new button its label; runs on the bar's thread without the lock, since the string
// table is the calling process's.
void labelButtons(HWND hwnd, std::vector<BarButton>& added) {
    auto [instance, strings] = withState(hwnd, [](CommandBarState* s, WindowSystem&) {
        return s ? std::pair(s->instance, s->strings)
                 : std::pair(HINSTANCE{}, std::vector<std::u16string>{});
    });
    for (BarButton& b : added) {
        if (b.style & TBSTYLE_SEP)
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

LRESULT insertButtons(HWND hwnd, std::optional<std::size_t> at, const TBBUTTON* buttons,
                      UINT count) {
    if (!buttons || count == 0 || count > 1024)
        return FALSE;
    std::vector<BarButton> added;
    for (UINT i = 0; i < count; ++i)
        added.push_back(buttonFrom(buttons[i]));
    labelButtons(hwnd, added);
    LRESULT ok = withState(hwnd, [&](CommandBarState* s, WindowSystem& ws) -> LRESULT {
        if (!s)
            return FALSE;
        std::size_t i = std::min(at.value_or(s->buttons.size()), s->buttons.size());
        s->buttons.insert(s->buttons.begin() + static_cast<std::ptrdiff_t>(i), added.begin(),
                          added.end());
        layoutLocked(ws, hwnd, *s);
        return TRUE;
    });
    windows().changed().notify_all();
    fitHeight(hwnd);
    return ok;
}

int hitTest(HWND hwnd, LPARAM lParam) {
    return withState(hwnd, [&](CommandBarState* s, WindowSystem&) {
        if (!s)
            return -1;
        POINT p{static_cast<short>(LOWORD(lParam)) * s->scale,
                static_cast<short>(HIWORD(lParam)) * s->scale};
        for (std::size_t i = 0; i < s->buttons.size(); ++i) {
            const BarButton& b = s->buttons[i];
            const RECT& r = b.rect;
            if (!(b.style & TBSTYLE_SEP) && !(b.state & TBSTATE_HIDDEN) && p.x >= r.left &&
                p.x < r.right && p.y >= r.top && p.y < r.bottom)
                return static_cast<int>(i);
        }
        return -1;
    });
}

LRESULT onButtonDown(HWND hwnd, LPARAM lParam) {
    int hit = hitTest(hwnd, lParam);
    bool pressed = withState(hwnd, [&](CommandBarState* s, WindowSystem&) {
        if (!s || hit < 0 || !(s->buttons[static_cast<std::size_t>(hit)].state & TBSTATE_ENABLED))
            return false;
        s->pressed = hit;
        s->buttons[static_cast<std::size_t>(hit)].state |= TBSTATE_PRESSED;
        return true;
    });
    if (pressed)
        SetCapture(hwnd);
    return 0;
}

LRESULT onButtonUp(HWND hwnd, LPARAM lParam) {
    int hit = hitTest(hwnd, lParam);
    auto [fire, command] = withState(hwnd, [&](CommandBarState* s, WindowSystem&) {
        if (!s || s->pressed < 0 || static_cast<std::size_t>(s->pressed) >= s->buttons.size())
            return std::pair(false, 0);
        BarButton& b = s->buttons[static_cast<std::size_t>(s->pressed)];
        b.state &= static_cast<BYTE>(~TBSTATE_PRESSED);
        bool same = hit == s->pressed && (b.state & TBSTATE_ENABLED);
        s->pressed = -1;
        if (same && (b.style & TBSTYLE_CHECK))
            b.state ^= TBSTATE_CHECKED;
        return std::pair(same, b.command);
    });
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (fire) {
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_COMMAND, MAKELONG(static_cast<WORD>(command), BN_CLICKED),
                         static_cast<LPARAM>(hwnd.value));
    }
    return 0;
}

int indexOfCommand(CommandBarState& s, int command) {
    for (std::size_t i = 0; i < s.buttons.size(); ++i) {
        if (s.buttons[i].command == command && !(s.buttons[i].style & TBSTYLE_SEP))
            return static_cast<int>(i);
    }
    return -1;
}

// TB_ENABLEBUTTON and friends: set or clear one state bit of the button with a command.
LRESULT setStateBit(HWND hwnd, WPARAM command, BYTE bit, bool on) {
    LRESULT ok = withState(hwnd, [&](CommandBarState* s, WindowSystem& ws) -> LRESULT {
        int i = s ? indexOfCommand(*s, static_cast<int>(command)) : -1;
        if (i < 0)
            return FALSE;
        BYTE& state = s->buttons[static_cast<std::size_t>(i)].state;
        state = on ? (state | bit) : (state & static_cast<BYTE>(~bit));
        layoutLocked(ws, hwnd, *s);
        return TRUE;
    });
    windows().changed().notify_all();
    return ok;
}

LRESULT getStateBit(HWND hwnd, WPARAM command, BYTE bit) {
    return withState(hwnd, [&](CommandBarState* s, WindowSystem&) -> LRESULT {
        int i = s ? indexOfCommand(*s, static_cast<int>(command)) : -1;
        if (i < 0)
            return -1;
        return (s->buttons[static_cast<std::size_t>(i)].state & bit) ? TRUE : FALSE;
    });
}

LRESULT onCreate(HWND hwnd, const CREATESTRUCTW& cs) {
    withState(hwnd, [&](CommandBarState* s, WindowSystem& ws) {
        if (s) {
            s->instance = cs.hInstance;
            layoutLocked(ws, hwnd, *s);
        }
        return 0;
    });
    fitHeight(hwnd);
    return 0;
}

} // namespace

void CommandBar::registerClass(WindowSystem& windows) {
    windows.registerSystemClass(kClassName, proc);
    windows.registerSystemClass(kToolbarClassName, proc);
}

bool CommandBar::isCommandBar(HWND hwnd) {
    WindowSystem* ws = WindowSystem::current();
    if (!ws)
        return false;
    std::lock_guard lock(ws->lock());
    return ws->stateLocked<CommandBarState>(hwnd) != nullptr;
}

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
    int first = withState(hwnd, [&](CommandBarState* s, WindowSystem& ws) {
        if (!s)
            return -1;
        int index = s->imageCount;
        s->imageCount += count;
        s->strips.push_back({index, count, bitmap});
        if (width > 0 && height > 0) {
            s->imageWidth = width;
            s->imageHeight = height;
        }
        layoutLocked(ws, hwnd, *s);
        return index;
    });
    windows().changed().notify_all();
    fitHeight(hwnd);
    return first;
}

LRESULT CommandBar::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        windows().setState(hwnd, std::make_unique<CommandBarState>());
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        return onCreate(hwnd, *reinterpret_cast<CREATESTRUCTW*>(lParam));
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        return onButtonDown(hwnd, lParam);
    case WM_LBUTTONUP:
        return onButtonUp(hwnd, lParam);
    case TB_BUTTONSTRUCTSIZE:
    case TB_AUTOSIZE:
        return 0;
    case TB_ADDBUTTONSW:
        return insertButtons(hwnd, std::nullopt, reinterpret_cast<const TBBUTTON*>(lParam),
                             static_cast<UINT>(wParam));
    case TB_INSERTBUTTONW:
        return insertButtons(hwnd,
                             static_cast<std::size_t>(static_cast<int>(wParam) < 0 ? 0 : wParam),
                             reinterpret_cast<const TBBUTTON*>(lParam), 1);
    case TB_ADDBITMAP: {
        auto* ab = reinterpret_cast<const TBADDBITMAP*>(lParam);
        if (!ab)
            return -1;
        return addBitmap(hwnd, ab->hInst, static_cast<int>(ab->nID), static_cast<int>(wParam), 0,
                         0);
    }
    case TB_ADDSTRINGW: {
        // A list of NUL-terminated strings ending with an empty one; returns the first index.
        auto* p = reinterpret_cast<const char16_t*>(lParam);
        if (!p || wParam)
            return -1; // strings from resources are not kept
        return withState(hwnd, [&](CommandBarState* s, WindowSystem&) -> LRESULT {
            if (!s)
                return -1;
            LRESULT first = static_cast<LRESULT>(s->strings.size());
            for (; *p; p += length(p) + 1)
                s->strings.emplace_back(view(p));
            return first;
        });
    }
    case TB_BUTTONCOUNT:
        return withState(hwnd, [](CommandBarState* s, WindowSystem&) -> LRESULT {
            return s ? static_cast<LRESULT>(s->buttons.size()) : 0;
        });
    case TB_GETBUTTON:
        return withState(hwnd, [&](CommandBarState* s, WindowSystem&) -> LRESULT {
            auto* tb = reinterpret_cast<TBBUTTON*>(lParam);
            if (!s || !tb || wParam >= s->buttons.size())
                return FALSE;
            const BarButton& b = s->buttons[wParam];
            *tb = TBBUTTON{b.image, b.command, b.state, b.style, {0, 0}, b.data, b.string};
            return TRUE;
        });
    case TB_DELETEBUTTON: {
        LRESULT ok = withState(hwnd, [&](CommandBarState* s, WindowSystem& ws) -> LRESULT {
            if (!s || wParam >= s->buttons.size())
                return FALSE;
            s->buttons.erase(s->buttons.begin() + static_cast<std::ptrdiff_t>(wParam));
            s->pressed = -1;
            layoutLocked(ws, hwnd, *s);
            return TRUE;
        });
        windows().changed().notify_all();
        return ok;
    }
    case TB_COMMANDTOINDEX:
        return withState(hwnd, [&](CommandBarState* s, WindowSystem&) -> LRESULT {
            return s ? indexOfCommand(*s, static_cast<int>(wParam)) : -1;
        });
    case TB_GETITEMRECT:
        return withState(hwnd, [&](CommandBarState* s, WindowSystem&) -> LRESULT {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!s || !r || wParam >= s->buttons.size())
                return FALSE;
            const RECT& b = s->buttons[wParam].rect;
            *r = {b.left / s->scale, b.top / s->scale, b.right / s->scale, b.bottom / s->scale};
            return TRUE;
        });
    case TB_ENABLEBUTTON:
        return setStateBit(hwnd, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
        return setStateBit(hwnd, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
        return setStateBit(hwnd, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
        return setStateBit(hwnd, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
        return getStateBit(hwnd, wParam, TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED:
        return getStateBit(hwnd, wParam, TBSTATE_CHECKED);
    case TB_ISBUTTONHIDDEN:
        return getStateBit(hwnd, wParam, TBSTATE_HIDDEN);
    case TB_GETSTATE:
        return withState(hwnd, [&](CommandBarState* s, WindowSystem&) -> LRESULT {
            int i = s ? indexOfCommand(*s, static_cast<int>(wParam)) : -1;
            return i < 0 ? -1 : s->buttons[static_cast<std::size_t>(i)].state;
        });
    case TB_SETSTATE: {
        LRESULT ok = withState(hwnd, [&](CommandBarState* s, WindowSystem& ws) -> LRESULT {
            int i = s ? indexOfCommand(*s, static_cast<int>(wParam)) : -1;
            if (i < 0)
                return FALSE;
            s->buttons[static_cast<std::size_t>(i)].state = static_cast<BYTE>(LOWORD(lParam));
            layoutLocked(ws, hwnd, *s);
            return TRUE;
        });
        windows().changed().notify_all();
        return ok;
    }
    case TB_SETBITMAPSIZE: {
        LRESULT ok = withState(hwnd, [&](CommandBarState* s, WindowSystem& ws) -> LRESULT {
            if (!s || LOWORD(lParam) == 0 || HIWORD(lParam) == 0)
                return FALSE;
            s->imageWidth = LOWORD(lParam);
            s->imageHeight = HIWORD(lParam);
            layoutLocked(ws, hwnd, *s);
            return TRUE;
        });
        fitHeight(hwnd);
        return ok;
    }
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

HWND CommandBar::find(WindowSystem& ws, HWND window) {
    std::lock_guard lock(ws.lock());
    return ws.findDescendantLocked(
        window, [](const Window& w) { return dynamic_cast<CommandBarState*>(w.state.get()); },
        true);
}

std::optional<POINT> CommandBar::buttonPoint(WindowSystem& ws, HWND bar, int command) {
    std::lock_guard lock(ws.lock());
    Window* w = ws.windowLocked(bar, false);
    auto* s = ws.stateLocked<CommandBarState>(bar);
    if (!w || !s)
        return std::nullopt;
    int i = indexOfCommand(*s, command);
    if (i < 0 || (s->buttons[static_cast<std::size_t>(i)].state & TBSTATE_HIDDEN))
        return std::nullopt;
    RECT client = ws.clientScreenRectLocked(*w);
    const RECT& r = s->buttons[static_cast<std::size_t>(i)].rect;
    return POINT{client.left + (r.left + r.right) / 2, client.top + (r.top + r.bottom) / 2};
}

std::optional<int> CommandBar::commandByLabel(WindowSystem& ws, HWND bar,
                                              std::u16string_view label) {
    std::lock_guard lock(ws.lock());
    auto* s = ws.stateLocked<CommandBarState>(bar);
    if (!s)
        return std::nullopt;
    for (const BarButton& b : s->buttons) {
        if (!(b.style & TBSTYLE_SEP) && labelMatches(b.label, label))
            return b.command;
    }
    return std::nullopt;
}

std::optional<POINT> CommandBar::cancelPoint(WindowSystem& ws, HWND window) {
    HWND bar = find(ws, window);
    return bar ? cancelButtonPoint(ws, bar) : std::nullopt;
}

std::optional<POINT> CommandBar::cancelButtonPoint(WindowSystem& ws, HWND bar) {
    if (std::optional<int> command = commandByLabel(ws, bar, u"Cancel"))
        return buttonPoint(ws, bar, *command);
    return buttonPoint(ws, bar, IDCANCEL);
}

namespace {

// The button's image from the strip that holds it, centred on the button; false when there is
// none to draw.
bool paintImage(PaintContext& c, const CommandBarState& s, const BarButton& b, const RECT& r) {
    for (const ImageStrip& strip : s.strips) {
        if (b.image < strip.first || b.image >= strip.first + strip.count || !strip.bitmap)
            continue;
        int x = (b.image - strip.first) * s.imageWidth;
        int left = r.left + (r.right - r.left - s.imageWidth * s.scale) / 2;
        int top = r.top + (r.bottom - r.top - s.imageHeight * s.scale) / 2;
        c.image(*strip.bitmap, {x, 0, x + s.imageWidth, s.imageHeight}, {left, top}, s.scale);
        return true;
    }
    return false;
}

} // namespace

void CommandBar::paint(PaintContext& c) {
    RECT client = c.client();
    c.fill(c.bounds(), Theme::kFace);
    c.fill({0, c.height() - c.scale(), c.width(), c.height()}, Theme::kShadow);
    const auto* s = dynamic_cast<const CommandBarState*>(c.window().state.get());
    if (!s)
        return;
    for (std::size_t i = 0; i < s->buttons.size(); ++i) {
        const BarButton& b = s->buttons[i];
        if (b.style & TBSTYLE_SEP)
            continue;
        RECT r{client.left + b.rect.left, client.top + b.rect.top, client.left + b.rect.right,
               client.top + b.rect.bottom};
        // Flat, as the platform's bars are: the image on the bar's face, a sunken look only
        // while the stylus holds the button down.
        if (static_cast<int>(i) == s->pressed) {
            c.fill(r, Theme::kFacePressed);
            c.frame(r, Theme::kShadow, c.scale());
        }
        if (paintImage(c, *s, b, r))
            continue;
        // Without its image the button shows the start of its label.
        std::u16string_view label(b.label);
        label = label.substr(0, label.find(u'\n'));
        std::u16string shown = withoutMnemonics(label);
        int room = r.right - r.left - c.px(4);
        while (!shown.empty() && c.textWidth(shown) > room)
            shown.pop_back();
        Color text = (b.state & TBSTATE_ENABLED) ? Theme::kText : Theme::kGrayText;
        c.text(r, std::u16string_view(shown), Align::Center, text);
    }
}

} // namespace device
