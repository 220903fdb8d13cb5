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
#include <string>
#include <string_view>
#include <vector>

#include "device/window/Window.h"
#include "platform/commctrl.h"

namespace device {

class PaintContext;
class WindowSystem;

class TabControl {
public:
    static constexpr const char16_t* kClassName = u"SysTabControl32";
    // At 96 DPI; scaled with the logical DPI.
    static constexpr int kTabHeight96 = 20;
    static constexpr int kTabMargin96 = 6;
    static constexpr int kPageMargin96 = 2; // between the control's frame and its page

    struct Tab {
        std::u16string text;
        LPARAM param = 0;
        int image = -1;
        DWORD state = 0;
        RECT rect{}; // panel pixels, relative to the control's client area
    };

    class State : public WindowState {
    public:
        std::uint64_t appearance(WindowSystem& windows) const override;
        // The captions, as the program gave them.
        std::optional<std::vector<std::u16string>> items() const override;
        // Lays the tabs out along the top or bottom edge of the client area (lock held).
        void layout(WindowSystem& windows, HWND tabControl);
        // The tab at a point in the owner's client coordinates, or -1.
        int hitTest(POINT program) const;

        std::vector<Tab> tabs;
        int selected = -1; // TCM_GETCURSEL
        int focused = -1;  // TCM_GETCURFOCUS
        int scale = 1;     // the owner's coordinates: panel pixels per program pixel
    };

    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The painter's routine for the class.
    static void paint(PaintContext& context);

    // For automation (any thread): the first visible tab control below window, or null.
    static HWND find(WindowSystem& windows, HWND window);
    // The panel point at the centre of the tab whose caption is caption (exactly, else ignoring
    // case and '&' mnemonics), or nothing.
    static std::optional<POINT> tabPoint(WindowSystem& windows, HWND tabControl,
                                         std::u16string_view caption);

private:
    static LRESULT onNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam);
    static LRESULT onLayoutChange(HWND hwnd);
    static LRESULT onLButtonDown(HWND hwnd, LPARAM lParam);
    static LRESULT onKeyDown(HWND hwnd, WPARAM vk);
    static LRESULT onGetItemCount(HWND hwnd);
    static LRESULT onInsertItem(HWND hwnd, WPARAM index, const TCITEMW* item);
    static LRESULT onGetItem(HWND hwnd, WPARAM index, TCITEMW* item);
    static LRESULT onSetItem(HWND hwnd, WPARAM index, const TCITEMW* item);
    // TCM_DELETEITEM, or TCM_DELETEALLITEMS without an index.
    static LRESULT onDeleteItems(HWND hwnd, std::optional<WPARAM> index);
    static LRESULT onGetCurSel(HWND hwnd);
    static LRESULT onSetCurSel(HWND hwnd, WPARAM index);
    static LRESULT onGetCurFocus(HWND hwnd);
    static LRESULT onGetItemRect(HWND hwnd, WPARAM index, RECT* out);
    // TCM_ADJUSTRECT: between the control's window rectangle (larger) and its display area,
    // in the caller's coordinates.
    static LRESULT onAdjustRect(HWND hwnd, BOOL larger, RECT* r);
    static LRESULT onHitTest(HWND hwnd, TCHITTESTINFO* info);
    // A user's choice of tab: the parent may refuse it.
    static void choose(HWND hwnd, int index);
    static LRESULT notifyParent(HWND hwnd, UINT code);
};

} // namespace device
