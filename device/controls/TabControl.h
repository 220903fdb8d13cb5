#pragma once

// The tab control (SysTabControl32): a row of captions, one of them selected. Property sheets
// on this device put it along the bottom edge (TCS_BOTTOM).
//
// A tap on a tab other than the selected one sends TCN_SELCHANGING (WM_NOTIFY) to the parent;
// a nonzero answer keeps the old selection, otherwise the tab is selected and TCN_SELCHANGE
// follows. TCM_SETCURSEL selects without notifying. Tabs are laid out left to right in one
// row, each as wide as its caption at the dialog font's average character width plus a margin
// on either side.

#include <optional>
#include <string_view>

#include "platform/window.h"

namespace device {

class PaintContext;
class WindowSystem;

class TabControl {
public:
    static constexpr const char16_t* kClassName = u"SysTabControl32";
    // At 96 DPI; scaled with the logical DPI.
    static constexpr int kTabHeight96 = 20;
    static constexpr int kTabMargin96 = 6;

    static void registerClass(WindowSystem& windows);
    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The painter's routine for the class.
    static void paint(PaintContext& context);

    // For automation (any thread): the first visible tab control below window, or null.
    static HWND find(WindowSystem& windows, HWND window);
    // The panel point at the centre of the tab whose caption is caption (exactly, else ignoring
    // case and '&' mnemonics), or nothing.
    static std::optional<POINT> tabPoint(WindowSystem& windows, HWND tabControl,
                                         std::u16string_view caption);
};

} // namespace device
