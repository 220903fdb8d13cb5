// Message boxes: a modal dialog of the dialog class with the text in a static (id 0xFFFF) and
// the buttons MB_* asks for, centred on the panel.

#include <algorithm>

#include "device/core/Text.h"
#include "device/kernel/ApiEntry.h"
#include "device/window/DialogManager.h"
#include "device/window/WindowSystem.h"
#include "platform/window.h"

using device::DeviceParts;
using device::DialogItemTemplate;
using device::DialogManager;
using device::DialogTemplate;
using device::WindowSystem;

namespace {

constexpr short kWidth = 140; // dialog units
constexpr short kMargin = 7;
constexpr short kLineHeight = 8;
constexpr short kButtonWidth = 40;
constexpr short kButtonHeight = 14;
constexpr short kIconSize = 16; // the MB_ICON* symbol, left of the text
// Characters of the 8-point font that fit in a line of the box, on average.
constexpr std::size_t kCharsPerLine = (kWidth - 2 * kMargin) / 4;

// The system icon an MB_ICON* style shows, or 0.
WORD iconOrdinal(UINT type) {
    // Only the icon bits of the style pick the symbol. Any other value, and no icon at all, gives
    // 0, so no symbol item is added and the text starts at the margin.
    switch (type & 0xF0) {
    case MB_ICONHAND:
        return 32513;
    case MB_ICONQUESTION:
        return 32514;
    case MB_ICONEXCLAMATION:
        return 32515;
    case MB_ICONASTERISK:
        return 32516;
    default:
        return 0;
    }
}

// Counts display lines: each newline-separated segment takes its length divided by charsPerLine,
// rounded up, and an empty segment still takes one line. With 26 per line, "Hello\n" gives 1 for
// "Hello" and 1 for the empty tail, so 2. The count is capped at 30 lines.
short textLines(std::u16string_view text, std::size_t charsPerLine) {
    std::size_t lines = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(u'\n', start);
        std::size_t length = (end == std::u16string_view::npos ? text.size() : end) - start;
        lines += std::max<std::size_t>(1, (length + charsPerLine - 1) / charsPerLine);
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
    }
    return static_cast<short>(std::min<std::size_t>(lines, 30));
}

} // namespace

PLATFORM_API int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    // The layout is worked out in dialog units from the constants above. The result is 0 when the
    // call or the dialog creation fails; otherwise it is whatever DialogManager::runModal returns
    // for the box.
    return device::apiCall(0, [&](const DeviceParts& parts) -> int {
        WindowSystem* ws = parts.windows;
        std::u16string text = lpText ? lpText : u"";
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_CENTER | DS_MODALFRAME | DS_SETFONT;
        if (uType & MB_SETFOREGROUND)
            t.style |= DS_SETFOREGROUND;
        if (uType & MB_TOPMOST)
            t.exStyle |= WS_EX_TOPMOST;
        t.title = lpCaption ? lpCaption : u"Error";
        t.pointSize = 8;
        WORD icon = iconOrdinal(uType);
        // With an icon the text moves right by the icon and a margin (7 + 16 + 7 = 30) and loses
        // (16 + 7) / 4 = 5 characters per line, so 31 characters per line become 26.
        short textLeft = icon ? static_cast<short>(kMargin + kIconSize + kMargin) : kMargin;
        std::size_t charsPerLine = icon ? kCharsPerLine - (kIconSize + kMargin) / 4 : kCharsPerLine;
        // The text area is at least as tall as the icon. One line with an icon gives max(8, 16) =
        // 16, which makes the box height below 7 + 16 + 7 + 14 + 7 = 51 units.
        short textHeight = static_cast<short>(
            std::max<int>(textLines(text, charsPerLine) * kLineHeight, icon ? kIconSize : 0));
        t.cx = kWidth;
        t.cy = static_cast<short>(kMargin + textHeight + kMargin + kButtonHeight + kMargin);

        DialogItemTemplate label;
        label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
        label.x = textLeft;
        label.y = kMargin;
        label.cx = static_cast<short>(kWidth - kMargin - textLeft);
        label.cy = textHeight;
        label.id = DialogManager::kMessageBoxTextId;
        label.className = u"Static";
        label.title = text;
        t.items.push_back(label);
        if (icon) {
            DialogItemTemplate symbol;
            symbol.style = WS_CHILD | WS_VISIBLE | SS_ICON;
            symbol.x = kMargin;
            symbol.y = kMargin;
            symbol.cx = kIconSize;
            symbol.cy = kIconSize;
            symbol.id = DialogManager::kMessageBoxTextId - 1; // any id but the text's
            symbol.className = u"Static";
            symbol.title = std::u16string{u'\xFFFF', static_cast<char16_t>(icon)};
            t.items.push_back(symbol);
        }

        struct Choice {
            int id;
            const char16_t* name;
        };
        std::vector<Choice> buttons;
        // Only the low four bits choose the buttons. Any value but OK/Cancel and Yes/No gets a
        // single OK button.
        switch (uType & 0x0F) {
        case MB_OKCANCEL:
            buttons = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
            break;
        case MB_YESNO:
            buttons = {{IDYES, u"Yes"}, {IDNO, u"No"}};
            break;
        default:
            buttons = {{IDOK, u"OK"}};
            break;
        }
        // The button row is centred. Two buttons take 2 * 40 + 6 = 86 units, so the first starts
        // at (140 - 86) / 2 = 27 and the second at 27 + 46 = 73. A lone OK starts at 50.
        short gap = 6;
        short total =
            static_cast<short>(buttons.size() * kButtonWidth + (buttons.size() - 1) * gap);
        short x = static_cast<short>((kWidth - total) / 2);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            DialogItemTemplate b;
            b.style =
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            b.x = x;
            // Every button sits in one row, a margin below the text area.
            b.y = static_cast<short>(kMargin + textHeight + kMargin);
            b.cx = kButtonWidth;
            b.cy = kButtonHeight;
            b.id = static_cast<UINT>(buttons[i].id);
            b.className = u"Button";
            b.title = buttons[i].name;
            t.items.push_back(b);
            x = static_cast<short>(x + kButtonWidth + gap);
        }

        // The owner is the top-level window above hWnd, looked up under the window system's lock.
        // Without hWnd the handle keeps its default value.
        HWND owner;
        if (hWnd) {
            std::lock_guard lock(ws->lock());
            owner = ws->rootLocked(hWnd);
        }
        // A failed creation gives 0. Otherwise the modal loop runs with the same owner.
        HWND box = DialogManager::create(HINSTANCE{}, t, owner, nullptr, 0, true, true);
        if (!box)
            return 0;
        return static_cast<int>(DialogManager::runModal(box, owner));
    });
}
